// An analysis block's samples as the numbers a spectrum transforms: the stored value less the
// zero level in each sample width, padding past the block, and the running peak's measure.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/ConvertBlockToFloat.h"
#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"
#include "analysis/TSpectralData.h"
#include "wavedata/TSampleBlock.h"

namespace {

constexpr uint32_t kFft = 32;

// A spectrum of kFft points for a format, its input buffer filled with a marker value.
struct Spectrum {
    explicit Spectrum(const TWaveFormat& format) : data(Settings(format), ScalingSettings{}, 0, false) {
        for (uint32_t i = 0; i < kFft; ++i) data.m_pWork[i] = -12345.0f;
    }
    static FftSettings Settings(const TWaveFormat& format) {
        FftSettings fft;
        fft.Format = format;
        fft.FFTsize = int32_t(kFft);
        return fft;
    }
    std::vector<float> Input() const { return std::vector<float>(data.m_pWork, data.m_pWork + kFft); }
    TSpectralData data;
};

// A block of `stored` samples given as their little-endian bytes, `width` bytes each.
std::unique_ptr<TSampleBlock> BlockOf(const TWaveFormat& format, const std::vector<uint32_t>& stored,
                                      uint32_t ratio = 1) {
    auto block = std::make_unique<TSampleBlock>(uint32_t(stored.size()), format, ratio, false);
    for (size_t i = 0; i < stored.size(); ++i)
        std::memcpy(block->m_pSamples + i * format.BytesPerSample, &stored[i], format.BytesPerSample);
    return block;
}

uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

TWaveFormat Format(unsigned bytes, bool isFloat = false) {
    TWaveFormat format;
    format.Set(48000, 1, bytes, isFloat);
    return format;
}

TEST(ConvertBlockToFloat, EachWidthGivesTheStoredValueLessTheZeroLevel) {
    struct Row {
        const char* name;
        TWaveFormat format;
        std::vector<uint32_t> stored;
        std::vector<float> expected;
    } rows[] = {
        {"8-bit: 127 is silence, the byte reads 0 to 255", Format(1), {127, 127, 0, 255, 128}, {0, 0, -127, 128, 1}},
        {"16-bit, signed", Format(2), {0x0000, 0x7FFF, 0x8000, 0xFFFF, 0x0001}, {0, 32767, -32768, -1, 1}},
        {"24-bit, sign-extended from bit 23",
         Format(3),
         {0x000000, 0x7FFFFF, 0x800000, 0xFFFFFF, 0x000100},
         {0, 8388607, -8388608, -1, 256}},
        {"32-bit integers",
         Format(4),
         {0x00000000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x00010000},
         {0, 2147483647.0f, -2147483648.0f, -1, 65536}},
        {"32-bit floats",
         Format(4, true),
         {FloatBits(0.0f), FloatBits(0.5f), FloatBits(-1.0f), FloatBits(1e-6f), FloatBits(0.25f)},
         {0.0f, 0.5f, -1.0f, 1e-6f, 0.25f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Spectrum spectrum(row.format);
        std::vector<uint32_t> stored = row.stored;
        std::vector<float> expected = row.expected;
        // A whole block, repeating the row's samples.
        while (stored.size() < kFft) {
            stored.push_back(row.stored[stored.size() % row.stored.size()]);
            expected.push_back(row.expected[expected.size() % row.expected.size()]);
        }
        auto block = BlockOf(row.format, stored);
        ConvertBlockToFloat(&spectrum.data, block.get());
        EXPECT_EQ(spectrum.Input(), expected);
    }
}

TEST(ConvertBlockToFloat, SixteenBitBlocksOfAnyLengthGiveEverySampleLessTheZeroLevel) {
    // Lengths that end the eight-sample steps anywhere, blocks longer than the transform, and zero
    // levels that move the extremes of the 16-bit range, against the definition sample by sample.
    for (int32_t zeroLevel : {0, 127, -20000, 30000}) {
        for (uint32_t samples : {0u, 1u, 7u, 8u, 9u, 15u, 17u, 31u, 32u, 40u}) {
            SCOPED_TRACE(std::to_string(zeroLevel) + " zero level, " + std::to_string(samples) + " samples");
            TWaveFormat format = Format(2);
            format.ZeroLevel = zeroLevel;
            std::vector<uint32_t> stored(samples);
            for (uint32_t i = 0; i < samples; ++i) stored[i] = (i * 40503u + 0x7FF0u * (i % 3)) & 0xFFFFu;
            if (samples > 2) {
                stored[1] = 0x8000;
                stored[2] = 0x7FFF;
            }
            std::vector<float> expected(kFft, 0.0f);
            for (uint32_t i = 0; i < samples && i < kFft; ++i)
                expected[i] = float(int32_t(int16_t(uint16_t(stored[i]))) - zeroLevel);
            Spectrum spectrum(format);
            auto block = BlockOf(format, stored);
            ConvertBlockToFloat(&spectrum.data, block.get());
            EXPECT_EQ(spectrum.Input(), expected);
        }
    }
}

TEST(ConvertBlockToFloat, AShortBlockIsPaddedWithZerosAndNothingHappensWithoutAnObject) {
    const TWaveFormat format = Format(1);
    Spectrum spectrum(format);
    auto block = BlockOf(format, {255, 0, 127});
    ConvertBlockToFloat(&spectrum.data, block.get());
    std::vector<float> expected(kFft, 0.0f);  // 0.0, not the zero level, past the block
    expected[0] = 128;
    expected[1] = -127;
    EXPECT_EQ(spectrum.Input(), expected);

    Spectrum untouched(format);
    ConvertBlockToFloat(&untouched.data, nullptr);
    ConvertBlockToFloat(nullptr, block.get());
    EXPECT_EQ(untouched.Input(), std::vector<float>(kFft, -12345.0f));
}

TEST(BlockPeakMagnitude, IsTheLargestDistanceFromTheZeroLevelOverTheOutputSamples) {
    // A 16-bit format whose zero level lies far from silence: differences beyond the 16-bit
    // range wrap as signed 16-bit values.
    TWaveFormat lowZero = Format(2);
    lowZero.ZeroLevel = -20000;
    struct Row {
        const char* name;
        TWaveFormat format;
        std::vector<uint32_t> stored;
        uint32_t ratio;
        float expected;
    } rows[] = {
        {"8-bit: 0 lies 127 below silence", Format(1), {127, 200, 0, 130}, 1, 127},
        {"16-bit: the most negative value", Format(2), {0x0010, 0x8000, 0x7FFF}, 1, 32768},
        {"24-bit", Format(3), {0x000010, 0xF00000, 0x0FFFFF}, 1, 1048576},
        {"float", Format(4, true), {FloatBits(0.25f), FloatBits(-0.75f)}, 1, 0.75f},
        // With decimation by 2 (no filter) only the first half holds output samples.
        {"decimated: the second half does not count", Format(2), {0x0100, 0x0200, 0x7000, 0x7000}, 2, 512},
        {"16-bit: 32767 above a zero level of -20000 wraps to -12769", lowZero, {0x7FFF, 0x7FFF}, 1, 12769},
        {"16-bit: the unwrapped distance wins when it is larger", lowZero, {0x7FFF, 0x0000}, 1, 20000},
        {"32-bit: the largest distance rounds as each one does",
         Format(4),
         {0x7FFFFFC0, 0x80000001, 0x10},
         1,
         2147483648.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(BlockPeakMagnitude(*BlockOf(row.format, row.stored, row.ratio)), row.expected);
    }
}

}  // namespace
