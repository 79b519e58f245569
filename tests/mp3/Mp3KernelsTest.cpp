// Every set of synthesis kernels this processor runs against the single-value transforms, to
// the bit: the decoder may take any of them, and its samples must not depend on which.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "mp3/Layer3ComputedTables.h"
#include "mp3/Layer3Imdct.h"
#include "mp3/Mp3Kernels.h"
#include "mp3/TAudioSink.h"
#include "mp3/TSynthesisFilter.h"

namespace {

// The same bits, but that zeros may differ in sign (where a lane computed what a single value
// skipped) and not-a-numbers in payload (which no output keeps: they become 0).
bool SameBits(float a, float b) {
    uint32_t x, y;
    std::memcpy(&x, &a, 4);
    std::memcpy(&y, &b, 4);
    return x == y || (a == 0.0f && b == 0.0f) || (std::isnan(a) && std::isnan(b));
}

// Values of every kind the decoder can meet: ordinary ones over a wide range, zeros (and whole
// silent subbands), and now and then an infinity or not a number from a damaged frame.
std::vector<float> Values(std::mt19937& random, size_t n) {
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::uniform_int_distribution<int> kind(0, 99), exponent(-20, 12);
    std::vector<float> v(n);
    for (float& x : v) {
        const int k = kind(random);
        if (k < 15)
            x = 0.0f;
        else if (k == 15)
            x = std::numeric_limits<float>::infinity();
        else if (k == 16)
            x = std::numeric_limits<float>::quiet_NaN();
        else
            x = std::ldexp(uniform(random), exponent(random));
    }
    return v;
}

// Hybrid synthesis of one subband as single values, as the decoder did it before the subbands
// went side by side: an all-zero subband skips the transforms.
void HybridSubband(const float* in, bool shortBlock, const float* window, float* overlap, float* out, int sb) {
    float z[36] = {};
    bool silent = true;
    for (int k = 0; k < 18; ++k) silent = silent && in[k] == 0.0f;
    if (!silent && !shortBlock) {
        Layer3ImdctLong(in, z);
        for (int i = 0; i < 36; ++i) z[i] *= window[i];
    } else if (!silent) {
        for (int w = 0; w < 3; ++w) {
            float x[6], y[12];
            for (int k = 0; k < 6; ++k) x[k] = in[3 * k + w];
            Layer3ImdctShort(x, y);
            for (int i = 0; i < 12; ++i) z[6 + 6 * w + i] += y[i] * window[i];
        }
    }
    for (int i = 0; i < 18; ++i) {
        out[i] = z[i] + overlap[i];
        if ((sb & 1) && (i & 1)) out[i] = -out[i];
        overlap[i] = z[i + 18];
    }
}

TEST(Mp3Kernels, HybridSynthesisGivesTheSingleValueBits) {
    const Layer3ComputedTables& t = GetLayer3ComputedTables();
    for (const Mp3Kernels* kernels : AvailableMp3Kernels()) {
        SCOPED_TRACE(kernels->name);
        std::mt19937 random(3);
        float overlap[32][18], reference[32][18];
        const std::vector<float> start = Values(random, 576);
        std::memcpy(overlap, start.data(), sizeof overlap);
        std::memcpy(reference, start.data(), sizeof reference);
        for (int granule = 0; granule < 40; ++granule) {
            std::vector<float> xr = Values(random, 576);
            // Some granules with silent stretches of subbands, as above the encoder's low pass.
            if (granule % 3 == 0) std::fill(xr.begin() + 18 * (granule % 32), xr.end(), 0.0f);
            const int blockType = (granule / 2) % 4;  // every window in turn, short (2) among them
            float out[18][32], expected[18][32];
            kernels->hybrid(xr.data(), t.window[blockType], blockType == 2, overlap, out);
            for (int sb = 0; sb < 32; ++sb) {
                float column[18];
                HybridSubband(xr.data() + 18 * sb, blockType == 2, t.window[blockType], reference[sb], column, sb);
                for (int i = 0; i < 18; ++i) expected[i][sb] = column[i];
            }
            for (int i = 0; i < 18; ++i)
                for (int sb = 0; sb < 32; ++sb)
                    ASSERT_TRUE(SameBits(out[i][sb], expected[i][sb]))
                        << "granule " << granule << " slot " << i << " subband " << sb << ": " << out[i][sb]
                        << " instead of " << expected[i][sb];
            for (int sb = 0; sb < 32; ++sb)
                for (int i = 0; i < 18; ++i) ASSERT_TRUE(SameBits(overlap[sb][i], reference[sb][i]));
        }
    }
}

// Requantisation as single values: the table below 512, the power computed from 512 on.
TEST(Mp3Kernels, RequantisationGivesTheSingleValueBits) {
    const Layer3ComputedTables& t = GetLayer3ComputedTables();
    std::mt19937 random(5);
    std::uniform_int_distribution<int> small(-15, 15), large(-8206, 8206), kind(0, 19);
    std::uniform_real_distribution<float> scale(-20.0f, 4.0f);
    for (const Mp3Kernels* kernels : AvailableMp3Kernels()) {
        SCOPED_TRACE(kernels->name);
        for (int count : {0, 1, 7, 8, 9, 31, 418, 576}) {
            std::vector<int> is(static_cast<size_t>(count));
            std::vector<float> scales(is.size()), xr(is.size());
            for (size_t i = 0; i < is.size(); ++i) {
                is[i] = kind(random) == 0 ? large(random) : small(random);
                scales[i] = std::exp2(scale(random));
            }
            kernels->requantize(is.data(), scales.data(), count, t.pow43, xr.data());
            for (size_t i = 0; i < is.size(); ++i) {
                const int magnitude = std::abs(is[i]);
                const float power =
                    magnitude < 512 ? t.pow43[magnitude] : float(std::pow(double(magnitude), 4.0 / 3.0));
                const float expected = is[i] < 0 ? -(power * scales[i]) : power * scales[i];
                ASSERT_TRUE(SameBits(xr[i], expected)) << count << " " << i << " " << is[i];
            }
        }
    }
}

TEST(Mp3Kernels, AntialiasGivesTheSingleValueBits) {
    const Layer3ComputedTables& t = GetLayer3ComputedTables();
    std::mt19937 random(6);
    for (const Mp3Kernels* kernels : AvailableMp3Kernels()) {
        SCOPED_TRACE(kernels->name);
        for (int boundaries : {1, 31}) {
            std::vector<float> xr = Values(random, 576), expected = xr;
            kernels->antialias(xr.data(), boundaries, t.cs, t.ca);
            for (int sb = 1; sb <= boundaries; ++sb)
                for (int i = 0; i < 8; ++i) {
                    float& lower = expected[18 * sb - 1 - i];
                    float& upper = expected[18 * sb + i];
                    const float a = lower, b = upper;
                    lower = a * t.cs[i] - b * t.ca[i];
                    upper = b * t.cs[i] + a * t.ca[i];
                }
            for (size_t i = 0; i < xr.size(); ++i) ASSERT_TRUE(SameBits(xr[i], expected[i])) << boundaries << " " << i;
        }
    }
}

class KeepingSink : public TAudioSink {
public:
    void PutSample(int, int16_t value) override { samples.push_back(value); }
    void EndOfFrame() override {}
    void Reset() override {}
    void Abort() override {}
    std::vector<int16_t> samples;
};

// Slots through the filter one at a time and in runs of every length up to a granule and past
// it: the same samples. Both ways use the active kernels, so each set's matrixing is checked by
// the plain transform of the single slot.
TEST(Mp3Kernels, RunsOfSlotsSynthesiseAsSlotsOneByOne) {
    std::mt19937 random(9);
    for (int count : {1, 2, 3, 5, 8, 9, 17, 18, 25}) {
        SCOPED_TRACE(count);
        TSynthesisFilter single(0, 30000.0f), runs(0, 30000.0f);
        KeepingSink singleOut, runsOut;
        for (int round = 0; round < 3; ++round) {
            const std::vector<float> values = Values(random, 32 * static_cast<size_t>(count));
            const auto* slots = reinterpret_cast<const float(*)[32]>(values.data());
            for (int s = 0; s < count; ++s) {
                single.InputSlot(slots[s]);
                single.Synthesise(singleOut);
            }
            runs.SynthesiseSlots(slots, count, runsOut);
        }
        EXPECT_EQ(runsOut.samples, singleOut.samples);
    }
}

// Each set's matrixing and windowing against the first set's (the baseline's), slot by slot.
TEST(Mp3Kernels, MatrixingAndWindowingGiveTheBaselineBits) {
    const std::vector<const Mp3Kernels*> sets = AvailableMp3Kernels();
    const Mp3Kernels& baseline = *sets.front();
    // The factors and window do not matter to the comparison: any values serve.
    std::mt19937 random(11);
    const std::vector<float> factors = Values(random, 31), windowByAge = Values(random, 512);
    for (const Mp3Kernels* kernels : sets) {
        SCOPED_TRACE(kernels->name);
        for (int count = 1; count <= 18; ++count) {
            const std::vector<float> values = Values(random, 32 * static_cast<size_t>(count));
            const auto* slots = reinterpret_cast<const float(*)[32]>(values.data());
            std::vector<float> x(64 * static_cast<size_t>(count)), expected(x.size());
            kernels->matrix(slots, count, factors.data(), reinterpret_cast<float(*)[64]>(x.data()));
            baseline.matrix(slots, count, factors.data(), reinterpret_cast<float(*)[64]>(expected.data()));
            for (size_t i = 0; i < x.size(); ++i) ASSERT_TRUE(SameBits(x[i], expected[i])) << count << " " << i;
        }
        const std::vector<float> history = Values(random, 16 * 32);
        const auto* columns = reinterpret_cast<const float(*)[32]>(history.data());
        for (int position = 0; position < 16; ++position)
            for (float scale : {32768.0f, 16384.0f, 1.0e6f}) {
                int16_t out[32], expected[32];
                kernels->window(columns, position, windowByAge.data(), scale, out);
                baseline.window(columns, position, windowByAge.data(), scale, expected);
                ASSERT_EQ(std::memcmp(out, expected, sizeof out), 0) << position << " " << scale;
            }
    }
}

}  // namespace
