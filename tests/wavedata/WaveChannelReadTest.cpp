// Reading a wave's channels into analysis blocks: the frames the wave holds, the zero level
// everywhere else, whatever the block held before.
#include "wavedata/WaveChannelRead.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "WaveFileTestSupport.h"
#include "support/TestTempDir.h"
#include "wavedata/SampleForm.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveData.h"

using namespace wavetest;

namespace {

// The samples a block must hold after a read of `count` frames of `channel` from `start`: the
// wave's frames where it has them, else the zero level's bytes.
std::vector<uint8_t> Expected(const TWaveFormat& f, const std::vector<uint8_t>& frames, int64_t start, uint32_t count,
                              uint32_t blockCount, int channel) {
    const unsigned width = f.BytesPerSample;
    std::vector<uint8_t> silence(width);
    EncodeSampleClipped(silence.data(), f, f.ZeroLevel);
    const int64_t length = int64_t(frames.size() / Block(f));
    std::vector<uint8_t> out;
    for (uint32_t i = 0; i < blockCount; ++i) {
        const int64_t frame = start + i;
        const uint8_t* p = silence.data();
        if (i < count && frame >= 0 && frame < length) p = &frames[size_t(frame) * Block(f) + size_t(channel) * width];
        out.insert(out.end(), p, p + width);
    }
    return out;
}

std::vector<uint8_t> Samples(const TSampleBlock& block) {
    const uint8_t* p = block.GetSamplePointer(0);
    return std::vector<uint8_t>(p, p + size_t(block.m_Count) * block.m_Format.BytesPerSample);
}

}  // namespace

TEST(WaveChannelRead, BlocksHoldTheWavesFramesAndTheZeroLevelAroundThemWhatEverTheyHeldBefore) {
    testing_support::TestTempDir dir;
    const uint32_t length = 100, blockCount = 40;
    struct Read {
        int64_t start;
        uint32_t count;
    };
    // Inside; before frame 0; past the end; a count shorter than the block; a count longer than
    // it; nothing the wave holds, on either side.
    const Read reads[] = {{10, 40}, {-7, 40}, {75, 40}, {20, 13}, {-3, 9}, {5, 400}, {-60, 40}, {100, 40}, {0, 0}};
    for (const TWaveFormat& f :
         {Format(48000, 2, 2), Format(8000, 2, 1), Format(48000, 2, 3), Format(48000, 2, 4, true)}) {
        const std::vector<uint8_t> frames = Frames(f, length, f.BytesPerSample);
        const std::string path = dir.File("read-" + std::to_string(f.BytesPerSample) + ".wav");
        ASSERT_TRUE(MemoryWave(f, frames, dir.Path().string(), path)->Save());
        for (uint16_t mode : {TWaveFile::kMemoryMode, TWaveFile::kFileMode}) {
            TWaveFile wave(path, mode, false, dir.Path().string());
            ASSERT_FALSE(wave.m_bError);
            TSampleBlock left(blockCount, f, 1, false), right(blockCount, f, 1, false);
            for (const Read& r : reads) {
                SCOPED_TRACE(testing::Message() << f.BytesPerSample << " bytes, mode " << mode << ", from " << r.start
                                                << " + " << r.count);
                for (int channel : {0, 1}) {
                    // What an earlier read left: bytes no read of this wave gives.
                    std::memset(left.GetSamplePointer(0), 0xA5, size_t(blockCount) * f.BytesPerSample);
                    ASSERT_TRUE(ReadWaveChannel(wave, r.start, r.count, channel, left));
                    EXPECT_EQ(Samples(left), Expected(f, frames, r.start, r.count, blockCount, channel)) << channel;
                }
                std::memset(left.GetSamplePointer(0), 0xA5, size_t(blockCount) * f.BytesPerSample);
                std::memset(right.GetSamplePointer(0), 0x5A, size_t(blockCount) * f.BytesPerSample);
                ASSERT_TRUE(ReadWaveChannels(wave, r.start, r.count, left, right));
                EXPECT_EQ(Samples(left), Expected(f, frames, r.start, r.count, blockCount, 0));
                EXPECT_EQ(Samples(right), Expected(f, frames, r.start, r.count, blockCount, 1));
            }
        }
    }
}

TEST(WaveChannelRead, BothChannelsCopiedAtOnceAreEachChannelsOwnCopy) {
    for (const TWaveFormat& f : {Format(48000, 2, 2), Format(8000, 2, 1), Format(48000, 2, 3), Format(48000, 2, 4),
                                 Format(48000, 2, 4, true)}) {
        for (uint32_t count : {0u, 1u, 3u, 4u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 33u, 1000u}) {
            SCOPED_TRACE(testing::Message() << f.BytesPerSample << " bytes, float " << f.IsFloat << ", " << count);
            const std::vector<uint8_t> frames = Frames(f, count + 1, count + 3);
            const size_t half = size_t(count) * f.BytesPerSample;
            // One sample's room beyond the run, which must stay as it was.
            std::vector<uint8_t> left(half + 4, 0xA5), right(half + 4, 0x5A), one(half + 4, 0xA5),
                other(half + 4, 0x5A);
            ASSERT_TRUE(TWaveData::CopyChannelsOut(left.data(), right.data(), frames.data(), count, f));
            ASSERT_TRUE(TWaveData::CopyFramesOut(one.data(), frames.data(), count, f, 0));
            ASSERT_TRUE(TWaveData::CopyFramesOut(other.data(), frames.data(), count, f, 1));
            EXPECT_EQ(left, one);
            EXPECT_EQ(right, other);
        }
    }
    std::vector<uint8_t> a(8), b(8), frames(8);
    EXPECT_FALSE(TWaveData::CopyChannelsOut(a.data(), b.data(), frames.data(), 4, Format(48000, 1, 2)));
}
