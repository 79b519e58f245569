#include "plots/SpectrumAmplitudeScale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "plots/FormatScaleLabel.h"
#include "plots/SpectrumPlotSettings.h"

namespace {

constexpr int kTickSpacing = 12;
constexpr int kPrintedTickSpacing = 120;
constexpr int kCoherenceTickSpacing = 10;

struct StepRule {
    double upTo;  // the step serves spans up to this value
    double step;
};

constexpr StepRule kLinearSteps[] = {{1.1e-7, 1e-8},     {1.1e-6, 1e-7},      {1.1e-5, 1e-6}, {1.1e-4, 1e-5},
                                     {0.0011, 1e-4},     {0.011, 0.001},      {0.11, 0.01},   {1.01, 0.1},
                                     {10.01, 1},         {100.01, 10},        {1000.01, 100}, {10000.01, 1000},
                                     {100000.01, 10000}, {1000000.01, 100000}};
constexpr double kLinearLargestStep = 1e6;

constexpr StepRule kDbSteps[] = {{0.11, 0.01}, {1.01, 0.1}, {2.01, 0.2}, {5.01, 0.5},
                                 {10.01, 1},   {20.01, 2},  {50.01, 5}};
constexpr double kDbLargestStep = 10;

template <std::size_t N>
double StepFor(double span, const StepRule (&rules)[N], double largest) {
    for (const StepRule& r : rules)
        if (span <= r.upTo) return r.step;
    return largest;
}

// The power of ten of u's decade, for the log-magnitude ticks; 1e5 from 1e5 on.
double DecadeOf(double u) {
    constexpr double kBelow[] = {1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 0.1, 1, 10, 100, 1000, 1e4, 1e5};
    constexpr double kStep[] = {1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 0.01, 0.1, 1, 10, 100, 1000, 1e4};
    for (std::size_t i = 0; i < std::size(kBelow); ++i)
        if (u < kBelow[i]) return kStep[i];
    return 1e5;
}

// The least distance between two labels kept: the rule's, or more for a font taller than it.
int Spacing(int rule, int labelHeight) { return std::max(rule, labelHeight + 1); }
int Spacing(bool printing, int labelHeight) {
    return Spacing(printing ? kPrintedTickSpacing : kTickSpacing, labelHeight);
}

}  // namespace

AmplitudeAxis MakeAmplitudeAxis(SpectrumPlotSettings& options, uint16_t ampScaleType, bool coherencePane) {
    AmplitudeAxis axis;
    if (coherencePane) {
        axis.kind = AmplitudeAxis::Kind::Coherence;
        axis.Top = AmplitudeAxis::kCoherenceTop;
        return axis;
    }
    switch (ampScaleType) {
    case 1:
        axis.kind = AmplitudeAxis::Kind::Db;
        axis.Top = options.PlotTop;
        axis.Range = options.PlotRange;
        break;
    case 2: {
        axis.kind = AmplitudeAxis::Kind::LogMagnitude;
        const double top = options.PlotTop > 0 ? double(options.PlotTop) : 10.0;
        const double bottom = (options.PlotRange > 0 && options.PlotRange < top) ? double(options.PlotRange) : 1e-6;
        axis.Top = top;
        axis.Range = bottom;
        axis.TopLevel = AmplitudeAxis::Level(top);
        axis.BottomLevel = AmplitudeAxis::Level(bottom);
        break;
    }
    default:
        axis.kind = AmplitudeAxis::Kind::Linear;
        if (!(options.PlotTop > 0)) options.PlotTop = 1.0f;
        axis.Top = options.PlotTop;
        break;
    }
    return axis;
}

double HeightToValue(const AmplitudeAxis& axis, double a, int height) {
    if (height <= 0) return 0;
    const double h = height;
    switch (axis.kind) {
    case AmplitudeAxis::Kind::Db: return axis.Top - axis.Range + a * axis.Range / h;
    case AmplitudeAxis::Kind::LogMagnitude:
        if (axis.IsEmpty()) return 0;
        return std::pow(10.0, (a * (axis.TopLevel - axis.BottomLevel) / h + axis.BottomLevel) / 10.0);
    case AmplitudeAxis::Kind::Coherence: return a * AmplitudeAxis::kCoherenceTop / h;
    case AmplitudeAxis::Kind::Linear: break;
    }
    return a * axis.Top / h;
}

std::vector<AxisLabel> BuildAmplitudeTicks(const AmplitudeAxis& axis, int height, bool printing, int labelHeight) {
    if (axis.kind == AmplitudeAxis::Kind::LogMagnitude)
        return BuildLogMagnitudeTicks(axis, height, printing, labelHeight);
    if (axis.kind == AmplitudeAxis::Kind::Coherence) return BuildCoherenceTicks(height, labelHeight);
    std::vector<AxisLabel> labels;
    const bool db = axis.kind == AmplitudeAxis::Kind::Db;
    const double span = db ? axis.Range : axis.Top;
    if (!(span > 0) || !std::isfinite(span) || !std::isfinite(axis.Top) || height <= 0) return labels;
    const double step = db ? StepFor(span, kDbSteps, kDbLargestStep) : StepFor(span, kLinearSteps, kLinearLargestStep);
    // Counted in double, with a millionth of a step to spare: PlotTop and PlotRange are single
    // precision, and counted down in it the bottom tick (0 from a PlotTop of 1.0) was lost.
    constexpr double kSlack = 1e-6;
    // One tick a pixel row at most: a span far larger than the step (a PlotRange of 1e9 read
    // from a configuration) would otherwise ask for millions of entries.
    const double count = std::min(std::floor(span / step + kSlack) + 1, double(height) + 1);
    for (int i = 0; i < int(count); ++i)
        labels.push_back({int((i + kSlack) * step * height / span), FormatScaleLabel(axis.Top - i * step)});
    ThinAxisLabels(labels.begin(), labels.end(), Spacing(printing, labelHeight), +1);
    return labels;
}

std::vector<AxisLabel> BuildLogMagnitudeTicks(const AmplitudeAxis& axis, int height, bool printing, int labelHeight) {
    std::vector<AxisLabel> labels;
    if (axis.kind != AmplitudeAxis::Kind::LogMagnitude || axis.IsEmpty() || height <= 0) return labels;
    const std::size_t capacity = std::size_t(height);
    const double span = axis.TopLevel - axis.BottomLevel;
    double v = axis.Range;
    // Ends when the top value has had its tick, or when the table is full (a huge top value
    // would otherwise keep the loop adding steps of 1e5 for ever).
    while (labels.size() < capacity) {
        const double x = height - (AmplitudeAxis::Level(v) - axis.BottomLevel) * height / span;
        // The top lands on row 0 up to rounding.
        if (x > -1e-6) labels.push_back({std::max(0, int(x)), FormatScaleLabel(v)});
        if (v >= axis.Top) break;
        v += DecadeOf(v * 1.00001);
        if (v > axis.Top) v = axis.Top;
    }
    ThinAxisLabels(labels.rbegin(), labels.rend(), Spacing(printing, labelHeight), +1);
    return labels;
}

std::vector<AxisLabel> BuildCoherenceTicks(int height, int labelHeight) {
    std::vector<AxisLabel> labels;
    if (height <= 0) return labels;
    for (int k = 0; k <= 12; ++k) {
        char text[16];
        std::snprintf(text, sizeof text, "%3.2f", (12 - k) / 10.0);
        labels.push_back({k * height / 12, text});
    }
    ThinAxisLabels(labels.begin(), labels.end(), Spacing(kCoherenceTickSpacing, labelHeight), +1);
    return labels;
}
