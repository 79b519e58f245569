#pragma once
// The window of a plot view: an owner-drawn child (usually inside an MDI sub-window) whose
// picture is an image the view draws on. It passes its events on to the view's handler and
// keeps two kinds of drawing requests apart:
// - Invalidate: that part is repainted by the handler (with erase, first filled with the
//   background colour). Anything the window system asks to be repainted (an expose, a resize)
//   counts as invalidated with erase.
// - Show: the view has drawn into the image itself (cursor lines, a live redraw), and that part
//   is only copied to the screen, not repainted.
// Both are carried out when control is back in the event loop, or at once by UpdateNow.
//
// The optional horizontal scroll bar (control id 201) never moves by itself: every use of it
// reaches the handler, which sets the position. It follows the thumb while it is dragged and
// reports the drag, and reports the thumb's position when it is let go.
//
// The close request is refused and reported; the window ends only through Destroy, which may
// be called from inside its own handlers. GUI thread only.
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <span>
#include <string>

#include "platform/core/PixelRect.h"
#include "platform/core/WindowGeometry.h"
#include "platform/ui/KeyPressMemory.h"
#include "platform/ui/PlotWindowHandler.h"

class QIcon;
class QMdiArea;
class QMdiSubWindow;
class QScrollBar;

namespace platform {

class PlotWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kScrollBarId = 201;

    // A window passing its events to `handler` (not owned; may be null).
    explicit PlotWindow(PlotWindowHandler* handler, QWidget* parent = nullptr);
    ~PlotWindow() override;

    // A new window in a new sub-window of `area`, with the title and icon, its outer rectangle
    // at `rect` (in the area's coordinates). The area owns both. Not shown yet: the caller
    // shows OuterWindow() once it is ready for the events that come with that (its first size,
    // its activation).
    static PlotWindow* CreateMdiChild(QMdiArea& area, PlotWindowHandler* handler, const std::string& title,
                                      const ScreenRect& rect, const QIcon& icon);
    // The sub-window holding this window; null for a window of its own.
    QMdiSubWindow* SubWindow() const;
    // The sub-window restored when minimised and made the area's active one; false for a
    // window outside an MDI area.
    bool BringToFront();
    // The window to place, title and show: the sub-window, or this one.
    QWidget* OuterWindow();
    // Stops passing events on, hides the window (with its sub-window) and deletes it once
    // control is back in the event loop.
    void Destroy();
    // The smallest client area the window may be given; a zero extent sets no limit. The
    // sub-window's own minimum is that plus the frame and title bar it draws round the client
    // area, taken from the sub-window's margins, so the limit holds whether or not the window
    // has been shown or laid out yet. A sub-window smaller than that grows to it at once.
    void SetLeastClientSize(const ScreenSize& least);
    ScreenSize LeastClientSize() const { return m_LeastClientSize; }

    // ---- the picture
    // The image the window shows, sized to the client area (a new size starts it filled with
    // the background colour).
    QImage& Image();
    PixelRect ClientRect() const { return PixelRect{0, 0, width(), height()}; }
    void SetBackgroundColour(uint32_t colour) { m_Background = colour; }
    uint32_t BackgroundColour() const { return m_Background; }
    void Invalidate(const PixelRect& rect, bool erase);
    void InvalidateAll(bool erase) { Invalidate(ClientRect(), erase); }
    void Show(const PixelRect& rect);
    // Each rectangle shown on its own: what lies between them is not copied.
    void Show(std::span<const PixelRect> rects);
    void ShowAll() { Show(ClientRect()); }
    // Carries out every pending request now (nothing while the window is hidden).
    void UpdateNow();
    // A picture of `rect` as the window shows it, its child windows included; the invalidated
    // parts are repainted for it.
    QImage Grab(const PixelRect& rect);

    // ---- the scroll bar
    // Makes the hidden scroll bar at `rect`; nothing when there is one.
    void CreateScrollBar(const PixelRect& rect);
    QScrollBar* ScrollBar() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnScrollAction(int action);
    void OnThumbDragged(int position);

    PlotWindowHandler* m_Handler;
    QImage m_Image;
    uint32_t m_Background = 0xC0C0C0;
    QRegion m_Invalid;   // to be repainted by the handler
    QRegion m_Erase;     // part of m_Invalid to fill with the background first
    QRegion m_ShowOnly;  // drawn into the image already, to be copied to the screen
    QPointer<QScrollBar> m_ScrollBar;
    ScreenSize m_LeastClientSize;
    KeyPressMemory m_PressedKeys;
    bool m_Destroyed = false;
};

}  // namespace platform
