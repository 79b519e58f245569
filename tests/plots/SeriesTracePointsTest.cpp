// The time-series trace: min/max pairs per pixel column checked against a direct scan of the
// samples, one point a sample for short spans, the RMS pairs, the dB scale's floor, the channel
// combinations and the X/Y trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "plots/SeriesTracePoints.h"
#include "tests/plots/SeriesTestData.h"

using namespace series_test;

namespace {

// Right and bottom are exclusive: the last drawable column is 271, and rows count down from bottom
// 250. Each expected position in these tests is worked out from this pane, so changing it also
// changes how many samples fall to a column and which values clamp.
const platform::PixelRect kPane{72, 50, 272, 250};  // 200 by 200

// The channel only borrows the block and its calibration, so the block has to outlive every trace
// computed from it. MakeBlock cleared the calibration, which is why the tests can expect plain
// percent of full scale.
SeriesChannel Of(const TSampleBlock& block) { return SeriesChannel{&block, nullptr, 0, &block.m_Calibration}; }

// A fixed seed gives the same samples on each run with a given standard library. -32768 is left
// out, so no sample goes beyond 100 % of the 32767 used as full scale.
std::vector<int16_t> RandomSamples(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(-32767, 32767);
    std::vector<int16_t> samples(n);
    for (int16_t& s : samples) s = int16_t(value(random));
    return samples;
}

// The pixel row of a linear percent value on the pane, for PlotTop 100 and PlotCenter 0.
int RowOfPercent(double percent) {
    const int h = kPane.Height();
    // The offset from the bottom is cut to a whole number before it is clamped and flipped, and
    // that order decides the exact row. 50 % gives 150 and row 100; 100 % gives 200, is clamped to
    // 199 and lands on row 51; -100 % gives 0, is clamped to 1 and lands on row 249.
    const int o = std::clamp(int(percent * h * 0.5 / 100.0 + h / 2.0), 1, h - 1);
    return kPane.bottom - o;
}

}  // namespace

TEST(SeriesTracePoints, DenseColumnsHoldTheExtremesSinceThePreviousColumn) {
    // 603 samples are just over three a column and must still give pairs, not single points.
    for (auto [count, seed] : {std::pair{10000u, 1u}, std::pair{201u * 3, 2u}, std::pair{48000u, 3u}}) {
        const std::vector<int16_t> samples = RandomSamples(count, seed);
        auto block = MakeBlock(samples);
        const SeriesSource source{1, nullptr, block.get()};
        const auto map = BuildSeriesColumnMap(source, SeriesSpan{0, count - 1}, kPane.Width());
        std::vector<QPoint> points(200 * 20);
        const SeriesTraceScale scale{0, 100.0f, 0.0f, 0.0f, false, 0};
        const int n = ComputeSeriesTrace(Of(*block), nullptr, map, kPane, scale, points.data(), int(points.size()));
        ASSERT_EQ(n, 2 * kPane.Width()) << count;
        const double full = 32767.0;  // half the 16-bit range
        uint32_t previous = 0;
        for (int j = 0; j < kPane.Width(); ++j) {
            const uint32_t l = map[std::size_t(j)].SampleIndex;
            // A column scans from the previous column's index up to, but not including, its own.
            // With indices 0, 50 and 100, column 1 reads samples 0 to 49 and column 2 reads 50 to
            // 99. Column 0 has no predecessor and reads one sample.
            const uint32_t start = j == 0 ? (l > 0 ? l - 1 : 0) : previous;
            // Keeps at least one sample in the window when two neighbouring columns share an
            // index; otherwise hi and lo would keep their starting values.
            const uint32_t end = std::max(l, start + 1);
            int hi = -99999, lo = 99999;
            for (uint32_t i = start; i < end; ++i) {
                hi = std::max(hi, int(samples[i]));
                lo = std::min(lo, int(samples[i]));
            }
            // Each column fills two neighbouring entries with the same x, the maximum at the even
            // index and the minimum at the odd one.
            EXPECT_EQ(points[std::size_t(2 * j)], QPoint(kPane.left + j, RowOfPercent(hi / full * 100.0))) << j;
            EXPECT_EQ(points[std::size_t(2 * j + 1)], QPoint(kPane.left + j, RowOfPercent(lo / full * 100.0))) << j;
            previous = l;
        }
    }
}

