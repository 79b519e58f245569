/*
 * Works out, as plain values, what the control strip of a time view shows and how it reacts to
 * typing, autoscale and zooming. An amplitude scale type selects the rules throughout: 1 is dB, 2
 * is log magnitude, anything else is linear. On the log scale the plot range argument holds the
 * bottom of the scale, so a typed top limits the bottom's spin bar and the other way round.
 * Results go back to the caller as structs, with optional members unset where the widget or stored
 * value is to stay as it is. The zoom function alone writes through its reference arguments.
 */
#include "plots/TimeViewControls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "plots/LimitScrollStep.h"
#include "plots/SpectrumZoom.h"

namespace {

// The format must hold exactly one floating-point conversion, because one double is passed. Text
// beyond 63 characters would be cut, still terminated.
std::string Format(const char* format, float value) {
    char text[64];
    std::snprintf(text, sizeof text, format, static_cast<double>(value));
    return text;
}

platform::ScreenRect At(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }

}  // namespace

TimeViewFieldSettings TimeViewAmplitudeFields(int ampScaleType, float plotTop, float plotRange, bool creating) {
    TimeViewFieldSettings f;
    switch (ampScaleType) {
    case 1:
        f.topText = Format("%3.1f", plotTop);
        if (creating) {
            f.topSpin = SpinSettings{nullptr, kLimitScrollAdd, 5.0f, 300.0f, -400.0f};
            f.rangeSpin = SpinSettings{"%1.2f", kLimitScrollAdd, 5.0f, 400.0f, -400.0f};
        }
        f.rangeText = Format("%3.1f", plotRange);
        break;
    case 2:
        f.topText = Format(creating ? "%3.3f" : "%3.4f", plotTop);
        // Both log spin bars are given on a refresh as well as at creation, so limits narrowed by
        // an earlier edit widen again to the full range.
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

std::vector<StripControlPlace> LayoutTimeViewStrip(int stripHeight) {
    constexpr int kButton = 28;
    // Half of the 20-pixel field height is taken off the middle: a strip 30 high puts the fields
    // at y = 5 to 25.
    const int y = stripHeight / 2 - 10;
    return {
        {410, At(2, 1, kButton, kButton)},   {411, At(32, 1, kButton, kButton)},  {412, At(62, 1, kButton, kButton)},
        {401, At(106, 1, kButton, kButton)}, {403, At(136, 1, kButton, kButton)}, {404, At(166, 1, kButton, kButton)},
        {402, At(196, 1, kButton, kButton)}, {420, At(240, 1, kButton, kButton)}, {480, At(272, 1, kButton, kButton)},
        {450, At(362, y, 56, 20)},           {451, At(420, y, 12, 20)},           {452, At(508, y, 56, 20)},
        {453, At(566, y, 12, 20)},
    };
}

namespace {

// A round top above `v`: the next multiple of its decade (1 for tiny values).
double RoundTopAbove(double v) {
    // The truncation goes toward zero, so a value below 1 gets the decade above it: 0.05 has
    // logarithm -1.3, p = 0.1 and top 0.1. For 250, p is 100 and the top 300. An exact multiple
    // still moves up, 300 to 400. The test for tiny values also keeps zero and negatives away from
    // log10.
    const double p = v <= 1e-8 ? 1.0 : std::pow(10.0, std::trunc(std::log10(v)));
    const double top = std::trunc(v / p + 1.0) * p;
    return top <= 1e-7 ? 1.0 : top;
}

}  // namespace

std::optional<TimeViewScale> TimeViewAutoscale(int ampScaleType, double highest, double lowest, float plotTop,
                                               float plotRange) {
    // Starting from the current values is what leaves PlotRange unchanged on the linear scale,
    // where only the top is replaced.
    TimeViewScale s{plotTop, plotRange};
    if (ampScaleType == 1) {
        const double hi = std::min(300.0, highest), lo = std::max(-300.0, lowest), span = hi - lo;
        // Equal levels, or a highest below the lowest after limiting, give no scale, so the caller
        // must be ready for an empty result.
        if (span <= 1e-6) return std::nullopt;
        double step = 10.0;
        if (span <= 0.1)
            step = 0.01;
        else if (span <= 1.0)
            step = 0.1;
        else if (span <= 10.0)
            step = 1.0;
        else if (span <= 20.0)
            step = 5.0;
        // Truncation already rounds a negative top up and a positive bottom down, so the extra
        // step is added only on the other side of zero. Levels from -87 to -12 span 75 and use
        // step 10: top is -10, bottom is -80 - 10 = -90, and r starts at 80.
        double top = std::trunc(hi / step) * step + (hi > 0.0 ? step : 0.0);
        double bottom = std::trunc(lo / step) * step - (lo < 0.0 ? step : 0.0);
        if (span < step / 4.0) {
            top += 4.0 * step;
            bottom += 4.0 * step;
        }
        double r = top - bottom;
        // The cut comes off the bottom, since the top stays put: the 80 above becomes 60. It runs
        // before the cap, so a raw 130 becomes 110 and then 100.
        if (r > 60.0) r -= 20.0;
        r = std::min(100.0, r);
        // Very small spans get a readable 10 dB; their fine step then serves only to place the
        // top.
        if (r < 1.0) r = 10.0;
        s.PlotTop = float(std::clamp(top, -300.0, 300.0));
        s.PlotRange = float(r);
    } else if (ampScaleType == 2) {
        // The floor of 1e-6 keeps zero or negative levels out of the logarithm below.
        const double hi = std::min(10000.0, highest), lo = std::max(lowest, 1e-6);
        if (hi - lo <= 1e-6) return std::nullopt;
        const double bottom = std::max(lo <= 1e-8 ? 1.0 : std::pow(10.0, std::trunc(std::log10(lo))), 1e-6);
        // RoundTopAbove turns 10000 into 20000, so the result has to be limited again after
        // rounding.
        s.PlotTop = float(std::clamp(RoundTopAbove(hi), 1e-5, 10000.0));
        s.PlotRange = float(std::clamp(bottom, 1e-6, 1000.0));
    } else {
        const double hi = std::min(highest, 1e9), lo = std::max(0.0, lowest);
        if (hi - lo <= 1e-6) return std::nullopt;
        s.PlotTop = float(RoundTopAbove(hi));
    }
    return s;
}

namespace {

// The linear Plot Top's spin step for a typed top, single precision as the spin bar holds it.
float LinearTopStep(double v) {
    // From 0.0011 on, each bound lies a tenth above its decade, so a typed 1.0 or 1.05 still steps
    // by 0.1 while 2 steps by 1. Zero and negative numbers take the smallest step.
    if (v <= 0.0001) return 0.00001f;
    if (v <= 0.0011) return 0.0001f;
    if (v <= 0.011) return 0.001f;
    if (v <= 0.11) return 0.01f;
    if (v <= 1.1) return 0.1f;
    if (v <= 11.0) return 1.0f;
    if (v <= 110.0) return 10.0f;
    if (v <= 1100.0) return 100.0f;
    return 1000.0f;
}

// Its format: the rules run in order and a later one wins. The float step is compared with
// double thresholds, so 0.1f (just above 0.1) keeps three decimals and 0.001f keeps five.
const char* LinearTopFormat(float step) {
    const double s = step;
    const char* format = "%1.3f";
    if (s >= 100.0) format = "%1.1f";
    if (s == 10.0) format = "%1.2f";
    if (s <= 1.0) format = "%1.3f";
    if (s <= 0.1) format = "%1.4f";
    // Unlike 0.1f, 0.01f lies just below its double threshold, so a step of 0.01 does reach five
    // decimals.
    if (s <= 0.01) format = "%1.5f";
    if (s <= 0.001) format = "%1.6f";
    if (s <= 0.0001) format = "%9.7f";
    return format;
}

}  // namespace

FieldEdit PlotTopEdited(int ampScaleType, double typed, float plotRange) {
    FieldEdit e;
    if (ampScaleType == 1) {
        e.spin = SpinChange{"%1.0f", kLimitScrollAdd, 5.0f, 300.0f, -300.0f};
        e.store = float(typed);
    } else if (ampScaleType == 2) {
        SpinChange spin{"%1.4f", kLimitScrollMultiply, 2.0f, std::nullopt, std::nullopt};
        // The top must stay a decade above the bottom: a bottom of 0.01 lets the spin bar run from
        // 0.1 to 10000. From a bottom of 1000 upwards that interval would be empty, so both limits
        // are left unset and the spin bar keeps its own.
        if (double(plotRange) * 10.0 < 10000.0) {
            spin.maximum = 10000.0f;
            spin.minimum = plotRange * 10.0f;
        }
        e.spin = spin;
        e.store = float(std::clamp(typed, 1e-6, 10000.0));
    } else {
        // A typed 250 gives step 100 and one decimal.
        const float step = LinearTopStep(typed);
        e.spin = SpinChange{LinearTopFormat(step), kLimitScrollAdd, step, 1000.0f, 0.00001f};
        e.store = float(typed);
    }
    return e;
}

FieldEdit PlotRangeEdited(int ampScaleType, double typed, float plotTop) {
    FieldEdit e;
    if (ampScaleType == 1) {
        e.spin = SpinChange{"%1.0f", kLimitScrollAdd, 5.0f, 200.0f, 1.0f};
        // Text and number are raised together, so that a typed 0.4 leaves "1.0" in the field and 1
        // in the store.
        if (typed < 1.0) {
            e.replaceText = "1.0";
            typed = 1.0;
        }
        e.store = float(typed);
    } else if (ampScaleType == 2) {
        SpinChange spin{"%1.6f", kLimitScrollMultiply, 2.0f, std::nullopt, std::nullopt};
        // The mirror of the rule for the top: a top of 1 allows a bottom of up to 0.1. When a
        // tenth of the top does not exceed 1e-6 no interval is left, and the limits stay unset.
        if (double(plotTop) / 10.0 > 1e-6) {
            spin.maximum = plotTop / 10.0f;
            spin.minimum = 1e-6f;
        }
        e.spin = spin;
        // A logarithmic scale needs a bottom above zero, whatever was typed.
        e.store = float(std::max(typed, 1e-6));
    }
    return e;
}

AutoscaleTexts AutoscaleFieldTexts(int ampScaleType, float plotTop, float plotRange, bool logRangeShown) {
    AutoscaleTexts t;
    if (ampScaleType == 1) {
        t.top = Format("%3.1f", plotTop);
        t.range = Format("%3.1f", plotRange);
    } else if (ampScaleType == 2) {
        t.top = Format("%3.5f", plotTop);
        if (logRangeShown) t.range = Format("%3.6f", plotRange);
    } else {
        // The range stays unset here, so a caller leaves the "N/A" from TimeViewAmplitudeFields
        // standing.
        t.top = Format("%3.3f", plotTop);
    }
    return t;
}

std::vector<PlotMenuItem> TimeViewContextMenu(bool surface, bool selected) {
    return {
        {kTimeViewCut, "Cu&t", false, selected},
        {kTimeViewCopyWave, surface ? "&Copy As Wave" : "&Copy as Wave", false, selected},
        {kTimeViewCopyBitmap, "Copy As &Bitmap"},
        {kTimeViewWriteBitmapFile, "Write to Bitmap File..."},
        {kTimeViewMute, "&Mute", false, selected},
        {},
        {kTimeViewFilter, "&Filter...", false, selected},
        {kTimeViewPlay, "P&lay", false, selected},
        {},
        {kTimeViewAutoscale, surface ? "&Autoscale 3-D Surface" : "&Autoscale Spectrogram"},
        {},
        {kTimeViewTimeSeries, "Display Time Se&ries", false, selected},
        {kTimeViewAverageSpectrum, "Compute and Display &Average Spectrum", false, selected},
        {kTimeViewSpectrogram, surface ? "Compute and Display Spectro&gram" : "Expand Spectro&gram", false, selected},
        {kTimeViewSurface, surface ? "Expand 3-&D Surface" : "Compute and Display 3-D S&urface", false, selected},
        {},
        {kTimeViewProperties, "&Properties"},
        {kTimeViewHelp, "&Help"},
    };
}

bool TimeViewZoomButton(int id, const TSpectralData* spectrum, float& startFreq, float& stopFreq, uint8_t& useFullSpan,
                        uint32_t& first, uint32_t& last) {
    if (!spectrum) return false;
    // The span points at the caller's frequencies, so the zoom calls can write them directly. The
    // bins go through a signed local copy and are written back only after a change. An id that
    // matches no button changes nothing and returns false.
    const FrequencySpan span{spectrum, &startFreq, &stopFreq};
    VisibleBinRange range{int(first), int(last)};
    bool changed = false;
    if (id == kTimeViewZoom2xIn)
        changed = OnZoom2xIn(span, range, 3);
    else if (id == kTimeViewZoom2xOut)
        changed = OnZoom2xOut(span, range);
    else if (id == kTimeViewZoomFull)
        changed = OnZoomFull(span, range);
    if (!changed) return false;
    first = uint32_t(range.First);
    last = uint32_t(range.Last);
    // Cleared after Zoom Full too, not just after zooming in or out.
    useFullSpan = 0;
    return true;
}
