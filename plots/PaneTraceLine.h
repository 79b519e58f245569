#pragma once
// A trace's one-pixel line in its pane, pixel for pixel what the canvas draws for the polyline
// clipped to the pane. A spectrum trace starts one column left of its pane (each point shows
// the level one column right of it), and on an octave axis it ends one column right of it. The
// canvas strokes a thin line straight into the image's pixels only when every point lies in
// its clip, so the clip is the pane widened by those two columns, and what the line drew in
// them is put back afterwards. GUI thread only.
#include <QPoint>
#include <cstdint>
#include <vector>

#include "platform/core/PixelRect.h"

namespace platform {
class Canvas;
}

// Draws points[0] … points[count − 1] with the canvas's pen and draw mode, clipped to `pane`
// and the canvas's clip. `columns` keeps the two columns' pixels between calls, so that a live
// redraw allocates nothing once it has drawn a pane.
void DrawPaneTraceLine(platform::Canvas& dc, const platform::PixelRect& pane, const QPoint* points, int count,
                       std::vector<uint32_t>& columns);
