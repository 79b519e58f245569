#pragma once
// Three tests window code makes of its drawing devices and bitmaps.
#include <QImage>

namespace platform {
class Canvas;
}

// True when the canvas draws in colour: screens and images always; a printer canvas as its
// colour mode says.
bool IsColorDevice(const platform::Canvas& canvas);
// The bitmap's width or height in pixels; 0 for no bitmap (null or a null image).
int GetBitmapWidth(const QImage* bitmap);
int GetBitmapHeight(const QImage* bitmap);
