#pragma once
// A pixel rectangle as Qt takes it: the same left and top, the same width and height.
#include <QRect>

#include "platform/core/PixelRect.h"

namespace platform {

inline QRect ToQRect(const PixelRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

}  // namespace platform
