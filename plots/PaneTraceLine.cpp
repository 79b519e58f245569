/*
 * Saves the pixel columns on either side of the pane, strokes the line under a clip widened by
 * them, and writes the saved pixels back. Where MayWiden refuses, the line is drawn under the
 * plain pane clip instead.
 */
#include "plots/PaneTraceLine.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include "platform/ui/Canvas.h"
#include "platform/ui/QtRect.h"

using platform::PixelRect;
using platform::ToQRect;

namespace {

// The widened clip leaves the pixels inside the pane as the pane's clip gives them when the
// canvas's clip holds the whole pane, and the two columns lie inside an unshared image.
bool MayWiden(platform::Canvas& dc, const PixelRect& pane) {
    const QImage* image = dc.Image();
    // pane.right is exclusive, so the right-hand column has index pane.right and must still lie in
    // the image. A depth of 32 lets one uint32_t hold a pixel, and scanLine() on a shared image
    // would copy it.
    if (!image || pane.IsEmpty() || pane.left < 1 || pane.top < 0 || pane.right + 1 > image->width() ||
        pane.bottom > image->height() || image->depth() != 32 || !image->isDetached())
        return false;
    const QPainter& painter = dc.Painter();
    return !painter.hasClipping() || QRegion(ToQRect(pane)).subtracted(painter.clipRegion()).isEmpty();
}

}  // namespace

void DrawPaneTraceLine(platform::Canvas& dc, const PixelRect& pane, const QPoint* points, int count,
                       std::vector<uint32_t>& columns) {
    dc.Save();
    if (!MayWiden(dc, pane)) {
        dc.IntersectClipRect(pane);
        dc.Polyline(points, count);
        dc.Restore();
        return;
    }
    QImage& image = *dc.Image();
    const int rows = pane.Height();
    columns.resize(2 * std::size_t(rows));
    for (int i = 0; i < rows; ++i) {
        const auto* line = reinterpret_cast<const uint32_t*>(image.constScanLine(pane.top + i));
        columns[2 * std::size_t(i)] = line[pane.left - 1];
        columns[2 * std::size_t(i) + 1] = line[pane.right];
    }
    // MayWiden has found the whole pane inside the existing clip, so this exposes no excluded pane
    // pixel.
    dc.SetClipRect(PixelRect{pane.left - 1, pane.top, pane.right + 1, pane.bottom});
    dc.Polyline(points, count);
    dc.Restore();
    for (int i = 0; i < rows; ++i) {
        auto* line = reinterpret_cast<uint32_t*>(image.scanLine(pane.top + i));
        line[pane.left - 1] = columns[2 * std::size_t(i)];
        line[pane.right] = columns[2 * std::size_t(i) + 1];
    }
}
