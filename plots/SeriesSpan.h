#pragma once
// The time axis of the time-series view: which data it shows (the wave file or the live display
// blocks), the visible span of sample indices in that data, how the span is clamped, scrolled and
// zoomed, and the column map that says which sample and time each pixel column shows. Pure code
// over the frame's wave file and display blocks; the view applies the results to its scroll bar
// and buttons. GUI thread only, like the view.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/WindowGeometry.h"

class TSampleBlock;
class TWaveFile;

// What the view shows: kind 0 the wave file (frames), 1 the left display block (samples after
// decimation). None of the pointers is owned; any may be null.
struct SeriesSource {
    int Kind = 0;
    const TWaveFile* Wave = nullptr;
    const TSampleBlock* Left = nullptr;
};

// The first and last visible index.
struct SeriesSpan {
    uint32_t First = 0;
    uint32_t Last = 0;
    bool operator==(const SeriesSpan&) const = default;
};

// One pixel column of the plot: the sample shown there, its time from the start of the data, the
// time the axis and readouts show (with the data's time of day when that is in use), the column.
struct ColumnMapEntry {
    uint32_t SampleIndex = 0;
    double Seconds = 0.0;
    double ShownTime = 0.0;
    double Column = 0.0;
};

// The scroll bar's positions for the wave file: the thumb stands at a fraction of the data.
inline constexpr int kSeriesScrollRange = 32767;
// A zoom needs more samples than this between its edges.
inline constexpr uint32_t kSeriesMinZoomSamples = 19;
// Longer data does not follow a dragged scroll thumb, only a released one.
inline constexpr uint32_t kSeriesThumbTrackLimit = 1000000;

// The last valid index: the wave's valid frames - 1, or the left block's samples after
// decimation - 1; 0 when there are none or no data.
uint32_t SeriesLastIndex(const SeriesSource& source);
// The samples the X/Y modes show: the left block's samples after decimation; 0 without it.
uint32_t SeriesBlockCount(const SeriesSource& source);
// Index of a time in seconds, in single precision, truncated; 0 without the data.
uint32_t SeriesSecondsToIndex(const SeriesSource& source, double seconds);
// Seconds from the start of the data, and the time shown for an index.
double SeriesIndexSeconds(const SeriesSource& source, uint32_t index);
double SeriesShownTime(const SeriesSource& source, uint32_t index);

// The span from two times, each beyond the data clamped (a start beyond it to 0, an end to the
// last index). False, and the span untouched, without a left block, with start not below end, or
// for the wave file without one.
bool SetSeriesTimeSpan(const SeriesSource& source, bool haveLeftBlock, float start, float end, SeriesSpan& span);

// The last index less the span, 0 when the span covers the data.
int SeriesScrollLimit(const SeriesSource& source, const SeriesSpan& span);

// The scroll bar and zoom buttons after a refresh's clamp.
struct SeriesSpanState {
    bool ScrollBarShown = false;
    int ScrollPosition = 0;  // 0 .. kSeriesScrollRange
    bool ZoomInEnabled = true;
    bool Zoom2xInEnabled = true;
    bool Zoom2xOutEnabled = false;
    bool ZoomFullEnabled = false;
    bool SelectEnabled = true;  // false in the X/Y modes
};

// A refresh's clamp: the span kept inside the data (the whole data when it is empty or turned
// round); in the X/Y modes (plotChannel 6 and 7) the whole block, without scroll bar, zoom or
// select. The scroll position is the span's start as a fraction of the scrollable length.
SeriesSpanState ResetSeriesSpan(const SeriesSource& source, int plotChannel, SeriesSpan& span);

// A scroll-bar action (platform::ScrollCode 0 to 5) at scroll position `position` (the thumb's
// for 4 and 5): the new, clamped position and the span moved there. None for other codes and
// for a dragged thumb over data of kSeriesThumbTrackLimit samples or more.
struct SeriesScroll {
    int Position = 0;
    SeriesSpan Span;
};
std::optional<SeriesScroll> ScrollSeriesSpan(const SeriesSource& source, const SeriesSpan& span, int code,
                                             int currentPosition, int thumbPosition);

// Zoom in 2x: a quarter of the span off each end; false (unchanged) below 20 samples.
bool ZoomSeriesIn2x(SeriesSpan& span);
// Zoom out 2x: a quarter of the span added at each end, the start held at 0 (a refresh clamps
// the end). The span grows by half.
void ZoomSeriesOut2x(SeriesSpan& span);

// The column map of a plot `width` pixels wide; empty below 2 columns.
std::vector<ColumnMapEntry> BuildSeriesColumnMap(const SeriesSource& source, const SeriesSpan& span, int width);
// The first column whose interval of seconds holds t; -999 when none does.
int SeriesTimeToColumn(const std::vector<ColumnMapEntry>& map, double t);
// Seconds of the column at client x: the first column left of the plot, the last right of it;
// 0 without a map.
double SeriesColumnToSeconds(const std::vector<ColumnMapEntry>& map, int plotLeft, int x);
// A released zoom box (client pixels, any orientation): the span between the samples of its left
// and right columns when they lie more than kSeriesMinZoomSamples apart.
std::optional<SeriesSpan> SeriesZoomBox(const SeriesSource& source, const std::vector<ColumnMapEntry>& map,
                                        int plotLeft, const platform::ScreenRect& box);
