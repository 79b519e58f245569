#pragma once
// The screen points of the time-series view's trace: the samples of the visible span mapped onto
// the pane's pixel columns through the column map. Where there are more samples than columns a
// column gets two points, the largest and the smallest sample since the previous column (or the
// rms of the positive and of the negative samples); otherwise one point a sample. The channel
// modes combine two channels (difference, sum) or plot one against the other (X/Y). Pure code
// over the frame's display blocks and wave file; the points go into the caller's buffer, so a
// live redraw allocates nothing. GUI thread only.
#include <QPoint>
#include <cstdint>
#include <vector>

#include "platform/core/PixelRect.h"
#include "plots/SeriesSpan.h"

class TSampleBlock;
class TWaveFile;
struct CalibrationSettings;

// The samples of one pane's trace: a display block, or a channel of the wave file, with the
// calibration that says their unit (the display block's of the same side).
struct SeriesChannel {
    const TSampleBlock* Block = nullptr;  // read when Wave is null
    const TWaveFile* Wave = nullptr;
    int Channel = 0;
    const CalibrationSettings* Calibration = nullptr;

    bool IsPresent() const { return Block || Wave; }
    // Sample i, normalised.
    float Read(uint32_t i) const;
    // Largest and smallest normalised sample of [start, end), or the rms above and below zero.
    void MinMax(uint32_t start, uint32_t end, float& max, float& min, bool rms) const;
};

// The amplitude axis and the channel mode a trace is drawn for.
struct SeriesTraceScale {
    int AmpScaleType = 0;  // 0 linear, 1 dB
    float PlotTop = 0.0f;
    float PlotRange = 0.0f;
    float PlotCenter = 0.0f;
    bool Rms = false;     // DisplayMaxMinRangeAsRMS
    int PlotChannel = 0;  // ChannelDisplayMode
};

// The trace of `a` (combined with `b` in the difference and sum modes) across the pane: returns
// the number of points written, or -1 when there is no map, the pane is wider than the map or
// than `capacity`, or `a` is missing. A linear axis spans PlotCenter ± (PlotTop − PlotCenter), a
// dB axis PlotTop − PlotRange .. PlotTop; offsets are kept one pixel inside the pane.
int ComputeSeriesTrace(const SeriesChannel& a, const SeriesChannel* b, const std::vector<ColumnMapEntry>& map,
                       const platform::PixelRect& pane, const SeriesTraceScale& scale, QPoint* out, int capacity);

// The X/Y trace: sample j of the x block against sample j of the y block, both axes spanning
// −PlotTop .. +PlotTop about the pane's centre. Returns the number of points, or -1 without both
// blocks or when `capacity` is below the x block's sample count.
int ComputeSeriesXYTrace(const TSampleBlock* x, const TSampleBlock* y, const platform::PixelRect& pane, float plotTop,
                         QPoint* out, int capacity);
