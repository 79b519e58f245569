#include "platform/ui/PlotWindow.h"

#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>

#include "platform/ui/Canvas.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/FrameWindowHandler.h"
#include "platform/ui/QtText.h"
#include "platform/ui/RgbColour.h"

namespace platform {

namespace {

QRect ToQRect(const PixelRect& r) { return QRect(r.left, r.top, std::max(r.Width(), 0), std::max(r.Height(), 0)); }

PixelRect ToPixelRect(const QRect& r) { return PixelRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }

unsigned FlagsOf(const QMouseEvent& event) {
    unsigned flags = 0;
    if (event.buttons() & Qt::LeftButton) flags |= kMouseLeftButton;
    if (event.buttons() & Qt::RightButton) flags |= kMouseRightButton;
    if (event.modifiers() & Qt::ShiftModifier) flags |= kMouseShift;
    if (event.modifiers() & Qt::ControlModifier) flags |= kMouseControl;
    return flags;
}

}  // namespace

PlotWindow::PlotWindow(PlotWindowHandler* handler, QWidget* parent) : QWidget(parent), m_Handler(handler) {
    // Every pixel comes from the image, so Qt need not clear anything first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

PlotWindow::~PlotWindow() = default;

PlotWindow* PlotWindow::CreateMdiChild(QMdiArea& area, PlotWindowHandler* handler, const std::string& title,
                                       const ScreenRect& rect, const QIcon& icon) {
    auto* window = new PlotWindow(handler);
    auto* sub = new QMdiSubWindow();
    sub->setWidget(window);
    // The view ends its window itself, later than the close request.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->setWindowTitle(ToQString(title));
    if (!icon.isNull()) sub->setWindowIcon(icon);
    area.addSubWindow(sub);
    sub->setGeometry(
        QRect(rect.left, rect.top, std::max(rect.right - rect.left, 0), std::max(rect.bottom - rect.top, 0)));
    connect(sub, &QMdiSubWindow::windowStateChanged, window, [window](Qt::WindowStates before, Qt::WindowStates now) {
        if (!(before & Qt::WindowActive) && (now & Qt::WindowActive) && window->m_Handler && !window->m_Destroyed)
            window->m_Handler->OnWindowActivate();
    });
    return window;
}

QMdiSubWindow* PlotWindow::SubWindow() const { return qobject_cast<QMdiSubWindow*>(parentWidget()); }

bool PlotWindow::BringToFront() {
    QMdiSubWindow* sub = SubWindow();
    if (!sub) return false;
    if (sub->isMinimized()) sub->showNormal();
    if (sub->mdiArea()) sub->mdiArea()->setActiveSubWindow(sub);
    return true;
}

QWidget* PlotWindow::OuterWindow() {
    QMdiSubWindow* sub = SubWindow();
    return sub ? static_cast<QWidget*>(sub) : this;
}

void PlotWindow::Destroy() {
    if (m_Destroyed) return;
    m_Destroyed = true;
    m_Handler = nullptr;
    QWidget* outer = OuterWindow();
    outer->hide();
    outer->deleteLater();
}

void PlotWindow::SetLeastClientSize(const ScreenSize& least) {
    m_LeastClientSize = ScreenSize{std::max(least.width, 0), std::max(least.height, 0)};
    const int width = m_LeastClientSize.width;
    const int height = m_LeastClientSize.height;
    QMdiSubWindow* sub = SubWindow();
    if (!sub) {
        setMinimumSize(width, height);
        return;
    }
    // The sub-window's margins hold its frame and title bar from the moment it is made; its
    // current size and this window's are only valid once it has been laid out.
    QMargins frame = sub->contentsMargins();
    if (sub->layout()) frame += sub->layout()->contentsMargins();
    sub->setMinimumSize(width > 0 ? width + frame.left() + frame.right() : 0,
                        height > 0 ? height + frame.top() + frame.bottom() : 0);
}

// ---- the picture

QImage& PlotWindow::Image() {
    const QSize size = this->size().expandedTo(QSize(1, 1));
    if (m_Image.size() != size) {
        m_Image = QImage(size, QImage::Format_RGB32);
        m_Image.fill(ToQRgb(m_Background));
    }
    return m_Image;
}

void PlotWindow::Invalidate(const PixelRect& rect, bool erase) {
    if (rect.IsEmpty()) return;
    const QRegion region(ToQRect(rect));
    m_Invalid += region;
    if (erase) m_Erase += region;
    m_ShowOnly -= region;
    update(region);
}

void PlotWindow::Show(const PixelRect& rect) { Show(std::span<const PixelRect>(&rect, 1)); }

void PlotWindow::Show(std::span<const PixelRect> rects) {
    QRegion region;
    for (const PixelRect& rect : rects)
        if (!rect.IsEmpty()) region += ToQRect(rect);
    region -= m_Invalid;
    if (region.isEmpty()) return;
    m_ShowOnly += region;
    update(region);
}

void PlotWindow::UpdateNow() {
    const QRegion pending = m_Invalid + m_ShowOnly;
    if (pending.isEmpty() || !isVisible()) return;
    repaint(pending);
}

QImage PlotWindow::Grab(const PixelRect& rect) {
    return grab(ToQRect(rect)).toImage().convertToFormat(QImage::Format_RGB32);
}

void PlotWindow::paintEvent(QPaintEvent* event) {
    QImage& image = Image();
    const QRegion region = event->region();
    // What the window system asks for on its own is repainted with erase, like an expose.
    const QRegion redraw = region - m_ShowOnly;
    const QRegion erase = (redraw & m_Erase) + (redraw - m_Invalid);
    m_Invalid -= region;
    m_Erase -= region;
    m_ShowOnly -= region;
    if (!redraw.isEmpty()) {
        Canvas canvas(image);
        canvas.LimitTo(redraw);
        for (const QRect& r : erase) canvas.FillRect(ToPixelRect(r), m_Background);
        if (m_Handler) m_Handler->OnWindowPaint(canvas, ToPixelRect(redraw.boundingRect()));
    }
    // Rectangle by rectangle: the bounding box under a clip of the region walks every row of
    // the box, and a live frame's region is many small rectangles spread over the plot.
    QPainter screen(this);
    for (const QRect& r : region) screen.drawImage(r.topLeft(), image, r);
    // A repaint asked for while Tile lays the windows out can come to nothing, and the paints
    // that follow cover only what the moving siblings uncover: what is still invalid is asked
    // for again (Qt paints the part in view, none if it is covered). Live drawing shows only
    // its own rectangles, so without this the rest would stay as the screen had it.
    if (!m_Invalid.isEmpty()) update(m_Invalid);
}

void PlotWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Image();
    if (!m_Handler) return;
    const QWidget* outer = const_cast<PlotWindow*>(this)->OuterWindow();
    int type = kSizeRestored;
    if (outer->isMinimized())
        type = kSizeMinimized;
    else if (outer->isMaximized())
        type = kSizeMaximized;
    m_Handler->OnWindowSize(type, width(), height());
}

// ---- mouse and keys

void PlotWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!m_Handler) return;
    const QPoint p = event->position().toPoint();
    m_Handler->OnWindowMouseMove(FlagsOf(*event), p.x(), p.y());
}

