#pragma once
// Fitting the spectrum view's amplitude scale to what it shows. Pure code.
#include <cstdint>
#include <optional>

struct SpectrumPlotSettings;
class TSpectralData;

// The top and bottom that fit bins first … last of `spectrum` on its own amplitude scale, with
// the view's peak-hold and power-meter options: round dB steps (top above the strongest peak,
// bottom below the lowest level), the next round value above the peak on linear and
// log-magnitude scales, a decade below the lowest level for a log-magnitude bottom. False when
// the levels span no range (a flat spectrum on a linear scale, or nothing but -999 dB). On a
// linear scale only `top` is written, on a scale that is none of the three neither.
bool ComputeAutoScaleRange(const TSpectralData& spectrum, unsigned first, unsigned last,
                           const SpectrumPlotSettings& options, float& top, float& bottom);

// The range of both panes: the larger top and the smaller bottom; none when either pane has no
// range. Without a second spectrum, the primary one's. Top and bottom start as PlotTop and
// PlotRange.
struct AutoScaleRange {
    float top = 0.0f;
    float bottom = 0.0f;
};
std::optional<AutoScaleRange> FindAutoScaleRange(const TSpectralData& spectrum, const TSpectralData* second,
                                                 unsigned first, unsigned last, const SpectrumPlotSettings& options);

// Stores a found range for the view's amplitude scale: dB PlotTop within ±300 and PlotRange the
// span down to the bottom, at most 200 and 10 when below 1; linear PlotTop; log magnitude
// PlotTop within 1e-5 … 1e4 and the bottom (PlotRange) within 1e-6 … 1e3.
void ApplyAutoScaleRange(uint16_t ampScaleType, const AutoScaleRange& range, SpectrumPlotSettings& options);
