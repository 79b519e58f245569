#pragma once
// Where the frame puts its three bars and the MDI area inside its client area: the main toolbar
// (36 pixels) at the top, the secondary toolbar (32) under it, the status bar (26) at the
// bottom and the MDI area between; a hidden bar takes no room. Pure code.
#include "platform/core/WindowGeometry.h"

inline constexpr int kMainToolbarId = 101;
inline constexpr int kSecondaryToolbarId = 102;
inline constexpr int kStatusbarId = 103;
inline constexpr int kMainToolbarHeight = 36;
inline constexpr int kSecondaryToolbarHeight = 32;
inline constexpr int kStatusbarHeight = 26;

struct FrameLayout {
    platform::ScreenRect mainToolbar;
    platform::ScreenRect secondaryToolbar;
    platform::ScreenRect statusbar;
    platform::ScreenRect mdiClient;
};

FrameLayout ComputeFrameLayout(int width, int height, bool mainToolbarShown, bool secondaryToolbarShown,
                               bool statusbarShown);
