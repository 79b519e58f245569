// The delay finder's measurement: the FFT size by the largest delay, the units and texts, Apply
// and the typed delay, and delays measured on noise delayed here by whole and fractional frames,
// from a wave (also at its first frame) and from ring frames.
#include "utilities/DelayFinderMeasurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "support/ScriptedMessageBoxPresenter.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr uint32_t kRate = 48000;

// The size is generally the first power of two above twice the largest delay in frames. At 48000
// Hz, 500 ms is 24000 frames, twice that is 48000, and the size is 65536. The step from 8192 comes
// early, at 4028 frames instead of 4096, so 8100 Hz with its 4050 frames already needs 16384. At
// 960000 frames the size stays at 1048576, less than twice the delay.
TEST(DelayFinderMeasurementTest, FftSizeFollowsTheLargestDelay) {
    struct Row {
        uint32_t rate;
        int32_t ms;
        int32_t n;
    };
    // At 1000 Hz the largest delay in frames is the delay in ms.
    const Row rows[] = {{1000, 2047, 4096},      {1000, 2048, 8192},     {1000, 4027, 8192},
                        {1000, 4028, 16384},     {1000, 8191, 16384},    {1000, 8192, 32768},
                        {1000, 131071, 262144},  {1000, 262143, 524288}, {1000, 262144, 1048576},
                        {96000, 10000, 1048576}, {48000, 500, 65536},    {8000, 500, 8192},
                        {8100, 500, 16384}};
    for (const Row& r : rows) EXPECT_EQ(DelayFinderFftSize(r.rate, r.ms), r.n) << r.rate << " Hz, " << r.ms << " ms";
}

TEST(DelayFinderMeasurementTest, UnitsAndTexts) {
    DelayFinderSettings s = DelayFinderSettings::Defaults();
    struct Row {
        uint16_t units;
        float value;
        const char* text;
    };
    // With the default settings 10 ms corresponds to 11.3 ft, and 11.3 times 0.3048 gives the
    // 3.44424 m. A unit code outside 0 to 2 yields zero and an empty text.
    const Row rows[] = {{0, 10.0f, "10.000 msec"}, {1, 11.3f, "11.300 ft"}, {2, 3.44424f, " 3.444 m"}, {3, 0.0f, ""}};
    for (const Row& r : rows) {
        s.DisplayUnits = r.units;
        EXPECT_NEAR(DelayInUnits(10.0f, s), r.value, 1e-4f) << r.units;
        EXPECT_EQ(DelayText(10.0f, s), r.text);
    }
    EXPECT_EQ(ProcessingDelayText(2.5f), " 2.500 msec");
}

TEST(DelayFinderMeasurementTest, ApplyAndTypedDelaysAreLimited) {
    FftSettings fft = FftSettings::Defaults();
    fft.Format = TWaveFormat(kRate, 2, 2);
    // The sign picks the channel to delay and the size gives the time: -2.5 ms goes to channel 0
    // as 2.5 ms, or 120 frames at 48 kHz. A positive value goes to channel 1, and 1500 ms is cut
    // to 1000.
    ApplyMeasuredDelay(fft, -2.5f);
    EXPECT_EQ(fft.DelayChannel, 0);
    EXPECT_FLOAT_EQ(fft.DelayTimeMsec, 2.5f);
    EXPECT_EQ(fft.DelaySamples, 120);
    ApplyMeasuredDelay(fft, 1500.0f);
    EXPECT_EQ(fft.DelayChannel, 1);
    EXPECT_FLOAT_EQ(fft.DelayTimeMsec, 1000.0f);
    EXPECT_EQ(fft.DelaySamples, 48000);

    // A typed delay must not change the channel. The measured one left it at 1, so it is set to 0
    // to make that visible.
    fft.DelayChannel = 0;
    const struct {
        const char* text;
        float ms;
        int32_t samples;
    } typed[] = {{"-5", 0.0f, 0}, {"1200", 1000.0f, 48000}, {"12.5", 12.5f, 600}, {"x", 0.0f, 0}};
    for (const auto& t : typed) {
        ApplyTypedProcessingDelay(fft, t.text);
        EXPECT_FLOAT_EQ(fft.DelayTimeMsec, t.ms) << t.text;
        EXPECT_EQ(fft.DelaySamples, t.samples) << t.text;
        EXPECT_EQ(fft.DelayChannel, 0);
    }
}

// Noise, and the same noise delayed by `delay` frames (windowed-sinc interpolation for fractions;
// a negative delay puts the right channel early).
struct NoisePair {
    std::vector<double> left, right;
};

NoisePair DelayedNoise(uint32_t frames, double delay) {
    // The fixed seed gives the same noise on every run, so the exact texts expected below are
    // repeatable.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> uniform(-0.5, 0.5);
    // The extra 1200 samples leave a margin of 600 on each side for the shift and the 64 taps. The
    // whole-frame shift may therefore be at most 536 either way before an index leaves the vector.
    std::vector<double> x(frames + 1200);
    for (double& v : x) v = uniform(random);
    // The fraction is the same for every frame, so one set of taps serves them all.
    const double whole = std::floor(-delay);
    std::vector<double> taps;
    for (int m = -64; m <= 64; ++m) {
        const double offset = -delay - whole - m;
        const double sinc = offset == 0.0 ? 1.0 : std::sin(kPi * offset) / (kPi * offset);
        // The cosine window falls to zero at an offset of 65, just beyond the furthest tap. For a
        // whole delay the tap at m = 0 is 1 and the others practically vanish, so the sum is the
        // sample itself.
        taps.push_back(sinc * (0.5 + 0.5 * std::cos(kPi * offset / 65.0)));
    }
    NoisePair pair;
    for (uint32_t i = 0; i < frames; ++i) {
        pair.left.push_back(x[i + 600]);
        double sum = 0.0;  // x at i − delay
        // The index is summed as signed numbers because the shift and m can be negative. It is
        // converted to size_t only at the end.
        for (int m = -64; m <= 64; ++m) sum += x[size_t(long(i) + 600 + long(whole) + m)] * taps[size_t(m + 64)];
        pair.right.push_back(sum);
    }
    return pair;
}

