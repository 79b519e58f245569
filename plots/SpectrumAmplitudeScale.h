#pragma once
// The amplitude axis of a spectrum pane: how a value maps to a bar height in pixels and back,
// and the tick labels of the axis. Pure code; the spectrum view's traces, markers, grid, power
// meter and cursor readouts all go through it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "plots/FrequencyLabels.h"

struct SpectrumPlotSettings;

// One pane's amplitude scale, made from the view's settings by MakeAmplitudeAxis.
struct AmplitudeAxis {
    enum class Kind { Linear, Db, LogMagnitude, Coherence };
    static constexpr double kCoherenceTop = 1.2;
    static double Level(double v) { return 10.0 * std::log10(v); }
    Kind kind = Kind::Linear;
    double Top = 1.0;    // PlotTop: the value at the pane top (linear, dB, log magnitude)
    double Range = 1.0;  // dB: PlotRange; log magnitude: the bottom value
    // Log magnitude: 10·log10 of the top and of the bottom value.
    double TopLevel = 0.0;
    double BottomLevel = 0.0;

    // A log-magnitude axis whose top does not lie above its bottom maps nothing.
    bool IsEmpty() const { return kind == Kind::LogMagnitude && !(TopLevel - BottomLevel > 0); }
};

// The axis of `ampScaleType` (0 linear, 1 dB, 2 log magnitude), or the coherence axis 0 … 1.2
// whatever the scale. A linear PlotTop of 0 or less (or not a number) is replaced by 1 and
// stored in the settings. On a log-magnitude axis PlotTop is the top value (10 when not
// positive) and PlotRange the bottom value (1e-6 when not positive or not below the top).
AmplitudeAxis MakeAmplitudeAxis(SpectrumPlotSettings& options, uint16_t ampScaleType, bool coherencePane);

// The height h above the pane bottom of value v in a pane of `height` pixels, not clamped;
// nothing on an empty axis. In line: a trace asks once a column.
inline std::optional<double> ValueToHeight(const AmplitudeAxis& axis, double v, int height) {
    const double h = height;
    switch (axis.kind) {
    case AmplitudeAxis::Kind::Db: return (v - axis.Top + axis.Range) * h / axis.Range;
    case AmplitudeAxis::Kind::LogMagnitude:
        if (axis.IsEmpty()) return std::nullopt;
        return (AmplitudeAxis::Level(v) - axis.BottomLevel) * h / (axis.TopLevel - axis.BottomLevel);
    case AmplitudeAxis::Kind::Coherence: return h * v / AmplitudeAxis::kCoherenceTop;
    case AmplitudeAxis::Kind::Linear: break;
    }
    return h * v / axis.Top;
}

// The bar height of v: ValueToHeight truncated and clamped to 1 … height (a value that is not
// a number lies at the bottom); the screen y is pane bottom - h. Nothing on an empty axis.
inline std::optional<int> BarHeight(const AmplitudeAxis& axis, double v, int height) {
    const std::optional<double> h = ValueToHeight(axis, v, height);
    if (!h) return std::nullopt;
    // Clamped before the conversion, so that huge and infinite heights stay defined.
    if (!(*h >= 1)) return std::min(1, height);
    if (*h > height) return height;
    return int(*h);
}

// The value shown `a` pixels above the bottom of a pane of `height` pixels: the inverse of
// ValueToHeight. 0 on an empty axis or a pane without height.
double HeightToValue(const AmplitudeAxis& axis, double a, int height);

// The tick table of an axis for a pane of `height` pixels: positions below the pane top, texts
// in the plot number format. Linear and dB: from PlotTop down by a round step over the span
// (PlotTop on a linear axis, PlotRange on a dB axis), at most one a pixel row, nothing when the
// span is not positive. Log magnitude goes to BuildLogMagnitudeTicks, coherence to
// BuildCoherenceTicks. Walking down, a label closer than 12 pixels (120 when printing), or
// than `labelHeight` + 1 where that is more (the labels' font), to the last one kept loses its
// text, so that no two labels overlap.
std::vector<AxisLabel> BuildAmplitudeTicks(const AmplitudeAxis& axis, int height, bool printing, int labelHeight = 0);

// Log magnitude: ticks at 1, 2 … 9 times each power of ten from the bottom value up, and at
// the top value; at most `height` of them; thinned like the others, from the top down.
std::vector<AxisLabel> BuildLogMagnitudeTicks(const AmplitudeAxis& axis, int height, bool printing,
                                              int labelHeight = 0);

// Coherence: 1.20 down to 0.00 in steps of 0.1 ("%3.2f"), labels at least 10 pixels (or
// `labelHeight` + 1) apart.
std::vector<AxisLabel> BuildCoherenceTicks(int height, int labelHeight = 0);