TEST(SeriesTracePoints, ShortSpansDrawOnePointASampleAndSkipRepeatedColumns) {
    // The zeros at the end are equal but separate samples, so each still needs a point of its own:
    // skipping goes by sample index, not by value.
    const std::vector<int16_t> samples{0, 16384, -16384, 32767, -32767, 8192, 0, 0, 0, 0};
    auto block = MakeBlock(samples);
    const SeriesSource source{1, nullptr, block.get()};
    const auto map = BuildSeriesColumnMap(source, SeriesSpan{0, 9}, kPane.Width());
    std::vector<QPoint> points(4000);
    const int n = ComputeSeriesTrace(Of(*block), nullptr, map, kPane, SeriesTraceScale{0, 100.0f, 0, 0, false, 0},
                                     points.data(), 4000);
    // Ten samples, each at the first column showing it (the last at the last column).
    ASSERT_EQ(n, 10);
    for (int k = 0; k < 10; ++k) {
        const double percent = samples[std::size_t(k)] / 32767.0 * 100.0;
        EXPECT_EQ(points[std::size_t(k)].y(), RowOfPercent(percent)) << k;
        // Looks the point's column up in the map again, which ties its x to sample k without
        // repeating the map's own rounding.
        EXPECT_EQ(map[std::size_t(points[std::size_t(k)].x() - kPane.left)].SampleIndex, uint32_t(k)) << k;
    }
    EXPECT_EQ(points[9].x(), kPane.right - 1);
}

TEST(SeriesTracePoints, RmsPairsShowThePositiveAndNegativeRms) {
    // Every column covers about eight samples of 3000, 1000, -4000, -2000 repeated.
    std::vector<int16_t> samples;
    // The positive samples give sqrt((3000² + 1000²) / 2) = 2236 and the negative ones sqrt((4000²
    // + 2000²) / 2) = 3162. A single RMS over both signs would give about 2739 and fail the checks
    // below.
    constexpr int16_t kCycle[] = {3000, 1000, -4000, -2000};
    for (int i = 0; i < 8 * 200; ++i) samples.push_back(kCycle[i % 4]);
    auto block = MakeBlock(samples);
    const SeriesSource source{1, nullptr, block.get()};
    const auto map = BuildSeriesColumnMap(source, SeriesSpan{0, uint32_t(samples.size() - 1)}, kPane.Width());
    std::vector<QPoint> extremes(4000), rms(4000);
    ComputeSeriesTrace(Of(*block), nullptr, map, kPane, SeriesTraceScale{0, 10.0f, 0, 0, false, 0}, extremes.data(),
                       4000);
    ComputeSeriesTrace(Of(*block), nullptr, map, kPane, SeriesTraceScale{0, 10.0f, 0, 0, true, 0}, rms.data(), 4000);
    // Extremes: 3000 and -4000 of 32767; RMS over the positive samples and over the negative ones.
    const int h = kPane.Height();
    // RowOfPercent is fixed to a PlotTop of 100, so this repeats it for 10, where one row is 0.1 %
    // of full scale. 3000 is 9.16 % and lands on row 59; -4000 is -12.2 %, beyond the axis, and is
    // clamped to row 249.
    auto row = [&](double percent) {
        return kPane.bottom - std::clamp(int(percent * h * 0.5 / 10.0 + h / 2.0), 1, h - 1);
    };
    // Entries 20 and 21 are the pair of column 10.
    EXPECT_EQ(extremes[20].y(), row(3000 / 32767.0 * 100));
    EXPECT_EQ(extremes[21].y(), row(-4000 / 32767.0 * 100));
    // Each rms lies between zero and its extreme: about 2236 and -3162.
    const int middle = row(0.0);
    // Rows grow downwards, so a greater y means a smaller value: the positive RMS has to lie below
    // its peak and above the zero line.
    EXPECT_GT(rms[20].y(), extremes[20].y());
    EXPECT_LT(rms[20].y(), middle);
    EXPECT_NEAR(rms[20].y(), row(2236 / 32767.0 * 100), 3);
    EXPECT_LT(rms[21].y(), extremes[21].y());
    EXPECT_GT(rms[21].y(), middle);
    EXPECT_NEAR(rms[21].y(), row(-3162 / 32767.0 * 100), 3);
}

