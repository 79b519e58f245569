#pragma once
// Plain screen geometry shared by the window services: sizes, points, rectangles and window
// placements, in screen (or MDI client) pixels.

namespace platform {

struct ScreenSize {
    int width = 0;
    int height = 0;
};

struct ScreenPoint {
    int x = 0;
    int y = 0;
};

// A rectangle covering [left, right) × [top, bottom), the form window rectangles take; right ≤
// left or bottom ≤ top is an empty rectangle. A plain value; also the pixel rectangles of window
// drawing (platform::PixelRect).
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool Intersects(const ScreenRect& o) const {
        return !IsEmpty() && !o.IsEmpty() && left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    bool operator==(const ScreenRect&) const = default;
};

// Show commands of a placement, as placement texts in configuration files store them.
enum ShowCommand : int {
    kShowHide = 0,
    kShowNormal = 1,
    kShowMinimized = 2,
    kShowMaximized = 3,
    kShowMinimize = 6,
};

// Where a window is: its flags and show command, its minimised and maximised positions and its
// normal rectangle, in screen (or MDI client) coordinates.
struct WindowPlacement {
    int flags = 0;
    int showCmd = 0;
    ScreenPoint minPosition;
    ScreenPoint maxPosition;
    ScreenRect normalPosition;
};

}  // namespace platform
