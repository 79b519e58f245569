#pragma once
// The visible range of the spectrum view: the first and last bin (band on an octave axis) of
// the primary spectrum that the plot shows, how a refresh clamps it, the zoom commands, the
// zoom box and the scroll bar. Each operation changes the range and writes StartFreq and
// StopFreq as the view's commands do, and returns what the view applies; the view refreshes
// afterwards when an operation says it changed something. Nothing happens without a primary
// spectrum. GUI thread only.
#include <optional>
#include <span>

#include "platform/core/MainWindow.h"
#include "plots/FrequencyLabels.h"
#include "plots/SpectrumScales.h"

// The plot base's first and last visible index.
struct VisibleBinRange {
    int First = 0;
    int Last = 100;
};

// What the range rules of a frequency view work on: its primary spectrum (nothing happens
// without one) and the StartFreq and StopFreq of its settings record, which they write back.
// The spectrum and phase views share these rules.
struct FrequencySpan {
    const TSpectralData* Spectrum = nullptr;
    float* StartFreq = nullptr;
    float* StopFreq = nullptr;
};
FrequencySpan SpanOf(const SpectrumScaleSources& view);

// The scroll bar and the zoom buttons after a refresh. Zoom In and Zoom 2x In are never greyed.
struct VisibleRangeState {
    bool ScrollBarShown = false;
    int ScrollPosition = 0;  // 0 … scroll limit; 0 shows the first analysed bin
    bool Zoom2xOutGreyed = true;
    bool ZoomFullGreyed = true;
};

// The refresh's clamp: the range kept inside the analysed bins (the whole of them when nothing
// is left), the scroll bar hidden and 2x Out and Full greyed at the full range, StartFreq and
// StopFreq set to the analysed limits at the ends and kept inside them. The view then rebuilds
// its tables (BuildSpectrumScales).
std::optional<VisibleRangeState> ResetVisibleRange(const FrequencySpan& span, VisibleBinRange& range);
inline std::optional<VisibleRangeState> ResetVisibleRange(const SpectrumScaleSources& view, VisibleBinRange& range) {
    return ResetVisibleRange(SpanOf(view), range);
}

// The scroll bar's limit: the analysed bins less the visible span, 0 when that is not positive.
std::optional<int> UpdateScrollLimit(const TSpectralData* spectrum, const VisibleBinRange& range);

// The range of the frequencies low … high in Hz, each kept inside the analysed limits (both
// limits when nothing is left). The view refreshes afterwards.
void ZoomToFrequencyRange(const TSpectralData* spectrum, double low, double high, VisibleBinRange& range);
inline void ZoomToFrequencyRange(const SpectrumScaleSources& view, double low, double high, VisibleBinRange& range) {
    ZoomToFrequencyRange(view.Spectrum, low, high, range);
}

// Zoom In (401): the new zoom mode; starting it also clears the base's zoom box.
struct ZoomModeChange {
    bool ZoomMode = false;
    bool ClearZoomBox = false;
};
ZoomModeChange OnZoomIn(bool zoomMode);

// Zoom 2x In (403), Zoom 2x Out (404) and Zoom Full (402). Each returns true when it changed
// the range and StartFreq/StopFreq (the view then refreshes): 2x In on a span of more than
// `leastSpan` bins (the spectrum view's 3), the other two when less than the analysed range is
// shown.
bool OnZoom2xIn(const FrequencySpan& span, VisibleBinRange& range, int leastSpan);
bool OnZoom2xOut(const FrequencySpan& span, VisibleBinRange& range);
bool OnZoomFull(const FrequencySpan& span, VisibleBinRange& range);
inline bool OnZoom2xIn(const SpectrumScaleSources& view, VisibleBinRange& range) {
    return OnZoom2xIn(SpanOf(view), range, 3);
}
inline bool OnZoom2xOut(const SpectrumScaleSources& view, VisibleBinRange& range) {
    return OnZoom2xOut(SpanOf(view), range);
}
inline bool OnZoomFull(const SpectrumScaleSources& view, VisibleBinRange& range) {
    return OnZoomFull(SpanOf(view), range);
}

// A released zoom box (normalised, client pixels): zooms to the frequencies of its left and
// right columns when they lie 4 bins or more apart, and returns true (the view refreshes, then
// releases Zoom In and ends zoom mode); a narrower box changes nothing and zoom mode goes on.
// An edge on the plot's right border reads the last column.
bool ZoomToRect(const SpectrumScaleSources& view, std::span<const FrequencyColumn> columns,
                const SpectrumPaneGeometry& geometry, const platform::ScreenRect& box, VisibleBinRange& range);
// The same for any frequency view: the columns are read from `plotLeft`, their frequencies
// divided by `factor` (the displayed-unit factor, 1 for hertz), and the box needs `leastBins`
// bins between its edges.
bool ZoomToColumns(const FrequencySpan& span, std::span<const FrequencyColumn> columns, int plotLeft,
                   const platform::ScreenRect& box, int leastBins, double factor, VisibleBinRange& range);

// Scroll-bar actions as the plot base passes them on; other numbers keep the
// position.
enum class ScrollAction : int {
    LineLeft = 0,
    LineRight = 1,
    PageLeft = 2,
    PageRight = 3,
    ThumbPosition = 4,
    ThumbTrack = 5,
};

// Moves the range by a scroll-bar action (a line is one bin, a page a quarter of the span,
// the thumb moves it while dragged and when released; other actions keep the position), kept
// within 0 … scroll limit, and writes StartFreq/StopFreq. Returns the new scroll position;
// the view refreshes.
std::optional<int> ScrollFrequency(const FrequencySpan& span, ScrollAction action, int thumb, VisibleBinRange& range);
inline std::optional<int> ScrollFrequency(const SpectrumScaleSources& view, ScrollAction action, int thumb,
                                          VisibleBinRange& range) {
    return ScrollFrequency(SpanOf(view), action, thumb, range);
}
