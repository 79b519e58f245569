/*
 * Pins down how TWaveData stores samples and keeps its books: exact bytes per format, limits and
 * refusals, position and length, time conversion, resizing and block copies. Stored bytes are also
 * read straight from m_pData, so a wrong write cannot hide behind an equally wrong read. Writes to
 * channel 0 move the position and raise the length as a side effect, and many tests lead one
 * buffer through several steps, so the order of calls inside them matters. Failed allocations are
 * injected within a scope, and a derived class records the requests to the virtual position hook.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/core/ZeroedMemory.h"
#include "wavedata/TWaveData.h"

namespace {

// The anonymous namespace keeps this helper local to its source file, so another test source can
// have its own Format without a clash at link time.
TWaveFormat Format(unsigned channels, unsigned bytes, bool isFloat = false, uint32_t rate = 48000) {
    TWaveFormat f;
    f.Set(rate, channels, bytes, isFloat);
    return f;
}

// Little-endian bytes of one stored sample, read straight from the block.
std::vector<uint8_t> StoredBytes(const TWaveData& w, uint32_t frame, int channel) {
    const unsigned bps = w.m_Format.BytesPerSample;
    // Samples are interleaved, so the index is frame x channels + channel: frame 1, channel 1 of
    // 16-bit stereo starts at byte (2 + 1) x 2 = 6. The cast to size_t keeps the product from
    // wrapping in 32 bits for large buffers.
    const uint8_t* p = w.m_pData + (size_t(frame) * w.m_Format.NumChannels + channel) * bps;
    return std::vector<uint8_t>(p, p + bps);
}

// Switches injected allocation failure off again however a test ends.
struct AllocationFailureGuard {
    // With 1 the next allocation fails, and 0 switches the injection off, so a guard built with 0
    // changes nothing. The destructor also runs when an ASSERT leaves the test early, which keeps
    // the failure from spilling into the next test.
    explicit AllocationFailureGuard(int n) { platform::FailAllocationAfter(n); }
    ~AllocationFailureGuard() { platform::FailAllocationAfter(0); }
};

TEST(TWaveData, DefaultConstructionHasNoStorageAndFullScaleNormalisation) {
    TWaveData w;
    EXPECT_EQ(w.m_pData, nullptr);
    EXPECT_EQ(w.m_bError, 0);
    // A new buffer counts as modified, so tests that watch this flag clear it first.
    EXPECT_EQ(w.m_bModified, 1);
    EXPECT_EQ(w.m_bPaused, 0);
    EXPECT_EQ(w.m_Format.SamplingRate, 48000u);
    EXPECT_EQ(w.GetChannels(), 1u);
    EXPECT_EQ(w.m_Format.BytesPerSample, 2);
    EXPECT_EQ(w.m_FrameCapacity, 0u);
    EXPECT_EQ(w.m_ByteCapacity, 0u);
    EXPECT_EQ(w.GetPosition(), 0u);
    EXPECT_EQ(w.GetLength(), 0u);
    EXPECT_FLOAT_EQ(w.m_Scale[0], 1.0f);
    EXPECT_FLOAT_EQ(w.m_Scale[1], 1.0f);
    EXPECT_FLOAT_EQ(w.m_Norm[0], 1.0f / 32767.0f);
    EXPECT_FLOAT_EQ(w.m_Norm[1], 1.0f / 32767.0f);
    EXPECT_EQ(w.m_FilterLength, 0);
    EXPECT_EQ(w.m_pFilterTaps, nullptr);
    EXPECT_EQ(w.m_bHasTimeStamp, 0);
    EXPECT_EQ(w.m_bUseTimeOffset, 0);
    EXPECT_EQ(w.m_TimeStamp, 0);
    EXPECT_EQ(w.m_bHasMetadata, 0);
    EXPECT_EQ(w.m_Metadata[0], '\0');
    EXPECT_EQ(w.m_bEnergyOn, 0);
    EXPECT_EQ(w.m_EnergySum[0], 0.0);
    // Without storage every sample operation is refused.
    EXPECT_FALSE(w.WriteSample(0, 0, 1.0f));
    uint8_t dst[4] = {9, 9, 9, 9};
    // A count of 0 is refused here for lack of storage alone; with storage an empty run is
    // accepted, even one that starts at the capacity.
    EXPECT_FALSE(w.ReadBlock(dst, 0, 0, 0));
    EXPECT_EQ(dst[0], 9);
    EXPECT_EQ(w.ReadSample(0, 0, false), 0.0f);
}

TEST(TWaveData, SizedConstructionAllocatesZeroedFramesOfTheGivenFormat) {
    const struct {
        unsigned ch, bytes;
        bool isFloat;
        float norm;
    } cases[] = {
        {1, 1, false, float(1.0 / 127.5)},
        {2, 2, false, float(1.0 / 32767)},
        {2, 3, false, float(1.0 / 8388607)},
        {1, 4, false, float(1.0 / 2147483647.0)},
        {2, 4, true, 1.0f},
    };
    for (const auto& c : cases) {
        TWaveData w(100, Format(c.ch, c.bytes, c.isFloat, 44100));
        ASSERT_EQ(w.m_bError, 0);
        ASSERT_NE(w.m_pData, nullptr);
        EXPECT_EQ(w.m_FrameCapacity, 100u);
        EXPECT_EQ(w.m_ByteCapacity, 100u * c.ch * c.bytes);
        EXPECT_EQ(w.GetLength(), 0u);
        EXPECT_EQ(w.m_Format.SamplingRate, 44100u);
        EXPECT_FLOAT_EQ(w.m_Norm[0], c.norm);
        // The bytes are zero in every format, which is not silence in 8 bits: there a stored 0
        // reads as -127 / 127.5, about -0.996. Tests that need silent 8-bit data call Silence
        // first.
        for (uint32_t i = 0; i < w.m_ByteCapacity; ++i) ASSERT_EQ(w.m_pData[i], 0);
    }
}

TEST(TWaveData, FailedFirstAllocationSetsErrorAndLeavesNoStorage) {
    {
        AllocationFailureGuard fail(1);
        TWaveData w(1000, Format(2, 2));
        EXPECT_EQ(w.m_bError, 1);
        EXPECT_EQ(w.m_pData, nullptr);
        EXPECT_EQ(w.m_FrameCapacity, 0u);
        // The format and the normalisation are set although the storage is missing, so the object
        // still describes the data it was meant to hold.
        EXPECT_EQ(w.GetChannels(), 2u);
        EXPECT_FLOAT_EQ(w.m_Norm[1], 1.0f / 32767.0f);
        EXPECT_FALSE(w.WriteSample(0, 0, 1.0f));
    }
    // A size beyond the 32-bit byte count fails the same way instead of wrapping.
    TWaveData huge(0x80000000u, Format(2, 4));
    // 0x80000000 frames of 8 bytes make 2^34 bytes, whose low 32 bits are 0. A wrapped count would
    // look like a request for nothing and report no error.
    EXPECT_EQ(huge.m_bError, 1);
    EXPECT_EQ(huge.m_pData, nullptr);
}

// Writes and reads every stored form, checking the exact bytes and both read modes.
TEST(TWaveData, WritesAndReadsEveryFormatExactly) {
    struct Case {
        unsigned bytes;
        bool isFloat;
        float value;
        std::vector<uint8_t> stored;
        float raw;
        double normalised;
    };
    // Fractions are cut toward zero, not rounded and not floored: 99.9 is stored as 99 and -1.9 as
    // -1. Normalising takes the zero level off first, so 200 in 8 bits reads (200 - 127) / 127.5,
    // about 0.573.
    const Case cases[] = {
        {1, false, 200.0f, {200}, 200.0f, (200 - 127) / 127.5},
        {1, false, 0.0f, {0}, 0.0f, -127 / 127.5},
        {1, false, 255.0f, {255}, 255.0f, 128 / 127.5},
        {1, false, 99.9f, {99}, 99.0f, (99 - 127) / 127.5},  // truncated toward zero
        {2, false, -2.0f, {0xFE, 0xFF}, -2.0f, -2 / 32767.0},
        {2, false, 32767.0f, {0xFF, 0x7F}, 32767.0f, 1.0},
        {2, false, -1.9f, {0xFF, 0xFF}, -1.0f, -1 / 32767.0},
        {3, false, -1.0f, {0xFF, 0xFF, 0xFF}, -1.0f, -1 / 8388607.0},
        {3, false, -8388608.0f, {0x00, 0x00, 0x80}, -8388608.0f, -8388608 / 8388607.0},
        {3, false, 8388607.0f, {0xFF, 0xFF, 0x7F}, 8388607.0f, 1.0},
        {3, false, 1193046.0f, {0x56, 0x34, 0x12}, 1193046.0f, 1193046 / 8388607.0},
        {4, false, -65536.0f, {0x00, 0x00, 0xFF, 0xFF}, -65536.0f, -65536 / 2147483647.0},
        {4, false, 16777216.0f, {0x00, 0x00, 0x00, 0x01}, 16777216.0f, 16777216 / 2147483647.0},
        {4, true, -0.25f, {0x00, 0x00, 0x80, 0xBE}, -0.25f, -0.25},
        {4, true, 1.5f, {0x00, 0x00, 0xC0, 0x3F}, 1.5f, 1.5},  // floats are not clipped
    };
    for (unsigned channels = 1; channels <= 2; ++channels) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << channels << " ch, " << c.bytes << " bytes, value " << c.value);
            TWaveData w(8, Format(channels, c.bytes, c.isFloat));
            // Gives the neighbours a known value. Without it the 8-bit cases would find 0 there
            // instead of the zero level 127.
            w.Silence();
            // In stereo the second channel is written, so an offset that forgets the channel shows
            // up as a changed left sample.
            const int channel = channels == 2 ? 1 : 0;
            ASSERT_TRUE(w.WriteSample(5, channel, c.value));
            EXPECT_EQ(StoredBytes(w, 5, channel), c.stored);
            EXPECT_FLOAT_EQ(w.ReadSample(5, channel, false), c.raw);
            EXPECT_NEAR(w.ReadSample(5, channel, true), c.normalised, 1e-6);
            // The neighbouring samples are untouched silence.
            EXPECT_FLOAT_EQ(w.ReadSample(4, channel, false), float(w.m_Format.ZeroLevel));
            if (channels == 2) {
                EXPECT_FLOAT_EQ(w.ReadSample(5, 0, false), float(w.m_Format.ZeroLevel));
            }
        }
    }
}

// The limit has to come before the conversion to an integer. Keeping the low bytes of 65541 would
// store 5 in 16 bits, and for 3e9 the conversion from float to a 32-bit int is itself undefined in
// C++.
TEST(TWaveData, IntegerWritesClipToTheStorageTypeInsteadOfWrapping) {
    const struct {
        unsigned bytes;
        float value;
        float stored;
    } cases[] = {
        {2, 40000.0f, 32767.0f},  {2, -40000.0f, -32768.0f},  {2, 65536.0f + 5.0f, 32767.0f},  // low bytes would be 5
        {3, 9e6f, 8388607.0f},    {3, -9e6f, -8388608.0f},    {3, 16777216.0f, 8388607.0f},    // low bytes would be 0
        {4, 3e9f, 2147483647.0f}, {4, -3e9f, -2147483648.0f}, {4, 1e30f, 2147483647.0f},
    };
    for (const auto& c : cases) {
        TWaveData w(4, Format(1, c.bytes));
        ASSERT_TRUE(w.WriteSample(1, 0, c.value)) << c.bytes << " bytes, " << c.value;
        EXPECT_EQ(w.ReadSample(1, 0, false), c.stored) << c.bytes << " bytes, " << c.value;
    }
}

TEST(TWaveData, EightBitWritesOutsideTheByteRangeAreRefused) {
    TWaveData w(4, Format(1, 1));
    w.Silence();
    w.m_bModified = 0;
    // The range is checked before the fraction is cut: 255.5 would truncate to 255 and -0.5 to 0,
    // yet both are refused. NaN compares false with everything, so the check must be one that a
    // false comparison turns into a refusal.
    for (float bad : {300.0f, 255.5f, 256.0f, -1.0f, -0.5f, -300.0f, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_FALSE(w.WriteSample(2, 0, bad)) << bad;
        EXPECT_EQ(w.ReadSample(2, 0, false), 127.0f) << bad;
    }
    // A refused write leaves no trace: neither the flag nor the position changes, even though
    // channel 0 was addressed.
    EXPECT_EQ(w.m_bModified, 0);
    EXPECT_EQ(w.GetPosition(), 0u);
    EXPECT_TRUE(w.WriteSample(2, 0, 200.0f));
    EXPECT_EQ(w.ReadSample(2, 0, false), 200.0f);
    EXPECT_EQ(w.m_bModified, 1);
}

TEST(TWaveData, ChannelRules) {
    TWaveData mono(4, Format(1, 2));
    ASSERT_TRUE(mono.WriteSample(1, 1, 123.0f));  // channel 1 of mono is channel 0
    EXPECT_EQ(mono.ReadSample(1, 0, false), 123.0f);
    EXPECT_EQ(mono.ReadSample(1, 1, false), 123.0f);
    EXPECT_EQ(mono.ReadSample(1, 1, true), mono.ReadSample(1, 0, true));

    TWaveData stereo(4, Format(2, 2));
    ASSERT_TRUE(stereo.WriteSample(1, 0, 10.0f));
    ASSERT_TRUE(stereo.WriteSample(1, 1, 20.0f));
    EXPECT_EQ(stereo.ReadSample(1, 0, false), 10.0f);
    EXPECT_EQ(stereo.ReadSample(1, 1, false), 20.0f);
    // Frames are interleaved left then right.
    EXPECT_EQ(StoredBytes(stereo, 1, 0), (std::vector<uint8_t>{10, 0}));
    EXPECT_EQ(stereo.m_pData[6], 20);
    // Unknown channels are refused rather than reaching into the next frame.
    for (int bad : {2, 3, -1}) {
        // Channel 2 of the last frame would be sample 8 of a buffer whose samples run from 0 to 7.
        // In the read below, channel 2 of frame 0 would be the left sample of frame 1, which holds
        // 10, so a 0 shows that the request was refused.
        EXPECT_FALSE(stereo.WriteSample(3, bad, 5.0f)) << bad;
        EXPECT_EQ(stereo.ReadSample(0, bad, false), 0.0f) << bad;
    }
}

TEST(TWaveData, ReadsOutsideTheBufferGiveSilence) {
    TWaveData eight(10, Format(2, 1));
    eight.Silence();
    EXPECT_EQ(eight.ReadSample(3, 0, false), 127.0f);  // a silent frame
    EXPECT_EQ(eight.ReadSample(3, 0, true), 0.0f);
    // Frame 10 is the first one outside. The raw result is 127 and not 0, because a raw 0 in 8
    // bits would be a nearly full negative swing.
    EXPECT_EQ(eight.ReadSample(10, 1, false), 127.0f);  // outside: the zero level raw
    EXPECT_EQ(eight.ReadSample(10, 1, true), 0.0f);     // and silence normalised
    EXPECT_FALSE(eight.WriteSample(10, 0, 1.0f));
    TWaveData none(0, Format(1, 1));
    EXPECT_EQ(none.ReadSample(0, 0, false), 127.0f);
    EXPECT_EQ(none.ReadSample(0, 0, true), 0.0f);
}

TEST(TWaveData, ChannelZeroWritesAdvanceThePositionAndRaiseTheLength) {
    TWaveData w(20, Format(2, 2));
    w.m_bModified = 0;
    for (uint32_t f = 0; f < 10; ++f) ASSERT_TRUE(w.WriteSample(f, 0, float(f)));
    EXPECT_EQ(w.GetPosition(), 10u);
    EXPECT_EQ(w.GetLength(), 10u);
    EXPECT_EQ(w.m_bModified, 1);
    // Channel 1 is written five frames further than channel 0, yet the length stays at 10. A
    // stereo frame therefore counts once, through its left sample.
    for (uint32_t f = 0; f < 15; ++f) ASSERT_TRUE(w.WriteSample(f, 1, 1.0f));  // channel 1 moves neither
    EXPECT_EQ(w.GetPosition(), 10u);
    EXPECT_EQ(w.GetLength(), 10u);
    // The position advances by one whatever frame was written.
    ASSERT_TRUE(w.WriteSample(2, 0, 1.0f));
    // The position counts writes from where it stood, 10 to 11, and the length follows it although
    // the write went to frame 2. Code that writes out of order has to seek first if the two should
    // agree.
    EXPECT_EQ(w.GetPosition(), 11u);
    EXPECT_EQ(w.GetLength(), 11u);
    // It never passes the capacity, so the length never claims frames that do not exist.
    w.Seek(19);
    ASSERT_TRUE(w.WriteSample(19, 0, 1.0f));
    // The first write takes the position from 19 to 20; the second would make it 21 and is held at
    // the capacity.
    ASSERT_TRUE(w.WriteSample(19, 0, 1.0f));
    EXPECT_EQ(w.GetPosition(), 20u);
    EXPECT_EQ(w.GetLength(), 20u);
}

// Records the calls of the virtual position hook, as a wave file's seek would see them.
class PositionSpy : public TWaveData {
public:
    using TWaveData::TWaveData;
    // The request is recorded before it is passed on. The call of the base is what moves the
    // position, so without it Seek, Advance and Rewind would have no effect.
    void SetPosition(uint32_t frame) override {
        calls.push_back(frame);
        TWaveData::SetPosition(frame);
    }
    std::vector<uint32_t> calls;
};

TEST(TWaveData, PositionRules) {
    // At 1000 frames a second one frame is a millisecond, so the times below can be read as frame
    // numbers.
    PositionSpy w(100, Format(1, 2, false, 1000));
    EXPECT_EQ(w.Seek(100), 100u);  // the capacity itself is accepted
    EXPECT_EQ(w.Seek(101), 100u);  // beyond it the position stays
    EXPECT_EQ(w.Seek(40), 40u);
    EXPECT_EQ(w.Advance(25), 65u);
    // Adding in 32 bits would wrap: 65 + 0xFFFFFFF0 gives 49, a jump backwards that looks valid.
    EXPECT_EQ(w.Advance(0xFFFFFFF0u), 100u);  // limited to the capacity, without overflow
    // The refused Seek(101) still reaches the hook, with the old position 100. An override
    // therefore sees targets that are already checked, and may see the same one twice.
    EXPECT_EQ(w.calls, (std::vector<uint32_t>{100, 100, 40, 65, 100}));
    EXPECT_FLOAT_EQ(w.GetPositionSeconds(), 0.1f);
    EXPECT_FLOAT_EQ(w.SeekSeconds(0.05f), 0.05f);
    EXPECT_EQ(w.GetPosition(), 50u);
    EXPECT_FLOAT_EQ(w.SeekSeconds(0.5f), 0.05f);  // 500 frames: refused, stays at 50
    // Rewind also resets the energy position. Otherwise energy added after a rewind would skip the
    // frames in front of the old position.
    w.m_EnergyPosition = 30;
    EXPECT_EQ(w.Rewind(), 0u);
    EXPECT_EQ(w.m_EnergyPosition, 0u);
    EXPECT_EQ(w.calls.back(), 0u);
}

// The whole span as the time-series view hands it over: the seconds of its first and last
// column, which stand for the first and the last frame.
TEST(TWaveData, SelectionReachingTheLastFrameTakesItIn) {
    for (uint32_t rate : {8000u, 44100u, 48000u, 96000u}) {
        // 8, 14, 27 and 53 frames: rate x the last frame's time truncates to the frame before it.
        for (uint32_t length : {1u, 2u, 3u, 8u, 14u, 27u, 53u, 4095u, 4096u, 100001u, 441000u, 480000u, 4800001u}) {
            TWaveData w(length, Format(1, 2, false, rate));
            w.m_Length = length;
            // Single precision is coarse for long buffers. At 8000 Hz, 4800001 frames end at 600
            // s, where neighbouring floats lie about 0.00006 s apart, almost half a frame. One
            // step down gives frame 4799999.5, which truncates to the frame before the last.
            const float last = float(w.FramesToSeconds(length - 1));
            // the column map's own sum may land a step either side of that time
            for (float end : {last, std::nextafter(last, 0.0f), std::nextafter(last, 1e9f)}) {
                uint32_t first = 99, past = 99;
                w.SelectionToFrames(0.0f, end, &first, &past);
                // With one frame the last time is 0, so an end of 0 is an empty selection. The
                // step upwards from 0 is a tiny positive time, and that one does select the frame.
                if (length == 1 && end <= 0.0f) {  // first and last column are one time: nothing
                    EXPECT_EQ(past, first) << rate;
                    continue;
                }
                EXPECT_EQ(first, 0u) << rate << " " << length;
                // The end is exclusive, so the last frame, length - 1, is included exactly when
                // past equals length.
                EXPECT_EQ(past, length) << rate << " " << length << " " << end;
            }
        }
    }
    TWaveData w(480000, Format(1, 2, false, 48000));
    w.m_Length = 480000;
    // The snap to the end must apply to the last frame's time and nowhere else. 479998 / 48000 s
    // lies one frame before it and stays 479998, and 11 s gives 528000 although the data ends at
    // 480000, so a caller has to expect a result beyond the length.
    const struct {
        float start, end;
        uint32_t first, last;  // [first, last)
    } cases[] = {
        {0.5f, 1.5f, 24000, 72000},             // inside the data: the end frame stays out
        {0.5f, 479998.0f / 48000, 24000, 479998},  // ending before the last frame
        {0.5f, 11.0f, 24000, 528000},           // past the data: left as it is
        {0.0f, 0.0f, 0, 0},                     // no selection
        {5.0f, 5.0f, 240000, 240000},
    };
    for (const auto& c : cases) {
        uint32_t first = 0, last = 0;
        w.SelectionToFrames(c.start, c.end, &first, &last);
        EXPECT_EQ(first, c.first) << c.start << " " << c.end;
        EXPECT_EQ(last, c.last) << c.start << " " << c.end;
    }
}

TEST(TWaveData, TimeAndSizeConversions) {
    TWaveData w(1000, Format(2, 3, false, 44100));
    // Set directly instead of by 882 writes; 882 / 44100 is 0.02 s. The duration follows the
    // length and not the capacity of 1000.
    w.m_Length = 882;
    EXPECT_FLOAT_EQ(w.GetDuration(), 0.02f);
    EXPECT_EQ(w.BytesToFrames(600), 100u);
    EXPECT_EQ(w.BytesToFrames(605), 100u);  // integer division
    EXPECT_DOUBLE_EQ(w.FramesToSeconds(44100 * 3), 3.0);
    EXPECT_DOUBLE_EQ(w.FramesToStampedSeconds(22050), 0.5);
    // 3600.25 is exact in binary, so storing it as a float loses nothing and the sum 3600.75 can
    // be compared in double.
    w.m_TimeOffset = 3600.25f;
    EXPECT_DOUBLE_EQ(w.FramesToStampedSeconds(22050), 0.5);  // offset not in use
    w.m_bUseTimeOffset = 1;
    EXPECT_DOUBLE_EQ(w.FramesToStampedSeconds(22050), 3600.75);
    // Fractions of a frame are dropped: 2.5e-5 s is 1.1 frames and gives 1, while 1e-5 s is 0.44
    // and gives 0. Converting a negative, NaN or too large float to an unsigned integer is
    // undefined in C++, so those are caught before the cast: 0 for the first two and the largest
    // count for the last.
    const struct {
        float seconds;
        uint32_t frames;
    } cases[] = {
        {1.0f, 44100},       {0.1f, 4410}, {2.5e-5f, 1},
        {1e-5f, 0},          {-1.0f, 0},   {std::numeric_limits<float>::quiet_NaN(), 0},
        {1e9f, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) EXPECT_EQ(w.SecondsToFrames(c.seconds), c.frames) << c.seconds;
    // Single precision: 44100 x 0.3f is 13229.99951... as a float product, truncated.
    EXPECT_EQ(w.SecondsToFrames(0.3f), uint32_t(44100.0f * 0.3f));
    // A rate of 0 (set behind the format's back) gives 0 instead of dividing by it.
    w.m_Format.SamplingRate = 0;
    EXPECT_EQ(w.GetDuration(), 0.0f);
    EXPECT_EQ(w.FramesToSeconds(10), 0.0);
    EXPECT_EQ(w.FramesToStampedSeconds(10), 0.0);
    EXPECT_EQ(w.GetPositionSeconds(), 0.0f);
}

TEST(TWaveData, TimeStampAndMetadataTravelWithTheBuffer) {
    TWaveData w(10, Format(1, 2, false, 48000));
    EXPECT_EQ(sizeof(w.m_Metadata), 2000u);
    w.m_bHasTimeStamp = 1;
    w.m_TimeStamp = 1766053800;  // large enough to need 64 bits after 2038 too
    w.m_TimeOffset = 45000.125f;
    w.m_bHasMetadata = 1;
    std::strcpy(w.m_Metadata, "Test rig 4, microphone A");
    EXPECT_EQ(w.m_TimeStamp, int64_t(1766053800));
    EXPECT_STREQ(w.m_Metadata, "Test rig 4, microphone A");
    // The buffer is padded with zeros behind the text.
    for (unsigned i = std::strlen(w.m_Metadata); i < sizeof(w.m_Metadata); ++i) ASSERT_EQ(w.m_Metadata[i], 0);
    w.m_bUseTimeOffset = 1;
    // One second of frames plus the offset. 45000.125 has an exact float form, which is why the
    // result can be tested in double.
    EXPECT_DOUBLE_EQ(w.FramesToStampedSeconds(48000), 45001.125);
}

TEST(TWaveData, ResizeGrowsWithSilenceAndShrinksKeepingTheFront) {
    // The 8-bit round shows whether the added part is filled with the zero level: zeroed bytes
    // would pass in 16 bits but read as -0.996 in 8 bits.
    for (unsigned bytes : {1u, 2u}) {
        SCOPED_TRACE(bytes);
        TWaveData w(4, Format(2, bytes));
        for (uint32_t f = 0; f < 4; ++f) {
            w.WriteSample(f, 0, float(10 + f));
            w.WriteSample(f, 1, float(20 + f));
        }
        ASSERT_TRUE(w.Resize(6));
        EXPECT_EQ(w.m_FrameCapacity, 6u);
        EXPECT_EQ(w.m_ByteCapacity, 6u * 2 * bytes);
        for (uint32_t f = 0; f < 4; ++f) {
            EXPECT_EQ(w.ReadSample(f, 0, false), float(10 + f));
            EXPECT_EQ(w.ReadSample(f, 1, false), float(20 + f));
        }
        for (uint32_t f = 4; f < 6; ++f)
            for (int c = 0; c < 2; ++c) EXPECT_EQ(w.ReadSample(f, c, true), 0.0f);  // added frames are silent
        EXPECT_EQ(w.GetPosition(), 4u);
        EXPECT_EQ(w.GetLength(), 4u);
        ASSERT_TRUE(w.Resize(2));
        EXPECT_EQ(w.m_FrameCapacity, 2u);
        EXPECT_EQ(w.m_ByteCapacity, 2u * 2 * bytes);
        EXPECT_EQ(w.GetPosition(), 2u);  // cut to the capacity
        EXPECT_EQ(w.GetLength(), 2u);
        EXPECT_EQ(w.ReadSample(1, 1, false), 21.0f);
        // Frame 2 held 22 before the cut. It now lies outside, so the read gives the zero level
        // and not the old sample.
        EXPECT_EQ(w.ReadSample(2, 1, false), float(w.m_Format.ZeroLevel));
        const uint8_t* block = w.m_pData;
        ASSERT_TRUE(w.Resize(2));  // same size: nothing happens
        EXPECT_EQ(w.m_pData, block);
    }
}

TEST(TWaveData, BuffersOfMegabytesKeepEverySampleThroughResizesAcrossTwoMegabytes) {
    // Stereo 16-bit: 524288 frames are 2 MB, where storage moves from the heap to mapped pages.
    struct Step {
        uint32_t frames;
        bool failAllocation;
    };
    // The steps cross the 524288-frame mark in both directions, also resize between two sizes
    // above it, and end on the mark and one frame below. The failing step is a shrink from 900000
    // to 800000, which must succeed without a new block.
    const Step steps[] = {{200000, false}, {700000, false}, {600000, false}, {300000, false},
                          {900000, false}, {800000, true},  {524288, false}, {524287, false}};
    // The two channels differ by 3 modulo 20000 and the pattern repeats after 20000 frames, so
    // swapped channels or a copy shifted by a few frames are noticed. Frame 0 holds -10000 on the
    // left and -9997 on the right.
    auto value = [](uint32_t f, int c) { return float(int((f * 7 + uint32_t(c) * 3) % 20000) - 10000); };
    TWaveData w(100000, Format(2, 2));
    ASSERT_EQ(w.m_bError, 0);
    uint32_t written = 0;  // frames [0, written) hold the pattern, the rest silence
    for (const Step& step : steps) {
        SCOPED_TRACE(step.frames);
        // Starts at the end of the pattern, so the older frames are not written again and have to
        // survive the resizes that follow on their own.
        for (uint32_t f = written; f < w.m_FrameCapacity; ++f)
            for (int c = 0; c < 2; ++c) ASSERT_TRUE(w.WriteSample(f, c, value(f, c)));
        written = w.m_FrameCapacity;
        {
            AllocationFailureGuard fail(step.failAllocation ? 1 : 0);
            ASSERT_TRUE(w.Resize(step.frames));
        }
        ASSERT_EQ(w.m_FrameCapacity, step.frames);
        ASSERT_EQ(w.m_ByteCapacity, step.frames * 4);
        written = std::min(written, step.frames);
        // Kept frames are checked 997 apart, and once past `written` the loop goes frame by frame.
        // The stride can miss the last kept frame, where a copy that stops short would show, so
        // that one is checked separately after the loop.
        for (uint32_t f = 0; f < step.frames; f += f < written ? 997 : 1) {
            for (int c = 0; c < 2; ++c)
                ASSERT_EQ(w.ReadSample(f, c, false), f < written ? value(f, c) : 0.0f) << f << " " << c;
        }
        ASSERT_EQ(w.ReadSample(written - 1, 1, false), value(written - 1, 1));
    }
}

TEST(TWaveData, ResizeWithoutStorageAllocates) {
    TWaveData w(0, Format(1, 1));
    ASSERT_EQ(w.m_pData, nullptr);
    EXPECT_TRUE(w.Resize(0));
    EXPECT_EQ(w.m_pData, nullptr);
    ASSERT_TRUE(w.Resize(8));
    EXPECT_EQ(w.m_FrameCapacity, 8u);
    // Frames that come from Resize hold the zero level 127, unlike those of the constructor, which
    // are zero bytes.
    EXPECT_EQ(w.ReadSample(7, 0, false), 127.0f);
    EXPECT_EQ(w.m_bError, 0);
}

TEST(TWaveData, FailedResizeKeepsTheOldStorage) {
    TWaveData w(4, Format(1, 2));
    for (uint32_t f = 0; f < 4; ++f) w.WriteSample(f, 0, float(100 + f));
    const uint8_t* block = w.m_pData;
    {
        AllocationFailureGuard fail(1);
        EXPECT_FALSE(w.Resize(1000));
    }
    // The old storage is still whole and usable, so a failed grow is reported by the return value
    // alone and m_bError stays clear.
    EXPECT_EQ(w.m_bError, 0);
    EXPECT_EQ(w.m_pData, block);
    EXPECT_EQ(w.m_FrameCapacity, 4u);
    EXPECT_EQ(w.m_ByteCapacity, 8u);
    EXPECT_EQ(w.GetLength(), 4u);
    for (uint32_t f = 0; f < 4; ++f) EXPECT_EQ(w.ReadSample(f, 0, false), float(100 + f));
    // A byte count beyond 32 bits is a failed grow, not a wrapped small block.
    EXPECT_FALSE(w.Resize(0x80000000u));
    // 0x80000000 frames of 2 bytes are exactly 2^32 bytes, which wraps to 0.
    EXPECT_EQ(w.m_FrameCapacity, 4u);
    // Shrinking still works when no new block can be had.
    {
        AllocationFailureGuard fail(1);
        EXPECT_TRUE(w.Resize(2));
    }
    EXPECT_EQ(w.m_FrameCapacity, 2u);
    EXPECT_EQ(w.ReadSample(1, 0, false), 101.0f);

    TWaveData empty(0, Format(1, 2));
    {
        AllocationFailureGuard fail(1);
        EXPECT_FALSE(empty.Resize(10));
    }
    // Here the failure leaves the object without storage, the same state as a failed construction,
    // and so m_bError is set as it is there.
    EXPECT_EQ(empty.m_bError, 1);
    EXPECT_EQ(empty.m_pData, nullptr);
    EXPECT_EQ(empty.m_FrameCapacity, 0u);
}

TEST(TWaveData, SilenceAndFillZeroWriteTheZeroLevel) {
    TWaveData w(10, Format(2, 1));
    w.Silence();
    for (uint32_t i = 0; i < w.m_ByteCapacity; ++i) ASSERT_EQ(w.m_pData[i], 127);
    // 7 is neither 0 nor the zero level, so frames that FillZero passes over can be told from
    // those it fills.
    std::memset(w.m_pData, 7, w.m_ByteCapacity);
    w.m_bModified = 0;
    w.Seek(2);
    w.FillZero(2, 50);  // end limited to the capacity
    for (uint32_t f = 0; f < 10; ++f)
        for (int c = 0; c < 2; ++c) EXPECT_EQ(w.ReadSample(f, c, false), f < 2 ? 7.0f : 127.0f);
    EXPECT_EQ(w.GetLength(), 10u);
    // The fill moves the position one step per frame: from 2, eight frames lead to 10. Without the
    // Seek it would end at 8.
    EXPECT_EQ(w.GetPosition(), 10u);
    EXPECT_EQ(w.m_bModified, 1);

    TWaveData s(10, Format(1, 2));
    s.m_bModified = 0;
    // An empty range and one that starts past the capacity change neither the flag nor the length.
    s.FillZero(5, 5);
    s.FillZero(11, 20);
    EXPECT_EQ(s.m_bModified, 0);
    EXPECT_EQ(s.GetLength(), 0u);
    s.FillZero(1, 4);
    // The length reaches the end of the filled range, 4, while the position has counted three
    // writes from 0.
    EXPECT_EQ(s.GetLength(), 4u);
    EXPECT_EQ(s.GetPosition(), 3u);  // one frame per write from where it stood
}

TEST(TWaveData, BlockCopiesFollowTheChannelRules) {
    TWaveData w(6, Format(2, 2));
    for (uint32_t f = 0; f < 6; ++f) {
        w.WriteSample(f, 0, float(f));
        w.WriteSample(f, 1, float(-100 - int(f)));
    }
    int16_t left[3], right[3], both[6];
    // Channels 0 and 1 pick one sample out of each frame, so three frames fill three values.
    // Channel 2 stands for whole frames and needs room for six.
    ASSERT_TRUE(w.ReadBlock(left, 2, 3, 0));
    ASSERT_TRUE(w.ReadBlock(right, 2, 3, 1));
    ASSERT_TRUE(w.ReadBlock(both, 2, 3, 2));
    EXPECT_EQ(std::vector<int16_t>(left, left + 3), (std::vector<int16_t>{2, 3, 4}));
    EXPECT_EQ(std::vector<int16_t>(right, right + 3), (std::vector<int16_t>{-102, -103, -104}));
    EXPECT_EQ(std::vector<int16_t>(both, both + 6), (std::vector<int16_t>{2, -102, 3, -103, 4, -104}));

    const uint32_t position = w.GetPosition(), length = w.GetLength();
    w.m_bModified = 0;
    const int16_t in[2] = {1000, 2000};
    ASSERT_TRUE(w.WriteBlock(in, 4, 2, 1));
    EXPECT_EQ(w.ReadSample(4, 1, false), 1000.0f);
    EXPECT_EQ(w.ReadSample(5, 1, false), 2000.0f);
    EXPECT_EQ(w.ReadSample(5, 0, false), 5.0f);
    EXPECT_EQ(w.m_bModified, 1);
    // Unlike WriteSample, a block write moves neither the position nor the length, so a caller
    // that adds frames this way has to look after both.
    EXPECT_EQ(w.GetPosition(), position);
    EXPECT_EQ(w.GetLength(), length);
    const int16_t frames[4] = {7, 8, 9, 10};
    ASSERT_TRUE(w.WriteBlock(frames, 0, 2, 2));
    EXPECT_EQ(w.ReadSample(1, 0, false), 9.0f);
    EXPECT_EQ(w.ReadSample(1, 1, false), 10.0f);

    // Any channel of a mono buffer copies whole frames.
    TWaveData mono(4, Format(1, 3));
    for (uint32_t f = 0; f < 4; ++f) mono.WriteSample(f, 0, float(f) - 2.0f);
    uint8_t m0[6], m1[6];
    ASSERT_TRUE(mono.ReadBlock(m0, 1, 2, 0));
    ASSERT_TRUE(mono.ReadBlock(m1, 1, 2, 1));
    EXPECT_EQ(std::memcmp(m0, m1, 6), 0);
    // Frame 1 of 24-bit mono starts at byte 3, and two frames are 6 bytes.
    EXPECT_EQ(std::memcmp(m0, mono.m_pData + 3, 6), 0);
}

TEST(TWaveData, ChannelBlocksOfStereoBuffersCopyEverySampleOfEveryWidth) {
    // Random bytes in every sample (the extreme values and sign bits included), read one channel
    // at a time in runs that start anywhere and end in the middle of the copy's vectors.
    struct Case {
        unsigned bytes;
        bool isFloat;
    };
    for (const Case& c : {Case{1, false}, Case{2, false}, Case{3, false}, Case{4, false}, Case{4, true}}) {
        TWaveData w(300, Format(2, c.bytes, c.isFloat));
        ASSERT_FALSE(w.m_bError);
        // The product wraps modulo 2^32, which is defined for unsigned numbers, so the bytes look
        // random but are the same on each run.
        for (uint32_t i = 0; i < w.m_ByteCapacity; ++i) w.m_pData[i] = uint8_t((i * 2654435761u) >> 13);
        for (int channel : {0, 1}) {
            for (uint32_t start : {0u, 3u}) {
                // The counts lie on and around multiples of 4, 8 and 16, so both the wide steps
                // and the leftover samples of a copy are used. 297 frames from frame 3 end exactly
                // at the capacity, where a read beyond the run would leave the buffer.
                for (uint32_t count : {0u, 1u, 3u, 4u, 7u, 8u, 15u, 16u, 17u, 33u, 297u}) {
                    SCOPED_TRACE(testing::Message()
                                 << c.bytes << " bytes, channel " << channel << ", " << start << "+" << count);
                    // Eight marker bytes follow the run; they must come back as 0xEE.
                    std::vector<uint8_t> out(size_t(count) * c.bytes + 8, 0xEE);
                    ASSERT_TRUE(w.ReadBlock(out.data(), start, count, channel));
                    std::vector<uint8_t> expected;
                    for (uint32_t f = start; f < start + count; ++f) {
                        const std::vector<uint8_t> sample = StoredBytes(w, f, channel);
                        expected.insert(expected.end(), sample.begin(), sample.end());
                    }
                    expected.insert(expected.end(), 8, 0xEE);  // nothing written past the run
                    // Bytes are compared and not values, because some of these patterns are NaN as
                    // floats, and NaN is unequal to itself.
                    EXPECT_EQ(out, expected);
                }
            }
        }
    }
}

TEST(TWaveData, BlockCopiesOutsideTheCapacityAreRefused) {
    TWaveData w(10, Format(2, 2));
    // Room for 20 whole stereo frames, more than the ten that the largest accepted copy moves.
    int16_t dst[40];
    for (auto& v : dst) v = 0x5A5A;
    const struct {
        uint32_t start, count;
        int channel;
        bool ok;
    } cases[] = {
        {0, 10, 2, true}, {9, 1, 0, true},   {10, 0, 1, true},           {0, 11, 2, false},
        {5, 6, 0, false}, {1, 10, 1, false}, {0xFFFFFFFFu, 2, 2, false},  // start + count wraps in 32 bits
        {0, 2, 3, false}, {0, 2, -1, false},
    };
    // 0xFFFFFFFF + 2 is 1 in 32 bits and would pass a plain comparison with the capacity of 10. An
    // empty run at frame 10 is accepted, since it touches nothing.
    for (const auto& c : cases) {
        EXPECT_EQ(w.ReadBlock(dst, c.start, c.count, c.channel), c.ok) << c.start << "+" << c.count;
        EXPECT_EQ(w.WriteBlock(dst, c.start, c.count, c.channel), c.ok) << c.start << "+" << c.count;
    }
    // A refused read leaves dst untouched.
    TWaveData x(10, Format(1, 2));
    // Filled again, because the accepted reads above have overwritten the pattern.
    for (auto& v : dst) v = 0x5A5A;
    EXPECT_FALSE(x.ReadBlock(dst, 1, 10, 0));
    for (auto v : dst) ASSERT_EQ(v, 0x5A5A);
}

}  // namespace
