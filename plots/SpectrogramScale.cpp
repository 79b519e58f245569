/*
 * Turns levels into colours and back, and lays out the colour bar and the time axis. ColorMode
 * picks a 200-entry table, which DistinctColors can shorten; the length finally used has to be the
 * level scale's colour count, or its indices do not fit the table. The scale does not change after
 * construction, and its logarithmic branches all take their bounds from LogSpan, so that colours,
 * bar positions and labels agree. IntervalGate alone carries state from one call to the next.
 */
#include "plots/SpectrogramScale.h"

#include <algorithm>
#include <cmath>

#include "plots/FormatScaleLabel.h"
#include "plots/SpectrogramPlotSettings.h"

namespace {

constexpr uint32_t Rgb(int r, int g, int b) {
    return uint32_t(r & 0xFF) | (uint32_t(g & 0xFF) << 8) | (uint32_t(b & 0xFF) << 16);
}
int Component(uint32_t c, int shift) { return int((c >> shift) & 0xFF); }
// A component computed in single precision and truncated to a byte.
int Byte(float v) { return int(uint8_t(int(v))); }

// Five bands of 40 entries, each moving one component by 6.4 an entry. A band's change ends at
// 249.6, so no value leaves the byte range and wraps in Byte. Entry 41 has c = 205, so its green
// is 5 × 1.28 = 6.4, cut to 6.
uint32_t FullColor(int i) {
    const float c = 5.0f * float(i);
    if (i < 40) return Rgb(0, 0, Byte(c * 1.28f));
    if (i < 80) return Rgb(0, Byte((c - 200.0f) * 1.28f), 255);
    if (i < 120) return Rgb(0, 255, Byte(255.0f - (c - 400.0f) * 1.28f));
    if (i < 160) return Rgb(Byte((c - 600.0f) * 1.28f), 255, 0);
    return Rgb(255, Byte(255.0f - (c - 800.0f) * 1.28f), 0);
}

// Each component moves on its own, up or down. As i ends at 199, the high colour is approached but
// not reached: a component going from 0 to 255 ends at 199 × 255 / 200 = 253.7, cut to 253.
uint32_t CustomColor(int i, uint32_t low, uint32_t high) {
    int out[3];
    for (int k = 0; k < 3; ++k) {
        const float lo = float(Component(low, 8 * k)), hi = float(Component(high, 8 * k));
        out[k] = Byte(float(i) * (hi - lo) / 200.0f + lo);
    }
    return Rgb(out[0], out[1], out[2]);
}

}  // namespace

std::vector<uint32_t> SpectrogramColorTable(const SpectrogramPlotSettings& s) {
    std::vector<uint32_t> table(kSpectrogramColors, 0);
    for (int i = 0; i < kSpectrogramColors; ++i) {
        switch (s.ColorMode) {
        case 0: table[i] = FullColor(i); break;
        case 1: {
            const int v = Byte(255.0f - float(i) * 1.28f);
            table[i] = Rgb(v, v, v);
            break;
        }
        case 2: table[i] = CustomColor(i, s.MinCustomColor, s.MaxCustomColor); break;
        default: break;
        }
    }
    return table;
}

// Compares with the last kept colour only, so repeats must be neighbours to be dropped. Two equal
// custom colours leave a single entry; the size of the result, not 200, bounds its indices.
std::vector<uint32_t> DistinctColors(const std::vector<uint32_t>& table) {
    std::vector<uint32_t> kept;
    for (uint32_t c : table)
        if (kept.empty() || c != kept.back()) kept.push_back(c);
    return kept;
}

uint32_t SpectrogramBackground(const SpectrogramPlotSettings& s) {
    switch (s.ColorMode) {
    case 1: return Rgb(255, 255, 255);
    // CustomColor ignores the top byte as well, so the mask makes this equal to table entry 0.
    case 2: return s.MinCustomColor & 0xFFFFFF;
    default: return 0;
    }
}

SpectrogramLevelScale::SpectrogramLevelScale(int ampScaleType, float plotTop, float plotRange, int colorCount)
    : m_Type(ampScaleType), m_Top(plotTop), m_Range(plotRange), m_Count(colorCount) {}

// Fills all four outputs even when the answer is false. Top and range both 0 become 10 and 1e-6,
// that is 10 and -60 dB, a span of 70. A top of 1e-7 with range 0 puts the bottom above the top,
// and the answer is false.
bool SpectrogramLevelScale::LogSpan(float& lb, float& lt, float& bottom, float& top) const {
    top = m_Top > 0.0f ? m_Top : 10.0f;
    bottom = (m_Range <= 0.0f || m_Range >= top) ? 1e-6f : m_Range;
    lb = 10.0f * std::log10(bottom);
    lt = 10.0f * std::log10(top);
    return lt - lb > 0.0f;
}

