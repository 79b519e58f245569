#pragma once
// The spectrogram's level scale: the colour table, the level-to-colour rule for the linear, dB
// and logarithmic-magnitude scales, the labels of the colour bar, the time-axis division and the
// update-interval gate of live lines. Pure code; colours are 0x00BBGGRR values.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/PixelRect.h"
#include "plots/FrequencyLabels.h"

struct SpectrogramPlotSettings;

inline constexpr int kSpectrogramColors = 200;

// The 200 colours of a colour mode, lowest level first: 0 black through blue, cyan, green and
// yellow to red; 1 white to black; 2 from MinCustomColor to MaxCustomColor; other modes black.
std::vector<uint32_t> SpectrogramColorTable(const SpectrogramPlotSettings& settings);
// The table as a true-colour display keeps it: a colour equal to the one kept before it is
// dropped, so each index of the result is a distinct colour.
std::vector<uint32_t> DistinctColors(const std::vector<uint32_t>& table);
// The colour of the lowest level, the background of an empty picture.
uint32_t SpectrogramBackground(const SpectrogramPlotSettings& settings);

// The level scale of one picture: the amplitude scale type (0 linear, 1 dB, 2 logarithmic
// magnitude) with the settings' top and range, over `colorCount` colours.
class SpectrogramLevelScale {
public:
    SpectrogramLevelScale(int ampScaleType, float plotTop, float plotRange, int colorCount);
    // The colour index of `level`, 0 … colorCount - 1; none when the logarithmic scale has an
    // empty span (the line is then not drawn).
    std::optional<int> ColorIndex(float level) const;
    // The colour bar's labels for a bar `height` pixels high; positions below its top. Labels
    // closer than `gap` pixels on the logarithmic scale lose their text. Without a usable span
    // (linear top or dB range not above 0) none is the answer and the caller keeps its labels.
    std::optional<std::vector<AxisLabel>> Labels(int height, int gap) const;
    // The level a colour index stands for (an index outside the table counts as 0): dB
    // index × range / count + top − range; linear index × top / count; log magnitude 10 to the
    // index's share of the span in dB (0 without a span); −999 on any other scale.
    double LevelOfColorIndex(int index) const;
    // Where `level` stands on the colour bar beside a plot (l, t, r, b): x = r + 19, y from the
    // bottom up by the level's share of the scale, kept within the scale and truncated; in delta
    // mode y is the middle of the bar. Without a span the point is (r, t).
    struct BarPoint {
        int x = 0;
        int y = 0;
    };
    BarPoint BarPosition(double level, const platform::PixelRect& plot, bool deltaMode) const;

private:
    // Bottom and top of the logarithmic scale in dB (10 log10), and whether the span is usable.
    bool LogSpan(float& lb, float& lt, float& bottom, float& top) const;
    int m_Type;
    float m_Top;
    float m_Range;
    int m_Count;
};

// The time axis's division for a history spanning `range` seconds: the caption after "Time"
// (empty for a range not above 0) and the tick step in seconds.
struct TimeDivision {
    std::string caption;
    double step = 0.0;
};
TimeDivision SpectrogramTimeDivision(double range);
// Every caption SpectrogramTimeDivision gives, so that a layout can hold the longest.
std::vector<std::string> SpectrogramTimeCaptions();

// Which live spectra become lines when only one every `interval` seconds is to be drawn: the
// first at or after `interval`, then each at least `interval` after the last accepted. A time
// before the last accepted one (a new run) restarts the gate from 0 and is dropped.
class IntervalGate {
public:
    bool Accept(bool enabled, float interval, float elapsed);
    void Restart() { m_Last = 0.0f; }

private:
    float m_Last = 0.0f;
};
