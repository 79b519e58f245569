/*
 * Plays 16-bit samples to the test ALSA device, which writes them to a WAV file, and reads that
 * file back. Ramp makes samples that count upward and WavSamples extracts them again, so a lost,
 * repeated or swapped block breaks the count. The outputs live in inner scopes because the file is
 * examined after the output has been destroyed, which is when the queued blocks are drained.
 */
#include <gtest/gtest.h>

#include "platform/audio/AlsaPcmOutput.h"
#include "platform/audio/PcmOutput.h"
#include "support/TestAlsaDevices.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// The samples of the "data" chunk of a WAV file.
std::vector<int16_t> WavSamples(const std::string& path, int* channels = nullptr, int* rate = nullptr) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples;
    // Skips the 12 bytes of "RIFF", total size and "WAVE"; the chunks follow. A file that could
    // not be read leaves b empty, and the result is empty too.
    size_t at = 12;
    while (at + 8 <= b.size()) {
        // Sizes are little-endian. The top byte is widened first because shifting an int of 128 or
        // more by 24 overflows.
        const uint32_t size = b[at + 4] | (b[at + 5] << 8) | (b[at + 6] << 16) | (uint32_t(b[at + 7]) << 24);
        if (std::memcmp(&b[at], "fmt ", 4) == 0) {
            if (channels) *channels = b[at + 10] | (b[at + 11] << 8);
            if (rate) *rate = b[at + 12] | (b[at + 13] << 8) | (b[at + 14] << 16);
        }
        if (std::memcmp(&b[at], "data", 4) == 0) {
            // The size in the header may exceed what the file holds, so the end is clamped to the
            // bytes present, and a trailing odd byte is ignored below.
            const size_t end = std::min(b.size(), at + 8 + size);
            for (size_t i = at + 8; i + 1 < end; i += 2)
                samples.push_back(static_cast<int16_t>(b[i] | (b[i + 1] << 8)));
            break;
        }
        // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    return samples;
}

// Counts samples, not frames: 3000 stereo frames from 0 hold 0 to 5999, left and right taking
// turns, low byte first.
std::vector<uint8_t> Ramp(int frames, int channels, int start) {
    std::vector<uint8_t> bytes;
    for (int n = 0; n < frames * channels; ++n) {
        const int16_t v = static_cast<int16_t>(start + n);
        bytes.push_back(static_cast<uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
    return bytes;
}

TEST(AlsaPcmOutput, ListsTheDefinedPlaybackDevices) {
    testing_support::UseTestAlsaDevices();
    const std::vector<std::string> names = platform::PlaybackDeviceNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "virt_out"), names.end());
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "default");
    std::string error;
    // One past the last index must be refused with a message, and so must -2; -1 is the default
    // device that the tests below open.
    EXPECT_EQ(platform::OpenPcmOutput(static_cast<int>(names.size()), platform::PcmFormat{}, &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(platform::OpenPcmOutput(-2, platform::PcmFormat{}), nullptr);
}

TEST(AlsaPcmOutput, PlaysQueuedBlocksInOrderAndDrainsOnClose) {
    const std::string played = testing_support::UseTestAlsaDevices();
    // The second ramp starts where the first stops (6000), so the file must read 0 to 10999
    // without a break.
    const std::vector<uint8_t> a = Ramp(3000, 2, 0), b = Ramp(2500, 2, 6000);
    int done = 0;
    {
        auto output = platform::OpenPcmOutput(-1, platform::PcmFormat{44100, 2});
        ASSERT_NE(output, nullptr);
        output->SetBlockDoneHandler([&](const platform::PcmBlock*) { ++done; });
        platform::PcmBlock first{a.data(), a.size()}, second{b.data(), b.size()};
        ASSERT_TRUE(output->Queue(&first));
        ASSERT_TRUE(output->Queue(&second));
    }
    EXPECT_EQ(done, 2);
    int channels = 0, rate = 0;
    const std::vector<int16_t> samples = WavSamples(played, &channels, &rate);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(rate, 44100);
    ASSERT_EQ(samples.size(), 11000u);
    for (size_t i = 0; i < samples.size(); ++i) ASSERT_EQ(samples[i], static_cast<int16_t>(i)) << i;
}

TEST(AlsaPcmOutput, ResetDropsWhatIsQueued) {
    const std::string played = testing_support::UseTestAlsaDevices();
    std::vector<std::vector<uint8_t>> data;
    // One second of mono per block. Values above 32767 wrap to negative in Ramp, which is harmless
    // as these samples are not compared, just counted.
    for (int i = 0; i < 100; ++i) data.push_back(Ramp(44100, 1, 0));
    const std::vector<uint8_t> after = Ramp(1000, 1, 20000);
    {
        auto output = platform::OpenPcmOutput(-1, platform::PcmFormat{44100, 1});
        ASSERT_NE(output, nullptr);
        std::vector<platform::PcmBlock> blocks;
        for (auto& d : data) blocks.push_back(platform::PcmBlock{d.data(), d.size()});
        for (auto& block : blocks) ASSERT_TRUE(output->Queue(&block));
        output->Reset();
        // Whether a block was played or dropped, after Reset it must no longer count as playing.
        for (auto& block : blocks) EXPECT_FALSE(output->IsPlaying(&block));
        platform::PcmBlock last{after.data(), after.size()};
        ASSERT_TRUE(output->Queue(&last));
    }
    const std::vector<int16_t> samples = WavSamples(played);
    // The file device is not paced, so some blocks may have played before the reset; all of
    // them did not, and the block queued after it played last and whole.
    EXPECT_LT(samples.size(), 100u * 44100 + 1000);
    ASSERT_GE(samples.size(), 1000u);
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(samples[samples.size() - 1000 + i], 20000 + i);
}

}  // namespace
