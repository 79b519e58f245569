// The Real Time run's circular buffer as the ports append to it: it wraps at its capacity or
// past its limit, inside the append, so that no captured frame is dropped at the wrap, and the
// wrap point tells how many frames it held when it wrapped.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "audio/RecordingTarget.h"
#include "wavedata/TWaveFile.h"

namespace {

// `count` mono 16-bit frames numbered from `first` (modulo 2^15).
std::vector<int16_t> Numbered(uint32_t first, uint32_t count) {
    std::vector<int16_t> frames(count);
    for (uint32_t i = 0; i < count; ++i) frames[i] = int16_t((first + i) % 32768);
    return frames;
}

// The frame number file frame `f` holds.
int FrameAt(const TWaveFile& file, uint32_t f) { return int(file.TWaveData::ReadSample(f, 0, false)); }

TEST(CircularRecording, WrapsInsideTheAppendAndLosesNoFrame) {
    struct Row {
        const char* name;
        uint32_t capacity;
        uint32_t limit;
        uint32_t chunk;
        uint32_t wrapPoint;  // the position at the first wrap
    } rows[] = {
        // 10 s at 48000 Hz: the buffer holds 9 × 1.1 s, less than the 10 s limit, so it wraps
        // at its capacity, 475200 frames, whatever the chunks.
        {"capacity below the limit", 475200, 480000, 8192, 475200},
        {"capacity below the limit, uneven chunks", 475200, 480000, 1000, 475200},
        // 60 s: the limit comes first; the chunk that passes it is kept whole, then the wrap.
        {"limit below the capacity", 3115200, 2880000, 8192, 2883584},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TWaveFile buffer(row.capacity, TWaveFormat(48000, 1, 2), "");
        uint32_t wrapPoint = 0;
        RecordingTarget target(&buffer, nullptr);
        target.SetWrap(row.limit, &wrapPoint);

        // Appends until just after the first wrap and one chunk more.
        uint32_t written = 0;
        while (wrapPoint == 0) {
            const auto frames = Numbered(written, row.chunk);
            ASSERT_TRUE(target.Append(frames.data(), row.chunk * 2));
            written += row.chunk;
        }
        EXPECT_EQ(wrapPoint, row.wrapPoint);
        const auto more = Numbered(written, row.chunk);
        ASSERT_TRUE(target.Append(more.data(), row.chunk * 2));
        written += row.chunk;

        // Every frame is where it belongs: the first lap up to the wrap point, then frames go
        // on from frame 0 in order.
        const uint32_t afterWrap = written - row.wrapPoint;
        EXPECT_EQ(buffer.GetPosition(), afterWrap);
        EXPECT_EQ(FrameAt(buffer, row.wrapPoint - 1), int((row.wrapPoint - 1) % 32768));
        for (uint32_t f = 0; f < afterWrap; ++f) ASSERT_EQ(FrameAt(buffer, f), int((row.wrapPoint + f) % 32768)) << f;
        EXPECT_EQ(FrameAt(buffer, afterWrap), int(afterWrap % 32768));  // still the first lap's
    }
}

TEST(CircularRecording, ALinearTargetStopsAtItsCapacityAndAPausedOneTakesNothing) {
    // Without a wrap an in-memory recording keeps what fits and nothing moves to frame 0.
    TWaveFile memory(1000, TWaveFormat(48000, 1, 2), "");
    RecordingTarget linear(&memory, nullptr);
    const auto frames = Numbered(0, 1500);
    EXPECT_TRUE(linear.Append(frames.data(), 1500 * 2));
    EXPECT_EQ(memory.GetPosition(), 1000u);
    EXPECT_EQ(FrameAt(memory, 0), 0);

    // A paused buffer (a start delay that has not passed) takes nothing and does not wrap.
    TWaveFile paused(1000, TWaveFormat(48000, 1, 2), "");
    paused.m_bPaused = 1;
    uint32_t wrapPoint = 0;
    RecordingTarget circular(&paused, nullptr);
    circular.SetWrap(800, &wrapPoint);
    EXPECT_FALSE(circular.Append(frames.data(), 1500 * 2));
    EXPECT_EQ(paused.GetPosition(), 0u);
    EXPECT_EQ(wrapPoint, 0u);
}

}  // namespace