void PlotWindow::mousePressEvent(QMouseEvent* event) {
    if (!m_Handler) return;
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        m_Handler->OnWindowLeftButtonDown(FlagsOf(*event), p.x(), p.y());
    else if (event->button() == Qt::RightButton)
        m_Handler->OnWindowRightButtonDown(FlagsOf(*event), p.x(), p.y());
}

void PlotWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_Handler) return;
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        m_Handler->OnWindowLeftButtonUp(FlagsOf(*event), p.x(), p.y());
    else if (event->button() == Qt::RightButton)
        m_Handler->OnWindowRightButtonUp(FlagsOf(*event), p.x(), p.y());
}

void PlotWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click is not a button-down of its own.
    if (!m_Handler) return;
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        m_Handler->OnWindowLeftButtonDoubleClick(FlagsOf(*event), p.x(), p.y());
    else if (event->button() == Qt::RightButton)
        m_Handler->OnWindowRightButtonDown(FlagsOf(*event), p.x(), p.y());
}

void PlotWindow::keyPressEvent(QKeyEvent* event) {
    if (event->isAutoRepeat()) {
        QWidget::keyPressEvent(event);
        return;
    }
    m_PressedKeys.Pressed(event->key());
    // The keys the frame acts on stay here, so that the frame window does not note them as well.
    if (FrameWindow::KeyCodeOf(event->key(), event->modifiers()) != 0)
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void PlotWindow::keyReleaseEvent(QKeyEvent* event) {
    if (!m_Handler || event->isAutoRepeat()) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    // A release without its press here (the Enter that closed a dialog) passes on as a key the
    // frame does not act on: it still ends the frame's wait for a key to skip.
    const bool pressedHere = m_PressedKeys.Released(event->key());
    m_Handler->OnWindowKeyUp(pressedHere ? FrameWindow::KeyCodeOf(event->key(), event->modifiers()) : 0, 1,
                             static_cast<unsigned>(event->nativeScanCode()));
}

void PlotWindow::closeEvent(QCloseEvent* event) {
    // Also reached through the sub-window's close box: the sub-window asks its widget first.
    event->ignore();
    if (m_Handler) m_Handler->OnWindowClose();
}

// ---- the scroll bar

void PlotWindow::CreateScrollBar(const PixelRect& rect) {
    if (m_ScrollBar) return;
    m_ScrollBar = new QScrollBar(Qt::Horizontal, this);
    m_ScrollBar->setObjectName(QString::number(kScrollBarId));
    m_ScrollBar->setTracking(false);
    m_ScrollBar->setFocusPolicy(Qt::NoFocus);
    m_ScrollBar->setGeometry(ToQRect(rect));
    m_ScrollBar->hide();
    connect(m_ScrollBar, &QScrollBar::actionTriggered, this, &PlotWindow::OnScrollAction);
    connect(m_ScrollBar, &QScrollBar::sliderMoved, this, &PlotWindow::OnThumbDragged);
}

QScrollBar* PlotWindow::ScrollBar() const { return m_ScrollBar.data(); }

void PlotWindow::OnScrollAction(int action) {
    QScrollBar* bar = m_ScrollBar;
    if (!bar) return;
    // The bar has already moved its thumb for the action; it goes back, and the handler sets
    // the position it wants (the bar takes it once this returns).
    const int moved = bar->sliderPosition();
    bar->setSliderPosition(bar->value());
    if (!m_Handler) return;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: m_Handler->OnWindowScroll(kScrollLineLeft, moved); break;
    case QAbstractSlider::SliderSingleStepAdd: m_Handler->OnWindowScroll(kScrollLineRight, moved); break;
    case QAbstractSlider::SliderPageStepSub: m_Handler->OnWindowScroll(kScrollPageLeft, moved); break;
    case QAbstractSlider::SliderPageStepAdd: m_Handler->OnWindowScroll(kScrollPageRight, moved); break;
    case QAbstractSlider::SliderToMinimum: m_Handler->OnWindowScroll(kScrollLeftEdge, moved); break;
    case QAbstractSlider::SliderToMaximum: m_Handler->OnWindowScroll(kScrollRightEdge, moved); break;
    case QAbstractSlider::SliderMove:
        // Without tracking this comes when the thumb is let go (or the wheel moves it).
        if (!bar->isSliderDown()) m_Handler->OnWindowScroll(kScrollThumbPosition, moved);
        break;
    default: break;
    }
}

void PlotWindow::OnThumbDragged(int position) {
    if (m_Handler) m_Handler->OnWindowScroll(kScrollThumbTrack, position);
}

}  // namespace platform