std::unique_ptr<TWaveFile> StereoWave(const NoisePair& pair) {
    const uint32_t frames = uint32_t(pair.left.size());
    auto wave = std::make_unique<TWaveFile>(frames, TWaveFormat(kRate, 2, 2), std::string());
    auto* data = reinterpret_cast<int16_t*>(wave->m_pData);
    for (uint32_t i = 0; i < frames; ++i) {
        // Frames are interleaved, left then right. Scaling by 20000 puts the left noise within
        // ±10000, well inside 16 bits.
        data[2 * i] = int16_t(std::lround(20000.0 * pair.left[i]));
        data[2 * i + 1] = int16_t(std::lround(20000.0 * pair.right[i]));
    }
    // The samples were written straight into the buffer, so the length in frames is set by hand.
    wave->m_Length = frames;
    return wave;
}

// Uses EXPECT because a gtest ASSERT needs a function that returns void, and this one hands the
// object back.
TDelayCorrelation& Ready(TDelayCorrelation& c) {
    FftSettings fft = FftSettings::Defaults();
    fft.Format = TWaveFormat(kRate, 2, 2);
    EXPECT_TRUE(c.Setup(fft, ScalingSettings::Defaults(), 500));
    EXPECT_EQ(c.FftSize(), 65536);
    return c;
}

TEST(DelayFinderMeasurementTest, MeasuresTheDelayOfNoiseFromAWave) {
    testing_support::ScriptedMessageBoxPresenter boxes;
    DelayFinderSettings ms = DelayFinderSettings::Defaults();
    struct Row {
        double delayFrames;
        uint32_t position;
        const char* text;
    };
    // The result is negative when the right channel lags: 480 frames at 48 kHz read as -10 ms.
    // Fractions come out as the nearest whole frame, so 10.4 gives 10/48 = 0.208 ms and 10.6 gives
    // 11/48 = 0.229 ms.
    const Row rows[] = {
        {480.0, 40000, "-10.000 msec"}, {-48.0, 40000, " 1.000 msec"}, {10.4, 40000, "-0.208 msec"},
        {10.6, 40000, "-0.229 msec"},   {480.0, 0, "-10.000 msec"},  // the left block's first half lies before the wave
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.delayFrames);
        auto wave = StereoWave(DelayedNoise(140000, r.delayFrames));
        TDelayCorrelation c;
        Ready(c);
        wave->SetPosition(r.position);
        ASSERT_TRUE(c.ReadFromWave(*wave));
        // A value that no row expects, so a Measure that succeeds without writing its result would
        // be caught.
        float delay = 99.0f;
        ASSERT_TRUE(c.Measure(&delay));
        EXPECT_EQ(DelayText(delay, ms), r.text);
    }
}

TEST(DelayFinderMeasurementTest, NeedsABlockPairOfFramesAndObjects) {
    testing_support::ScriptedMessageBoxPresenter boxes;
    auto wave = StereoWave(DelayedNoise(100000, 0.0));
    TDelayCorrelation c;
    float delay = 5.0f;
    // Before Setup both reading and measuring must refuse.
    EXPECT_FALSE(c.ReadFromWave(*wave));
    EXPECT_FALSE(c.Measure(&delay));
    Ready(c);
    // A measurement needs 98304 frames from the position, one and a half times the FFT size of
    // 65536. Exactly that many left is enough, and one fewer is refused.
    wave->SetPosition(100000 - 98304);
    EXPECT_TRUE(c.ReadFromWave(*wave));
    wave->SetPosition(100000 - 98303);
    EXPECT_FALSE(c.ReadFromWave(*wave));
    // This wave is long enough, so it can only be refused for having a single channel.
    TWaveFile mono(200000, TWaveFormat(kRate, 1, 2), std::string());
    mono.m_Length = 200000;
    EXPECT_FALSE(c.ReadFromWave(mono));
    // A failed Measure must leave the caller's value alone.
    EXPECT_FLOAT_EQ(delay, 5.0f);
}

TEST(DelayFinderMeasurementTest, MeasuresRingFrames) {
    testing_support::ScriptedMessageBoxPresenter boxes;
    TDelayCorrelation c;
    Ready(c);
    // The start lies 98304 + 256 frames behind the given position and wraps round the ring: 1000 -
    // 98560 is -97560, and adding 480000 gives 382440. The next check has enough frames behind it
    // and does not wrap.
    EXPECT_EQ(c.RingStart(1000, 480000), 382440);
    EXPECT_EQ(c.RingStart(200000, 480000), 200000 - 98304 - 256);
    const NoisePair pair = DelayedNoise(uint32_t(c.FramesNeeded()), 240.0);
    std::vector<float> left, right;
    for (size_t i = 0; i < pair.left.size(); ++i) {
        // Ring frames are floats on the same scale as the 16-bit samples, one array for each
        // channel rather than interleaved.
        left.push_back(float(std::lround(20000.0 * pair.left[i])));
        right.push_back(float(std::lround(20000.0 * pair.right[i])));
    }
    c.StoreRingFrames(left.data(), right.data());
    float delay = 0.0f;
    ASSERT_TRUE(c.Measure(&delay));
    // The right channel lags by 240 frames, which is 5 ms at 48 kHz, with the same sign as for a
    // wave.
    EXPECT_FLOAT_EQ(delay, -5.0f);
}

}  // namespace
