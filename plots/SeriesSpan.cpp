/*
 * Converts between times, sample indices, scroll positions and pixel columns for whichever data
 * the source selects. A span is set from times, a scroll, a zoom step or a zoom box, and
 * ResetSeriesSpan then brings it inside the data and derives the scroll bar and button states.
 * BuildSeriesColumnMap turns the settled span into one entry a column, which the column lookups
 * and the zoom box read back. Nothing is kept between calls, so a map has to be rebuilt after its
 * span, its source or the plot width changes.
 */
#include "plots/SeriesSpan.h"

#include <algorithm>
#include <cmath>

#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

namespace {

// Negative, so it cannot be mistaken for a column, which counts from 0.
constexpr int kNoColumn = -999;

}  // namespace

uint32_t SeriesBlockCount(const SeriesSource& source) { return source.Left ? source.Left->GetOutputCount() : 0; }

uint32_t SeriesLastIndex(const SeriesSource& source) {
    uint32_t count = 0;
    if (source.Kind == 0)
        count = source.Wave ? source.Wave->GetLength() : 0;
    else
        count = SeriesBlockCount(source);
    // The test keeps an empty source from wrapping round to the largest unsigned value. No samples
    // and one sample therefore both give 0.
    return count > 0 ? count - 1 : 0;
}

uint32_t SeriesSecondsToIndex(const SeriesSource& source, double seconds) {
    if (source.Kind == 0) return source.Wave ? source.Wave->SecondsToFrames(float(seconds)) : 0;
    return source.Left ? source.Left->SecondsToIndex(float(seconds)) : 0;
}

double SeriesIndexSeconds(const SeriesSource& source, uint32_t index) {
    if (source.Kind == 0) return source.Wave ? source.Wave->FramesToSeconds(index) : 0.0;
    return source.Left ? source.Left->IndexToSeconds(index) : 0.0;
}

double SeriesShownTime(const SeriesSource& source, uint32_t index) {
    if (source.Kind == 0) return source.Wave ? source.Wave->FramesToStampedSeconds(index) : 0.0;
    return source.Left ? double(source.Left->IndexToStampedSeconds(index)) : 0.0;
}

bool SetSeriesTimeSpan(const SeriesSource& source, bool haveLeftBlock, float start, float end, SeriesSpan& span) {
    // Written as a negated comparison so that a NaN time is refused too.
    if (!haveLeftBlock || !(start < end)) return false;
    if (source.Kind == 0 && !source.Wave) return false;
    uint32_t first = SeriesSecondsToIndex(source, start);
    uint32_t last = SeriesSecondsToIndex(source, end);
    const uint32_t n = SeriesLastIndex(source);
    // With a last index of 999, times that fall on 1200 and 1500 give 0 and 999, the whole data.
    if (first > n) first = 0;
    if (last > n) last = n;
    span = SeriesSpan{first, last};
    return true;
}

int SeriesScrollLimit(const SeriesSource& source, const SeriesSpan& span) {
    const uint32_t n = SeriesLastIndex(source);
    const uint32_t width = span.Last >= span.First ? span.Last - span.First : 0;
    return width < n ? int(std::min<uint32_t>(n - width, uint32_t(INT32_MAX))) : 0;
}

namespace {

// The thumb's place for a span: its start as a fraction of the scrollable length.
int ScrollPositionOf(uint32_t n, const SeriesSpan& span) {
    // Unsigned, so the caller must pass First no greater than Last; ResetSeriesSpan has put the
    // span in order before it calls.
    const uint32_t width = span.Last - span.First;
    if (n == 0 || width >= n) return 0;
    // For n = 1000 and the span 250 to 750 the scrollable length is 500, and half of 32767 plus
    // the rounding 0.5 gives position 16384.
    const double position = double(kSeriesScrollRange) / double(n - width) * double(span.First) + 0.5;
    return std::clamp(int(position), 0, kSeriesScrollRange);
}

}  // namespace

SeriesSpanState ResetSeriesSpan(const SeriesSource& source, int plotChannel, SeriesSpan& span) {
    SeriesSpanState state;
    const uint32_t n = SeriesLastIndex(source);
    if (span.Last > n) span.Last = n;
    if (span.First == 0 && span.Last == 0) span.Last = n;
    // Needed after the clamp of Last: the span 500 to 900 over data ending at 300 has become 500
    // to 300, and falls back to the whole data.
    if (span.First >= span.Last) span = SeriesSpan{0, n};
    if (span.First == 0 && span.Last == n) {
        state.ScrollBarShown = false;
    } else {
        state.ScrollBarShown = true;
        state.ScrollPosition = ScrollPositionOf(n, span);
        state.Zoom2xOutEnabled = true;
        state.ZoomFullEnabled = true;
    }
    // Comes last because it replaces both the state and the span worked out above, whatever they
    // were.
    if (plotChannel == 6 || plotChannel == 7) {
        state = SeriesSpanState{};
        state.ZoomInEnabled = state.Zoom2xInEnabled = state.Zoom2xOutEnabled = state.ZoomFullEnabled = false;
        state.SelectEnabled = false;
        span = SeriesSpan{0, SeriesBlockCount(source)};
    }
    return state;
}

