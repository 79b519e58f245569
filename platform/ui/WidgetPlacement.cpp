#include "platform/ui/WidgetPlacement.h"

#include <algorithm>

#include <QEvent>
#include <QMdiSubWindow>
#include <QWidget>

namespace platform {

WidgetPlacement::WidgetPlacement(QWidget* widget, const void* owner)
    : m_Widget(widget), m_Owner(owner) {
    if (widget) {
        m_NormalRect = OuterRect();
        widget->installEventFilter(this);
    }
    RegisterPlacedWindow(m_Owner, this);
}

WidgetPlacement::~WidgetPlacement() { UnregisterPlacedWindow(m_Owner, this); }

bool WidgetPlacement::IsNormalState() const {
    return m_Widget && !(m_Widget->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized |
                                                     Qt::WindowFullScreen));
}

QRect WidgetPlacement::OuterRect() const {
    if (!m_Widget) return {};
    // A sub-window is its own frame; a top-level window's frame comes from the window manager
    // (none without one, where both rectangles agree).
    return m_Widget->isWindow() ? m_Widget->frameGeometry() : m_Widget->geometry();
}

void WidgetPlacement::SetOuterRect(const QRect& rect) {
    if (!m_Widget) return;
    if (!m_Widget->isWindow()) {
        m_Widget->setGeometry(rect);
        return;
    }
    // Qt positions a top-level window by its frame but sizes it by its client area.
    const QRect frame = m_Widget->frameGeometry();
    const QRect client = m_Widget->geometry();
    const int extraW = frame.width() - client.width();
    const int extraH = frame.height() - client.height();
    m_Widget->move(rect.topLeft());
    m_Widget->resize(std::max(rect.width() - extraW, 1), std::max(rect.height() - extraH, 1));
}

bool WidgetPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_Widget && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        IsNormalState()) {
        m_NormalRect = OuterRect();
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
    if (state & Qt::WindowMinimized) {
        p.showCmd = kShowMinimized;
    } else if (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        p.showCmd = kShowMaximized;
    } else {
        p.showCmd = kShowNormal;
    }
    const QRect r = IsNormalState() ? OuterRect() : m_NormalRect;
    p.normalPosition = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return p;
}

void WidgetPlacement::SetPlacement(const WindowPlacement& placement) {
    if (!m_Widget) return;
    const ScreenRect& n = placement.normalPosition;
    const QRect rect(n.left, n.top, std::max(n.right - n.left, 1), std::max(n.bottom - n.top, 1));
    if (!IsNormalState()) m_Widget->showNormal();
    SetOuterRect(rect);
    m_NormalRect = OuterRect();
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
