// The cSEL viewer's value rules: typed limits, and the starting sum read back as its level.
#include "utilities/CselRules.h"

#include <gtest/gtest.h>

#include "analysis/LevelConversions.h"
#include "wavedata/TWaveData.h"

namespace {

TEST(CselRules, TypedValuesOutOfRangeTakeTheirDefaults) {
    struct Case {
        double typed, threshold, start;
    };
    // Both ends of the range, -9999 and 10000, are accepted as typed. Anything outside is
    // replaced, not clamped: 10000.01 gives a threshold of 100 and a start level of 0.
    const Case cases[] = {{150.0, 150.0, 150.0}, {-9999.0, -9999.0, -9999.0}, {10000.0, 10000.0, 10000.0},
                          {20000.0, 100.0, 0.0}, {-10000.0, 100.0, 0.0},      {10000.01, 100.0, 0.0}};
    for (const Case& c : cases) {
        EXPECT_EQ(CselThresholdOrDefault(c.typed), c.threshold) << c.typed;
        EXPECT_EQ(CselStartLevelOrDefault(c.typed), c.start) << c.typed;
    }
    EXPECT_EQ(FormatCselDecibels(150.0), " 150.0");
    // Text that is not a number reads as 0, which lies inside the range and so is kept as a level.
    EXPECT_EQ(ParseCselDecibels("abc"), 0.0);
}

TEST(CselRules, AStartingSumReadsBackAsItsLevel) {
    CalibrationSettings calibration{};
    TWaveData wave(16, TWaveFormat(44100, 2, 2));
    wave.m_bEnergyOn = 1;
    for (double db : {-20.0, 0.0, 3.5}) {
        // The level is turned into an energy sum and read back through the wave's own level
        // calculation, so the two formulas must be inverses at the same sampling rate. The
        // tolerance absorbs rounding.
        wave.m_EnergySum[0] = CselStartingSum(calibration, db, 44100.0);
        EXPECT_NEAR(wave.GetEnergyLevel(0, &calibration), db, 1e-3) << db;
    }
}

}  // namespace
