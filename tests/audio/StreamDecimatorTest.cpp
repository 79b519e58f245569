// The streaming decimator against the same low-pass applied to the whole signal at once,
// written out in the test: blocks of any length give the outputs of one long block.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "audio/StreamDecimator.h"
#include "wavedata/SampleForm.h"
#include "wavedata/SharedUtilities.h"

namespace {

// Output m = sum over k of h[k] x[m ratio + k], x starting with taps - 1 silent frames.
std::vector<double> WholeSignal(const std::vector<double>& input, unsigned channels, int ratio) {
    // The equation is evaluated directly, with the same designed taps as the decimator, so the
    // reference keeps no state from block to block.
    const unsigned length = GetDecimationFilterLength(unsigned(ratio));
    std::vector<float> taps(length);
    DesignDecimationTaps(taps.data(), length, ratio);
    // With length - 1 silent frames in front, output m ends on input frame m * ratio: output 0
    // sees input frame 0 behind silence, and 20000 frames at ratio 6 give 3334 outputs.
    std::vector<double> x(size_t(length - 1) * channels, 0.0);
    x.insert(x.end(), input.begin(), input.end());
    const size_t frames = x.size() / channels;
    std::vector<double> out;
    for (size_t m = 0; m * ratio + length <= frames; ++m)
        for (unsigned c = 0; c < channels; ++c) {
            double sum = 0.0;
            // The test compares doubles for equality, so the order of the additions matters:
            // summed another way, the last bits could differ.
            for (unsigned k = 0; k < length; ++k) sum += double(taps[k]) * x[(m * ratio + k) * channels + c];
            out.push_back(sum);
        }
    return out;
}

TEST(StreamDecimator, BlocksOfAnyLengthGiveTheOutputsOfTheWholeSignal) {
    std::mt19937 random(3);
    std::uniform_real_distribution<double> sample(-30000.0, 30000.0);
    struct Case {
        int ratio;
        unsigned channels;
        std::vector<uint32_t> blocks;  // repeated until the signal ends; 0 picks a random length
    };
    const Case cases[] = {
        {6, 2, {250}}, {6, 2, {256}}, {6, 1, {1}},        {2, 2, {7, 300}},
        {3, 2, {0}},   {4, 1, {0}},   {12, 2, {1000, 5}}, {48, 2, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("ratio " + std::to_string(c.ratio) + ", " + std::to_string(c.channels) + " channels");
        std::vector<double> input(size_t(20000) * c.channels);
        for (double& v : input) v = sample(random);
        StreamDecimator decimator;
        ASSERT_TRUE(decimator.Prepare(c.ratio, c.channels, 1000));
        EXPECT_EQ(decimator.GetTapCount(), GetDecimationFilterLength(unsigned(c.ratio)));
        std::vector<double> got, out(size_t(1000) * c.channels);
        size_t at = 0;
        for (size_t b = 0; at < 20000; ++b) {
            // The list is cycled: {7, 300} gives blocks of 7, 300, 7 and so on.
            uint32_t block = c.blocks[b % c.blocks.size()];
            if (block == 0) block = 1 + random() % 1000;
            // The last block is cut to what is left: blocks of 256 reach 19968, and the final one
            // has 32 frames.
            block = std::min<uint32_t>(block, uint32_t(20000 - at));
            // The return value counts frames, not samples, and may be 0: with blocks of one frame
            // at ratio 6, five calls in six give no output.
            const uint32_t n = decimator.Process(&input[at * c.channels], block, out.data());
            ASSERT_LE(n, decimator.MaxOutput(block));
            got.insert(got.end(), out.begin(), out.begin() + size_t(n) * c.channels);
            at += block;
        }
        EXPECT_EQ(got, WholeSignal(input, c.channels, c.ratio));
    }
}

TEST(StreamDecimator, ResetStartsAgainFromSilence) {
    StreamDecimator decimator;
    ASSERT_TRUE(decimator.Prepare(6, 1, 512));
    std::vector<double> input(512, 1000.0), first(100), second(100);
    const uint32_t a = decimator.Process(input.data(), 512, first.data());
    // 300 is a multiple of 6, so without Reset the output count would still match; the old frames
    // left in the filter would show in the values instead.
    decimator.Process(input.data(), 300, second.data());
    decimator.Reset();
    const uint32_t b = decimator.Process(input.data(), 512, second.data());
    ASSERT_EQ(a, b);
    EXPECT_EQ(std::vector<double>(first.begin(), first.begin() + a),
              std::vector<double>(second.begin(), second.begin() + b));
    // A ratio of 1 is refused, as there is nothing to decimate.
    EXPECT_FALSE(StreamDecimator().Prepare(1, 2, 512));
}

}  // namespace
