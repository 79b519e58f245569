// The tone bins' sums: every kernel set gives the same bits, each bin's sum is that bin's
// discrete Fourier coefficient of the windowed block (against a sum in long double), and the
// scales make them the powers asked for.
#include "utilities/TDtmfToneLevels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

struct Case {
    uint32_t n;
    unsigned bins[TDtmfToneLevels::kTones];
    bool window;
};

const Case kCases[] = {
    {512, {44, 49, 54, 60, 77, 85, 94, 104}, true},
    {4096, {65, 71, 79, 87, 112, 124, 137, 152}, true},
    {8192, {0, 1, 2, 3, 4095, 4094, 100, 100}, false},  // the edges, a bin twice, no window
};

std::vector<float> Hann(uint32_t n) {
    std::vector<float> w(n);
    for (uint32_t i = 0; i < n; ++i) w[i] = float(0.5 - 0.5 * std::cos(2.0 * M_PI * i / n));
    return w;
}

TEST(TDtmfToneLevelsTest, SumsAreTheBinsCoefficientsInTheSameBitsFromEveryKernel) {
    std::mt19937 random(11);
    std::normal_distribution<float> noise(0.0f, 3000.0f);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.n);
        const std::vector<float> window = Hann(c.n);
        TDtmfToneLevels levels;
        ASSERT_TRUE(levels.Setup(c.n, c.bins, c.window ? window.data() : nullptr, nullptr));
        std::vector<float> block(c.n);
        for (float& x : block) x = noise(random);
        // A loud tone at the first bin besides the noise, so that a sum far above the others is checked too.
        for (uint32_t i = 0; i < c.n; ++i) block[i] += 20000.0f * float(std::cos(2.0 * M_PI * c.bins[0] * i / c.n));
        const std::vector<TDtmfToneLevels::SumKernel> kernels = TDtmfToneLevels::AvailableKernels();
        ASSERT_FALSE(kernels.empty());
        double first[2 * TDtmfToneLevels::kTones];
        levels.SumsUsing(kernels[0], block.data(), first);
        for (size_t k = 1; k < kernels.size(); ++k) {
            double other[2 * TDtmfToneLevels::kTones];
            levels.SumsUsing(kernels[k], block.data(), other);
            EXPECT_EQ(std::memcmp(first, other, sizeof first), 0) << "kernel " << k;
        }
        for (int t = 0; t < TDtmfToneLevels::kTones; ++t) {
            long double re = 0, im = 0, magnitudes = 0;
            for (uint32_t i = 0; i < c.n; ++i) {
                const long double a = 2.0L * M_PI * ((uint64_t(c.bins[t]) * i) % c.n) / c.n;
                const long double x = (long double)block[i] * (c.window ? window[i] : 1.0f);
                re += x * std::cos(a);
                im -= x * std::sin(a);
                magnitudes += std::fabs(x);
            }
            // Float sums in eight lanes: their rounding stays far below this share of the terms.
            const double tolerance = 1e-5 * double(magnitudes);
            EXPECT_NEAR(first[2 * t], double(re), tolerance) << "bin " << c.bins[t];
            EXPECT_NEAR(first[2 * t + 1], double(im), tolerance) << "bin " << c.bins[t];
        }
        // The powers: the sums' squared magnitudes times each bin's scale.
        double scales[TDtmfToneLevels::kTones];
        for (int t = 0; t < TDtmfToneLevels::kTones; ++t) scales[t] = 0.25 * (t + 1);
        ASSERT_TRUE(levels.Setup(c.n, c.bins, c.window ? window.data() : nullptr, scales));
        float powers[TDtmfToneLevels::kTones];
        levels.Powers(block.data(), powers);
        for (int t = 0; t < TDtmfToneLevels::kTones; ++t) {
            const double p = (first[2 * t] * first[2 * t] + first[2 * t + 1] * first[2 * t + 1]) * scales[t];
            EXPECT_EQ(powers[t], float(p)) << "bin " << c.bins[t];
        }
    }
}

TEST(TDtmfToneLevelsTest, SizesAndBinsTheSumsCannotTakeAreRefused) {
    const unsigned bins[TDtmfToneLevels::kTones] = {1, 2, 3, 4, 5, 6, 7, 8};
    TDtmfToneLevels levels;
    EXPECT_FALSE(levels.Setup(0, bins, nullptr, nullptr));
    EXPECT_FALSE(levels.Setup(100, bins, nullptr, nullptr));  // not a multiple of 8
    EXPECT_FALSE(levels.Setup(16, bins, nullptr, nullptr));   // bin 8 is not below 16 / 2
    EXPECT_TRUE(levels.Setup(24, bins, nullptr, nullptr));
    EXPECT_EQ(levels.Size(), 24u);
}

}  // namespace
