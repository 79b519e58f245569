/*
 * Translates between a live Qt widget and a stored WindowPlacement, whose right and bottom edges
 * lie just past the rectangle. An event filter on the widget records its rectangle while it is in
 * the normal state, and GetPlacement falls back on that record in the other states. SetPlacement
 * goes the other way: back to normal, rectangle, then show state. PlaceWindow applies a rectangle
 * by the same rule to a widget that needs no tracking, and FitFrameIntoPlace corrects a size once,
 * at a window's first exposure.
 */
#include "platform/ui/WidgetPlacement.h"

#include <algorithm>

#include <QEvent>
#include <QMdiSubWindow>
#include <QWindow>
#include <QWidget>

namespace platform {

WidgetPlacement::WidgetPlacement(QWidget* widget, const void* owner) : m_Widget(widget), m_Owner(owner) {
    if (widget) {
        // Taken before any event arrives, so a window that is maximised without ever having moved
        // still has a normal rectangle.
        m_NormalRect = PlacedRect();
        widget->installEventFilter(this);
    }
    RegisterPlacedWindow(m_Owner, this);
}

WidgetPlacement::~WidgetPlacement() { UnregisterPlacedWindow(m_Owner, this); }

bool WidgetPlacement::IsNormalState() const {
    return m_Widget && !(m_Widget->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}

QRect WidgetPlacement::PlacedRect() const {
    if (!m_Widget) return {};
    // A top-level window: where its frame's corner is and how large its client area is. Both
    // are what Qt's move and resize take, whatever frame a window manager adds.
    return m_Widget->isWindow() ? QRect(m_Widget->pos(), m_Widget->size()) : m_Widget->geometry();
}

void WidgetPlacement::SetPlacedRect(const QRect& rect) {
    if (!m_Widget) return;
    if (!m_Widget->isWindow()) {
        m_Widget->setGeometry(rect);
        return;
    }
    // For a top-level window setGeometry would place the client area, not the frame's corner that
    // PlacedRect reads, and each store and restore would shift the window by its frame.
    m_Widget->move(rect.topLeft());
    m_Widget->resize(rect.size());
}

void PlaceWindow(QWidget& widget, const ScreenRect& rect) {
    const QRect placed(rect.left, rect.top, std::max(rect.right - rect.left, 1), std::max(rect.bottom - rect.top, 1));
    if (!widget.isWindow()) {
        widget.setGeometry(placed);
        return;
    }
    widget.move(placed.topLeft());
    widget.resize(placed.size());
}

namespace {

// Waits for the window's first exposure, when a window manager has framed it if there is one.
class FrameFit : public QObject {
public:
    // Being a child of the widget, it goes with it if no exposure ever comes. The size at
    // construction is taken as the size wanted for the whole window.
    FrameFit(QWidget& widget, QWindow& window) : QObject(&widget), m_Widget(widget), m_Client(widget.size()) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Expose) return false;
        const QSize frame = m_Widget.frameGeometry().size() - m_Widget.size();
        // With 800 × 600 wanted and a frame adding 2 × 30, the client area becomes 798 × 570. A
        // size that has changed since construction is left alone.
        if (m_Widget.size() == m_Client && (frame.width() > 0 || frame.height() > 0))
            m_Widget.resize((m_Client - frame).expandedTo(QSize(1, 1)));
        // One exposure is enough, with or without a frame. Deletion is deferred because this
        // object's own filter is still running.
        watched->removeEventFilter(this);
        deleteLater();
        return false;
    }

private:
    QWidget& m_Widget;
    QSize m_Client;
};

}  // namespace

void FitFrameIntoPlace(QWidget& widget) {
    // The handle is null until the native window exists, and a call before that does nothing. Set
    // the wanted size first, since FrameFit records it here.
    if (widget.isWindow() && widget.windowHandle()) new FrameFit(widget, *widget.windowHandle());
}

bool WidgetPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_Widget && (event->type() == QEvent::Move || event->type() == QEvent::Resize) && IsNormalState()) {
        m_NormalRect = PlacedRect();
    }
    return false;
}

WindowPlacement WidgetPlacement::GetPlacement() const {
    WindowPlacement p;
    p.flags = 0;
    p.minPosition = {-1, -1};
    p.maxPosition = {-1, -1};
    if (!m_Widget) return p;
    const Qt::WindowStates state = m_Widget->windowState();
    // Tested first, as a window can carry the minimised and the maximised state together. Full
    // screen is stored as maximised.
    if (state & Qt::WindowMinimized) {
        p.showCmd = kShowMinimized;
    } else if (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        p.showCmd = kShowMaximized;
    } else {
        p.showCmd = kShowNormal;
    }
    const QRect r = IsNormalState() ? PlacedRect() : m_NormalRect;
    // QRect::right() is left + width − 1, so the edges are computed from the width: left 10 and
    // width 100 give 110, from which SetPlacement gets 100 back.
    p.normalPosition = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return p;
}

void WidgetPlacement::SetPlacement(const WindowPlacement& placement) {
    if (!m_Widget) return;
    const ScreenRect& n = placement.normalPosition;
    const QRect rect(n.left, n.top, std::max(n.right - n.left, 1), std::max(n.bottom - n.top, 1));
    // Moving and resizing must act on the normal window, not on the maximised or minimised one.
    if (!IsNormalState()) m_Widget->showNormal();
    SetPlacedRect(rect);
    // Read back, not copied from `rect`: the widget's size limits may have changed it, and Qt
    // holds back a hidden widget's move and resize events until it is shown.
    m_NormalRect = PlacedRect();
    switch (placement.showCmd) {
    case kShowMaximized: m_Widget->showMaximized(); break;
    case kShowMinimized:
    case kShowMinimize: m_Widget->showMinimized(); break;
    case kShowHide:
        if (!m_KeepShown) {
            m_Widget->hide();
            break;
        }
        [[fallthrough]];
    default: m_Widget->show(); break;
    }
}

}  // namespace platform
