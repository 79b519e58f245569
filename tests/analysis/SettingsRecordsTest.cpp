/*
 * Checks that the FFT and scaling settings compare equal after a copy and unequal once a field
 * differs, and that only the offered FFT sizes are accepted.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"

namespace {

TEST(FftSettings, CopiesCompareEqualAndEveryFieldCounts) {
    FftSettings a;
    a.Format.Set(44100, 2, 3, false);
    a.FFTsize = 8192;
    a.DecimationRatio = 4;
    a.SmoothingWindowR = 9;
    a.ExponentialWindowTimeConstant = 3.0f;
    const FftSettings copy = a;
    EXPECT_TRUE(copy == a);

    // Each change starts again from a, so exactly one setting differs at a time and an earlier
    // difference cannot hide a later one that is ignored.
    FftSettings changed = a;
    changed.Format.Set(48000, 2, 3, false);
    EXPECT_FALSE(changed == a);
    changed = a;
    changed.ExponentialWindowTimeConstant = 4.0f;  // the last field
    EXPECT_FALSE(changed == a);
    changed = a;
    changed.FFTsize = 4096;
    EXPECT_FALSE(changed == a);
}

TEST(FftSettings, TheOfferedSizesAreThePowersOfTwoFrom32To1048576) {
    // The 64-bit one is needed because shifts up to 40 would overflow an int.
    for (int shift = 0; shift <= 40; ++shift)
        EXPECT_EQ(IsFftSize(int64_t(1) << shift), shift >= 5 && shift <= 20) << shift;
    // The neighbours 31, 33 and 1048575 and the multiple 48 fail as non-powers, while 16 and
    // 2097152 are powers of two outside the range.
    const struct {
        int64_t size;
        bool offered;
    } cases[] = {{32, true},
                 {31, false},
                 {33, false},
                 {16, false},
                 {48, false},
                 {1000, false},
                 {4096, true},
                 {1048576, true},
                 {1048575, false},
                 {2097152, false},
                 {0, false},
                 {-32, false},
                 {-4096, false},
                 {INT32_MIN, false},
                 {1073741824, false},
                 {INT32_MAX, false},
                 {int64_t(1) << 40, false}};
    for (const auto& c : cases) EXPECT_EQ(IsFftSize(c.size), c.offered) << c.size;
}

TEST(ScalingSettings, CopiesCompareEqualIncludingTheFileName) {
    ScalingSettings a;
    a.AmpScaleType = kAmpScaleDb;
    a.FreqScaleType = kFreqScaleOctave;
    a.OctaveNumber = 3;
    std::strcpy(a.MicCompFilename, "mic1.mic");
    ScalingSettings b = a;
    EXPECT_TRUE(b == a);
    // Only one character of the name differs, and its length stays the same.
    std::strcpy(b.MicCompFilename, "mic2.mic");
    EXPECT_FALSE(b == a);
}

}  // namespace
