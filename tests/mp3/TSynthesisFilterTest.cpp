#include <gtest/gtest.h>

#include "Mp3TestFiles.h"
#include "PublishedSynthesisWindow.h"
#include "mp3/TSynthesisFilter.h"

#include <cmath>
#include <complex>
#include <random>

namespace {

using mp3test::kPublishedSynthesisWindow;
using mp3test::RecordingSink;

// The synthesis subband filter exactly as the standard draws it, in double: shift V by 64,
// V(i) = sum cos((16 + i)(2k + 1) pi / 64) S(k), build U from V, window with D, sum 16 values.
class DirectSynthesis {
public:
    explicit DirectSynthesis(double scale) : m_Scale(scale) {}

    // 32 outputs before clipping, scaled.
    std::vector<double> Slot(const float* subbands) {
        for (int i = 1023; i >= 64; --i) m_V[i] = m_V[i - 64];
        for (int i = 0; i < 64; ++i) {
            double sum = 0.0;
            for (int k = 0; k < 32; ++k) sum += std::cos((16 + i) * (2 * k + 1) * M_PI / 64.0) * subbands[k];
            m_V[i] = sum;
        }
        double u[512];
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 32; ++j) {
                u[i * 64 + j] = m_V[i * 128 + j];
                u[i * 64 + 32 + j] = m_V[i * 128 + 96 + j];
            }
        std::vector<double> out(32, 0.0);
        for (int j = 0; j < 32; ++j) {
            for (int i = 0; i < 16; ++i) out[j] += u[j + 32 * i] * kPublishedSynthesisWindow[j + 32 * i];
            out[j] *= m_Scale;
        }
        return out;
    }

private:
    double m_V[1024] = {};
    double m_Scale;
};

int16_t Clip(double value) {
    if (value >= 32767.0) return 32767;
    if (value <= -32768.0) return -32768;
    return static_cast<int16_t>(value);
}

std::vector<float> RandomSlot(std::mt19937& random, double amplitude) {
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> slot(32);
    for (float& s : slot) s = static_cast<float>(uniform(random) * amplitude);
    return slot;
}

// Runs `slots` random slots through the library's filter and the direct form and returns the
// largest difference of the 16-bit outputs; counts outputs at either clip level.
int LargestDifference(float scale, double amplitude, int slots, int* clippedHigh = nullptr, int* clippedLow = nullptr) {
    std::mt19937 random(20261218);
    TSynthesisFilter filter(1, scale);
    DirectSynthesis direct(scale);
    RecordingSink sink;
    int largest = 0;
    for (int s = 0; s < slots; ++s) {
        const std::vector<float> slot = RandomSlot(random, amplitude);
        filter.InputSlot(slot.data());
        filter.Synthesise(sink);
        const std::vector<double> expected = direct.Slot(slot.data());
        for (int j = 0; j < 32; ++j) {
            const int got = sink.samples[1][static_cast<size_t>(s) * 32 + j];
            largest = std::max(largest, std::abs(got - Clip(expected[j])));
            if (clippedHigh && got == 32767) ++*clippedHigh;
            if (clippedLow && got == -32768) ++*clippedLow;
        }
    }
    EXPECT_TRUE(sink.samples[0].empty());  // everything went to the filter's channel
    return largest;
}

TEST(TSynthesisFilter, MatchesDirectFormWithinOneStep) {
    for (double amplitude : {0.001, 0.05, 0.3}) {
        SCOPED_TRACE(amplitude);
        EXPECT_LE(LargestDifference(32768.0f, amplitude, 2000), 1);
    }
}

TEST(TSynthesisFilter, ClipsOverflowInsteadOfWrapping) {
    int high = 0, low = 0;
    EXPECT_LE(LargestDifference(32768.0f, 4.0, 400, &high, &low), 1);
    EXPECT_GT(high, 0);
    EXPECT_GT(low, 0);
}

// A full-scale subband sine: the outputs swing past full scale and stay at the rails.
TEST(TSynthesisFilter, FullScaleSubbandSineSaturatesAtBothRails) {
    TSynthesisFilter filter(0);
    RecordingSink sink;
    float slot[32] = {};
    for (int s = 0; s < 64; ++s) {
        slot[0] = static_cast<float>(2.0 * std::sin(2 * M_PI * s / 16.0));
        filter.InputSlot(slot);
        filter.Synthesise(sink);
    }
    bool wrapped = false;
    const auto& out = sink.samples[0];
    for (size_t i = 1; i < out.size(); ++i) wrapped |= std::abs(out[i] - out[i - 1]) > 30000;
    EXPECT_FALSE(wrapped);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 32767);
    EXPECT_EQ(*std::min_element(out.begin(), out.end()), -32768);
}

