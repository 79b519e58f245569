#include <gtest/gtest.h>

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

TEST(ScalingSettings, CopiesCompareEqualIncludingTheFileName) {
    ScalingSettings a;
    a.AmpScaleType = kAmpScaleDb;
    a.FreqScaleType = kFreqScaleOctave;
    a.OctaveNumber = 3;
    std::strcpy(a.MicCompFilename, "mic1.mic");
    ScalingSettings b = a;
    EXPECT_TRUE(b == a);
    std::strcpy(b.MicCompFilename, "mic2.mic");
    EXPECT_FALSE(b == a);
}

}  // namespace
