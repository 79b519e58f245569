// The spectrogram's pure pieces: the history ring, the colour table and level scale, the colour
// bar's labels, the time division, the update-interval gate, the frequency map and the live
// line's levels and pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plots/SpectrogramHistory.h"
#include "plots/SpectrogramLines.h"
#include "plots/SpectrogramPlotSettings.h"
#include "plots/SpectrogramScale.h"
#include "support/GuardedChild.h"

namespace {

constexpr uint32_t Rgb(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

SpectrogramHistoryColumn At(double elapsed) {
    SpectrogramHistoryColumn c;
    c.elapsed = elapsed;
    c.stamp = elapsed + 100.0;
    return c;
}

TEST(SpectrogramHistoryTest, ShiftWrapsResizeKeepsTheNewestAndClearEmpties) {
    SpectrogramHistory h;
    h.Resize(6);
    for (int line = 1; line <= 5; ++line) {  // five lines of two records into six: the oldest fall off
        h.Shift(2);
        h[0] = At(line);
        h[1] = At(line);
    }
    const std::vector<double> expected{5, 5, 4, 4, 3, 3};
    for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(h[k].elapsed, expected[k]) << k;
    EXPECT_EQ(h.ElapsedRange(2).start, 3.0);
    EXPECT_EQ(h.ElapsedRange(2).end, 5.0);

    h.Resize(9);  // longer: the same records newest first, zeros at the old end
    for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(h[k].elapsed, expected[k]) << k;
    for (std::size_t k = 6; k < 9; ++k) EXPECT_EQ(h[k].elapsed, 0.0) << k;
    h.Resize(3);  // shorter: the oldest are lost
    EXPECT_EQ(h.Size(), 3u);
    EXPECT_EQ(h[2].elapsed, 4.0);

    h.ShiftTimes(10.0);
    EXPECT_EQ(h[0].elapsed, 15.0);
    EXPECT_EQ(h[0].stamp, 115.0);

    h.Clear();
    EXPECT_EQ(h.Size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(h[k].elapsed, 0.0);
    EXPECT_EQ(h.ElapsedRange(2).start, 1e11);  // nothing positive
    EXPECT_EQ(h.ElapsedRange(2).end, 0.0);
}

// Which records hold a spectrum: the newest places a shift opens are empty until written, a
// resize keeps the marks of the records it keeps, a clear empties all; the written span runs
// from the newest to the oldest written record, or over the whole history without one.
TEST(SpectrogramHistoryTest, WrittenRecordsFollowShiftsResizesAndClears) {
    SpectrogramHistory h;
    h.Resize(8);
    EXPECT_EQ(h.WrittenSpan().newest, 0u);
    EXPECT_EQ(h.WrittenSpan().oldest, 7u);
    for (int line = 1; line <= 2; ++line) {
        h.Shift(2);
        EXPECT_FALSE(h.IsWritten(0));
        EXPECT_FALSE(h.IsWritten(1));
        h.MarkWritten(0);
        h.MarkWritten(1);
    }
    EXPECT_EQ(h.WrittenSpan().newest, 0u);
    EXPECT_EQ(h.WrittenSpan().oldest, 3u);
    h.Shift(2);  // a line not yet written
    EXPECT_EQ(h.WrittenSpan().newest, 2u);
    EXPECT_EQ(h.WrittenSpan().oldest, 5u);
    h.Resize(4);
    EXPECT_EQ(h.WrittenSpan().newest, 2u);
    EXPECT_EQ(h.WrittenSpan().oldest, 3u);
    h.Resize(10);
    EXPECT_EQ(h.WrittenSpan().oldest, 3u);
    EXPECT_FALSE(h.IsWritten(9));
    h.Clear();
    EXPECT_EQ(h.WrittenSpan().newest, 0u);
    EXPECT_EQ(h.WrittenSpan().oldest, 9u);
    EXPECT_FALSE(h.IsWritten(3));
}

TEST(SpectrogramColorsTest, TablesOfEachModeAtExactIndices) {
    SpectrogramPlotSettings s;
    s.ColorMode = 0;
    const std::vector<uint32_t> full = SpectrogramColorTable(s);
    ASSERT_EQ(full.size(), 200u);
    EXPECT_EQ(full[0], Rgb(0, 0, 0));
    EXPECT_EQ(full[39], Rgb(0, 0, 249));
    EXPECT_EQ(full[40], Rgb(0, 0, 255));
    EXPECT_EQ(full[80], Rgb(0, 255, 255));
    EXPECT_EQ(full[120], Rgb(0, 255, 0));
    EXPECT_EQ(full[160], Rgb(255, 255, 0));
    EXPECT_EQ(full[199], Rgb(255, 5, 0));
    EXPECT_EQ(DistinctColors(full).size(), 200u);

    s.ColorMode = 1;
    const std::vector<uint32_t> grey = SpectrogramColorTable(s);
    EXPECT_EQ(grey[0], Rgb(255, 255, 255));
    EXPECT_EQ(grey[199], Rgb(0, 0, 0));
    EXPECT_EQ(SpectrogramBackground(s), Rgb(255, 255, 255));

    s.ColorMode = 2;
    s.MinCustomColor = Rgb(0, 100, 200);
    s.MaxCustomColor = Rgb(200, 100, 0);
    const std::vector<uint32_t> custom = SpectrogramColorTable(s);
    EXPECT_EQ(custom[0], Rgb(0, 100, 200));
    EXPECT_EQ(custom[100], Rgb(100, 100, 100));
    EXPECT_EQ(SpectrogramBackground(s), Rgb(0, 100, 200));
    // Equal end colours collapse to one usable colour.
    s.MaxCustomColor = s.MinCustomColor;
    EXPECT_EQ(DistinctColors(SpectrogramColorTable(s)).size(), 1u);
}

TEST(SpectrogramColorsTest, LevelToColourIndexOnEachScale) {
    struct Case {
        int type;
        float top, range, level;
        int index;
    };
    const Case cases[] = {
        {1, 0.0f, 60.0f, -60.0f, 0},  {1, 0.0f, 60.0f, -30.0f, 100}, {1, 0.0f, 60.0f, 0.0f, 199},
        {1, 0.0f, 60.0f, 12.0f, 199}, {1, 0.0f, 60.0f, -90.0f, 0},   {0, 2.0f, 0.0f, 1.0f, 100},
        {0, 0.0f, 0.0f, 0.5f, 100},   {2, 1.0f, 1e-6f, 0.01f, 133},  {2, 1.0f, 1e-6f, 1e-7f, 0},
        {2, 1.0f, 1e-6f, 0.0f, 0},    {2, 1.0f, 5.0f, 0.01f, 133},  // a range at or above the top: 1e-6
        {2, 0.0f, 0.0f, 10.0f, 199},                                // no top: 10
    };
    for (const Case& c : cases) {
        const std::optional<int> index = SpectrogramLevelScale(c.type, c.top, c.range, 200).ColorIndex(c.level);
        ASSERT_TRUE(index.has_value()) << c.type << " " << c.level;
        EXPECT_EQ(*index, c.index) << c.type << " " << c.top << " " << c.range << " " << c.level;
    }
    // A log scale whose top lies below its bottom cannot place levels.
    EXPECT_FALSE(SpectrogramLevelScale(2, 1e-7f, 0.0f, 200).ColorIndex(1e-7f).has_value());
}

TEST(SpectrogramColorsTest, AColourIndexReadsBackTheLevelItWasDrawnFrom) {
    struct Case {
        int type;
        float top, range;
        double level, tolerance;
    };
    const Case cases[] = {
        {1, 0.0f, 60.0f, -30.0, 0.3},  // one colour step of 200 is 0.3 dB
        {1, 10.0f, 100.0f, -47.2, 0.5},
        {0, 2.0f, 0.0f, 0.75, 0.01},
        {2, 1.0f, 0.001f, 0.02, 0.02 * 0.04},  // a step of 30 dB / 200 is 3.5 % of the level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.level);
        const SpectrogramLevelScale scale(c.type, c.top, c.range, 200);
        const std::optional<int> index = scale.ColorIndex(float(c.level));
        ASSERT_TRUE(index);
        const double back = scale.LevelOfColorIndex(*index);
        EXPECT_LE(back, c.level + 1e-4);  // an index stands for the lowest level it covers
        EXPECT_NEAR(back, c.level, c.tolerance);
    }
    EXPECT_DOUBLE_EQ(SpectrogramLevelScale(1, 0.0f, 60.0f, 200).LevelOfColorIndex(250), -60.0);  // outside: index 0
    EXPECT_DOUBLE_EQ(SpectrogramLevelScale(2, 1e-7f, 5.0f, 200).LevelOfColorIndex(10), 0.0);     // no log span
    EXPECT_DOUBLE_EQ(SpectrogramLevelScale(5, 1.0f, 5.0f, 200).LevelOfColorIndex(10), -999.0);
}

TEST(SpectrogramColorsTest, ALevelStandsOnTheColourBarByItsShareOfTheScale) {
    const platform::PixelRect plot{84, 50, 584, 350};
    struct Case {
        int type;
        float top, range;
        double level;
        bool delta;
        int x, y;
    };
    const Case cases[] = {
        {1, 0.0f, 60.0f, -30.0, false, 603, 200},
        {1, 0.0f, 60.0f, -70.0, false, 603, 350},  // below the scale: its bottom
        {1, 0.0f, 60.0f, 5.0, false, 603, 50},     // above: its top
        {1, 0.0f, 60.0f, -10.0, true, 603, 200},   // delta mode: the middle
        {0, 2.0f, 0.0f, 0.5, false, 603, 275},
        {0, 0.0f, 0.0f, 0.5, false, 584, 50},      // no span
        {2, 1.0f, 0.001f, 0.01, false, 603, 250},  // -20 dB of a 30 dB scale
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.level);
        const auto p = SpectrogramLevelScale(c.type, c.top, c.range, 200).BarPosition(c.level, plot, c.delta);
        EXPECT_EQ(p.x, c.x);
        EXPECT_NEAR(p.y, c.y, c.type == 2 ? 1 : 0);  // the log scale's float span may truncate a pixel lower
    }
}

TEST(SpectrogramColorsTest, ColourBarLabels) {
    const auto db = SpectrogramLevelScale(1, 0.0f, 60.0f, 200).Labels(300, 12);
    ASSERT_TRUE(db.has_value());
    ASSERT_EQ(db->size(), 7u);  // 0, -10 … -60
    EXPECT_EQ((*db)[0].Position, 0);
    EXPECT_EQ((*db)[3].Position, 150);
    EXPECT_EQ((*db)[6].Position, 300);
    EXPECT_EQ((*db)[6].Text, "-60.00");

    const auto linear = SpectrogramLevelScale(0, 2.0f, 0.0f, 200).Labels(100, 12);
    ASSERT_TRUE(linear.has_value());
    EXPECT_EQ(linear->size(), 3u);  // 2, 1, 0
    EXPECT_EQ((*linear)[1].Position, 50);
    EXPECT_FALSE(SpectrogramLevelScale(1, 0.0f, 0.0f, 200).Labels(100, 12).has_value());  // keeps the old

    // Log magnitude 1e-3 … 1 over 300 pixels: 1, 2 … 9 times each decade and the top, the top at
    // 0 and 1e-3 at the bottom; crowded labels lose their text, the top keeps it.
    const auto log = SpectrogramLevelScale(2, 1.0f, 1e-3f, 200).Labels(300, 12);
    ASSERT_TRUE(log.has_value());
    ASSERT_EQ(log->size(), 28u);
    EXPECT_EQ(log->front().Position, 300);
    EXPECT_EQ(log->back().Position, 0);
    EXPECT_EQ(log->back().Text, "1.00");
    EXPECT_TRUE((*log)[log->size() - 2].Text.empty());  // 0.9, 4 pixels below the top
    for (std::size_t k = 1; k < log->size(); ++k) EXPECT_LE((*log)[k].Position, (*log)[k - 1].Position);
}

// A span far beyond its step (a damaged configuration's) gives one label a pixel row at most,
// not hundreds of millions; a span whose count an int cannot hold gives them too.
TEST(SpectrogramColorsTest, ColourBarLabelsOfAHugeSpanAreOneAPixelRowAtMost) {
    for (const float span : {2147483647.0f, 1e23f, 3e38f}) {
        for (const int scale : {0, 1}) {
            SCOPED_TRACE(std::to_string(span) + (scale ? " dB" : " linear"));
            const float top = scale == 0 ? span : 0.0f;
            const auto labels = testing_support::RunGuardedChild([&] {
                const auto made = SpectrogramLevelScale(scale, top, span, 200).Labels(300, 12);
                return made && !made->empty() && made->size() <= 301 && made->front().Position == 0 ? 0 : 1;
            });
            EXPECT_EQ(labels.end, testing_support::GuardedChildResult::End::Exited);
            EXPECT_EQ(labels.status, 0);
        }
    }
}

TEST(SpectrogramTimeAxisTest, DivisionByRange) {
    struct Case {
        double range;
        const char* caption;
        double step;
    };
    const Case cases[] = {{0.0, "", 0.0},
                          {0.01, " (1 msec/div)", 0.001},
                          {30.0, " (2 sec/div)", 2},
                          {60.0, " (2 sec/div)", 2},
                          {61.0, " (10 sec/div)", 10},
                          {7200.0, " (10 min/div)", 600},
                          {400000.0, " (1 sec/div)", 1}};
    for (const Case& c : cases) {
        const TimeDivision d = SpectrogramTimeDivision(c.range);
        EXPECT_EQ(d.caption, c.caption) << c.range;
        EXPECT_EQ(d.step, c.step) << c.range;
    }
}

TEST(SpectrogramLiveLineTest, IntervalGateDropsUntilEachIntervalHasPassed) {
    IntervalGate gate;
    std::vector<float> accepted;
    for (int k = 0; k <= 8; ++k)
        if (gate.Accept(true, 2.0f, 0.5f * float(k))) accepted.push_back(0.5f * float(k));
    EXPECT_EQ(accepted, (std::vector<float>{2.0f, 4.0f}));
    accepted.clear();
    for (float t : {0.1f, 1.0f, 1.9f, 2.0f, 2.5f})  // a new run from 0.1 s
        if (gate.Accept(true, 2.0f, t)) accepted.push_back(t);
    EXPECT_EQ(accepted, (std::vector<float>{2.0f}));
    EXPECT_TRUE(IntervalGate().Accept(false, 2.0f, 0.0f));
}

// The frequency each pixel should show, computed directly in double precision.
double Reference(int i, int n, double low, double high, int scaleType) {
    if (scaleType == 0) return low + i * (high - low) / (n - 1);
    const double a = low > 0 ? std::log10(low) : 0.0, b = high > 0 ? std::log10(high) : 0.0;
    return std::pow(10.0, a + i * (b - a) / (n - 1));
}

TEST(SpectrogramLiveLineTest, FrequencyMapMatchesADirectComputation) {
    const auto toBin = [](float f) { return unsigned(f / 10.0f + 0.5f); };  // 10 Hz bins
    struct Case {
        int count;
        float low, high;
        int scaleType;
    };
    for (const Case& c : {Case{300, 0.0f, 24000.0f, 0}, Case{250, 20.0f, 20000.0f, 1}, Case{97, 50.0f, 5000.0f, 2}}) {
        const std::vector<FrequencyColumn> map =
            BuildSpectrogramFrequencyMap(c.count, c.low, c.high, c.scaleType, toBin);
        ASSERT_EQ(int(map.size()), c.count);
        EXPECT_EQ(map.front().Frequency, c.low);
        EXPECT_EQ(map.back().Frequency, c.high);
        for (int i = 0; i < c.count; ++i) {
            const double f = Reference(i, c.count, c.low, c.high, c.scaleType);
            EXPECT_NEAR(map[std::size_t(i)].Frequency, f, f * 2e-6 + 1e-3) << c.scaleType << " " << i;
            const int last = (c.scaleType != 0 && i == c.count - 1) ? 1 : 0;
            EXPECT_EQ(map[std::size_t(i)].Bin, int(toBin(map[std::size_t(i)].Frequency)) + last) << i;
        }
    }
    const std::vector<FrequencyColumn> odd = BuildSpectrogramFrequencyMap(10, 0.0f, 100.0f, 5, toBin);
    for (const FrequencyColumn& c : odd) EXPECT_EQ(c.Frequency, 0.0f);
    EXPECT_EQ(BuildSpectrogramFrequencyMap(1, 100.0f, 200.0f, 0, toBin).front().Frequency, 100.0f);
}

TEST(SpectrogramLiveLineTest, LineFromAKnownSpectrum) {
    // Bins 0 … 9 with levels in dB; the map repeats bin 1 and skips from 2 to 5.
    const std::vector<float> spectrum{-80, -10, -40, -50, -5, -70, -60, -60, -60, -60};
    const auto maxOver = [&](int a, int b) {
        if (a < 0 || b == a + 1) return spectrum[std::size_t(b)];
        float best = -999999.0f;
        for (int k = a; k <= b; ++k) best = std::max(best, spectrum[std::size_t(k)]);
        return best;
    };
    const std::vector<FrequencyColumn> map{{0, 0}, {1, 10}, {1, 12}, {2, 20}, {5, 50}};
    const std::vector<float> levels = LineLevels(map, maxOver);
    // The jump from bin 2 to 5 takes the largest of bins 2 … 5 (-5 dB at bin 4).
    EXPECT_EQ(levels, (std::vector<float>{-80, -10, -10, -40, -5}));
    const std::optional<std::vector<int>> indices =
        LineColorIndices(levels, SpectrogramLevelScale(1, 0.0f, 60.0f, 200));
    ASSERT_TRUE(indices.has_value());
    EXPECT_EQ(*indices, (std::vector<int>{0, 166, 166, 66, 183}));
    EXPECT_FALSE(LineColorIndices(levels, SpectrogramLevelScale(2, 1e-7f, 0.0f, 200)).has_value());
}

TEST(SpectrogramLiveLineTest, PixelsOfALineForEachDirection) {
    // Entry 3, second column of a line written 4 pixels from the newest edge of a 100 × 50 picture.
    struct Case {
        int direction, x, y;
    };
    for (const Case& c : {Case{0, 94, 46}, Case{1, 5, 46}, Case{2, 3, 44}, Case{3, 3, 5}}) {
        const LinePixel p = LinePixelAt(c.direction, 100, 50, 4, 3, 1);
        EXPECT_EQ(p.x, c.x) << c.direction;
        EXPECT_EQ(p.y, c.y) << c.direction;
    }
}

}  // namespace
