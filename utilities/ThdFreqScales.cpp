/*
 * Turns the plot settings into pixel tables and axis labels. A table is made first, from the
 * settings and the pane's size; the label functions then walk round values along the axis and look
 * each one up in that table, so table and labels must come from the same settings. Candidates are
 * collected in rising order, and a last pass blanks texts that would stand too close. Nothing is
 * kept between calls.
 */
#include "utilities/ThdFreqScales.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// A limit of 0 or less counts as log 0, which is the value 1: a logarithmic axis with a start of 0
// Hz begins at 1 Hz.
float Log10OrZero(float v) { return v > 0.0f ? std::log10(v) : 0.0f; }

// `form` must take exactly one double. The cut at index 20 does nothing to a shorter text, which
// already ends at its own terminator.
std::string Format(const char* form, double value) {
    char text[64];
    std::snprintf(text, sizeof text, form, value);
    text[20] = '\0';  // labels hold up to 20 characters
    return text;
}

// Walking from the last label to the first, a label closer than `spacing` to the last one kept
// keeps its tick but loses its text.
void Thin(std::vector<ThdFreqLabel>& labels, int spacing) {
    int kept = 0;
    // Without this flag the last label would be measured against the initial 0 and lose its text
    // when it stands near the pane's origin.
    bool any = false;
    // With offsets 0, 25, 40, 60 and a spacing of 30, 60 is kept, 40 is blanked (20 away), 25 is
    // kept (35 away) and 0 is blanked (25 away from 25).
    for (auto it = labels.rbegin(); it != labels.rend(); ++it) {
        if (any && std::abs(it->Offset - kept) < spacing) {
            it->Text.clear();
            continue;
        }
        kept = it->Offset;
        any = true;
    }
}

// The decimals follow the width of the axis, not the value: 1500 reads "1.5k" on a span of 19980
// and "1.50k" on a span of 50.
std::string FrequencyText(double v, float span) {
    if (v == 0.0) return "0.0";
    const bool fine = span < 100.0f;
    const bool finer = span < 10.0f;
    if (v < 1000.0) return Format(finer ? "%1.3f" : fine ? "%1.2f" : "%1.0f", v);
    return Format(finer ? "%1.3fk" : fine ? "%1.2fk" : "%1.1fk", v / 1000.0);
}

double LinearFrequencyStep(float span) {
    for (double step : {10000.0, 5000.0, 1000.0, 500.0, 200.0, 100.0, 50.0, 20.0, 10.0, 5.0, 2.0, 1.0})
        if (span / step >= 4.0) return step;
    return 1.0;
}

// The walk starts at 0 and so meets 1 to 9, 10 to 90, 100 to 900 and so on; bounds such as 9 and
// 99 rely on these whole values.
double LogFrequencyStep(double v) {
    if (v <= 9) return 1;
    if (v <= 99) return 10;
    if (v < 1000) return 100;
    if (v <= 9999) return 1000;
    if (v >= 100000 && v <= 999999) return 100000;
    return 10000;
}

// Candidates start at 0 rather than at StartFreq so that labels fall on round multiples: a start
// of 25 with steps of 10 gives 30 as the first label.
std::vector<ThdFreqLabel> FrequencyLabels(const ThdFreqSettings& s, const std::vector<float>& table, bool logSteps) {
    std::vector<ThdFreqLabel> labels;
    const float span = s.StopFreq - s.StartFreq;
    const double linear = LinearFrequencyStep(span);
    // The empty case is tested first because size() - 1 would wrap to a huge count. A table of one
    // column gets no labels.
    const size_t most = table.empty() ? 0 : table.size() - 1;
    for (double v = 0.0; v <= double(s.StopFreq) && labels.size() < most;) {
        const double step = logSteps ? LogFrequencyStep(v) : linear;
        if (v < double(s.StartFreq)) {
            // Where the step no longer changes (linear steps, log steps from 1 MHz on), the
            // candidates below the start are passed at once: a start far up the axis (a damaged
            // file or configuration) would take years of single steps.
            const double whole = std::floor((double(s.StartFreq) - v) / step);
            // With a linear step of 1000 and a start of 15500, the walk jumps 15 steps to 15000,
            // then takes a single step to 16000. The floor keeps the jump from passing the start.
            const bool constant = !logSteps || v >= 1e6;
            const double next = v + (constant && whole > 1.0 ? whole : 1.0) * step;
            if (!(next > v)) break;  // too large a value for the step to move it
            v = next;
            continue;
        }
        const int column = ThdFreqPixelOf(table, float(v));
        if (column != kThdFreqNoPixel) labels.push_back({column, FrequencyText(v, span)});
        // Ends the walk when v is so large that adding the step no longer changes it; otherwise
        // the same value would be tried again.
        if (!(v + step > v)) break;
        v += step;
    }
    return labels;
}

// The format by the value's decade, judged as the steps are (× 1.00001), so that a sum of steps
// that falls a hair short of 0.1 still reads "0.1".
std::string ValueText(float value) {
    // The scaled copy only selects the format; the unscaled value is printed. The tests run
    // downwards and the last match wins: 0.05 first gets one decimal, then two. The initial format
    // remains only for NaN.
    const float v = value * 1.00001f;
    const char* form = "%3.5f";
    if (v >= 1.0f) form = "%6.0f";
    if (v < 1.0f) form = "%6.1f";
    if (v < 0.1f) form = "%6.2f";
    if (v < 0.01f) form = "%6.3f";
    if (v < 0.001f) form = "%6.4f";
    if (v < 0.0001f) form = "%6.5f";
    return Format(form, value);
}

