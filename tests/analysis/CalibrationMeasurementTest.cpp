/*
 * Checks the level measurement on synthetic sine waves whose peak is known beforehand. ToneWave
 * builds the wave, Measure runs the measurement on a fresh record, and the tests compare the
 * resulting fraction of full scale. They also pin down which frames count: the first second is
 * skipped, and blocks of 8192 frames are analysed after it.
 */
#include "analysis/CalibrationMeasurement.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>

#include "CalibrationTestSupport.h"
#include "wavedata/TWaveData.h"

namespace {

constexpr uint32_t kRate = 48000;
constexpr uint32_t kCaptureFrames = kRate + 32768;  // what a capture records: 80768 frames

struct Tone {
    double fraction;  // peak, as a fraction of full scale
    double frequency;
};

// A wave of one sine per channel at the given peak levels.
std::unique_ptr<TWaveData> ToneWave(unsigned bytes, uint32_t frames, Tone left, Tone right = {0.0, 0.0},
                                    unsigned channels = 2) {
    TWaveFormat format;
    format.Set(kRate, channels, bytes, false);
    auto wave = std::make_unique<TWaveData>(frames, format);
    const double half = format.GetHalfRange();
    for (uint32_t i = 0; i < frames; ++i) {
        for (unsigned c = 0; c < channels; ++c) {
            const Tone& t = c == 0 ? left : right;
            // Truncation leaves whole sample values that never exceed the requested peak.
            const double v = t.fraction * half * std::sin(2.0 * M_PI * t.frequency * i / kRate);
            wave->WriteSample(i, int(c), float(std::trunc(v)));
        }
    }
    // The length is set by hand once the samples are written.
    wave->m_Length = frames;
    return wave;
}

// A null right record is allowed and leaves only the left one to be filled.
CalibrationSettings Measure(TWaveData* wave, CalibrationSettings* right = nullptr) {
    alignas(4) CalibrationSettings left = caltest::NewRecord();
    MeasureCalibrationLevels(wave, &left, right);
    return left;
}

TEST(CalibrationMeasurement, ReadsTheTonesPeakLevel) {
    for (unsigned bytes : {2u, 3u}) {
        // With blocks of 8192 frames at 48000 Hz, bins lie 5.859375 Hz apart, so 1004.8828125 Hz
        // falls at 171.5, midway between two bins.
        for (double frequency : {1000.0, 1004.8828125}) {  // on a bin, and half a bin off
            SCOPED_TRACE(std::to_string(bytes * 8) + " bit, " + std::to_string(frequency) + " Hz");
            auto wave = ToneWave(bytes, kCaptureFrames, {0.5, frequency}, {0.125, 3000.0 + frequency});
            alignas(4) CalibrationSettings right = caltest::NewRecord("Right");
            alignas(4) const CalibrationSettings left = Measure(wave.get(), &right);
            EXPECT_NEAR(left.PctFullScale, 0.5, 0.5 * 0.002);
            EXPECT_NEAR(right.PctFullScale, 0.125, 0.125 * 0.002);
        }
    }
}

TEST(CalibrationMeasurement, OnlyTheLevelChanges) {
    auto wave = ToneWave(2, kCaptureFrames, {0.5, 1000.0});
    alignas(4) CalibrationSettings left = caltest::NewRecord();
    left.CalRatio = 7.0f;
    alignas(4) CalibrationSettings expected = left;
    MeasureCalibrationLevels(wave.get(), &left, nullptr);
    // Taking over the measured level makes the comparison cover every other byte of the record.
    // CalRatio in particular stays 7: measuring does not recompute it.
    expected.PctFullScale = left.PctFullScale;
    EXPECT_EQ(std::memcmp(&left, &expected, sizeof left), 0);
}

// Blocks of 8192 frames from frame 48000, 4096 apart: six in a capture, the last ending before
// frame 76672.
TEST(CalibrationMeasurement, SamplesAtFullScaleInAnAnalysedBlockGiveFullScale) {
    // The sixth block starts at 48000 + 5 * 4096 = 68480 and ends before 76672. The cases
    // therefore sit on both sides of each border: 47999 and 76672 are ignored, 48000 and 76671
    // count.
    struct Case {
        uint32_t frame;
        bool counts;
    } cases[] = {{48000, true}, {76671, true}, {76672, false}, {47999, false}};
    for (const Case& c : cases) {
        auto wave = ToneWave(2, kCaptureFrames, {0.5, 1000.0});
        // The largest 16-bit sample, written once: a single such frame lifts the result to exactly
        // 1.
        wave->WriteSample(c.frame, 0, 32767.0f);
        const float level = Measure(wave.get()).PctFullScale;
        if (c.counts)
            EXPECT_EQ(level, 1.0f) << c.frame;
        else
            EXPECT_NEAR(level, 0.5, 0.001) << c.frame;
    }
}

TEST(CalibrationMeasurement, MonoWaveGivesBothRecordsItsLevel) {
    auto wave = ToneWave(2, kCaptureFrames, {0.25, 1000.0}, {}, 1);
    alignas(4) CalibrationSettings right = caltest::NewRecord("Right");
    alignas(4) const CalibrationSettings left = Measure(wave.get(), &right);
    EXPECT_NEAR(left.PctFullScale, 0.25, 0.25 * 0.002);
    EXPECT_EQ(right.PctFullScale, left.PctFullScale);
}

TEST(CalibrationMeasurement, WaveTooShortForTwoBlocksGivesZero) {
    // One frame short of two blocks (2 * 8192 = 16384), a wave that ends before the skipped second
    // does, and a tiny one. The result is a written 0, not a level left alone.
    for (uint32_t frames : {kRate + 16383, kRate - 1, 100u}) {
        auto wave = ToneWave(2, frames, {0.5, 1000.0}, {0.5, 1000.0});
        alignas(4) CalibrationSettings right = caltest::NewRecord("Right");
        EXPECT_EQ(Measure(wave.get(), &right).PctFullScale, 0.0f) << frames;
        EXPECT_EQ(right.PctFullScale, 0.0f) << frames;
    }
    // Two blocks' worth after the first second is enough.
    auto wave = ToneWave(2, kRate + 16384, {0.5, 1000.0});
    EXPECT_NEAR(Measure(wave.get()).PctFullScale, 0.5, 0.001);
}

}  // namespace
