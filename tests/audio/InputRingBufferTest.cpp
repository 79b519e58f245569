/*
 * Exercises the capture ring with frames that carry their own absolute number, so a read shows
 * exactly which frames it copied. The tests fill a ring with AppendNumbered and compare the output
 * with HoldsNumbers. Two kinds of position are in play: Read, ReadFrom and GetAvailable take an
 * index into the ring, while ReadFrames and the `first` outputs use the absolute frame number.
 * GetLatestSamples also depends on the time since the last capture, so the tests that call it
 * create a TestClock before they append.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "audio/InputRingBuffer.h"
#include "audio/RingTestSupport.h"
#include "platform/core/ZeroedMemory.h"
#include "support/TestClock.h"

using ring_test::AppendNumbered;
using ring_test::HoldsNumbers;

namespace {

// Two bytes hold frame numbers up to 32767 exactly, so the runs checked in this format, 5120
// frames at the longest, never reach the modulo in HoldsNumbers.
const TWaveFormat kMono16(8000, 1, 2);

// A mono 16-bit ring of 100 frames (10 per buffer) after `written` numbered frames.
struct SmallRing {
    // With 130 frames written the write index is 130 - 100 = 30: indices 0 to 29 hold frames 100
    // to 129, and 30 to 99 still hold 30 to 99. Most expected values below follow from this
    // layout. A count of 0 leaves the ring empty.
    explicit SmallRing(uint64_t written, uint32_t chunk = 10) {
        // Must come first: AppendNumbered takes the sample format and the next frame number from
        // the ring.
        ring.Allocate(100, kMono16, 10);
        AppendNumbered(ring, written, chunk);
    }
    InputRingBuffer ring;
};

struct ReadCase {
    const char* name;
    uint64_t written;
    int32_t start;
    int32_t count;
    bool ok;
    uint64_t first;  // absolute number of the first frame read, when ok
};

// Read refuses a range whose end reaches the write index. From 40, 90 frames end at 130, which is
// index 30, the write index, so they fail; 89 frames pass. The same holds before the first wrap,
// where 10 + 40 = 50. Starting on the write index itself is allowed and gives the oldest frames,
// up to a lap less one.
TEST(InputRingBuffer, ReadStopsShortOfTheWriteIndex) {
    const ReadCase cases[] = {
        {"wrapped, up to the frame before the write index", 130, 40, 90, false, 0},
        {"wrapped, one frame less", 130, 40, 89, true, 40},
        {"not wrapped, up to the newest frame", 50, 10, 40, false, 0},
        {"not wrapped, one frame less", 50, 10, 39, true, 10},
        {"not wrapped, beyond the filled part", 50, 10, 41, false, 0},
        {"from the write index, a lap less one frame", 130, 30, 99, true, 30},
        {"from the write index, a whole lap", 130, 30, 100, false, 0},
        {"below the write index, this lap", 130, 5, 20, true, 105},
        {"negative start reads from 0", 50, -5, 10, true, 0},
        {"no frames", 130, 40, 0, true, 0},
        {"start beyond the ring", 130, 100, 5, false, 0},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        SmallRing r(c.written);
        // No numbered frame holds -1, so an output that was not written shows up. The 200 places
        // exceed any count asked for here.
        std::vector<float> left(200, -1.0f), right(200, -1.0f);
        uint64_t first = 0;
        EXPECT_EQ(r.ring.Read(c.start, c.count, left.data(), right.data(), &first), c.ok);
        if (c.ok && c.count > 0) {
            EXPECT_EQ(first, c.first);
            EXPECT_TRUE(HoldsNumbers(left, c.first, c.count, kMono16));
            EXPECT_TRUE(HoldsNumbers(right, c.first, c.count, kMono16));  // a mono ring's channel 0
        }
    }
}

// A false result does not mean an untouched output: what lies before the write index has already
// been copied.
TEST(InputRingBuffer, FailedReadKeepsTheFramesCopiedBeforeTheWriteIndex) {
    SmallRing r(130);
    std::vector<float> left(200, -1.0f);
    EXPECT_FALSE(r.ring.Read(90, 60, left.data(), nullptr));
    // 90..99 and 0..29 copied (numbers 90..129), nothing after them.
    EXPECT_TRUE(HoldsNumbers(left, 90, 40, kMono16));
    // The 60 frames asked for end after 10 + 30 = 40, so place 39 holds the newest frame, 129, and
    // place 40 still has its fill.
    EXPECT_EQ(left[40], -1.0f);
}

// After a wrap the result is the distance forward to the write index less one, limited by the
// count: from 31 it is 30 - 31 + 100 - 1 = 98. Before the first wrap nothing is held back, so from
// 10 with 50 written it is 40. An index past the filled part gives a negative number, 50 - 70 =
// -20, which callers must expect.
TEST(InputRingBuffer, AvailableFramesBeforeTheWriteIndex) {
    struct Case {
        const char* name;
        uint64_t written;
        int32_t r;
        int32_t count;
        int32_t expected;
    };
    const Case cases[] = {
        {"wrapped, read index at the write index", 130, 30, 1000, 99},
        {"wrapped, at the write index, count smaller", 130, 30, 20, 20},
        {"wrapped, just after the write index", 130, 31, 1000, 98},
        {"wrapped, at the newest frame", 130, 29, 1000, 0},
        {"not wrapped, within the filled part", 50, 10, 30, 30},
        {"not wrapped, reaching past the filled part", 50, 10, 60, 40},
        {"not wrapped, index beyond the filled part", 50, 70, 10, -20},
        {"negative read index", 50, -1, 10, 0},
        {"no count", 50, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmallRing r(c.written);
        EXPECT_EQ(r.ring.GetAvailable(c.r, c.count), c.expected);
    }
}

// The rule differs from Read's in two ways. Before the first wrap ReadFrom accepts a range up to
// and including the newest frame (10 + 40 = 50), and after a wrap it refuses to start on the write
// index. Otherwise the wrapped range has to end short of it: 90 + 39 is index 29, which is
// returned as `next`, while 90 + 40 lands on 30 and fails.
TEST(InputRingBuffer, ReadFromNeedsAFrameBetweenItsEndAndTheWriteIndex) {
    struct Case {
        const char* name;
        uint64_t written;
        int32_t start;
        int32_t count;
        bool ok;
        int32_t next;
        uint64_t first;
    };
    const Case cases[] = {
        {"wrapped, write index at the end frame", 130, 10, 20, false, 0, 0},
        {"wrapped, one frame short of it", 130, 10, 19, true, 29, 110},
        {"range wrapping the ring end, write index at its end frame", 130, 90, 40, false, 0, 0},
        {"range wrapping the ring end, one frame short", 130, 90, 39, true, 29, 90},
        {"wrapped, starting at the write index", 130, 30, 10, false, 0, 0},
        {"wrapped, a whole ring", 130, 40, 100, false, 0, 0},
        {"wrapped, longer than the ring", 130, 40, 150, false, 0, 0},
        {"not wrapped, up to the newest frame", 50, 10, 40, true, 50, 10},
        {"not wrapped, beyond the filled part", 50, 10, 41, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmallRing r(c.written);
        std::vector<float> left(200, -1.0f);
        // A value no successful read returns, so a success that left it unset would fail the
        // comparison.
        int32_t next = -7;
        uint64_t first = 0;
        EXPECT_EQ(r.ring.ReadFrom(c.start, c.count, left.data(), nullptr, &next, &first), c.ok);
        if (c.ok) {
            EXPECT_EQ(next, c.next);
            EXPECT_EQ(first, c.first);
            EXPECT_TRUE(HoldsNumbers(left, c.first, c.count, kMono16));
        }
    }
}

// The newest frame returned is written - 512 + lag, where the lag is the elapsed time in frames, 8
// per ms. With 5120 written that is 4608 at 0 ms and 4864 at 32 ms; at 64 ms it would be 5120, not
// yet written, so 5119 is used. At 65 ms the lag of 520 exceeds a buffer and the call fails. The
// 512 is the buffer size given to Allocate, not the length of the appends.
TEST(InputRingBuffer, LatestSamplesSlideFromOneBufferBehindUpToTheNewestFrame) {
    // 8000 Hz with 512-frame buffers: a buffer lasts 64 ms. The ring holds 8 buffers.
    struct Case {
        const char* name;
        uint64_t written;
        uint32_t chunk;
        uint64_t elapsedMs;
        int32_t n;
        bool ok;
        uint64_t newestBehind;  // written - the number of the newest frame returned
    };
    const Case cases[] = {
        {"just after a buffer: one buffer behind", 5120, 512, 0, 256, true, 512},
        {"half a buffer later", 5120, 512, 32, 256, true, 256},
        {"a whole buffer later: the newest frame", 5120, 512, 64, 256, true, 1},
        {"more than a buffer later", 5120, 512, 65, 256, false, 0},
        {"not wrapped, the window fits", 1024, 512, 0, 500, true, 512},
        {"not wrapped, the window would start before frame 0", 600, 600, 0, 100, false, 0},
        {"not wrapped, fewer frames than asked", 300, 300, 0, 301, false, 0},
        {"short appends just after the ring end: continuous", 4096 + 64, 64, 0, 256, true, 512},
        {"short appends, half a buffer later", 4096 + 64, 64, 32, 256, true, 256},
        {"the window may reach back to the oldest frame", 5120, 512, 0, 4096 - 511, true, 512},
        {"but not beyond it", 5120, 512, 0, 4096 - 510, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TestClock clock;
        InputRingBuffer ring;
        ring.Allocate(4096, kMono16, 512);
        AppendNumbered(ring, c.written, c.chunk);
        // Advanced after the last append, so elapsedMs is the age of the newest capture.
        clock.Advance(c.elapsedMs);
        std::vector<float> left(4096, -1.0f), right(4096, -1.0f);
        uint64_t first = 0;
        ASSERT_EQ(ring.GetLatestSamples(c.n, left.data(), right.data(), &first), c.ok);
        if (c.ok) {
            // The newest frame returned is first + n - 1. The longest window that passes, 3585
            // frames ending at 4608, starts at 1024, the oldest frame in the ring after 5120.
            EXPECT_EQ(first + c.n, c.written - c.newestBehind + 1);
            EXPECT_TRUE(HoldsNumbers(left, first, c.n, kMono16));
            EXPECT_TRUE(HoldsNumbers(right, first, c.n, kMono16));
        }
    }
}

TEST(InputRingBuffer, LatestSamplesNeedACapturedBuffer) {
    testing_support::TestClock clock;
    InputRingBuffer ring;
    ring.Allocate(4096, kMono16, 512);
    AppendNumbered(ring, 2048, 512);
    // The capture time lives outside the ring. With it at 0 the call fails although 2048 frames
    // are stored, and the next append makes it succeed again.
    LastCaptureTime.store(0);  // as before any port captured
    std::vector<float> left(256);
    EXPECT_FALSE(ring.GetLatestSamples(256, left.data(), nullptr));
    AppendNumbered(ring, 512, 512);
    EXPECT_TRUE(ring.GetLatestSamples(256, left.data(), nullptr));
}

TEST(InputRingBuffer, LagIsFormedInSinglePrecision) {
    // 3050 ms at 44100 Hz: the product 134505000 rounds to the float 134504992, so the lag is
    // 134504 frames, one less than the exact 134505, and the window follows the float form.
    testing_support::TestClock clock;
    InputRingBuffer ring;
    const TWaveFormat format(44100, 1, 2);
    // A buffer lasts about 4.5 s at this rate, so a lag of 3050 ms stays within one buffer and the
    // call can succeed.
    const uint32_t buffer = 200000;
    ring.Allocate(buffer * 2, format, buffer);
    AppendNumbered(ring, buffer * 2, buffer);
    const uint64_t elapsed = 3050;
    clock.Advance(elapsed);
    // Floats of this size are 16 apart. 134505000 lies midway between 134504992 and 134505008 and
    // rounds to the former; the division by 1000 then truncates 134504.992.
    const float product = float(elapsed) * 44100.0f;
    const int64_t lag = int64_t(double(product) / 1000.0);
    ASSERT_NE(lag, int64_t(elapsed * 44100 / 1000));  // the two forms differ for this case
    std::vector<float> left(1000);
    uint64_t first = 0;
    ASSERT_TRUE(ring.GetLatestSamples(1000, left.data(), nullptr, &first));
    // The newest frame is 400000 - (200000 - 134504) = 334504, so the window starts at 333505; the
    // exact lag would start it at 333506.
    EXPECT_EQ(first + 1000, buffer * 2 - (buffer - lag) + 1);
}

TEST(InputRingBuffer, ReadsEveryFormatAsTheStoredRawValue) {
    struct Case {
        const char* name;
        TWaveFormat format;
        std::vector<double> values;  // interleaved, two channels
    };
    // Four bytes per sample can mean integer or float, so the float format is marked by the last
    // argument of Set.
    TWaveFormat floats;
    floats.Set(48000, 2, 4, true);
    const Case cases[] = {
        {"8-bit", TWaveFormat(48000, 2, 1), {0, 255, 127, 128, 1, 254}},
        {"16-bit", TWaveFormat(48000, 2, 2), {-32768, 32767, -1, 0, 1234, -4321}},
        {"24-bit", TWaveFormat(48000, 2, 3), {-8388608, 8388607, -1, 0, 65536, -65537}},
        {"32-bit", TWaveFormat(48000, 2, 4), {-2147483648.0, 2147483647.0, -1, 0, 16777217, -16777217}},
        {"float", floats, {-1.0, 1.0, 0.25, -0.125, 3.5e-6, 0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputRingBuffer ring;
        ring.Allocate(16, c.format, 4);
        const auto bytes = ring_test::Encode(c.values, c.format);
        ring.Append(bytes.data(), uint32_t(c.values.size() / 2));
        std::vector<float> left(3), right(3);
        // Three frames are appended and two read, because Read refuses a range that ends at the
        // write index.
        ASSERT_TRUE(ring.Read(0, 2, left.data(), right.data()));
        for (uint32_t f = 0; f < 2; ++f) {
            EXPECT_EQ(left[f], ring.GetData()->ReadSample(f, 0, false));
            EXPECT_EQ(right[f], ring.GetData()->ReadSample(f, 1, false));
            // The cast rounds the expected value as the read does: 2147483647 becomes 2147483648
            // in a float.
            EXPECT_EQ(left[f], float(c.values[2 * f]));
            EXPECT_EQ(right[f], float(c.values[2 * f + 1]));
        }
    }
}

// Allocate succeeds even when its memory cannot be had, and the counters go on as usual. The reads
// below would succeed on a ring with storage, so their failure comes from the missing memory
// alone.
TEST(InputRingBuffer, WithoutStorageCountsFramesAndFailsReads) {
    testing_support::TestClock clock;
    InputRingBuffer ring;
    platform::FailAllocationAfter(1);
    EXPECT_TRUE(ring.Allocate(100, kMono16, 10));
    platform::FailAllocationAfter(0);
    EXPECT_FALSE(ring.HasStorage());
    EXPECT_EQ(ring.GetRingSize(), 100u);
    AppendNumbered(ring, 130, 10);
    EXPECT_EQ(ring.GetFilledCount(), 100u);
    EXPECT_EQ(ring.GetWriteIndex(), 30u);
    std::vector<float> left(100);
    int32_t next = 0;
    EXPECT_FALSE(ring.Read(40, 10, left.data(), nullptr));
    EXPECT_FALSE(ring.ReadFrom(40, 10, left.data(), nullptr, &next));
    EXPECT_FALSE(ring.GetLatestSamples(10, left.data(), nullptr));
    EXPECT_EQ(ring.GetAvailable(40, 10), 0);
}

// Of 250 frames the last 100 stay, 150 to 249, at the places they would have had in shorter
// chunks: the write index is 250 - 200 = 50, where the oldest frame, 150, lies.
TEST(InputRingBuffer, ChunkLongerThanTheRingKeepsItsLastFrames) {
    SmallRing r(0);
    AppendNumbered(r.ring, 250, 250);
    EXPECT_EQ(r.ring.GetWriteIndex(), 50u);
    EXPECT_EQ(r.ring.GetFilledCount(), 100u);
    std::vector<float> left(100);
    uint64_t first = 0;
    ASSERT_TRUE(r.ring.Read(50, 99, left.data(), nullptr, &first));
    EXPECT_EQ(first, 150u);
    EXPECT_TRUE(HoldsNumbers(left, 150, 99, kMono16));
}

// A read by absolute frame number needs every frame written and none overwritten: after 250
// frames the ring of 100 holds 150 to 249.
TEST(InputRingBuffer, ReadFramesByNumberNeedsThemWrittenAndNotYetOverwritten) {
    struct Case {
        const char* name;
        uint64_t first;
        int32_t count;
        bool ok;
    };
    // Unlike Read, this accepts the whole ring and the newest frame. An empty read is valid up to
    // 250, the number the next frame will get.
    const Case cases[] = {
        {"up to the newest frame", 200, 50, true},
        {"one frame not yet written", 201, 50, false},
        {"the whole ring", 150, 100, true},
        {"more than the ring", 150, 101, false},
        {"the oldest frame overwritten", 149, 10, false},
        {"long overwritten", 0, 10, false},
        {"the newest frame alone", 249, 1, true},
        {"none at the write position", 250, 0, true},
        {"none beyond it", 251, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmallRing r(250);
        // At least one element, because data() of an empty vector may be null.
        std::vector<float> left(size_t(std::max(c.count, 1)), -1.0f);
        ASSERT_EQ(r.ring.ReadFrames(c.first, c.count, left.data(), nullptr), c.ok);
        if (c.ok) {
            EXPECT_TRUE(HoldsNumbers(left, c.first, uint32_t(c.count), kMono16));
        }
    }
}

TEST(InputRingBuffer, AllocateStartsSilentAndEmpty) {
    SmallRing r(130);
    r.ring.Allocate(60, TWaveFormat(48000, 2, 1), 6);
    EXPECT_EQ(r.ring.GetFilledCount(), 0u);
    EXPECT_EQ(r.ring.GetWriteIndex(), 0u);
    EXPECT_EQ(r.ring.GetFramesWritten(), 0u);
    // Frame 59, channel 1 is the last sample of the new storage, so the silence must reach its
    // end.
    EXPECT_EQ(r.ring.GetData()->ReadSample(59, 1, false), 127.0f);  // 8-bit silence
}

}  // namespace
