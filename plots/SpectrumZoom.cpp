/*
 * Moves and resizes the range of visible bins, editing the caller's VisibleBinRange in place. Most
 * commands also write the matching frequencies through the pointers in FrequencySpan, so bins and
 * stored frequencies change together. ResetVisibleRange brings a range back inside the analysed
 * bins and reports the scroll bar and button states that follow from it. A false or empty result
 * means the command changed nothing.
 */
#include "plots/SpectrumZoom.h"

#include <algorithm>

#include "analysis/TSpectralData.h"
#include "plots/SpectrumPlotSettings.h"

namespace {

int FirstBin(const TSpectralData& s) { return int(s.GetFirstBin()); }
// Converted to int so that differences with the signed range members can go negative.
int LastBin(const TSpectralData& s) { return int(s.GetLastBin()); }

// StartFreq and StopFreq of the range's ends, as the zoom and scroll commands store them.
void StoreRangeFrequencies(const FrequencySpan& span, const VisibleBinRange& range) {
    *span.StartFreq = span.Spectrum->BinToFrequency(unsigned(std::max(range.First, 0)));
    *span.StopFreq = span.Spectrum->BinToFrequency(unsigned(std::max(range.Last, 0)));
}

// True when less than the analysed range is shown, so that 2x Out and Full can widen it.
bool ShowsPartOfTheRange(const TSpectralData* s, const VisibleBinRange& range) {
    // The null test comes first, and callers rely on it: a true result guarantees that s can be
    // dereferenced.
    return s && range.Last - range.First < LastBin(*s) - FirstBin(*s);
}

}  // namespace

FrequencySpan SpanOf(const SpectrumScaleSources& view) {
    // The span points into the view's options, so writing through it changes them directly, and
    // the options must outlive it.
    return FrequencySpan{view.Spectrum, &view.Options->StartFreq, &view.Options->StopFreq};
}

std::optional<VisibleRangeState> ResetVisibleRange(const FrequencySpan& span, VisibleBinRange& range) {
    const TSpectralData* s = span.Spectrum;
    if (!s) return std::nullopt;
    const int f = FirstBin(*s), g = LastBin(*s);
    range.First = std::max(range.First, f);
    range.Last = std::min(range.Last, g);
    // A range wholly outside the analysed bins crosses over when clamped: with bins 0 to 1000,
    // 1200 to 1500 becomes 1200 to 1000. Such a range, or one of a single bin, falls back to
    // everything.
    if (range.First >= range.Last) {
        range.First = f;
        range.Last = g;
    }
    VisibleRangeState state;
    const bool full = range.First == f && range.Last == g;
    state.ScrollBarShown = !full;
    // The scroll bar counts from the first analysed bin, so that its two ends show the two
    // ends of the analysed range.
    state.ScrollPosition = range.First - f;
    state.Zoom2xOutGreyed = full;
    state.ZoomFullGreyed = full;

    float& start = *span.StartFreq;
    float& stop = *span.StopFreq;
    const float lower = s->GetLowerFrequencyLimit(), upper = s->GetUpperFrequencyLimit();
    // At either end of the analysed range the exact frequency limit is stored; otherwise the
    // stored value is kept unless it lies beyond the limit.
    if (range.First == f) start = lower;
    if (range.Last == g) stop = upper;
    // Written as a negated comparison so that a NaN, which fails every comparison, is replaced as
    // well.
    if (!(stop <= upper)) stop = upper;
    if (!(start >= lower)) start = lower;
    return state;
}

std::optional<int> UpdateScrollLimit(const TSpectralData* spectrum, const VisibleBinRange& range) {
    if (!spectrum) return std::nullopt;
    // The limit is the number of analysed bins out of view: with bins 10 to 1010 and 200 to 450
    // visible, 1000 - 250 = 750.
    const int limit = (LastBin(*spectrum) - FirstBin(*spectrum)) - (range.Last - range.First);
    return limit > 0 ? limit : 0;
}

void ZoomToFrequencyRange(const TSpectralData* s, double low, double high, VisibleBinRange& range) {
    if (!s) return;
    const double lower = s->GetLowerFrequencyLimit(), upper = s->GetUpperFrequencyLimit();
    double lo = low > lower ? low : lower;
    double hi = high < upper ? high : upper;
    // A request that misses the limits leaves nothing between lo and hi: asking for 150 to 200
    // within 0 to 100 gives 150 and 100, so the whole range is shown. StartFreq and StopFreq are
    // not touched here.
    if (!(lo < hi)) {
        lo = lower;
        hi = upper;
    }
    range.First = int(s->FrequencyToBin(float(lo)));
    range.Last = int(s->FrequencyToBin(float(hi)));
}

