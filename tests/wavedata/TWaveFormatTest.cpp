/*
 * Checks how TWaveFormat turns a rate, a channel count, a byte width and a float flag into a
 * sample range, zero level and bit depth. Tables of inputs and expected values drive most tests,
 * with a fresh format built for each row so that nothing carries over between rows. The
 * constructor test instead reuses one object, because there the change from one kind to another is
 * what matters.
 */
#include <gtest/gtest.h>

#include "wavedata/TWaveFormat.h"

namespace {

struct SetCase {
    // Inputs are wider than the 16-bit fields they end up in, so a row can pass a count such as
    // 65537 that would not fit the stored type.
    uint32_t rate;
    unsigned channels;
    unsigned bytes;
    bool isFloat;
    // expected
    uint32_t rateOut;
    uint16_t channelsOut;
    uint16_t bytesOut;
    uint16_t bits;
    int32_t max;
    // Signed ranges are symmetric: 16 bits stop at -32767, not -32768. One-byte samples are
    // unsigned, so their minimum is 0 and silence sits at 127.
    int32_t min;
    int32_t zero;
    uint8_t floatOut;
};

TEST(TWaveFormat, SetClampsAndDerivesTheTable) {
    const SetCase cases[] = {
        // Clamps: rate 0, channels 0 or above 2, bytes 0 or above 4; float only for 4 bytes.
        {0, 0, 0, true, 48000, 1, 2, 16, 32767, -32767, 0, 0},
        {44100, 2, 1, true, 44100, 2, 1, 8, 255, 0, 127, 0},
        {96000, 3, 5, false, 96000, 1, 2, 16, 32767, -32767, 0, 0},
        {8000, 65537, 65538, false, 8000, 1, 2, 16, 32767, -32767, 0, 0},
        // The derived table, one row per stored form.
        {22050, 1, 1, false, 22050, 1, 1, 8, 255, 0, 127, 0},
        {48000, 2, 2, false, 48000, 2, 2, 16, 32767, -32767, 0, 0},
        {192000, 2, 3, false, 192000, 2, 3, 24, 8388607, -8388607, 0, 0},
        {48000, 1, 4, false, 48000, 1, 4, 32, 2147483647, -2147483647, 0, 0},
        {48000, 2, 4, true, 48000, 2, 4, 32, 1, -1, 0, 1},
        {48000, 1, 3, true, 48000, 1, 3, 24, 8388607, -8388607, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " ch, " << c.bytes << " bytes, float "
                                        << c.isFloat);
        TWaveFormat f;
        f.Set(c.rate, c.channels, c.bytes, c.isFloat);
        EXPECT_EQ(f.SamplingRate, c.rateOut);
        EXPECT_EQ(f.NumChannels, c.channelsOut);
        EXPECT_EQ(f.GetChannels(), c.channelsOut);
        EXPECT_EQ(f.BytesPerSample, c.bytesOut);
        EXPECT_EQ(f.BitsPerSample, c.bits);
        EXPECT_EQ(f.MaxSample, c.max);
        EXPECT_EQ(f.MinSample, c.min);
        EXPECT_EQ(f.ZeroLevel, c.zero);
        EXPECT_EQ(f.IsFloat, c.floatOut);
    }
}

TEST(TWaveFormat, ConstructorIsSetWithoutFloatAndDefaultIs48kMono16) {
    // Four bytes without the flag means integer samples, hence a maximum of 2147483647 rather than
    // the float form's 1.
    TWaveFormat four(44100, 2, 4);
    EXPECT_EQ(four.IsFloat, 0);
    EXPECT_EQ(four.MaxSample, 2147483647);
    // Value-initialised members of settings records get the same default.
    struct Holder {
        TWaveFormat format;
        int other;
    };
    Holder holder{};
    EXPECT_EQ(holder.format.MaxSample, 32767);
    TWaveFormat def;
    EXPECT_EQ(def.SamplingRate, 48000u);
    EXPECT_EQ(def.NumChannels, 1);
    EXPECT_EQ(def.BytesPerSample, 2);
    // Set re-derives every field, so a format can change kind.
    four.Set(44100, 2, 4, true);
    EXPECT_EQ(four.IsFloat, 1);
    EXPECT_EQ(four.MaxSample, 1);
    // Going from float to one byte moves the zero level from 0 to 127 and the minimum from -1 to
    // 0, so a stale field would show.
    four.Set(44100, 2, 1, false);
    EXPECT_EQ(four.ZeroLevel, 127);
    EXPECT_EQ(four.MinSample, 0);
}

TEST(TWaveFormat, HalfRangeIsTheNormalisingDivisor) {
    const struct {
        unsigned bytes;
        bool isFloat;
        // Half the distance from minimum to maximum: (255 - 0) / 2 = 127.5 for one byte, which
        // integer division would cut to 127. For four-byte integers that distance exceeds int32_t,
        // so it cannot be taken in 32 bits.
        double half;
    } cases[] = {
        {1, false, 127.5}, {2, false, 32767.0}, {3, false, 8388607.0}, {4, false, 2147483647.0}, {4, true, 1.0},
    };
    for (const auto& c : cases) {
        TWaveFormat f;
        f.Set(48000, 1, c.bytes, c.isFloat);
        EXPECT_DOUBLE_EQ(f.GetHalfRange(), c.half) << c.bytes << " bytes";
    }
}

TEST(TWaveFormat, SignExtend24OnlyInThreeByteFormats) {
    const struct {
        unsigned bytes;
        // A 24-bit pattern in the low bits of the integer. With bit 23 set the result is the input
        // less 16777216, so 16777214 gives -2.
        int32_t in;
        int32_t out;
    } cases[] = {
        {3, 8388608, -8388608},  // bit 23 set: the most negative 24-bit value
        {3, 16777215, -1},
        {3, 8388607, 8388607},  // bit 23 clear: unchanged
        {3, 0, 0},
        {3, 0x00FFFFFE, -2},
        {2, 8388608, 8388608},  // other formats leave the value alone
        {4, 8388608, 8388608},
        {1, 16777215, 16777215},
    };
    for (const auto& c : cases) {
        TWaveFormat f(48000, 1, c.bytes);
        EXPECT_EQ(f.SignExtend24(c.in), c.out) << c.bytes << " bytes, " << c.in;
    }
}

}  // namespace
