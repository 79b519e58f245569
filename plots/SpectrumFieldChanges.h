#pragma once
// What a typed or stepped value in the spectrum view's Plot Top and Plot Range fields does: the
// spin bar's new settings, the value stored in the view's options and, where the value is
// corrected, the text the field is to show instead. Pure code.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plots/SpectrumViewLayout.h"

struct SpectrumPlotSettings;

struct FieldChange {
    SpinSettings spin;
    std::optional<std::string> rewrittenText;  // none: the field keeps what was typed
};

// The linear scale's Plot Top spin step for a top of v (1e-8 … 1e8 by decades, each decade's
// limit 10 % above its power of ten) and the format that shows it.
SpinSettings LinearPlotTopSpin(double v);

// Plot Top now reads `text` (its first 20 characters count) on amplitude scale `ampScaleType`;
// `spin` is the bar's current settings. Stores PlotTop (a log-magnitude top within 1e-6 … 1e4).
FieldChange PlotTopChanged(uint16_t ampScaleType, std::string_view text, const SpinSettings& spin,
                           SpectrumPlotSettings& options);

// Plot Range now reads `text` (its first 40 characters count). dB: PlotRange at least 0.1, the
// field rewritten as "0.1" below it; log magnitude: the bottom, at least 1e-6; linear: nothing
// stored.
FieldChange PlotRangeChanged(uint16_t ampScaleType, std::string_view text, const SpinSettings& spin,
                             SpectrumPlotSettings& options);
