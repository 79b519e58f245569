/*
 * Turns the levels of one or two spectra into round axis limits and stores them in the view's
 * options. FindAutoScaleRange runs ComputeAutoScaleRange once per pane and merges the results;
 * ApplyAutoScaleRange then writes the merged range according to the scale type it is given. The
 * bottom travels as a level, and only the dB case turns it into a span when storing it.
 */
#include "plots/SpectrumAutoScale.h"

#include <algorithm>
#include <cmath>

#include "analysis/TSpectralData.h"
#include "plots/SpectrumPlotSettings.h"

namespace {

// A round top above `hi`: the next multiple of the power of ten at or below it (1 for tiny
// values), 1 when that comes out at 1e-7 or less.
double RoundTopAbove(double hi) {
    // The cut-off keeps zero and negative values away from the logarithm. For 250 the unit is 100
    // and the top 300; for 0.05 the logarithm -1.3 is cut to -1, so the unit is 0.1 and the top
    // 0.1. An exact 100 moves on to 200, so the peak never sits on the edge.
    const double u = hi <= 1e-8 ? 1.0 : std::pow(10.0, std::trunc(std::log10(hi)));
    const double top = std::trunc(hi / u + 1.0) * u;
    return top <= 1e-7 ? 1.0 : top;
}

double DbStep(double d) {
    if (d <= 0.1) return 0.01;
    if (d <= 1.0) return 0.1;
    if (d <= 10.0) return 1.0;
    if (d <= 20.0) return 5.0;
    return 10.0;
}

}  // namespace

bool ComputeAutoScaleRange(const TSpectralData& spectrum, unsigned first, unsigned last,
                           const SpectrumPlotSettings& options, float& top, float& bottom) {
    float peak = 100.0f;
    if (options.PeakHold == 0) {
        float frequency = 0.0f;
        if (spectrum.IsOctaveMode())
            spectrum.FindNthPeakBand(first, last, &frequency, &peak, 0);
        else
            spectrum.FindNthPeakBin(first, last, &frequency, &peak, 0);
    } else {
        peak = spectrum.GetPeakHoldMax(int(first), int(last));
        if (options.ShowPowerMeter) peak = spectrum.m_HeldTotalPower;
    }
    // The power meter's bars are to fit as well.
    if (options.ShowPowerMeter) {
        if (options.PeakHold != 0) peak = std::max(peak, spectrum.m_HeldTotalPower);
        peak = std::max(peak, spectrum.m_TotalPower);
    }
    float lowest = 0.0f;
    float frequency = 0.0f;
    spectrum.FindMinimum(first, last, &frequency, &lowest);

    switch (spectrum.m_AmpScaleType) {
    case 1: {
        const double hi = std::min(double(peak), 300.0);
        const double lo = std::max(double(lowest), -300.0);
        const double d = hi - lo;
        // A spectrum of nothing but -999 dB also ends here: its low end is raised to -300 while hi
        // stays at -999, so d is negative.
        if (d <= 1e-6) return false;
        const double s = DbStep(d);
        // trunc cuts towards zero, so a step is added only on the side where that moved the limit
        // inwards. A peak of -12.3 and a low of -87 give step 10, top -10 and bottom -90.
        double t = std::trunc(hi / s) * s + (hi > 0 ? s : 0.0);
        double b = std::trunc(lo / s) * s - (lo < 0 ? s : 0.0);
        if (d < 0.25 * s) {
            t += 4 * s;
            b += 4 * s;
        }
        top = float(t);
        bottom = float(b);
        return true;
    }
    case 0: {
        const double hi = std::min(double(peak), 1e9);
        const double lo = std::max(double(lowest), 0.0);
        if (hi - lo <= 1e-6) return false;
        top = float(RoundTopAbove(hi));
        return true;
    }
    case 2: {
        const double hi = std::min(double(peak), 1e4);
        const double lo = std::max(double(lowest), 1e-6);
        if (hi - lo <= 1e-6) return false;
        top = float(RoundTopAbove(hi));
        // For a low of 0.003 the logarithm -2.5 is cut to -2, so w is 0.01 and the bottom 0.001.
        const double w = lo <= 1e-8 ? 1.0 : std::pow(10.0, std::trunc(std::log10(lo)));
        const double b = w / 10.0;
        bottom = float(b <= 1e-7 ? 1.0 : b);
        return true;
    }
    default: return true;
    }
}

std::optional<AutoScaleRange> FindAutoScaleRange(const TSpectralData& spectrum, const TSpectralData* second,
                                                 unsigned first, unsigned last, const SpectrumPlotSettings& options) {
    AutoScaleRange range{options.PlotTop, options.PlotRange};
    if (!ComputeAutoScaleRange(spectrum, first, last, options, range.top, range.bottom)) return std::nullopt;
    if (second) {
        // Both panes start from the same option values, so a limit that neither computes passes
        // through the merge unchanged.
        AutoScaleRange lower{options.PlotTop, options.PlotRange};
        if (!ComputeAutoScaleRange(*second, first, last, options, lower.top, lower.bottom)) return std::nullopt;
        range.top = std::max(range.top, lower.top);
        range.bottom = std::min(range.bottom, lower.bottom);
    }
    return range;
}

void ApplyAutoScaleRange(uint16_t ampScaleType, const AutoScaleRange& range, SpectrumPlotSettings& options) {
    switch (ampScaleType) {
    case 1: {
        options.PlotTop = std::clamp(range.top, -300.0f, 300.0f);
        // Measured from the top after clamping, so that span and stored top belong together: 10
        // down to -290 would be 300 and is cut to 200.
        float span = std::min(options.PlotTop - range.bottom, 200.0f);
        if (span < 1.0f) span = 10.0f;
        options.PlotRange = span;
        break;
    }
    case 0: options.PlotTop = range.top; break;
    case 2:
        options.PlotTop = std::clamp(range.top, 1e-5f, 1e4f);
        options.PlotRange = std::clamp(range.bottom, 1e-6f, 1e3f);
        break;
    default: break;
    }
}
