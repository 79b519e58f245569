/*
 * Sends 3-byte frames that carry a running number through a fixed-capacity frame queue and checks
 * what comes out against counters, so no copy of the data is needed. Numbered makes the frames and
 * NumberAt decodes them, which ties the two to one byte order. The same queue is driven from a
 * single thread with exact counts, then without storage, then by a writer thread against the
 * reading test thread.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "platform/audio/FrameFifo.h"

namespace {

// Frames of 3 bytes that carry their number, so that order, gaps and repeats show.
std::vector<uint8_t> Numbered(uint32_t first, uint32_t count) {
    std::vector<uint8_t> bytes(size_t(count) * 3);
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t n = first + k;
        // Lowest byte first, so frame 0x012345 is stored as 45 23 01; numbers from 2^24 up would
        // lose their top byte.
        bytes[3 * k] = uint8_t(n);
        bytes[3 * k + 1] = uint8_t(n >> 8);
        bytes[3 * k + 2] = uint8_t(n >> 16);
    }
    return bytes;
}

uint32_t NumberAt(const std::vector<uint8_t>& bytes, uint32_t k) {
    return uint32_t(bytes[3 * k]) | uint32_t(bytes[3 * k + 1]) << 8 | uint32_t(bytes[3 * k + 2]) << 16;
}

TEST(FrameFifo, MovesWholeFramesInOrderAcrossItsEndAndSaysHowMany) {
    platform::FrameFifo fifo;
    ASSERT_TRUE(fifo.Allocate(10, 3));
    EXPECT_EQ(fifo.Writable(), 10u);
    uint32_t written = 0, read = 0;
    // Chunks that do not divide the capacity, so writes and reads wrap at every position.
    for (int round = 0; round < 30; ++round) {
        const uint32_t chunk = 1 + round % 7;
        const auto frames = Numbered(written, chunk);
        const uint32_t room = fifo.Writable();
        const uint32_t put = fifo.Write(frames.data(), chunk);
        EXPECT_EQ(put, std::min(chunk, room));
        written += put;
        std::vector<uint8_t> out(3 * 6);
        // Up to 6 frames leave per round while 1 to 7 enter: the round that writes 7 leaves one
        // behind, and the next writes 1 and reads both.
        const uint32_t got = fifo.Read(out.data(), 6);
        for (uint32_t k = 0; k < got; ++k) ASSERT_EQ(NumberAt(out, k), read + k);
        read += got;
        EXPECT_EQ(fifo.Readable(), written - read);
    }
    // Full: nothing more goes in; empty: nothing comes out.
    const auto fill = Numbered(written, 20);
    // The rounds end with the queue empty and 115 frames written, so 10 of these 20 fit and
    // written becomes 125; the last frame read back is number 124.
    written += fifo.Write(fill.data(), 20);
    EXPECT_EQ(fifo.Readable(), 10u);
    EXPECT_EQ(fifo.Write(fill.data(), 1), 0u);
    std::vector<uint8_t> out(3 * 20);
    EXPECT_EQ(fifo.Read(out.data(), 20), 10u);
    EXPECT_EQ(NumberAt(out, 9), written - 1);
    EXPECT_EQ(fifo.Read(out.data(), 1), 0u);

    fifo.Write(fill.data(), 4);
    fifo.Reset();
    EXPECT_EQ(fifo.Readable(), 0u);
    EXPECT_EQ(fifo.Writable(), 10u);
}

TEST(FrameFifo, WithoutStorageMovesNothing) {
    platform::FrameFifo fifo;
    uint8_t frame[3] = {};
    EXPECT_EQ(fifo.Write(frame, 1), 0u);
    EXPECT_EQ(fifo.Read(frame, 1), 0u);
    EXPECT_FALSE(fifo.Allocate(0, 3));
    // A refused Allocate must leave the queue as unusable as before it.
    EXPECT_EQ(fifo.Write(frame, 1), 0u);
}

TEST(FrameFifo, AProducerAndAConsumerThreadLoseAndRepeatNothing) {
    platform::FrameFifo fifo;
    ASSERT_TRUE(fifo.Allocate(1000, 3));
    constexpr uint32_t kTotal = 2000000;
    std::thread producer([&] {
        std::mt19937 random(7);
        uint32_t next = 0;
        while (next < kTotal) {
            const uint32_t chunk = std::min<uint32_t>(1 + random() % 300, kTotal - next);
            const auto frames = Numbered(next, chunk);
            // Advances by what was accepted, so frames refused by a full queue are built and
            // offered again under the same numbers.
            next += fifo.Write(frames.data(), chunk);
        }
    });
    std::mt19937 random(11);
    std::vector<uint8_t> out(3 * 300);
    uint32_t expected = 0;
    // A flag rather than an ASSERT in the loop: an ASSERT returns at once, and destroying the
    // still joinable producer would end the process.
    bool inOrder = true;
    while (expected < kTotal) {
        const uint32_t got = fifo.Read(out.data(), 1 + random() % 300);
        for (uint32_t k = 0; k < got; ++k) inOrder = inOrder && NumberAt(out, k) == ((expected + k) & 0xFFFFFF);
        expected += got;
    }
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(fifo.Readable(), 0u);
}

}  // namespace