std::optional<SeriesScroll> ScrollSeriesSpan(const SeriesSource& source, const SeriesSpan& span, int code,
                                             int currentPosition, int thumbPosition) {
    if (code < 0 || code > 5) return std::nullopt;
    const uint32_t n = SeriesLastIndex(source);
    const uint32_t width = span.Last >= span.First ? span.Last - span.First : 0;
    const double fraction = n == 0 ? 1.0 : double(width) / double(n);
    const int steps = int(fraction * kSeriesScrollRange);
    const int line = std::max(1, steps / 20);
    const int page = std::max(1, steps / 2);
    int position = currentPosition;
    switch (code) {
    case 0: position -= line; break;
    case 1: position += line; break;
    case 2: position -= page; break;
    case 3: position += page; break;
    case 4: position = thumbPosition; break;
    case 5:
        if (n >= kSeriesThumbTrackLimit) return std::nullopt;
        position = thumbPosition;
        break;
    }
    position = std::clamp(position, 0, kSeriesScrollRange);
    const uint32_t room = n >= width ? n - width : 0;
    SeriesScroll result;
    result.Position = position;
    // Inverse of ScrollPositionOf: position 16384 with a room of 500 gives 250 again, the 0.5
    // rounding to the nearest sample.
    uint32_t first = uint32_t(float(position) * (float(room) / float(kSeriesScrollRange)) + 0.5f);
    uint32_t last = first + width;
    // Single precision can round first past the room in long data. Both ends are then cut back to
    // limits that lie width apart, so the span keeps its width.
    if (first > room) first = room;
    if (last > n) last = n;
    result.Span = SeriesSpan{first, last};
    return result;
}

bool ZoomSeriesIn2x(SeriesSpan& span) {
    // The order test comes first, since the unsigned difference of a reversed span would wrap
    // round and pass as a large width.
    if (span.Last < span.First || span.Last - span.First < 20) return false;
    // The span 100 to 200 becomes 125 to 175.
    const uint32_t q = (span.Last - span.First) / 4;
    span.First += q;
    span.Last -= q;
    return true;
}

void ZoomSeriesOut2x(SeriesSpan& span) {
    const uint32_t q = span.Last >= span.First ? (span.Last - span.First) / 4 : 0;
    span.First = q >= span.First ? 0 : span.First - q;
    // Held at the largest index value instead of wrapping to a small one, which would reverse the
    // span.
    span.Last = span.Last > UINT32_MAX - q ? UINT32_MAX : span.Last + q;
}

std::vector<ColumnMapEntry> BuildSeriesColumnMap(const SeriesSource& source, const SeriesSpan& span, int width) {
    std::vector<ColumnMapEntry> map;
    if (width < 2) return map;
    map.resize(std::size_t(width));
    const double t0 = SeriesIndexSeconds(source, span.First);
    const double t1 = SeriesIndexSeconds(source, span.Last);
    // Divided by the gaps between columns, not the columns, so the first column stands at t0 and
    // the last at t1. This is why two columns are the least allowed.
    const double step = (t1 - t0) / double(width - 1);
    for (int i = 0; i < width; ++i) {
        ColumnMapEntry& e = map[std::size_t(i)];
        e.Seconds = t0 + step * i;
        // Truncation gives neighbouring columns the same index when there are fewer samples than
        // columns; ComputeSeriesTrace relies on equal indices to skip the repeats.
        e.SampleIndex = SeriesSecondsToIndex(source, e.Seconds);
        e.ShownTime = SeriesShownTime(source, e.SampleIndex);
        e.Column = i;
    }
    return map;
}

int SeriesTimeToColumn(const std::vector<ColumnMapEntry>& map, double t) {
    // Both ends of an interval count, so a time exactly on a shared edge goes to the left column,
    // and the time of the last column gives the one before it.
    for (std::size_t i = 0; i + 1 < map.size(); ++i)
        if (map[i].Seconds <= t && t <= map[i + 1].Seconds) return int(i);
    return kNoColumn;
}

double SeriesColumnToSeconds(const std::vector<ColumnMapEntry>& map, int plotLeft, int x) {
    if (map.empty()) return 0.0;
    const int i = x - plotLeft;
    if (i < 1) return map.front().Seconds;
    if (i < int(map.size())) return map[std::size_t(i)].Seconds;
    return map.back().Seconds;
}

std::optional<SeriesSpan> SeriesZoomBox(const SeriesSource& source, const std::vector<ColumnMapEntry>& map,
                                        int plotLeft, const platform::ScreenRect& box) {
    const int left = std::min(box.left, box.right);
    const int right = std::max(box.left, box.right);
    const uint32_t first = SeriesSecondsToIndex(source, float(SeriesColumnToSeconds(map, plotLeft, left)));
    const uint32_t last = SeriesSecondsToIndex(source, float(SeriesColumnToSeconds(map, plotLeft, right)));
    // The order test guards the unsigned subtraction. Edges 19 samples apart are refused, 20 are
    // accepted.
    if (last <= first || last - first <= kSeriesMinZoomSamples) return std::nullopt;
    return SeriesSpan{first, last};
}
