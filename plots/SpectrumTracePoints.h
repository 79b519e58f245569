#pragma once
// The screen points of the spectrum view's traces and overlay curves: one walk over the pane's
// pixel columns, giving each drawn point the largest level of all bins between neighbouring
// columns, however many bins share a column. Pure code over a spectrum, the column map, the
// pane rectangle and its amplitude axis; the points go into the caller's buffer, so a live
// redraw allocates nothing. GUI thread only, like the view.
#include <QPoint>
#include <span>

#include "platform/core/PixelRect.h"
#include "plots/FrequencyLabels.h"
#include "plots/SpectrumAmplitudeScale.h"

class TOverlayData;
class TSpectralData;

inline constexpr int kLineGraph = 0;
inline constexpr int kBarGraph = 1;
inline constexpr int kSteppedBarGraph = 2;

// What shapes a pane's traces: its rectangle, its amplitude axis, PlotType and whether the
// frequency axis is octave bands.
struct TracePane {
    platform::PixelRect rect;
    AmplitudeAxis axis;
    int plotType = kLineGraph;
    bool octaveAxis = false;
};

// The live (or peak-hold) trace of `spectrum`: a line through the middles of runs of columns
// showing one bin (vertical steps at band changes on an octave axis), bars of three points
// each after a start point on the pane bottom, or stepped bars. The number of points written;
// 0 when the map is narrower than the pane, the buffer holds fewer points than the pane has
// columns, or the axis maps nothing.
int BuildTracePoints(const TSpectralData& spectrum, std::span<const FrequencyColumn> columns, const TracePane& pane,
                     bool peakHold, QPoint* out, int capacity);

// An overlay's curve: band by band (a vertical step at each band change, each band at the
// overlay's level at its centre) for bar and stepped-bar graphs on an octave axis; else column
// by column at the level of the column's frequency (octave axis) or the largest level since the
// previous column (other axes), each point one column left of the level it shows. The number
// of points written; 0 as above or when the overlay has no curve.
int BuildOverlayPoints(TOverlayData& overlay, const TSpectralData& spectrum, std::span<const FrequencyColumn> columns,
                       const TracePane& pane, QPoint* out, int capacity);

// The filled rectangle of bar k of a bar graph's points (start point, then three a bar),
// narrowed by one pixel on each side; empty when the points hold no such bar.
platform::PixelRect BarRect(const QPoint* points, int count, int k);
inline int BarCount(int count) { return count > 1 ? (count - 1) / 3 : 0; }
