// Once built, the processing chain takes each live block and computes it without allocating,
// freeing, locking or touching a file: this program links the real-time call counter
// (support/RealTimeCallCounter.h), which counts those calls made under a RealTimeScope, and
// feeds and computes blocks in modes that use each kind of result and averaging.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "analysis/TProcessingChain.h"
#include "platform/core/RealTimeMark.h"
#include "support/RealTimeCallCounter.h"
#include "wavedata/TSampleBlock.h"

namespace {

using testing_support::RealTimeCallsMade;
using testing_support::ResetRealTimeCalls;
using testing_support::WakeUps;

TEST(ChainRealTime, TheCountersSeeEveryCallUnderTheMarkAndNoneOutsideIt) {
    testing_support::ExpectTheCounterCatchesPlantedCalls();
}

TEST(ChainRealTime, FeedAndComputeCallNoneOfThemAfterTheFirstBlock) {
    struct Case {
        const char* name;
        int mode;
        uint16_t averageType;  // 0 exponential, 1 linear, 2 vector
        uint16_t ratio;
        uint8_t lowPass;
    };
    const Case cases[] = {
        {"both channels, exponential", TProcessingChain::kBothChannels, 0, 1, 0},
        {"both channels, linear", TProcessingChain::kBothChannels, 1, 1, 0},
        {"average of the channels", TProcessingChain::kAverage, 0, 1, 0},
        {"transfer function with coherence, vector", TProcessingChain::kTransferLeftOverRightCoherence, 2, 1, 0},
        {"coherence, decimated through the filter", TProcessingChain::kCoherence, 0, 4, 1},
        {"cross spectrum, decimated by dropping", TProcessingChain::kCrossLeftRight, 0, 2, 0},
    };
    std::mt19937 rng(3);
    std::normal_distribution<float> noise(0.0f, 3000.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FftSettings fft = FftSettings::Defaults();
        fft.Format.Set(48000, 2, 2, false);
        fft.FFTsize = 4096;
        fft.ChannelProcessing = uint16_t(c.mode);
        fft.AverageType = c.averageType;
        fft.AverageBlocks = 8;
        fft.DecimationRatio = c.ratio;
        fft.ApplyLowPassFilter = c.lowPass;
        const ScalingSettings scaling[2] = {ScalingSettings::Defaults(), ScalingSettings::Defaults()};
        const CalibrationSettings calibration[2] = {CalibrationSettings::Defaults(0), CalibrationSettings::Defaults(1)};
        const uint16_t peakHold[2] = {2, 2};
        TProcessingChain chain;
        chain.Build(fft, scaling, calibration, peakHold);
        const uint32_t frames = chain.Block(0)->m_Count;
        float* left = chain.FrameBuffer(0, frames);
        float* right = chain.FrameBuffer(1, frames);
        ASSERT_NE(left, nullptr);
        ASSERT_NE(right, nullptr);
        for (uint32_t i = 0; i < frames; ++i) {
            left[i] = float(int(noise(rng)));
            right[i] = float(int(noise(rng)));
        }
        // The first block may set up what the process makes once (the transform's kernels).
        chain.Feed(left, right, frames, {});
        chain.Compute(c.mode, 0.05f);
        ResetRealTimeCalls();
        bool computed = true;
        {
            platform::RealTimeScope realTime;
            for (int block = 0; block < 12; ++block) {
                chain.Feed(left, right, frames, {});
                computed = chain.Compute(c.mode, 0.1f * float(block + 1)) && computed;
            }
        }
        EXPECT_TRUE(computed);
        EXPECT_EQ(RealTimeCallsMade(WakeUps::Listed), "");
    }
}

}  // namespace