float DecadeStep(float v) {
    const float x = v * 1.00001f;
    if (x < 1e-6f) return 1e-7f;
    if (x < 1e-5f) return 1e-6f;
    if (x < 1e-4f) return 1e-5f;
    if (x < 1e-3f) return 1e-4f;
    if (x < 1e-2f) return 1e-3f;
    if (x < 0.1f) return 0.01f;
    if (x < 1.0f) return 0.1f;
    if (x < 10.0f) return 1.0f;
    if (x < 100.0f) return 10.0f;
    if (x < 1000.0f) return 100.0f;
    if (x < 10000.0f) return 1000.0f;
    if (x >= 100000.0f && x <= 999999.0f) return 100000.0f;
    return 10000.0f;
}

// The bounds lie slightly above the round ranges so that rounding in the subtraction does not
// select the next step. A range of 9.999 gets steps of 1.
float LinearValueStep(float r) {
    if (r <= 0.011f) return 0.001f;
    if (r <= 0.11f) return 0.01f;
    if (r <= 1.01f) return 0.1f;
    if (r <= 2.01f) return 0.2f;
    if (r <= 5.01f) return 0.5f;
    if (r <= 10.01f) return 1.0f;
    if (r <= 20.01f) return 2.0f;
    if (r <= 50.01f) return 5.0f;
    return 10.0f;
}

}  // namespace

// Column i stands at i / width of the way, so the last column stays one step short of StopFreq.
// From 20 to 20000 Hz over 300 columns, the logarithmic scale gives 100 columns to a decade and
// column 100 holds 200 Hz.
std::vector<float> ThdFreqFrequencyTable(const ThdFreqSettings& s, int width) {
    std::vector<float> table(size_t(std::max(width, 0)), 0.0f);
    const float lo = Log10OrZero(s.StartFreq);
    const float hi = Log10OrZero(s.StopFreq);
    for (int i = 0; i < width; ++i) {
        if (s.FreqScaleType == 0)
            table[size_t(i)] = (s.StopFreq - s.StartFreq) / float(width) * float(i) + s.StartFreq;
        else if (s.FreqScaleType == 1 || s.FreqScaleType == 2)
            table[size_t(i)] = std::pow(10.0f, float(i) * (hi - lo) / float(width) + lo);
    }
    return table;
}

std::vector<float> ThdFreqValueTable(const ThdFreqSettings& s, int height) {
    std::vector<float> table(size_t(std::max(height, 0)), 0.0f);
    // front() and back() below need at least one row.
    if (height <= 0) return table;
    const float dt = 10.0f * Log10OrZero(s.PlotTop);
    const float db = 10.0f * Log10OrZero(s.PlotBottom);
    for (int i = 0; i < height; ++i) {
        if (s.AmpScaleType == 0)
            table[size_t(i)] = (s.PlotTop - s.PlotBottom) / float(height) * float(i) + s.PlotBottom;
        else if (s.AmpScaleType == 1)
            table[size_t(i)] = std::pow(10.0f, (float(i) * (dt - db) / float(height) + db) / 10.0f);
    }
    // The loop, like the frequency table's, stops one step short of the top, so both ends are set
    // exactly. With a single row PlotTop wins.
    table.front() = s.PlotBottom;
    table.back() = s.PlotTop;
    return table;
}

// An exact hit on an inner entry belongs to the pair below it: in {10, 20, 30}, 20 gives 0 and 30
// gives 1, while 31 gives 2. The scan expects rising entries.
int ThdFreqPixelOf(const std::vector<float>& table, float value) {
    if (table.empty() || std::isnan(value)) return kThdFreqNoPixel;
    if (value < table.front()) return 0;
    if (value > table.back()) return int(table.size()) - 1;
    for (size_t k = 0; k + 1 < table.size(); ++k)
        if (table[k] <= value && value <= table[k + 1]) return int(k);
    if (table.size() == 1 && table[0] == value) return 0;
    return kThdFreqNoPixel;
}

std::vector<ThdFreqLabel> ThdFreqFrequencyLabels(const ThdFreqSettings& s, const std::vector<float>& table) {
    const bool logAxis = s.FreqScaleType != 0;
    std::vector<ThdFreqLabel> labels = FrequencyLabels(s, table, logAxis);
    // Three or fewer decade labels say too little. From 2000 to 4500 Hz they are 2000, 3000 and
    // 4000; linear steps of 500 give six. The pixels still come from the logarithmic table, and
    // the count is taken before thinning.
    if (logAxis && labels.size() <= 3) labels = FrequencyLabels(s, table, false);
    Thin(labels, kThdFreqLabelSpacingX);
    return labels;
}

std::vector<ThdFreqLabel> ThdFreqValueLabels(const ThdFreqSettings& s, const std::vector<float>& table) {
    std::vector<ThdFreqLabel> labels;
    // Written as a negation so that NaN limits are turned away along with equal or reversed ones.
    if (!(s.PlotTop - s.PlotBottom > 0.0f)) return labels;
    const float linear = LinearValueStep(s.PlotTop - s.PlotBottom);
    float v = s.PlotBottom;
    while (labels.size() < table.size()) {
        const int row = ThdFreqPixelOf(table, v);
        if (row != kThdFreqNoPixel) labels.push_back({row, ValueText(v)});
        if (v >= s.PlotTop) break;
        const float d = s.AmpScaleType == 1 ? DecadeStep(v) : s.AmpScaleType == 0 ? linear : 10000.0f;
        // The clamp makes the walk end on PlotTop itself, even when the steps from PlotBottom do
        // not meet it.
        const float next = std::min(v + d, s.PlotTop);
        if (!(next > v)) break;
        v = next;
    }
    // Thinning starts from the last label, so the top value keeps its text when the walk has
    // reached it.
    Thin(labels, kThdFreqLabelSpacingY);
    return labels;
}