TEST(TSynthesisFilter, HalfScaleHalvesTheOutput) {
    std::mt19937 random(7);
    TSynthesisFilter full(0, 32768.0f);
    TSynthesisFilter half(0, 16384.0f);
    RecordingSink fullSink, halfSink;
    for (int s = 0; s < 300; ++s) {
        const std::vector<float> slot = RandomSlot(random, 0.05);  // stays below full scale
        full.InputSlot(slot.data());
        half.InputSlot(slot.data());
        full.Synthesise(fullSink);
        half.Synthesise(halfSink);
    }
    int largest = 0;
    double energyFull = 0, energyHalf = 0;
    for (size_t i = 0; i < fullSink.samples[0].size(); ++i) {
        largest = std::max(largest, std::abs(fullSink.samples[0][i] / 2 - halfSink.samples[0][i]));
        energyFull += double(fullSink.samples[0][i]) * fullSink.samples[0][i];
        energyHalf += double(halfSink.samples[0][i]) * halfSink.samples[0][i];
    }
    EXPECT_LE(largest, 1);
    EXPECT_NEAR(10 * std::log10(energyHalf / energyFull), -6.0206, 0.01);
}

TEST(TSynthesisFilter, ZeroInputAfterResetGivesZeroAndMatchesAFreshFilter) {
    std::mt19937 random(3);
    TSynthesisFilter used(0);
    RecordingSink sink;
    for (int s = 0; s < 37; ++s) {
        const std::vector<float> slot = RandomSlot(random, 0.5);
        used.InputSlot(slot.data());
        used.Synthesise(sink);
    }
    used.Reset();
    RecordingSink afterReset;
    for (int s = 0; s < 20; ++s) used.Synthesise(afterReset);  // inputs were cleared by the reset and by each slot
    for (int16_t v : afterReset.samples[0]) ASSERT_EQ(v, 0);

    // After a reset the filter behaves like a new one.
    used.Reset();
    TSynthesisFilter fresh(0);
    RecordingSink a, b;
    for (int s = 0; s < 40; ++s) {
        const std::vector<float> slot = RandomSlot(random, 0.3);
        used.InputSlot(slot.data());
        fresh.InputSlot(slot.data());
        used.Synthesise(a);
        fresh.Synthesise(b);
    }
    EXPECT_EQ(a.samples[0], b.samples[0]);
}

TEST(TSynthesisFilter, InputsAreClearedAfterEachSlot) {
    TSynthesisFilter filter(0);
    RecordingSink sink;
    filter.InputSample(3, 0.5f);
    filter.Synthesise(sink);
    DirectSynthesis direct(32768.0);
    float first[32] = {};
    first[3] = 0.5f;
    const float none[32] = {};
    std::vector<double> expected = direct.Slot(first);
    for (int s = 1; s < 20; ++s) {
        filter.Synthesise(sink);
        const std::vector<double> more = direct.Slot(none);
        expected.insert(expected.end(), more.begin(), more.end());
    }
    ASSERT_EQ(sink.samples[0].size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_LE(std::abs(sink.samples[0][i] - Clip(expected[i])), 1) << i;
}

// The stored table is the published window read in the order of the direct form's summation:
// output j, term k uses D[j + 32 k].
TEST(TSynthesisFilter, WindowTableIsThePublishedWindowInReadingOrder) {
    const float* window = TSynthesisFilter::Window();
    for (int j = 0; j < 32; ++j)
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(std::fabs(window[16 * j + k]),
                      static_cast<float>(std::fabs(kPublishedSynthesisWindow[j + 32 * k])))
                << "j " << j << " k " << k;
}

// Checks the typed-in table itself: every value is a multiple of 2^-16 printed to 9 decimals,
// and its prototype lowpass (the window with the sign of every other block of 64 undone) is
// symmetric about its peak of 1.144989014 at 256, which catches a typo of even one step in any
// single value, and makes a filterbank whose neighbouring bands add up to a flat response with
// a deep stopband.
TEST(TSynthesisFilter, PublishedWindowIsAQuantisedPowerComplementaryLowpass) {
    std::vector<double> prototype(512);
    double sum = 0.0;
    for (int i = 0; i < 512; ++i) {
        const double d = kPublishedSynthesisWindow[i];
        const double steps = d * 65536.0;
        EXPECT_NEAR(steps, std::round(steps), 0.001) << i;
        prototype[i] = ((i / 64) % 2 ? -1.0 : 1.0) * d;
        sum += prototype[i];
    }
    EXPECT_EQ(prototype[0], 0.0);
    EXPECT_EQ(prototype[256], 1.144989014);
    for (int i = 1; i < 512; ++i) {
        EXPECT_EQ(prototype[i], prototype[512 - i]) << i;
        EXPECT_LT(std::fabs(prototype[i]), i == 256 ? 1.2 : 1.144989014) << i;
    }
    auto power = [&](double w) {
        std::complex<double> h = 0.0;
        for (int n = 0; n < 512; ++n) h += prototype[n] / sum * std::polar(1.0, -w * n);
        return std::norm(h);
    };
    const double band = M_PI / 32;
    for (int i = 0; i <= 64; ++i) {
        const double w = band * i / 64;
        EXPECT_NEAR(power(w) + power(band - w), 1.0, 0.001) << w;
    }
    for (int i = 0; i <= 200; ++i) {
        const double w = 1.5 * band + (M_PI - 1.5 * band) * i / 200;
        EXPECT_LT(10 * std::log10(power(w)), -90.0) << w;
    }
}

}  // namespace
