// A live block reaches the chain as the floats the capture ring reads. Whatever the sample form,
// decimation and channel delay, the blocks and the transform's input must hold what storing the
// frames in the blocks, decimating them and converting them back gives; overloaded blocks are
// left out of the transform when the settings say so.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "ChainFixture.h"
#include "analysis/ConvertBlockToFloat.h"
#include "wavedata/SampleForm.h"
#include "wavedata/TSampleBlock.h"

namespace {

struct FeedCase {
    const char* name;
    unsigned bytes;
    bool isFloat;
    uint16_t ratio;
    bool lowPass;
    int32_t delayLeft, delayRight;
};

void PrintTo(const FeedCase& c, std::ostream* out) { *out << c.name; }

// Frames as the ring gives them: stored values of the form, whole numbers for integer forms.
std::vector<float> StoredValues(const TWaveFormat& format, size_t n, std::mt19937& rng) {
    std::vector<float> v(n);
    if (format.IsFloat) {
        std::uniform_real_distribution<float> value(-1.5f, 1.5f);
        for (float& x : v) x = value(rng);
        return v;
    }
    // The 32-bit range in floats: the ring's floats of 32-bit samples are rounded already.
    std::uniform_int_distribution<int64_t> value(format.MinSample, format.MaxSample);
    for (float& x : v) x = float(value(rng));
    return v;
}

class ChainFeedTest : public ChainFixture, public ::testing::WithParamInterface<FeedCase> {};
using ChainFeedRules = ChainFixture;

TEST_P(ChainFeedTest, BlocksAndTransformInputMatchTheStoredAndDecimatedFrames) {
    const FeedCase c = GetParam();
    Configure(2, 2, 512);
    fft.Format.Set(48000, 2, c.bytes, c.isFloat);
    fft.DecimationRatio = c.ratio;
    fft.ApplyLowPassFilter = c.lowPass ? 1 : 0;
    Build();
    TProcessingChain reference;
    reference.Build(fft, scaling, calibration, peakHold);

    const uint32_t blockCount = chain.Block(0)->m_Count;  // with the filter's look-ahead
    const uint32_t total = blockCount + uint32_t(c.delayLeft + c.delayRight);
    std::mt19937 rng(c.bytes * 100 + c.ratio);
    for (int block = 0; block < 3; ++block) {
        const std::vector<float> left = StoredValues(fft.Format, total, rng),
                                 right = StoredValues(fft.Format, total, rng);
        chain.Feed(left.data(), right.data(), blockCount, {c.delayLeft, c.delayRight});

        // The delayed channel comes from the start of the frames, the other one from its delay on.
        const float* from[2] = {left.data() + c.delayRight, right.data() + c.delayLeft};
        for (int ch = 0; ch < 2; ++ch) {
            TSampleBlock& b = *reference.Block(ch);
            for (uint32_t i = 0; i < blockCount; ++i)
                EncodeSampleClipped(b.GetSamplePointer(i), b.m_Format, from[ch][i]);
            b.Decimate();
            b.m_Peak = std::max(b.m_Peak, BlockPeakMagnitude(b));
            ConvertBlockToFloat(reference.Spectrum(ch), &b);
        }
        for (int ch = 0; ch < 2; ++ch) {
            SCOPED_TRACE(::testing::Message() << "block " << block << ", channel " << ch);
            const TSampleBlock& got = *chain.Block(ch);
            const TSampleBlock& want = *reference.Block(ch);
            ASSERT_EQ(std::memcmp(got.m_pSamples, want.m_pSamples, size_t(got.m_Count) * got.m_Format.BytesPerSample),
                      0);
            EXPECT_EQ(got.m_Peak, want.m_Peak);
            ASSERT_EQ(std::memcmp(chain.Spectrum(ch)->m_pWork, reference.Spectrum(ch)->m_pWork, 512 * sizeof(float)),
                      0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ChainFeedTest,
    ::testing::Values(FeedCase{"8-bit", 1, false, 1, false, 0, 0}, FeedCase{"16-bit", 2, false, 1, false, 0, 0},
                      FeedCase{"24-bit", 3, false, 1, false, 0, 0}, FeedCase{"32-bit", 4, false, 1, false, 0, 0},
                      FeedCase{"float", 4, true, 1, false, 0, 0},
                      FeedCase{"16-bit, left delayed", 2, false, 1, false, 5, 0},
                      FeedCase{"24-bit, right delayed", 3, false, 1, false, 0, 7},
                      FeedCase{"16-bit, every third sample", 2, false, 3, false, 0, 0},
                      FeedCase{"16-bit, low-pass by 3, right delayed", 2, false, 3, true, 0, 4},
                      FeedCase{"float, low-pass by 2", 4, true, 2, true, 0, 0}),
    [](const ::testing::TestParamInfo<FeedCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(ChainFeedRules, AnOverloadedBlockStaysOutOfTheTransformOnlyWhenOverloadsAreExcluded) {
    for (const uint8_t exclude : {0, 1}) {
        SCOPED_TRACE(int(exclude));
        Configure(2, 2, 256);
        fft.ExcludeOverloadFlag = exclude;
        Build();
        std::vector<float> quiet(256, 100.0f), full(256, 100.0f);
        full[17] = 32767.0f;  // the left meter reads 100
        std::fill(L()->m_pWork, L()->m_pWork + 256, -1.0f);
        std::fill(R()->m_pWork, R()->m_pWork + 256, -1.0f);
        EXPECT_TRUE(chain.Feed(full.data(), quiet.data(), 256, {}));
        EXPECT_EQ(chain.Block(0)->PeakAbsolute(), 100);
        EXPECT_EQ(chain.Block(0)->m_Peak, 32767.0f);  // the running peak rises either way
        EXPECT_EQ(L()->m_pWork[17], exclude ? -1.0f : 32767.0f);
        EXPECT_EQ(R()->m_pWork[0], exclude ? -1.0f : 100.0f);  // the other channel's block goes with it

        EXPECT_FALSE(chain.Feed(quiet.data(), quiet.data(), 256, {}));
        EXPECT_EQ(L()->m_pWork[17], 100.0f);
    }
}

TEST_F(ChainFeedRules, FrameBuffersGrowToTheLongestReadAndKeepTheirPlace) {
    Configure(2, 2, 256);
    Build();
    float* first = chain.FrameBuffer(0, 300);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(chain.FrameBuffer(0, 200), first);  // a shorter read reuses the buffer
    EXPECT_NE(chain.FrameBuffer(1, 300), nullptr);
    EXPECT_EQ(chain.FrameBuffer(2, 10), nullptr);
    EXPECT_EQ(TProcessingChain::BlockFrames(fft), 256u);
    fft.DecimationRatio = 3;
    EXPECT_EQ(TProcessingChain::BlockFrames(fft), 768u);
    fft.FFTsize = -8;
    EXPECT_EQ(TProcessingChain::BlockFrames(fft), 0u);
}

}  // namespace
