// The in-place filtering and decimation that sample blocks and buffers share, against the
// direct form written here (each output the sum of taps times inputs, in tap order, truncated
// and clipped as stored), byte for byte: every sample form, one channel of interleaved frames,
// ratios and block lengths that end runs and groups of outputs anywhere.
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <vector>

#include "tests/wavedata/WaveFileTestSupport.h"
#include "wavedata/SampleForm.h"
#include "wavedata/SharedUtilities.h"

namespace {

using namespace wavetest;

std::vector<uint8_t> DirectForm(const std::vector<uint8_t>& input, size_t stride, uint32_t count, const TWaveFormat& f,
                                const std::vector<float>& taps, int ratio) {
    std::vector<uint8_t> out = input;
    const uint32_t length = uint32_t(taps.size());
    if (count <= length + 1) return out;
    uint64_t m = 0;
    for (uint64_t n = 0; n < uint64_t(count) - length - 1; n += uint64_t(ratio), ++m) {
        double y = 0.0;
        for (uint32_t k = 0; k < length; ++k) y += double(taps[k]) * DecodeSample(&input[(n + k) * stride], f);
        EncodeSampleClipped(&out[m * stride], f, y);
    }
    return out;
}

TEST(SampleFormFilter, EveryOutputIsTheDirectFormSumOfItsInputs) {
    struct Case {
        TWaveFormat format;
        unsigned channels;  // samples of the filtered channel lie this many samples apart
        int ratio;
        uint32_t count;
    };
    const Case cases[] = {
        {Format(48000, 1, 2), 1, 4, 4000 + 199},               // a decimation block
        {Format(48000, 1, 2), 1, 4, 4 * 4096 * 3 + 77 + 199},  // several stack-sized runs and a rest
        {Format(48000, 2, 2), 2, 2, 2000 + 99},                // one channel of stereo frames
        {Format(8000, 1, 1), 1, 3, 3001 + 149},
        {Format(96000, 2, 3), 2, 10, 10003 + 499},
        {Format(44100, 1, 4), 1, 7, 7 * 13 + 349},
        {Format(48000, 1, 4, true), 1, 50, 50 * 9 + 499 + 2},
        {Format(48000, 1, 2), 1, 5, 249 + 1},  // no more than length + 1: nothing changes
    };
    std::mt19937 random(3);
    for (const Case& c : cases) {
        SCOPED_TRACE("ratio " + std::to_string(c.ratio) + ", " + std::to_string(c.count) + " samples, " +
                     std::to_string(c.format.BitsPerSample) + " bits");
        const unsigned taps = GetDecimationFilterLength(unsigned(c.ratio));
        std::vector<float> h(taps);
        DesignDecimationTaps(h.data(), taps, c.ratio);
        const size_t stride = size_t(c.channels) * c.format.BytesPerSample;
        TWaveFormat frames = c.format;
        frames.NumChannels = uint16_t(c.channels);
        std::vector<uint8_t> input = Frames(frames, c.count, random());
        const std::vector<uint8_t> expected = DirectForm(input, stride, c.count, c.format, h, c.ratio);
        FilterAndDecimateChannel(input.data(), stride, c.count, c.format, h.data(), taps, c.ratio);
        ASSERT_EQ(input, expected);
    }
}

}  // namespace