TEST(SeriesTracePoints, DbScaleAndChannelCombinations) {
    // Left full scale (0 dB) and half scale (-6.02 dB); right a quarter (-12.04 dB); a silent
    // sample converts to -999.9 dB and sits at the pane's bottom.
    auto left = MakeBlock({32767, 16384, 0, 32767});
    auto right = MakeBlock({8192, 8192, 8192, 0});
    const SeriesSource source{1, nullptr, left.get()};
    const auto map = BuildSeriesColumnMap(source, SeriesSpan{0, 3}, kPane.Width());
    std::vector<QPoint> points(4000);
    const SeriesChannel l = Of(*left), r = Of(*right);
    const int h = kPane.Height();
    // The axis runs from top - range at the pane's bottom to top at its upper edge. With top 0 and
    // range 100, -6.02 dB gives 187 and row 63.
    auto dbRow = [&](double d, double top, double range) {
        return kPane.bottom - std::clamp(int((d - top + range) * h / range), 1, h - 1);
    };
    const double quarter = 20 * std::log10(8192 / 32767.0);
    const double half = 20 * std::log10(16384 / 32767.0);
    // Modes 3 and 5 subtract and add the dB values themselves, not the samples. Where a channel is
    // silent the listed value is only nominal: left silent minus right is really about -987.9, but
    // it clamps to the same row as -999.9. In mode 3 a silent right channel sends the last point
    // to the top instead.
    struct Case {
        int mode;
        bool withRight;
        float top, range;
        double expected[4];
    } cases[] = {
        {0, false, 0.0f, 100.0f, {0.0, half, -999.9, 0.0}},
        {3, true, 20.0f, 40.0f, {-quarter, half - quarter, -999.9, 999.9}},
        {5, true, 0.0f, 100.0f, {quarter, half + quarter, -999.9, -999.9}},
    };
    for (const Case& c : cases) {
        const SeriesTraceScale scale{1, c.top, c.range, 0.0f, false, c.mode};
        const int n = ComputeSeriesTrace(l, c.withRight ? &r : nullptr, map, kPane, scale, points.data(), 4000);
        ASSERT_EQ(n, 4) << c.mode;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(points[std::size_t(k)].y(), dbRow(c.expected[k], c.top, c.range)) << c.mode << " " << k;
    }
    // Linear: left minus right, right minus left, and the sum, in percent of full scale.
    struct Linear {
        int mode;
        const SeriesChannel* a;
        const SeriesChannel* b;
        double first;  // percent at sample 0
    } linear[] = {{3, &l, &r, 75.0}, {4, &r, &l, -75.0}, {5, &l, &r, 125.0}};
    for (const Linear& c : linear) {
        const SeriesTraceScale scale{0, 200.0f, 0.0f, 0.0f, false, c.mode};
        ASSERT_EQ(ComputeSeriesTrace(*c.a, c.b, map, kPane, scale, points.data(), 4000), 4);
        const int o = std::clamp(int(c.first * 32767 / 32767.0 * h * 0.5 / 200.0 + h / 2.0), 1, h - 1);
        // 8192 is 25.0008 % of 32767, not exactly 25, so cutting to a whole row may differ by one.
        EXPECT_NEAR(points[0].y(), kPane.bottom - o, 1) << c.mode;
    }
}

// Each refusal returns -1, which a caller can tell from a point count.
TEST(SeriesTracePoints, RefusesWhatItCannotMap) {
    auto block = MakeBlock(std::vector<int16_t>(100));
    const SeriesSource source{1, nullptr, block.get()};
    const auto map = BuildSeriesColumnMap(source, SeriesSpan{0, 99}, kPane.Width());
    std::vector<QPoint> points(4000);
    const SeriesTraceScale scale{0, 100.0f, 0, 0, false, 0};
    EXPECT_EQ(ComputeSeriesTrace(Of(*block), nullptr, {}, kPane, scale, points.data(), 4000), -1);
    EXPECT_EQ(ComputeSeriesTrace(SeriesChannel{}, nullptr, map, kPane, scale, points.data(), 4000), -1);
    // One entry short of the pane's 200 columns is refused, even though the span has only 100
    // samples.
    EXPECT_EQ(ComputeSeriesTrace(Of(*block), nullptr, map, kPane, scale, points.data(), 199), -1);
    // A map has to be built for the width of the pane it is drawn on; this one has entries for
    // only half of the columns.
    const auto narrow = BuildSeriesColumnMap(source, SeriesSpan{0, 99}, 100);
    EXPECT_EQ(ComputeSeriesTrace(Of(*block), nullptr, narrow, kPane, scale, points.data(), 4000), -1);
}

TEST(SeriesTracePoints, XYPlotsOneChannelAgainstTheOther) {
    auto x = MakeBlock({32767, -32767, 0, 16384});
    auto y = MakeBlock({0, 32767, -32767, 16384});
    std::vector<QPoint> points(4);
    // No column map is involved: sample i of both blocks makes point i, the first block giving x
    // and the second y, so the array needs an entry for each sample.
    ASSERT_EQ(ComputeSeriesXYTrace(x.get(), y.get(), kPane, 100.0f, points.data(), 4), 4);
    const int w = kPane.Width(), h = kPane.Height();
    EXPECT_EQ(points[0], QPoint(kPane.left + w - 1, kPane.bottom - h / 2));  // full scale clamps inside
    EXPECT_EQ(points[1], QPoint(kPane.left + 1, kPane.top + 1));
    EXPECT_EQ(points[2], QPoint(kPane.left + w / 2, kPane.bottom - 1));
    // 16384 is just over 50 %, which is 150 of 200 pixels from the left and from the bottom.
    EXPECT_EQ(points[3], QPoint(kPane.left + 150, kPane.bottom - 150));
    // A block longer than the arrays draws nothing.
    EXPECT_EQ(ComputeSeriesXYTrace(x.get(), y.get(), kPane, 100.0f, points.data(), 3), -1);
    // Both channels are required; a missing one is refused, not drawn as zero.
    EXPECT_EQ(ComputeSeriesXYTrace(x.get(), nullptr, kPane, 100.0f, points.data(), 4), -1);
}
