// The sample-form operations over whole runs of samples, against the plain loops written here:
// the largest distance from the zero level that the level meters read (every sample decoded,
// its distance taken in double), the range of a run that the time series draws, and the stores
// of a run of values (each as one sample is stored), byte for byte. Every sample form, one
// channel of interleaved frames, the extremes of each range, NaN, infinite and subnormal
// values, and lengths that end the vector steps anywhere.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "tests/wavedata/WaveFileTestSupport.h"
#include "wavedata/SampleForm.h"

namespace {

using namespace wavetest;

double PlainLargestDeviation(const uint8_t* first, size_t stride, uint32_t count, const TWaveFormat& f) {
    double peak = 0.0;
    for (uint32_t i = 0; i < count; ++i)
        peak = std::max(peak, std::fabs(DecodeSample(first + size_t(i) * stride, f) - f.ZeroLevel));
    return peak;
}

void StoreFloat(uint8_t* p, float value) { std::memcpy(p, &value, sizeof value); }

TEST(ScanLargestDeviation, MatchesThePlainLoopForEverySampleFormAndLength) {
    const TWaveFormat formats[] = {Format(48000, 1, 1), Format(48000, 1, 2), Format(48000, 2, 2),
                                   Format(48000, 1, 3), Format(48000, 1, 4), Format(48000, 2, 4, true)};
    std::mt19937 random(7);
    for (const TWaveFormat& f : formats) {
        const size_t stride = size_t(f.NumChannels) * f.BytesPerSample;
        for (uint32_t count : {0u, 1u, 2u, 7u, 8u, 15u, 16u, 17u, 31u, 33u, 100u, 4097u}) {
            // Quiet samples with one loud sample (or none) somewhere: the scan must find the one
            // sample that decides, at any position from the vectors to the last few left over.
            for (int trial = 0; trial < 6; ++trial) {
                SCOPED_TRACE(testing::Message() << int(f.BytesPerSample) << " bytes, " << int(f.NumChannels)
                                                << " channels, " << count << " samples, trial " << trial);
                std::vector<uint8_t> data = Frames(f, std::max(count, 1u), 1 + trial);
                if (trial >= 2) {
                    for (uint32_t i = 0; i < count; ++i)
                        EncodeSampleClipped(&data[i * stride], f, f.ZeroLevel + double(random() % 5) - 2.0);
                }
                if (trial >= 3 && count > 0) {
                    const uint32_t at = random() % count;
                    const double extreme = trial == 3 ? f.MaxSample : trial == 4 ? double(f.MinSample) - 1.0 : 0.0;
                    EncodeSampleClipped(&data[at * stride], f, f.IsFloat && trial == 3 ? 0.75 : extreme);
                }
                EXPECT_EQ(ScanLargestDeviation(data.data(), stride, count, f),
                          PlainLargestDeviation(data.data(), stride, count, f));
            }
        }
    }
}

TEST(ScanLargestDeviation, FloatSamplesPassOverNaNAndKeepInfinitiesAndSubnormals) {
    const TWaveFormat f = Format(48000, 1, 4, true);
    struct Row {
        const char* name;
        std::vector<float> samples;
        double expected;
    } rows[] = {
        {"NaN first and last", {std::nanf(""), 0.25f, -0.5f, std::nanf("")}, 0.5},
        {"only NaN", {std::nanf(""), std::nanf("")}, 0.0},
        {"an infinity",
         {0.5f, -std::numeric_limits<float>::infinity(), 0.25f},
         std::numeric_limits<double>::infinity()},
        {"subnormals",
         {std::numeric_limits<float>::denorm_min(), -2 * std::numeric_limits<float>::denorm_min()},
         2 * double(std::numeric_limits<float>::denorm_min())},
        {"negative zero", {-0.0f, 0.0f}, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> data(row.samples.size() * 4);
        for (size_t i = 0; i < row.samples.size(); ++i) StoreFloat(&data[i * 4], row.samples[i]);
        const uint32_t count = uint32_t(row.samples.size());
        EXPECT_EQ(ScanLargestDeviation(data.data(), 4, count, f), row.expected);
        EXPECT_EQ(ScanLargestDeviation(data.data(), 4, count, f), PlainLargestDeviation(data.data(), 4, count, f));
    }
}

TEST(ScanLargestDeviation, SixteenBitExtremesAnywhereInALongBlock) {
    // The most negative value lies one step further from silence than the most positive one.
    const TWaveFormat f = Format(48000, 1, 2);
    const uint32_t count = 65536;
    for (uint32_t at : {0u, 1u, 15u, 16u, 8191u, count - 17, count - 1}) {
        for (double extreme : {-32768.0, 32767.0, -1.0}) {
            SCOPED_TRACE(testing::Message() << at << " " << extreme);
            std::vector<uint8_t> data(count * 2, 0);
            EncodeSampleClipped(&data[at * 2], f, extreme);
            EXPECT_EQ(ScanLargestDeviation(data.data(), 2, count, f), std::fabs(extreme));
        }
    }
}

TEST(ScanMinMax, RangesMatchThePlainLoopFromTheFullScaleStart) {
    // The scan starts from MinSample and MaxSample, so a run that never reaches them (or no run
    // at all) gives them back; -32768 lies below MinSample.
    std::mt19937 random(5);
    const TWaveFormat formats[] = {Format(48000, 1, 2), Format(48000, 2, 2), Format(48000, 1, 1), Format(48000, 1, 3)};
    for (const TWaveFormat& f : formats) {
        const size_t stride = size_t(f.NumChannels) * f.BytesPerSample;
        const uint32_t frames = 300;
        std::vector<uint8_t> data = Frames(f, frames, 3);
        EncodeSampleClipped(&data[100 * stride], f, -32768.0);
        for (int run = 0; run < 200; ++run) {
            // The first runs start at the sample below MinSample, the rest anywhere.
            const uint32_t start = run < 20 ? 100 : random() % frames;
            const uint32_t end = run < 20 ? start + uint32_t(run) : random() % (frames + 1);
            const uint32_t stop = std::min(end, frames);
            double hi = f.MinSample, lo = f.MaxSample;
            for (uint32_t i = start; i < stop; ++i) {
                hi = std::max(hi, DecodeSample(&data[i * stride], f));
                lo = std::min(lo, DecodeSample(&data[i * stride], f));
            }
            SCOPED_TRACE(testing::Message() << int(f.BytesPerSample) << " bytes [" << start << ", " << stop << ")");
            double max = 0.0, min = 0.0;
            ScanMinMax(data.data(), stride, start, stop, f, false, &max, &min);
            EXPECT_EQ(max, hi);
            EXPECT_EQ(min, lo);
        }
    }
}

TEST(EncodeSamplesClipped, StoresEachValueAsTheOneSampleStoreDoes) {
    const float inf = std::numeric_limits<float>::infinity();
    const float edges[] = {std::nanf(""),
                           -std::nanf(""),
                           inf,
                           -inf,
                           0.0f,
                           -0.0f,
                           std::numeric_limits<float>::denorm_min(),
                           -std::numeric_limits<float>::denorm_min(),
                           0.5f,
                           -0.5f,
                           0.999999f,
                           -0.999999f,
                           1.5f,
                           -1.5f,
                           126.9f,
                           127.0f,
                           255.5f,
                           256.0f,
                           32766.99f,
                           32767.0f,
                           32767.5f,
                           32768.0f,
                           -32767.5f,
                           -32768.0f,
                           -32768.5f,
                           -32769.0f,
                           8388607.5f,
                           -8388608.5f,
                           3e9f,
                           -3e9f,
                           2147483520.0f,
                           -2147483648.0f};
    std::mt19937 random(11);
    std::uniform_real_distribution<float> wide(-40000.0f, 40000.0f);
    std::vector<float> values;
    for (float e : edges) values.push_back(e);
    for (int i = 0; i < 200; ++i) values.push_back(i % 3 == 0 ? std::trunc(wide(random)) : wide(random));
    const TWaveFormat formats[] = {Format(48000, 1, 1), Format(48000, 1, 2), Format(48000, 1, 3), Format(48000, 1, 4),
                                   Format(48000, 1, 4, true)};
    for (const TWaveFormat& f : formats) {
        const size_t width = f.BytesPerSample;
        for (uint32_t count : {0u, 1u, 7u, 8u, 9u, 15u, 17u, uint32_t(values.size())}) {
            // Starting at each of a few offsets puts every value in each lane and in the rest.
            for (uint32_t offset : {0u, 1u, 3u}) {
                if (offset + count > values.size()) continue;
                SCOPED_TRACE(testing::Message() << width << " bytes, " << count << " values from " << offset);
                std::vector<uint8_t> expected(count * width + 8, 0xA5), got = expected;
                for (uint32_t i = 0; i < count; ++i) EncodeSampleClipped(&expected[i * width], f, values[offset + i]);
                EncodeSamplesClipped(got.data(), f, values.data() + offset, count);
                EXPECT_EQ(got, expected);  // the bytes past the run untouched too
            }
        }
    }
}

}  // namespace