ZoomModeChange OnZoomIn(bool zoomMode) {
    // The mode is not stored here; the caller has to keep the new one for the next press to toggle
    // it back.
    if (zoomMode) return {false, false};
    return {true, true};
}

bool OnZoom2xIn(const FrequencySpan& span, VisibleBinRange& range, int leastSpan) {
    if (!span.Spectrum || range.Last - range.First <= leastSpan) return false;
    // Cutting a quarter from each side halves the span about its centre: 100 to 500 becomes 200 to
    // 400.
    const int q = (range.Last - range.First) / 4;
    range.First += q;
    range.Last -= q;
    StoreRangeFrequencies(span, range);
    return true;
}

bool OnZoom2xOut(const FrequencySpan& span, VisibleBinRange& range) {
    const TSpectralData* s = span.Spectrum;
    if (!ShowsPartOfTheRange(s, range)) return false;
    // The quarter is of the current span, so 200 to 400 grows by 50 on each side to 150 to 450.
    const int q = (range.Last - range.First) / 4;
    range.First = q < range.First ? range.First - q : FirstBin(*s);
    range.Last = std::min(range.Last + q, LastBin(*s));
    StoreRangeFrequencies(span, range);
    return true;
}

bool OnZoomFull(const FrequencySpan& span, VisibleBinRange& range) {
    const TSpectralData* s = span.Spectrum;
    if (!ShowsPartOfTheRange(s, range)) return false;
    range.First = FirstBin(*s);
    range.Last = LastBin(*s);
    StoreRangeFrequencies(span, range);
    return true;
}

bool ZoomToRect(const SpectrumScaleSources& view, std::span<const FrequencyColumn> columns,
                const SpectrumPaneGeometry& geometry, const platform::ScreenRect& box, VisibleBinRange& range) {
    // Map values are displayed values; bins and StartFreq/StopFreq are in Hz.
    return ZoomToColumns(SpanOf(view), columns, geometry.PlotArea.left, box, 4,
                         QuefrencyFactor(*view.Fft, view.QuefrencyMode), range);
}

bool ZoomToColumns(const FrequencySpan& span, std::span<const FrequencyColumn> columns, int plotLeft,
                   const platform::ScreenRect& box, int leastBins, double factor, VisibleBinRange& range) {
    const TSpectralData* s = span.Spectrum;
    if (!s) return false;
    const int n = int(columns.size());
    // The base keeps the box's edges within the plot area, right border included: that edge
    // shows the last column.
    auto frequencyAt = [&](int x) -> double {
        int c = x - plotLeft;
        if (c == n) c = n - 1;
        // A position outside the columns, or an empty column list, reads as frequency 0.
        return (c >= 0 && c < n) ? columns[std::size_t(c)].Frequency : 0.0;
    };
    // Dividing by the factor turns displayed values back into Hz, so the factor must not be zero.
    const double f1 = frequencyAt(box.left) / factor, f2 = frequencyAt(box.right) / factor;
    const int b1 = int(s->FrequencyToBin(float(f1))), b2 = int(s->FrequencyToBin(float(f2)));
    // Tested before anything is written, so a rejected box leaves the range and frequencies alone.
    // With leastBins 4, bins 10 to 13 are refused and 10 to 14 accepted; a box running right to
    // left is refused too.
    if (b2 - b1 < leastBins) return false;
    range.First = b1;
    range.Last = b2;
    *span.StartFreq = float(f1);
    *span.StopFreq = float(f2);
    return true;
}

std::optional<int> ScrollFrequency(const FrequencySpan& span, ScrollAction action, int thumb, VisibleBinRange& range) {
    const TSpectralData* s = span.Spectrum;
    if (!s) return std::nullopt;
    const int f = FirstBin(*s);
    const int width = range.Last - range.First;
    // Dereferencing is fine because the limit is empty only for a null spectrum, already ruled out
    // above.
    const int limit = *UpdateScrollLimit(s, range);
    int p = range.First - f;
    switch (action) {
    case ScrollAction::LineLeft: p -= 1; break;
    case ScrollAction::LineRight: p += 1; break;
    case ScrollAction::PageLeft: p -= width / 4; break;
    case ScrollAction::PageRight: p += width / 4; break;
    case ScrollAction::ThumbPosition:
    // The thumb value is an absolute position counted from the first analysed bin, not a step.
    case ScrollAction::ThumbTrack: p = thumb; break;
    default: break;
    }
    // The clamp needs a limit of at least 0, which UpdateScrollLimit ensures. With bins 10 to 1010
    // and 200 to 450 visible, PageRight moves 190 by 62 to 252, giving 262 to 512; the width stays
    // 250.
    p = std::clamp(p, 0, limit);
    range.First = f + p;
    range.Last = range.First + width;
    StoreRangeFrequencies(span, range);
    return p;
}
