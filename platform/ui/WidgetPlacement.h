#pragma once
// The placement of one of our Qt windows: a top-level window in screen coordinates, or an MDI
// sub-window in the coordinates of its MDI area. A top-level window's rectangle starts at its
// frame's corner and has its client area's size, without the frame a window manager adds:
// that frame is unknown until the window is shown, and differs between window managers, so a
// rectangle that counted it would grow or shrink by it at every store and restore. A
// sub-window's rectangle is the sub-window with its frame, which is ours. It follows the widget's moves and resizes, so
// that it knows the normal rectangle also while the window is maximised or minimised (Qt keeps
// none for MDI sub-windows). Reading a placement and applying it again moves nothing.
//
// Constructed with an owner (the view or utility object the frame points to), it registers
// itself as that owner's placed window for its lifetime. GUI thread only.
#include <QObject>
#include <QPointer>
#include <QRect>

#include "platform/core/PlacedWindow.h"

class QWidget;

namespace platform {

class WidgetPlacement : public QObject, public PlacedWindow {
public:
    explicit WidgetPlacement(QWidget* widget, const void* owner = nullptr);
    ~WidgetPlacement() override;

    WindowPlacement GetPlacement() const override;
    // Show commands: 3 maximises (inside the MDI area for a sub-window), 2 and 6 minimise, 0
    // hides, anything else shows the window normal. The rectangle is applied first, so a window
    // restored later comes back there.
    void SetPlacement(const WindowPlacement& placement) override;
    // A hidden top-level window is not hidden on a show command 0; the main window uses this so
    // that a damaged placement text cannot make the program invisible.
    void SetKeepShown(bool keepShown) { m_KeepShown = keepShown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsNormalState() const;
    QRect PlacedRect() const;  // the rectangle stored, in its placement coordinates
    void SetPlacedRect(const QRect& rect);

    QPointer<QWidget> m_Widget;
    const void* m_Owner = nullptr;
    QRect m_NormalRect;  // placed rectangle while last shown normal
    bool m_KeepShown = false;
};

// Places a window at `rect` as a placement stores it: a top-level window's frame corner at its
// corner and its client area of its size; a sub-window with its frame at `rect`. Empty sizes
// become 1.
void PlaceWindow(QWidget& widget, const ScreenRect& rect);

// For a top-level window placed at a rectangle meant for the whole window, frame and title bar
// included (a first start's default): once a window manager has framed it, its client area is
// made smaller by that frame, so that the framed window covers the rectangle and no more. A
// window shown without a frame, or resized before, keeps its size.
void FitFrameIntoPlace(QWidget& widget);

}  // namespace platform
