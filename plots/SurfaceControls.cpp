/*
 * Computes, without touching a window, the texts and spin limits of the amplitude fields, the
 * places of the strip's controls and a scale that fits given levels. The amplitude scale number
 * steers both the fields and the autoscale: 1 is dB, 2 log magnitude, and other values count as
 * linear. The functions share no state; current settings come in as arguments and the caller
 * applies what is returned.
 */
#include "plots/SurfaceControls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "plots/LimitScrollStep.h"

namespace {

std::string Format(const char* format, float value) {
    char text[64];
    std::snprintf(text, sizeof text, format, static_cast<double>(value));
    return text;
}

platform::ScreenRect At(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }

}  // namespace

SurfaceFieldSettings SurfaceAmplitudeFields(int ampScaleType, float plotTop, float plotRange, bool creating) {
    SurfaceFieldSettings f;
    switch (ampScaleType) {
    case 1:
        f.topText = Format("%3.1f", plotTop);
        // A refresh leaves the dB spin bars as they are; on the log magnitude scale they are set
        // on each call.
        if (creating) {
            f.topSpin = SpinSettings{nullptr, kLimitScrollAdd, 5.0f, 300.0f, -400.0f};
            f.rangeSpin = SpinSettings{"%1.2f", kLimitScrollAdd, 5.0f, 400.0f, -400.0f};
        }
        f.rangeText = Format("%3.1f", plotRange);
        break;
    case 2:
        f.topText = Format(creating ? "%3.3f" : "%3.4f", plotTop);
        f.topSpin = SpinSettings{"%1.4f", kLimitScrollMultiply, 2.0f, 10000.0f, 1e-5f};
        f.rangeText = Format("%3.6f", plotRange);
        f.rangeSpin = SpinSettings{"%1.6f", kLimitScrollMultiply, 2.0f, 100.0f, 1e-6f};
        break;
    default:
        f.topText = Format("%3.3f", plotTop);
        if (creating) f.topSpin = SpinSettings{"%1.3f", kLimitScrollAdd, 1.0f, 1e7f, 1e-9f};
        f.rangeText = "N/A";
        f.rangeEnabled = false;
        break;
    }
    return f;
}

std::vector<StripControlPlace> LayoutSurfaceStrip(int stripHeight) {
    constexpr int kButton = 28;
    // Centres the 20 pixel high fields: a strip 32 high gives y = 6, so they reach from 6 to 26.
    const int y = stripHeight / 2 - 10;
    return {
        {410, At(2, 1, kButton, kButton)},   {411, At(32, 1, kButton, kButton)},
        {412, At(62, 1, kButton, kButton)},  {401, At(106, 1, kButton, kButton)},
        {403, At(136, 1, kButton, kButton)}, {404, At(166, 1, kButton, kButton)},
        {402, At(196, 1, kButton, kButton)}, {420, At(240, 1, kButton, kButton)},
        {480, At(272, 1, kButton, kButton)}, {450, At(362, y, 56, 20)},
        {451, At(420, y, 12, 20)},           {452, At(508, y, 56, 20)},
        {453, At(566, y, 12, 20)},
    };
}

namespace {

// A round top above `v`: the next multiple of its decade (1 for tiny values).
double RoundTopAbove(double v) {
    // For 250 the decade is 100 and the top 300; an exact 300 moves on to 400, so the top lies
    // above the value.
    const double p = v <= 1e-8 ? 1.0 : std::pow(10.0, std::trunc(std::log10(v)));
    const double top = std::trunc(v / p + 1.0) * p;
    return top <= 1e-7 ? 1.0 : top;
}

}  // namespace

std::optional<SurfaceScale> SurfaceAutoscale(int ampScaleType, double highest, double lowest, float plotTop,
                                             float plotRange) {
    SurfaceScale s{plotTop, plotRange};
    if (ampScaleType == 1) {
        const double hi = std::min(300.0, highest), lo = std::max(-300.0, lowest), span = hi - lo;
        // Levels that span next to nothing give no scale, and the caller keeps its own.
        if (span <= 1e-6) return std::nullopt;
        // The step grows with the span. Levels from -87 to -12 span 75 and use 10, which puts the
        // top at -10 and the bottom at -90.
        double step = 10.0;
        if (span <= 0.1) step = 0.01;
        else if (span <= 1.0) step = 0.1;
        else if (span <= 10.0) step = 1.0;
        else if (span <= 20.0) step = 5.0;
        double top = std::trunc(hi / step) * step + (hi > 0.0 ? step : 0.0);
        double bottom = std::trunc(lo / step) * step - (lo < 0.0 ? step : 0.0);
        if (span < step / 4.0) {
            top += 4.0 * step;
            bottom += 4.0 * step;
        }
        double r = top - bottom;
        // The range is shortened from below, since the top stays: the 80 of the example becomes
        // 60, so the plot shows -10 down to -70.
        if (r > 60.0) r -= 20.0;
        r = std::min(100.0, r);
        if (r < 1.0) r = 10.0;
        s.PlotTop = float(std::clamp(top, -300.0, 300.0));
        s.PlotRange = float(r);
    } else if (ampScaleType == 2) {
        const double hi = std::min(10000.0, highest), lo = std::max(lowest, 1e-6);
        if (hi - lo <= 1e-6) return std::nullopt;
        // The bottom is a power of ten: a lowest level of 25 gives 10.
        const double bottom = std::max(lo <= 1e-8 ? 1.0 : std::pow(10.0, std::trunc(std::log10(lo))), 1e-6);
        s.PlotTop = float(std::clamp(RoundTopAbove(hi), 1e-5, 10000.0));
        s.PlotRange = float(std::clamp(bottom, 1e-6, 1000.0));
    } else {
        const double hi = std::min(highest, 1e9), lo = std::max(0.0, lowest);
        if (hi - lo <= 1e-6) return std::nullopt;
        // PlotRange keeps the value passed in.
        s.PlotTop = float(RoundTopAbove(hi));
    }
    return s;
}
