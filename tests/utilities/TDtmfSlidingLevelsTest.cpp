// The tone bins' sliding sums: after any number of hops (through the restarts the analysis makes)
// each bin's windowed sum is that bin's Fourier coefficient of the Hann-windowed block, summed
// whole in long double, and the powers are the sums' squared magnitudes times the scales.
#include "utilities/TDtmfSlidingLevels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

struct Case {
    uint32_t n;
    uint32_t hop;
    unsigned bins[TDtmfSlidingLevels::kTones];
    int hops;
};

// The analysis's block sizes and hops with their tone bins, and the edges of the bins.
const Case kCases[] = {
    {512, 5, {44, 49, 54, 60, 77, 85, 94, 104}, 2 * TDtmfSlidingLevels::kRestartHops + 30},
    {4096, 40, {65, 71, 79, 87, 112, 124, 137, 152}, 300},
    {8192, 81, {0, 1, 2, 3, 4095, 4094, 100, 100}, 120},
};

// Bin k's coefficient of the block of n samples from `from`, windowed by 0.5 − 0.5·cos(2πi/(n−1)).
void WholeSum(const std::vector<float>& x, size_t from, uint32_t n, unsigned k, long double* re, long double* im,
              long double* magnitudes) {
    *re = *im = *magnitudes = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const long double w = 0.5L - 0.5L * std::cos(2.0L * M_PI * i / (n - 1));
        const long double a = 2.0L * M_PI * ((uint64_t(k) * i) % n) / n;
        const long double v = (long double)x[from + i] * w;
        *re += v * std::cos(a);
        *im -= v * std::sin(a);
        *magnitudes += std::fabs(v);
    }
}

TEST(TDtmfSlidingLevelsTest, SlidSumsAreTheWindowedBlocksCoefficientsAfterEveryHop) {
    std::mt19937 random(5);
    std::normal_distribution<float> noise(0.0f, 3000.0f);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.n);
        // Noise, a loud tone at the first bin for the first half, then digital silence.
        std::vector<float> x(c.n + size_t(c.hop) * c.hops);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = i < x.size() / 2 ? noise(random) + 20000.0f * float(std::cos(2.0 * M_PI * c.bins[0] * i / c.n))
                   : i < 3 * x.size() / 4 ? noise(random)
                                           : 0.0f;
        TDtmfSlidingLevels levels;
        ASSERT_TRUE(levels.Setup(c.n, c.hop, c.bins));
        double scales[TDtmfSlidingLevels::kTones];
        for (int t = 0; t < TDtmfSlidingLevels::kTones; ++t) scales[t] = 0.25 * (t + 1);
        levels.SetScales(scales);
        int restarts = 0;
        // The sums carry a rounding of the largest sum since the last whole one: after a loud
        // tone, digital silence sums to a residue of about 1e-16 of it, not to 0.
        long double loudest = 0;
        for (int h = 0; h <= c.hops; ++h) {
            const size_t from = size_t(h) * c.hop;
            if (h == 0 || levels.RestartDue()) {
                levels.Start(x.data() + from);
                restarts += h > 0 ? 1 : 0;
                loudest = 0;
            } else {
                levels.Advance(x.data() + from - c.hop, x.data() + from + c.n - c.hop);
            }
            if (h % 7 != 0 && h != c.hops) continue;  // every sum checked would take long; every 7th
            double sums[2 * TDtmfSlidingLevels::kTones];
            levels.WindowedSums(sums);
            float powers[TDtmfSlidingLevels::kTones];
            levels.Powers(powers);
            for (int t = 0; t < TDtmfSlidingLevels::kTones; ++t) {
                long double re, im, magnitudes;
                WholeSum(x, from, c.n, c.bins[t], &re, &im, &magnitudes);
                loudest = std::max(loudest, magnitudes);
                const double tolerance = 1e-12 * double(loudest);
                ASSERT_NEAR(sums[2 * t], double(re), tolerance) << "bin " << c.bins[t] << " after hop " << h;
                ASSERT_NEAR(sums[2 * t + 1], double(im), tolerance) << "bin " << c.bins[t] << " after hop " << h;
                const double p = (sums[2 * t] * sums[2 * t] + sums[2 * t + 1] * sums[2 * t + 1]) * scales[t];
                ASSERT_EQ(powers[t], float(p)) << "bin " << c.bins[t] << " after hop " << h;
            }
        }
        EXPECT_EQ(restarts, c.hops / (TDtmfSlidingLevels::kRestartHops + 1));
    }
}

TEST(TDtmfSlidingLevelsTest, SizesHopsAndBinsTheSumsCannotTakeAreRefused) {
    const unsigned bins[TDtmfSlidingLevels::kTones] = {1, 2, 3, 4, 5, 6, 7, 8};
    TDtmfSlidingLevels levels;
    EXPECT_FALSE(levels.Setup(0, 1, bins));
    EXPECT_FALSE(levels.Setup(512, 0, bins));
    EXPECT_FALSE(levels.Setup(512, 512, bins));  // a hop of a whole block leaves nothing to carry on
    EXPECT_FALSE(levels.Setup(16, 1, bins));     // bin 8 is not below 16 / 2
    EXPECT_TRUE(levels.Setup(18, 17, bins));
    EXPECT_EQ(levels.Hop(), 17u);
}

}  // namespace
