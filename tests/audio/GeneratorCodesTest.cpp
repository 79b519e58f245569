// The generator's code tables, the units' amplitude factor and the pink-noise recording.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio/GeneratorCodes.h"
#include "audio/PinkNoiseRecording.h"
#include "platform/core/ZeroedMemory.h"

namespace {

// Checks the code lookups against literal tables, with codes just outside the range as well, and
// the amplitude factor against values worked out in double precision. The pink-noise recording is
// then examined as a raw wave image: header fields at their byte offsets, a hash over the whole
// image, and level and peak over the decoded samples. Fnv1a and SampleAt serve only that last
// part. The closing tests cover sharing between holders and recovery after a failed allocation.
TEST(GeneratorCodes, WaveformNamesAndSettingsDialogs) {
    const char* names[] = {"White Noise",  "Pink Noise",     "Noise Burst", "1 kHz Tone",   "Multiple Tones",
                           "Tone Burst",   "IMD Test Tones", "Freq Sweep",  "Level Sweep",  "Sawtooth",
                           "Triangular",   "Pulse",          "Square",      "User Defined", "DTMF",
                           "Digital Zero", "Freq Step"};
    for (int code = 0; code <= 16; ++code) {
        EXPECT_STREQ(WaveformName(code), names[code]) << code;
        // The four codes without a dialog are White Noise, Pink Noise, 1 kHz Tone and Digital
        // Zero.
        const bool none = code == 0 || code == 1 || code == 3 || code == 15;
        EXPECT_EQ(WaveformHasSettingsDialog(code), !none) << code;
    }
    // EXPECT_STREQ tells a null pointer from an empty string, so an unknown code must give a real
    // empty string.
    for (int code : {-1, 17, 1000}) {
        EXPECT_STREQ(WaveformName(code), "") << code;
        EXPECT_FALSE(WaveformHasSettingsDialog(code)) << code;
    }
}

TEST(GeneratorCodes, UnitsNames) {
    const char* names[] = {"dB Full Scale", "Percent Full Scale", "Volts rms", "Millivolts rms",
                           "dBV rms",       "dBmV rms",           "dBu rms"};
    for (int code = 0; code <= 6; ++code) EXPECT_STREQ(OutputUnitsName(code), names[code]) << code;
    EXPECT_STREQ(OutputUnitsName(7), "");
}

TEST(GeneratorCodes, AmplitudeFactorOfEveryUnitWithTwoVoltsFullScale) {
    struct Case {
        int32_t units;
        float level;
        double factor;
    };
    const double fs = 2.0;
    // Voltage units are turned into volts and divided by full scale: 500 mV is 0.5 V, and 0.5 / 2
    // gives 0.25. Results above 1 become 1: 10 dBu is about 2.45 V, or 1.23 times full scale.
    const Case cases[] = {
        {0, -6.0f, std::pow(10.0, -6.0 / 20)},
        {1, 50.0f, 0.5},
        {2, 1.0f, 1.0 / fs},
        {3, 500.0f, 500.0 / 1000 / fs},
        {4, -6.0f, std::pow(10.0, -6.0 / 20) / fs},
        {5, 54.0f, std::pow(10.0, 54.0 / 20) / 1000 / fs},
        {6, 0.0f, 0.775 / fs},
        // Beyond full scale or at or below 0: full scale.
        {0, 3.0f, 1.0},
        {1, 150.0f, 1.0},
        {1, 0.0f, 1.0},
        {2, -1.0f, 1.0},
        {2, 3.0f, 1.0},
        {6, 10.0f, 1.0},
        {0, std::nanf(""), 1.0},
        // Unknown units: full scale whatever the level.
        {7, -40.0f, 1.0},
        {-1, 0.25f, 1.0},
    };
    // The expected factor is computed in double and narrowed to float at the end, and the
    // comparison allows a few units in the last place.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(GeneratorAmplitudeFactor(c.level, c.units, float(fs)), float(c.factor))
            << c.units << " " << c.level;
}

// --- the pink-noise recording ----------------------------------------------------------------------

uint64_t Fnv1a(const uint8_t* bytes, size_t size) {
    uint64_t h = 1469598103934665603ull;
    // Each byte is mixed in before the multiplication, so the order of the bytes matters. The
    // unsigned product wraps modulo 2^64 by definition, which keeps the result the same on each
    // platform.
    for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

int16_t SampleAt(const PinkNoiseRecording& r, size_t i) {
    const uint8_t* p = r.Bytes() + PinkNoiseRecording::kHeaderBytes + 2 * i;
    // Joins the bytes low one first, whatever the host's byte order, and the cast restores the
    // sign: FF FF becomes 65535 and then -1.
    return int16_t(p[0] | p[1] << 8);
}

TEST(PinkNoiseRecording, IsAWaveFileOfSixtySecondsWithTheSameBytesEverywhere) {
    const auto pink = PinkNoiseRecording::Load();
    ASSERT_NE(pink, nullptr);
    ASSERT_EQ(pink->Size(), 44u + 2 * 60 * 44100);
    const uint8_t* b = pink->Bytes();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b), 4), "RIFF");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 8), 8), "WAVEfmt ");
    auto u16 = [b](int at) { return unsigned(b[at] | b[at + 1] << 8); };
    // The top byte is widened to unsigned before the shift, so a value of 0x80 or more is not
    // shifted into the sign bit of an int.
    auto u32 = [b](int at) { return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24); };
    EXPECT_EQ(u16(20), 1u);  // PCM
    EXPECT_EQ(u16(22), 1u);  // mono
    EXPECT_EQ(u32(24), 44100u);
    EXPECT_EQ(u16(34), 16u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 36), 4), "data");
    EXPECT_EQ(u32(40), 2u * 60 * 44100);
    // Made from a fixed seed with integer arithmetic: these bytes on every machine and build.
    EXPECT_EQ(Fnv1a(b, pink->Size()), 0x8867473aafaac54aull);
    // Squares are at most 2^30, so the sum over 2,646,000 samples stays below 2^53 and a double
    // holds it exactly.
    double sum = 0;
    int peak = 0;
    for (size_t i = 0; i < PinkNoiseRecording::kSampleCount; ++i) {
        const int v = SampleAt(*pink, i);
        sum += double(v) * v;
        peak = std::max(peak, std::abs(v));
    }
    // The RMS level relative to 32767: -16.3 dB corresponds to an RMS value of about 5017.
    EXPECT_NEAR(20 * std::log10(std::sqrt(sum / PinkNoiseRecording::kSampleCount) / 32767), -16.3, 0.1);
    EXPECT_LT(peak, 32767) << "never clips";
}

TEST(PinkNoiseRecording, IsSharedWhileHeld) {
    const std::shared_ptr<const PinkNoiseRecording> first = PinkNoiseRecording::Load();
    // Compares the pointers, not the contents: a second load must hand out the same object while
    // the first is held.
    EXPECT_EQ(PinkNoiseRecording::Load(), first);
}

TEST(PinkNoiseRecordingDeathTest, ALoadWithoutMemoryGivesNothingAndTheNextOneWorks) {
    // In a fresh process, where no other test holds a recording.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only if the first load gave null and the second, made after the
    // allocation failure is switched off, gave a recording. Exiting there keeps the failure
    // setting out of the other tests.
    EXPECT_EXIT(
        {
            platform::FailAllocationAfter(1);
            const bool failed = PinkNoiseRecording::Load() == nullptr;
            platform::FailAllocationAfter(0);
            std::exit(failed && PinkNoiseRecording::Load() != nullptr ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
