#pragma once
// A rectangle of pixels in window or image coordinates, covering [left, right) × [top, bottom),
// the form the window code's rectangles take: the same value as the window geometry's
// rectangles, so that layout code and drawing code pass one type between them.
#include "platform/core/WindowGeometry.h"

namespace platform {

using PixelRect = ScreenRect;

}  // namespace platform