std::optional<int> SpectrogramLevelScale::ColorIndex(float level) const {
    const float n = float(m_Count);
    float index = 0.0f;
    if (m_Type == 1) {
        if (m_Range == 0.0f) return 0;  // no span: every level is the lowest colour
        index = (level - m_Top + m_Range) * n / m_Range;
    } else if (m_Type == 2) {
        float lb, lt, bottom, top;
        if (!LogSpan(lb, lt, bottom, top)) return std::nullopt;
        index = (10.0f * std::log10(level) - lb) * n / (lt - lb);
    } else {
        const float plotTop = m_Top > 0.0f ? m_Top : 1.0f;
        index = n * level / plotTop;
    }
    // Truncated towards zero, then clamped; a level of 0 on the log scale (−inf) and NaN give 0.
    if (!(index > 0.0f)) return 0;
    // Tested before the conversion, because an int cannot hold an infinite or huge index. The top
    // level itself gives exactly n and takes the last colour.
    if (index >= n) return m_Count - 1;
    return int(index);
}

// Gives the lower edge of a colour's band, so a level within the scale comes back from ColorIndex
// rounded down: with top 0, range 100 and 200 colours, -50.3 dB has index 99 and returns as -50.5.
double SpectrogramLevelScale::LevelOfColorIndex(int index) const {
    if (index < 0 || index >= m_Count) index = 0;
    const double share = m_Count > 0 ? double(index) / m_Count : 0.0;  // a table without colours reads the lowest
    if (m_Type == 1) return share * m_Range + m_Top - m_Range;
    if (m_Type == 0) return share * m_Top;
    if (m_Type != 2) return -999.0;
    float lb, lt, bottom, top;
    if (!LogSpan(lb, lt, bottom, top)) return 0.0;
    return std::pow(10.0, (share * (double(lt) - lb) + lb) / 10.0);
}

SpectrogramLevelScale::BarPoint SpectrogramLevelScale::BarPosition(double level, const platform::PixelRect& plot,
                                                                   bool deltaMode) const {
    const int plotTop = plot.top, plotRight = plot.right, plotBottom = plot.bottom;
    const int x = plotRight + 19;
    const double height = double(plotBottom) - plotTop;
    // Answered before the scale is looked at, so delta mode needs no span.
    if (deltaMode) return {x, plotTop + (plotBottom - plotTop) / 2};
    double share = 0.0;
    if (m_Type == 2) {
        float lb, lt, bottom, top;
        if (!LogSpan(lb, lt, bottom, top)) return {plotRight, plotTop};
        // Clamping first keeps log10 away from 0 and negative levels. std::clamp needs bounds in
        // order, which the LogSpan test has just established.
        share = (10.0 * std::log10(std::clamp(level, double(bottom), double(top))) - lb) / (double(lt) - lb);
    } else {
        const double top = m_Top, bottom = m_Type == 1 ? double(m_Top) - m_Range : 0.0;
        if (top - bottom <= 0.0) return {plotRight, plotTop};
        share = (std::clamp(level, bottom, top) - bottom) / (top - bottom);
    }
    // Screen y grows downwards: in a plot from 100 to 300, a share of 0.75 lies at 300 - 150 =
    // 150.
    return {x, int(plotBottom - share * height)};
}

