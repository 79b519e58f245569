#pragma once
// The 3-D surface view's control strip as plain values: the Plot Top and Plot Range fields and
// spin bars on each amplitude scale, and where the strip's controls stand. Pure code.
#include <optional>
#include <string>
#include <vector>

#include "plots/SpectrumViewLayout.h"

// The fields at creation (`creating`) or at a refresh. Linear: Plot Range reads "N/A" and is
// disabled with its spin bar; dB: one decimal; log magnitude: Plot Range holds the bottom of the
// scale with six decimals, Plot Top three decimals at creation and four afterwards. A spin bar
// without settings keeps its own; a format of null keeps the spin bar's format.
struct SurfaceFieldSettings {
    std::string topText;
    std::optional<SpinSettings> topSpin;
    std::string rangeText;
    bool rangeEnabled = true;
    std::optional<SpinSettings> rangeSpin;
};
SurfaceFieldSettings SurfaceAmplitudeFields(int ampScaleType, float plotTop, float plotRange, bool creating);

// The strip's controls for a strip `stripHeight` high: buttons 28 × 28 at y = 1, the fields
// 56 × 20 and their spin bars 12 × 20 centred on the strip.
std::vector<StripControlPlace> LayoutSurfaceStrip(int stripHeight);

// The scale that autoscale gives the levels of the history (`highest` peak, `lowest` minimum)
// on amplitude scale `ampScaleType`: the new PlotTop and PlotRange (the bottom on the log
// magnitude scale; unchanged on the linear scale), or none when the levels span nothing.
struct SurfaceScale {
    float PlotTop;
    float PlotRange;
};
std::optional<SurfaceScale> SurfaceAutoscale(int ampScaleType, double highest, double lowest, float plotTop,
                                             float plotRange);
