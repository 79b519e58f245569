/*
 * Places and words the tick labels of a frequency axis. BuildFrequencyLabels turns a plot width
 * into a label limit and hands over to BuildFrequencyTicks, which walks tick values up from 0,
 * looks up a pixel column for each, words it and finally blanks crowded labels. The functions keep
 * no state, and the column table must rise in frequency for the lookup to make sense.
 */
#include "plots/FrequencyLabels.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr double kLinearSteps[] = {1e6, 5e5, 2e5, 1e5, 5e4, 2e4, 1e4, 5000, 2000, 1000,
                                   500, 200, 100, 50,  20,  10,  5,   2,    1};

// The largest round step that still gives four or more steps over the span.
double LinearStep(double span) {
    // The steps are tried from large to small, so the first fit is the largest: a span of 1000
    // rejects 500 (2 steps) and takes 200 (5 steps).
    for (double step : kLinearSteps)
        if (span / step >= 4) return step;
    // Reached for spans under 4, where even a step of 1 gives fewer than four steps.
    return 1;
}

// The decade step after value v: the ticks fall on 1 … 9 times each power of ten.
double DecadeStep(double v) {
    if (v < 10) return 1;
    if (v < 100) return 10;
    if (v < 1000) return 100;
    if (v < 1e4) return 1000;
    if (v < 1e5) return 1e4;
    if (v < 1e6) return 1e5;
    if (v >= 1e7 && v < 1e8) return 1e7;
    return 1e6;
}

}  // namespace

int FrequencyToColumn(std::span<const FrequencyColumn> columns, double f) {
    // Writing i + 1 < size keeps an empty table from wrapping the unsigned size. A frequency equal
    // to an inner column's own value already matches the interval on its left, so that earlier
    // column is returned.
    for (std::size_t i = 0; i + 1 < columns.size(); ++i)
        if (columns[i].Frequency <= f && f <= columns[i + 1].Frequency) return int(i);
    return kNoColumn;
}

std::string FrequencyTickText(double v, double span) {
    char text[64];
    if (v == 0)
        std::snprintf(text, sizeof text, "0.0");
    else if (v < 1000)
        std::snprintf(text, sizeof text, "%1.0f", v);
    else
        std::snprintf(text, sizeof text, "%1.1fk", v / 1000);
    // Wider and narrower spans replace the text above.
    if (span > 1e6) {
        if (v < 1e6)
            std::snprintf(text, sizeof text, "%1.1fk", v / 1000);
        else
            std::snprintf(text, sizeof text, "%1.1fM", v / 1e6);
    }
    // The later tests overwrite the earlier text: 1500 reads "1.5k" over a span of 5000, "1.50k"
    // over 500 and "1.500k" over 50.
    if (span < 1000) {
        if (v < 1000)
            std::snprintf(text, sizeof text, "%1.2f", v);
        else
            std::snprintf(text, sizeof text, "%1.2fk", v / 1000);
    }
    if (span < 100) {
        if (v < 1000)
            std::snprintf(text, sizeof text, "%1.3f", v);
        else
            std::snprintf(text, sizeof text, "%1.3fk", v / 1000);
    }
    std::string result(text);
    if (result.size() > kAxisLabelTextMax) result.resize(kAxisLabelTextMax);
    return result;
}

std::vector<AxisLabel> BuildFrequencyTicks(double start, double stop, std::span<const FrequencyColumn> columns,
                                           int scaleType, std::size_t capacity, int spacing) {
    std::vector<AxisLabel> labels;
    // An infinite stop has to be refused here, since the tick loop below would never pass it.
    if (!std::isfinite(start) || !std::isfinite(stop) || columns.size() < 2 || capacity == 0) return labels;
    const double span = stop - start;
    const double linearStep = LinearStep(span);
    const bool decadeAxis = scaleType == 1 || scaleType == 2;
    // A linear axis leaves after the first pass. A decade axis from 100 to 300 finds only 100, 200
    // and 300, so the second pass starts afresh in steps of 50.
    for (bool decadeSteps : {decadeAxis, false}) {
        labels.clear();
        for (double v = 0; v <= stop && labels.size() < capacity; v += decadeSteps ? DecadeStep(v) : linearStep) {
            // Ticks start at 0 rather than at start, so they stay on round multiples; those
            // skipped here use up no capacity.
            if (v < start) continue;
            const int column = FrequencyToColumn(columns, v);
            if (column != kNoColumn) labels.push_back({column, FrequencyTickText(v, span)});
        }
        // Decade ticks too few to read the axis by: label it in linear steps instead.
        if (!decadeSteps || labels.size() > 3) break;
    }
    ThinAxisLabels(labels.rbegin(), labels.rend(), spacing, -1);
    return labels;
}

std::vector<AxisLabel> BuildFrequencyLabels(float start, float stop, std::span<const FrequencyColumn> columns,
                                            int width, int scaleType) {
    // The test comes before the cast because a negative width would turn into a huge unsigned
    // capacity.
    const std::size_t capacity = width > 1 ? std::size_t(width - 1) : 0;
    return BuildFrequencyTicks(start, stop, columns, scaleType, capacity, 30);
}

int FrequencyReadoutFormat(uint32_t samplingRate) { return samplingRate > 192000 ? 1 : 4; }
