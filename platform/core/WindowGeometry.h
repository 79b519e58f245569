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

struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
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
