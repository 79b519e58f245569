/*
 * Interprets an edit of the top or range field for the current amplitude scale. Each handler reads
 * the text as a float, starts from a copy of the spin bar's present settings, changes what the
 * scale calls for and stores the value in the options. The new spin settings are only returned, so
 * the caller has to put them to use. On the log-magnitude scale the two fields depend on each
 * other: each one's spin bounds come from the other's stored value.
 */
#include "plots/SpectrumFieldChanges.h"

#include <algorithm>

#include "plots/LimitScrollStep.h"
#include "plots/SpectrumPlotSettings.h"

namespace {

constexpr uint16_t kLinear = 0;
constexpr uint16_t kDb = 1;
constexpr uint16_t kLogMagnitude = 2;

// The steps of a linear top: the first whose limit v does not pass.
struct StepLimit {
    double limit;
    float step;
};
// The limits must stay in rising order, since the search stops at the first match. A top of 10
// falls under 11 and steps by 1; 12 falls under 110 and steps by 10.
constexpr StepLimit kLinearSteps[] = {
    {1e-7, 1e-8f},  {1.1e-6, 1e-7f}, {1.1e-5, 1e-6f},  {1.1e-4, 1e-5f}, {0.0011, 1e-4f}, {0.011, 0.001f},
    {0.11, 0.01f},  {1.1, 0.1f},     {11, 1.0f},       {110, 10.0f},    {1100, 100.0f},  {11000, 1000.0f},
    {110000, 1e4f}, {1100000, 1e5f}, {11000000, 1e6f}, {1.1e8, 1e7f},
};

const char* LinearStepFormat(float step) {
    // The last rule that applies wins.
    const char* format = "%1.3f";
    if (step >= 1000.0f)
        format = "%1.0f";
    else if (step == 100.0f)
        format = "%1.1f";
    else if (step == 10.0f)
        format = "%1.2f";
    // These rules overlap on purpose: a step of 0.01 first gets four decimals here and then five
    // from the next line.
    if (step <= 0.1f) format = "%1.4f";
    if (step <= 0.01f) format = "%1.5f";
    if (step <= 0.001f) format = "%1.6f";
    if (step <= 1e-4f) format = "%9.7f";
    return format;
}

// A text shorter than `chars` is read whole, as substr stops at its end.
float ReadField(std::string_view text, std::size_t chars) { return ReadLimitScrollValue(text.substr(0, chars)); }

}  // namespace

SpinSettings LinearPlotTopSpin(double v) {
    float step = 1e8f;
    // The limit is narrowed as well: 1.1 as a float lies slightly above the double 1.1 and would
    // otherwise miss its own row.
    for (const StepLimit& s : kLinearSteps)
        if (float(v) <= float(s.limit)) {  // the field's value is a float
            step = s.step;
            break;
        }
    return SpinSettings{LinearStepFormat(step), kLimitScrollAdd, step, 1e7f, 1e-9f};
}

FieldChange PlotTopChanged(uint16_t ampScaleType, std::string_view text, const SpinSettings& spin,
                           SpectrumPlotSettings& options) {
    const float v = ReadField(text, 20);
    // Settings that a case below doesn't touch stay as the caller passed them.
    FieldChange change{spin, std::nullopt};
    switch (ampScaleType) {
    case kLinear:
        change.spin = LinearPlotTopSpin(v);
        options.PlotTop = v;
        break;
    case kDb:
        change.spin = SpinSettings{"%1.2f", kLimitScrollAdd, 5.0f, 300.0f, -300.0f};
        options.PlotTop = v;
        break;
    case kLogMagnitude:
        change.spin.format = "%1.4f";
        change.spin.mode = kLimitScrollMultiply;
        change.spin.step = 2.0f;
        // The top stays a decade above the bottom.
        if (10.0f * options.PlotRange < 10000.0f) {
            change.spin.maximum = 10000.0f;
            change.spin.minimum = 10.0f * options.PlotRange;
        }
        options.PlotTop = std::max(std::min(v, 1e4f), 1e-6f);
        break;
    default: options.PlotTop = v; break;
    }
    return change;
}

FieldChange PlotRangeChanged(uint16_t ampScaleType, std::string_view text, const SpinSettings& spin,
                             SpectrumPlotSettings& options) {
    const float v = ReadField(text, 40);
    FieldChange change{spin, std::nullopt};
    switch (ampScaleType) {
    case kDb:
        change.spin = SpinSettings{"%1.2f", kLimitScrollAdd, 5.0f, 300.0f, 0.1f};
        if (v < 0.1f) {
            options.PlotRange = 0.1f;
            change.rewrittenText = "0.1";
        } else {
            options.PlotRange = v;
        }
        break;
    case kLogMagnitude:
        change.spin.format = "%1.6f";
        change.spin.mode = kLimitScrollMultiply;
        change.spin.step = 2.0f;
        // The bottom stays a decade below the top.
        if (options.PlotTop / 10.0f > 1e-6f) {
            change.spin.maximum = options.PlotTop / 10.0f;
            change.spin.minimum = 1e-6f;
        }
        options.PlotRange = std::max(v, 1e-6f);
        break;
    default: break;  // a linear scale has no range
    }
    return change;
}
