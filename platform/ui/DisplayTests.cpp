/*
 * Answers simple questions about canvases and bitmaps, treating a missing or null bitmap as zero
 * pixels in size.
 */
#include "platform/ui/DisplayTests.h"

#include "platform/ui/Canvas.h"

bool IsColorDevice(const platform::Canvas& canvas) { return canvas.IsColour(); }

int GetBitmapWidth(const QImage* bitmap) { return bitmap != nullptr && !bitmap->isNull() ? bitmap->width() : 0; }

int GetBitmapHeight(const QImage* bitmap) { return bitmap != nullptr && !bitmap->isNull() ? bitmap->height() : 0; }
