/*
 * Works out where frequencies and amplitudes fall on the pixels of the plot. BuildSpectrumScales
 * builds the column map first, because the frequency ticks are placed with it, and then the
 * amplitude and coherence ticks for one common height. The map and the displayed span use the same
 * quefrency factor, so the axis ends, the ticks and the cursor readouts agree.
 */
#include "plots/SpectrumScales.h"

#include <cmath>

#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"
#include "analysis/TSpectralData.h"
#include "plots/SpectrumPlotSettings.h"

namespace {

constexpr int kFrequencyTickSpacing = 30;
constexpr int kPrintedFrequencyTickSpacing = 300;

// The right and bottom edges are outside, so a point on an edge shared by two panes belongs to one
// of them only.
bool Holds(const platform::ScreenRect& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Returns the bound record itself, not a copy, so whatever the axis code writes reaches the view's
// settings.
SpectrumPlotSettings& AmplitudeScaleOf(const SpectrumScaleSources& view) {
    return view.AmplitudeScale ? *view.AmplitudeScale : *view.Options;
}

}  // namespace

int SpectrumPaneGeometry::TickHeight() const {
    const platform::ScreenRect& r = PaneCount == 2 ? UpperPane : PlotArea;
    return r.bottom - r.top;
}

int SpectrumPaneGeometry::PaneIndexAt(int x, int y) const {
    // Points beside the plot also give 0 here, so a caller that needs a real hit must test the
    // rectangle itself.
    if (PaneCount != 2) return 0;
    if (Holds(UpperPane, x, y)) return 0;
    if (Holds(LowerPane, x, y)) return 1;
    return -1;
}

double QuefrencyFactor(const FftSettings& fft, bool quefrencyMode) {
    const double rate = fft.Format.SamplingRate;
    if (!quefrencyMode || !(rate > 0)) return 1.0;
    // An FFT size of 1024 at a rate of 8000 gives 0.016, so a bin frequency of 4000 is shown as 64
    // milliseconds.
    return double(fft.FFTsize) * 1000.0 / (rate * rate);
}

bool IsCoherencePane(const FftSettings& fft, int pane) {
    if (fft.ChannelProcessing == 10) return true;
    return (fft.ChannelProcessing == 11 || fft.ChannelProcessing == 12) && pane == 1;
}

DisplayedSpan GetDisplayedSpan(const SpectrumScaleSources& view) {
    const double k = QuefrencyFactor(*view.Fft, view.QuefrencyMode);
    return {float(k * view.Options->StartFreq), float(k * view.Options->StopFreq)};
}

std::vector<FrequencyColumn> BuildColumnMap(const SpectrumScaleSources& view, int width) {
    std::vector<FrequencyColumn> map;
    // One column would make the last index 0, by which the steps below divide.
    if (width < 2 || !view.Spectrum) return map;
    map.resize(std::size_t(width));
    const uint16_t axis = view.Scaling->FreqScaleType;
    // An unknown axis still returns a map of full width, so lookups by column stay in range.
    if (axis != kFreqScaleLinear && axis != kFreqScaleLogarithmic && axis != kFreqScaleOctave) return map;

    // Each column's frequency in Hz, in double: its bin is looked up with it and it is shown
    // multiplied by k. The ends show k × StartFreq and k × StopFreq exactly.
    const double k = QuefrencyFactor(*view.Fft, view.QuefrencyMode);
    const DisplayedSpan span = GetDisplayedSpan(view);
    const double a = view.Options->StartFreq, b = view.Options->StopFreq;
    const int last = width - 1;
    auto set = [&](int i, double hz) {
        map[std::size_t(i)].Frequency = float(k * hz);
        map[std::size_t(i)].Bin = int32_t(view.Spectrum->FrequencyToBin(float(hz)));
    };
    if (axis == kFreqScaleLinear) {
        for (int i = 0; i <= last; ++i) set(i, a + (b - a) * i / last);
        // Restores the exact end, which the interpolation may miss by a rounding error.
        map[std::size_t(last)].Frequency = span.Stop;
        return map;
    }
    // An end that is not positive counts as a displayed 1.
    const double d = a > 0 ? std::log10(a) : -std::log10(k);
    // Minus log10(k) is the exponent of 1/k Hz, which is shown as 1 after multiplying by k. With k
    // = 0.016 that is 62.5 Hz.
    const double e = b > 0 ? std::log10(b) : -std::log10(k);
    set(0, a);
    // Equal steps of the exponent give equal ratios: 10 to 10000 over four columns gives 10, 100,
    // 1000 and 10000.
    for (int i = 1; i < last; ++i) set(i, std::pow(10.0, d + i * (e - d) / last));
    set(last, b);
    map[0].Frequency = span.Start;
    map[std::size_t(last)].Frequency = span.Stop;
    // Column 0 would show the bins below the span's first column; the last column reaches one
    // bin further, so that the trace's last run ends at the span's end.
    map[0].Bin = map[1].Bin;
    // Raised only after column 0 has taken its bin, since in a map of two columns the last column
    // is also column 1.
    map[std::size_t(last)].Bin += 1;
    return map;
}

AmplitudeAxis MakePaneAmplitudeAxis(const SpectrumScaleSources& view, int pane) {
    return MakeAmplitudeAxis(AmplitudeScaleOf(view), view.Scaling->AmpScaleType, IsCoherencePane(*view.Fft, pane));
}

SpectrumScaleTables BuildSpectrumScales(const SpectrumScaleSources& view, const SpectrumPaneGeometry& geometry) {
    SpectrumScaleTables tables;
    // Set before the return below, so the x readout has its format even without a spectrum.
    tables.XReadoutFormat = FrequencyReadoutFormat(view.Fft->Format.SamplingRate);
    if (!view.Spectrum) return tables;
    const int width = geometry.PlotWidth();
    tables.Columns = BuildColumnMap(view, width);
    const DisplayedSpan span = GetDisplayedSpan(view);
    // A negative width must not reach the conversion to an unsigned size, where it would become a
    // huge tick limit.
    tables.FrequencyTicks = BuildFrequencyTicks(
        span.Start, span.Stop, tables.Columns, view.Scaling->FreqScaleType, width > 0 ? std::size_t(width) : 0,
        geometry.Printing ? kPrintedFrequencyTickSpacing : kFrequencyTickSpacing);
    const int height = geometry.TickHeight();
    // Always the scale's own axis, because a coherence pane takes its labels from the separate
    // coherence table.
    const AmplitudeAxis axis = MakeAmplitudeAxis(AmplitudeScaleOf(view), view.Scaling->AmpScaleType, false);
    tables.AmplitudeTicks = BuildAmplitudeTicks(axis, height, geometry.Printing, geometry.LabelHeight);
    tables.CoherenceTicks = BuildCoherenceTicks(height, geometry.LabelHeight);
    return tables;
}
