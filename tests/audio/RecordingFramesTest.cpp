#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "audio/RecordingFrames.h"

namespace {

TWaveFormat Format(uint32_t rate, unsigned channels, unsigned bytes) {
    TWaveFormat format;
    format.Set(rate, channels, bytes, false);
    return format;
}

// A wave file's frame capacity and its data chunk's byte size (behind a 44-byte header, with a
// pad byte after odd sizes) are 32-bit numbers.
TEST(RecordingFramesTest, CountsAWaveFileCannotHoldGiveNone) {
    const struct {
        uint64_t frames;
        unsigned channels, bytes;
        std::optional<uint32_t> result;
    } cases[] = {
        {0, 1, 2, 0u},
        {48000, 2, 2, 48000u},
        {(0xFFFFFFFFull - 44 - 1) / 8, 2, 4, uint32_t((0xFFFFFFFFull - 44 - 1) / 8)},
        {(0xFFFFFFFFull - 44 - 1) / 8 + 1, 2, 4, std::nullopt},
        {0xFFFFFFFFull - 44 - 1, 1, 1, uint32_t(0xFFFFFFFFull - 44 - 1)},
        {0xFFFFFFFFull - 44, 1, 1, std::nullopt},
        {0x100000000ull, 1, 1, std::nullopt},
        {~0ull, 2, 4, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WaveFileFrames(c.frames, Format(48000, c.channels, c.bytes)), c.result) << c.frames;
}

TEST(RecordingFramesTest, RecordingsOfSecondsAtTheRate) {
    EXPECT_EQ(RecordingFrames(60, Format(48000, 1, 2)), 2880000u);
    EXPECT_EQ(RecordingFrames(3600, Format(192000, 2, 2)), 691200000u);
    EXPECT_EQ(RecordingFrames(3600, Format(192000, 2, 4)), std::nullopt);  // 5.5 GB
    EXPECT_EQ(RecordingFrames(-1, Format(48000, 1, 2)), std::nullopt);
    EXPECT_EQ(RecordingFrames(0, Format(48000, 1, 2)), 0u);
}

// The buffer holds 10 % more than its length less a second; one that is shorter than its length
// wraps when it is full.
TEST(RecordingFramesTest, RealTimeBufferHoldsATenthMoreThanItsLengthLessASecond) {
    const struct {
        int32_t seconds;
        uint32_t rate;
        std::optional<uint32_t> frames;
    } cases[] = {
        {60, 48000, 3115200u},  // (60 - 1) × 1.1 × 48000
        {12, 48000, 580800u},   // 12.1 s
        {10, 48000, 475200u},   // 9.9 s: full before its length
        {4, 8000, 26400u},     {0, 48000, std::nullopt}, {2147483647, 192000, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<uint32_t> frames = RealTimeBufferFrames(c.seconds, Format(c.rate, 2, 4));
        EXPECT_EQ(frames, c.frames) << c.seconds;
    }
}

}  // namespace
