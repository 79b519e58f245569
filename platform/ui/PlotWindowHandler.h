#pragma once
// What a plot window passes on to the view that owns it. Every call comes on the GUI thread;
// coordinates are the window's client pixels.
#include "platform/core/PixelRect.h"

namespace platform {
class Canvas;

// Key and button flags of mouse messages.
enum MouseFlags : unsigned {
    kMouseLeftButton = 0x0001,
    kMouseRightButton = 0x0002,
    kMouseShift = 0x0004,
    kMouseControl = 0x0008,
};

// What the user did to the window's scroll bar. The bar never moves by itself: the view sets
// its position in answer.
enum ScrollCode : int {
    kScrollLineLeft = 0,
    kScrollLineRight = 1,
    kScrollPageLeft = 2,
    kScrollPageRight = 3,
    kScrollThumbPosition = 4,  // the thumb was let go at `position`
    kScrollThumbTrack = 5,     // the thumb is being dragged, now at `position`
    kScrollLeftEdge = 6,
    kScrollRightEdge = 7,
};

class PlotWindowHandler {
public:
    virtual ~PlotWindowHandler() = default;
    // Repairs `update` of the window's picture; the canvas cannot draw outside what is
    // being repaired, and what was invalidated with erase is already filled with the window's
    // background colour.
    virtual void OnWindowPaint(Canvas& canvas, const PixelRect& update) = 0;
    // The client area has a new size (kSizeRestored, kSizeMinimized or kSizeMaximized).
    virtual void OnWindowSize(int type, int width, int height) = 0;
    virtual void OnWindowMouseMove(unsigned flags, int x, int y) = 0;
    virtual void OnWindowLeftButtonDown(unsigned flags, int x, int y) = 0;
    virtual void OnWindowLeftButtonUp(unsigned flags, int x, int y) = 0;
    // The second press of a double click; it comes in place of a button-down.
    virtual void OnWindowLeftButtonDoubleClick(unsigned flags, int x, int y) = 0;
    virtual void OnWindowRightButtonDown(unsigned flags, int x, int y) = 0;
    virtual void OnWindowRightButtonUp(unsigned flags, int x, int y) = 0;
    // The scroll bar (control id 201) was used.
    virtual void OnWindowScroll(int code, int position) = 0;
    // A key was released over the window: 13 Enter, 107 keypad +, 109 keypad −, 0 other keys.
    virtual void OnWindowKeyUp(unsigned key, unsigned repeat, unsigned flags) = 0;
    // The user asked to close the window. It stays open; its owner ends it later.
    virtual void OnWindowClose() = 0;
    // The window became the active MDI child.
    virtual void OnWindowActivate() = 0;
};

}  // namespace platform