// A missing span is answered differently by scale: linear and dB give no value, the logarithmic
// scale an empty list.
std::optional<std::vector<AxisLabel>> SpectrogramLevelScale::Labels(int height, int gap) const {
    std::vector<AxisLabel> labels;
    if (m_Type == 0 || m_Type == 1) {
        const float span = m_Type == 0 ? m_Top : m_Range;
        if (span <= 0.0f) return std::nullopt;
        float step;
        if (m_Type == 0) {
            step = span <= 0.0001f   ? 0.00001f
                   : span <= 0.001f  ? 0.0001f
                   : span <= 0.01f   ? 0.001f
                   : span <= 0.1f    ? 0.01f
                   : span <= 1.0f    ? 0.1f
                   : span <= 10.0f   ? 1.0f
                   : span <= 100.0f  ? 10.0f
                   : span <= 1000.0f ? 100.0f
                                     : 1000.0f;
        } else {
            step = span <= 0.11f    ? 0.01f
                   : span <= 1.01f  ? 0.1f
                   : span <= 2.01f  ? 0.2f
                   : span <= 5.01f  ? 0.5f
                   : span <= 10.01f ? 1.0f
                   : span <= 20.01f ? 2.0f
                   : span <= 50.01f ? 5.0f
                                    : 10.0f;
        }
        // One label a pixel row at most: a span far beyond its step (a damaged configuration)
        // would otherwise ask for millions of entries, or more than an int counts.
        const float asked = span / step;
        const int most = std::max(height, 0) + 1;
        // Compared in float, so a count too large for an int is not converted. A linear top of 100
        // has step 10 and asks for 11 labels, 100 down to 0.
        const int n = asked + 1.0f > float(most) ? most : int(asked) + 1;
        for (int k = 0; k < n; ++k) {
            const float v = m_Top - float(k) * step;
            if (v < m_Top - span) break;
            labels.push_back({int((m_Top - v) * float(height) / span), FormatScaleLabel(v)});
        }
        return labels;
    }
    float lb, lt, bottom, top;
    if (!LogSpan(lb, lt, bottom, top) || height <= 0) return labels;
    const int n = height;
    float v = bottom;
    // The size limit also ends the loop when v is so large that adding the step no longer changes
    // it.
    for (bool last = false; int(labels.size()) < n - 1;) {
        const int position = int(float(n) - (10.0f * std::log10(v) - lb) * float(n) / (lt - lb));
        if (position >= 0) labels.push_back({position, FormatScaleLabel(v)});
        if (last) break;
        // The nudge gives a value that rounding left just under a power of ten the next decade's
        // step: 0.9999999 goes on by 1, not by 0.1. Bottom 0.5 and top 10 thus give 0.5, 0.6 … 1,
        // 2 … 10.
        const float u = v * 1.00001f;
        float step = u < 1e-6f       ? 1e-7f
                     : u < 1e-5f     ? 1e-6f
                     : u < 1e-4f     ? 1e-5f
                     : u < 1e-3f     ? 1e-4f
                     : u < 0.01f     ? 0.001f
                     : u < 0.1f      ? 0.01f
                     : u < 1.0f      ? 0.1f
                     : u < 10.0f     ? 1.0f
                     : u < 100.0f    ? 10.0f
                     : u < 1000.0f   ? 100.0f
                     : u < 10000.0f  ? 1000.0f
                     : u < 100000.0f ? 10000.0f
                     : u < 1e6f      ? 100000.0f
                                     : 10000.0f;
        v += step;
        // An overshoot is pulled back to the top value, which gets its label at position 0 in one
        // last round.
        if (v >= top) {
            v = top;
            last = true;
        }
    }
    // From the last label back, a label too close to the one kept before it loses its text.
    ThinAxisLabels(labels.rbegin(), labels.rend(), gap, +1);
    return labels;
}

namespace {

struct TimeDivisionRow {
    double upTo;
    const char* caption;
    double step;
};
// Rows must stay in ascending order of upTo, since the first one that reaches the range wins: 45
// seconds passes the 20 row and takes the 60 row, a tick every 2 seconds.
constexpr TimeDivisionRow kTimeDivisions[] = {
    {0.02, " (1 msec/div)", 0.001},  {0.2, " (10 msec/div)", 0.01}, {2, " (100 msec/div)", 0.1},
    {20, " (1 sec/div)", 1},         {60, " (2 sec/div)", 2},       {120, " (10 sec/div)", 10},
    {600, " (30 sec/div)", 30},      {1200, " (1 min/div)", 60},    {36000, " (10 min/div)", 600},
    {120000, " (30 min/div)", 1800}, {360000, " (1 hr/div)", 3600},
};

}  // namespace

std::vector<std::string> SpectrogramTimeCaptions() {
    std::vector<std::string> captions;
    for (const TimeDivisionRow& row : kTimeDivisions) captions.emplace_back(row.caption);
    return captions;
}

TimeDivision SpectrogramTimeDivision(double range) {
    // The negated test also catches NaN, which gets the empty caption and a step of 0.
    if (!(range > 0.0)) return {};
    for (const TimeDivisionRow& row : kTimeDivisions)
        if (range <= row.upTo) return {row.caption, row.step};
    return {" (1 sec/div)", 1.0};
}

// With an interval of 2, time 1 is refused, 2 accepted, 3.5 refused and 4.1 accepted; the next
// line is then due at 6.1, as the wait counts from the accepted time, not from multiples of the
// interval.
bool IntervalGate::Accept(bool enabled, float interval, float elapsed) {
    if (!enabled) return true;
    if (elapsed >= m_Last + interval) {
        m_Last = elapsed;
        return true;
    }
    if (elapsed < m_Last) m_Last = 0.0f;
    return false;
}
