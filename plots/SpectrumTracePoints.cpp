/*
 * Converts levels into screen points for the traces and overlay curves of one pane. WalkColumns
 * acts where the mapped bin changes, asks a callable for the level of the bins passed, and appends
 * points in the chosen shape. Traces and stepped octave overlays go through it, while other
 * overlays get one point for each column. BarRect reads bars back by position, so its indices must
 * match the order in which WalkColumns writes them.
 */
#include "plots/SpectrumTracePoints.h"

#include "analysis/BinDisplayValues.h"
#include "analysis/TSpectralData.h"
#include "plots/TOverlayData.h"

namespace {

enum class Shape { Line, LineSteps, Bar, SteppedBar };

Shape ShapeOf(const TracePane& pane) {
    switch (pane.plotType) {
    case kBarGraph: return Shape::Bar;
    case kSteppedBarGraph: return Shape::SteppedBar;
    // A plot type not named above is drawn as a line.
    default: return pane.octaveAxis ? Shape::LineSteps : Shape::Line;
    }
}

// A buffer of at least one point a column lets the start point and the column-by-column overlay be
// written without further checks.
bool CanWalk(std::span<const FrequencyColumn> columns, const TracePane& pane, int capacity) {
    const int width = pane.rect.Width();
    return width >= 1 && pane.rect.Height() >= 1 && int(columns.size()) >= width && capacity >= width &&
           !pane.axis.IsEmpty();
}

// Walks the columns; at every change of the mapped bin, and at the last column, level(m, t)
// gives the level of the bins from the previous change m (-1 at the start) to this one t, and
// the shape's points are appended.
template <class Level>
int WalkColumns(std::span<const FrequencyColumn> columns, const TracePane& pane, Shape shape, Level level, QPoint* out,
                int capacity) {
    if (!CanWalk(columns, pane, capacity)) return 0;
    const platform::PixelRect& r = pane.rect;
    const int width = r.Width();
    const int height = r.Height();
    int n = 0;
    int m = -1;
    int o = 0;
    int changedAt = 0;
    for (int i = 0; i < width; ++i) {
        const int t = columns[std::size_t(i)].Bin;
        const bool last = i == width - 1;
        // The last column is handled even when its bin has not changed, since it closes the run
        // still open.
        if (t == m && !last) continue;
        // A level the axis cannot map is drawn on the pane's bottom.
        const int h = BarHeight(pane.axis, level(m, t), height).value_or(0);
        const int c = r.left + i;
        const int count = i - changedAt;
        if (i == 0) {
            switch (shape) {
            case Shape::Line:
            case Shape::LineSteps: out[n++] = QPoint(c - 1, r.bottom - h); break;
            case Shape::Bar: out[n++] = QPoint(c, r.bottom); break;
            case Shape::SteppedBar: out[n++] = QPoint(c, r.bottom - h); break;
            }
        } else {
            switch (shape) {
            case Shape::Line:
                // Marks the middle of the run just ended, at that run's level. With the pane's
                // left edge at 0, a run begun at column 10 and ended by a change at column 16 has
                // count 6 and its point at x 12.
                if (n < capacity) out[n++] = QPoint(c - 1 - count / 2, r.bottom - o);
                break;
            case Shape::LineSteps:
                if (n + 2 <= capacity) {
                    // The first point ends the old level and the second starts the new one at the
                    // same x, which draws the vertical step. At the last column the second point
                    // carries the old level on to the right edge instead.
                    out[n++] = QPoint(c - 1, r.bottom - o);
                    out[n++] = last ? QPoint(r.right, r.bottom - o) : QPoint(c - 1, r.bottom - h);
                }
                break;
            case Shape::Bar:
                // A bar that does not fit is left out whole, so the groups of three stay intact
                // for BarRect. A bin change at each of 100 columns writes 298 points, far more
                // than the one a column checked at the start.
                if (capacity - n >= 4) {
                    out[n++] = QPoint(c - count, r.bottom - o);
                    out[n++] = QPoint(c, r.bottom - o);
                    out[n++] = QPoint(c, r.bottom);
                }
                break;
            case Shape::SteppedBar:
                if (capacity - n >= 3) {
                    out[n++] = QPoint(c - count, r.bottom - o);
                    out[n++] = QPoint(c, r.bottom - o);
                }
                break;
            }
        }
        m = t;
        // The level is drawn only when its run ends, at the next change or the last column.
        o = h;
        changedAt = i;
    }
    return n;
}

}  // namespace

int BuildTracePoints(const TSpectralData& spectrum, std::span<const FrequencyColumn> columns, const TracePane& pane,
                     bool peakHold, QPoint* out, int capacity) {
    if (peakHold) {
        auto held = [&](int m, int t) -> double { return spectrum.GetPeakHoldMax(m, t); };
        return WalkColumns(columns, pane, ShapeOf(pane), held, out, capacity);
    }
    // One display rule for the whole walk: making it costs more than a column's bins.
    const BinDisplayValues values(spectrum, false);
    auto level = [&](int m, int t) -> double { return spectrum.GetMaxValue(values, m, t); };
    return WalkColumns(columns, pane, ShapeOf(pane), level, out, capacity);
}

int BuildOverlayPoints(TOverlayData& overlay, const TSpectralData& spectrum, std::span<const FrequencyColumn> columns,
                       const TracePane& pane, QPoint* out, int capacity) {
    if (!overlay.HasCurve()) return 0;
    if (pane.octaveAxis && pane.plotType != kLineGraph) {
        auto level = [&](int, int t) -> double { return overlay.LevelAt(spectrum.BinToFrequency(unsigned(t))); };
        return WalkColumns(columns, pane, Shape::LineSteps, level, out, capacity);
    }
    // This branch does not pass through WalkColumns, so it checks for itself before reading column
    // 0.
    if (!CanWalk(columns, pane, capacity)) return 0;
    const platform::PixelRect& r = pane.rect;
    const int width = r.Width();
    int previousHeight = 0;
    // Starting from column 0's own frequency makes the first range a single frequency.
    float previousFrequency = columns[0].Frequency;
    for (int j = 0; j < width; ++j) {
        const float f = columns[std::size_t(j)].Frequency;
        const double v = pane.octaveAxis ? overlay.LevelAt(f) : overlay.GetLevelInRange(previousFrequency, f);
        const int h = BarHeight(pane.axis, v, r.Height()).value_or(0);
        // Each point carries the previous column's level; the first one's is its own.
        out[j] = QPoint(r.left + j - 1, r.bottom - (j == 0 ? h : previousHeight));
        previousHeight = h;
        previousFrequency = f;
    }
    return width;
}

platform::PixelRect BarRect(const QPoint* points, int count, int k) {
    if (k < 0 || k >= BarCount(count)) return platform::PixelRect{};
    const QPoint& top = points[1 + 3 * k];
    const QPoint& bottom = points[3 + 3 * k];
    // Bar 1 uses points 4, 5 and 6: point 4 gives the left and top, point 6 the right and bottom.
    return platform::PixelRect{top.x() + 1, top.y(), bottom.x(), bottom.y()};
}
