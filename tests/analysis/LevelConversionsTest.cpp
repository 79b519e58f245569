#include <gtest/gtest.h>

#include <cmath>

#include "analysis/LevelConversions.h"
#include "wavedata/TWaveData.h"

namespace {

CalibrationSettings Calibrated(int units, float calRatio = 1.0f) {
    CalibrationSettings cal{};
    cal.IsEnabled = 1;
    cal.RefUnits = units;
    cal.CalRatio = calRatio;
    return cal;
}

// How far each unit's dB scale sits above 20 log10 of the linear value: the published offsets
// of the unit table (20 uPa in air is +93.9794 dB re 1 Pa, and so on).
struct UnitOffset {
    int units;
    double offsetDb;
};
const UnitOffset kUnitOffsets[] = {
    {0, 0},        {1, 0},       {2, 93.9794}, {3, 0},    {4, 0},    {5, 0},    {6, 0},
    {7, 2.213966}, {8, 93.9794}, {9, 170.752}, {10, 120}, {11, 120}, {12, 120}, {14, 0},
    {17, 120},     {18, 120},    {19, 0},      {13, 0},   {99, 0},  // unused codes take the plain scale
};

TEST(LevelConversions, LevelToDbUsesEachUnitsReference) {
    for (const auto& u : kUnitOffsets) {
        const CalibrationSettings cal = Calibrated(u.units);
        for (float level : {1.0f, 0.02f, 3.5e-4f, 1234.5f}) {
            EXPECT_NEAR(LevelToDb(cal, level), 20 * std::log10(double(level)) + u.offsetDb, 2e-4)
                << "unit " << u.units << ", level " << level;
        }
    }
    // 1 Pa in air is 93.98 dB SPL.
    EXPECT_NEAR(LevelToDb(Calibrated(8), 1.0f), 93.98, 0.005);
}

TEST(LevelConversions, WithoutCalibrationDbIsRelativeToFullScale) {
    for (const auto& u : kUnitOffsets) {
        CalibrationSettings cal = Calibrated(u.units);
        cal.IsEnabled = 0;
        EXPECT_EQ(LevelToDb(cal, 1.0f), 0.0f) << u.units;
        EXPECT_NEAR(LevelToDb(cal, 0.5f), -6.0206, 1e-4) << u.units;
        EXPECT_NEAR(DbToLevel(cal, -20.0f), 0.1f, 1e-7) << u.units;
    }
}

TEST(LevelConversions, ZeroLevelIsTheNoValueMarker) {
    CalibrationSettings off{};
    EXPECT_FLOAT_EQ(LevelToDb(off, 0.0f), -999.9f);
    EXPECT_FLOAT_EQ(LevelToDb(off, -0.5f), -999.9f);  // no logarithm of a negative level either
    for (const auto& u : kUnitOffsets) EXPECT_FLOAT_EQ(LevelToDb(Calibrated(u.units), 0.0f), -999.9f) << u.units;
}

TEST(LevelConversions, DbToLevelInvertsLevelToDbInEveryUnit) {
    for (const auto& u : kUnitOffsets) {
        for (bool enabled : {true, false}) {
            CalibrationSettings cal = Calibrated(u.units);
            cal.IsEnabled = enabled;
            for (float level : {1.0f, 0.001f, 47.0f, 2.5e-6f}) {
                const float back = DbToLevel(cal, LevelToDb(cal, level));
                EXPECT_NEAR(back, level, 2e-5 * level) << "unit " << u.units << ", level " << level;
            }
        }
    }
    EXPECT_NEAR(DbToLevel(Calibrated(8), 93.9794f), 1.0f, 1e-5);
    EXPECT_NEAR(DbToLevel(Calibrated(7), 0.0f), 0.775f, 1e-7);
}

TEST(LevelConversions, PercentOfFullScaleAgreesWithLevelToDbInEveryUnit) {
    // A full-scale sine reads 0.7071 x CalRatio rms in the linear unit. Shown in dB it must come
    // back as exactly the rms full-scale level, whatever the unit.
    for (const auto& u : kUnitOffsets) {
        for (float ratio : {1.0f, 94.5f, 0.003f}) {
            SCOPED_TRACE(testing::Message() << "unit " << u.units << ", ratio " << ratio);
            const CalibrationSettings cal = Calibrated(u.units, ratio);
            const float rmsFullScale = 0.70710677f * ratio;
            const float db = LevelToDb(cal, rmsFullScale / 4);
            float offset = 0;
            EXPECT_NEAR(DisplayLevelToPctFullScale(cal, 1, db, &offset), 0.25, 1e-5);
            EXPECT_FLOAT_EQ(offset, -db);
        }
    }
}

TEST(LevelConversions, PercentOfFullScaleOtherScalesAndEdges) {
    CalibrationSettings off{};
    float offset = 0;
    // Uncalibrated: dB is relative to full scale, the linear scale is in percent.
    EXPECT_NEAR(DisplayLevelToPctFullScale(off, 1, -6.0206f, &offset), 0.5, 1e-6);
    EXPECT_FLOAT_EQ(offset, 6.0206f);
    EXPECT_NEAR(DisplayLevelToPctFullScale(off, 0, 25.0f, &offset), 0.25, 1e-7);
    EXPECT_NEAR(offset, 12.0412, 1e-4);
    // Calibrated linear scale: the value is the level, and its dB is 20 log10 of it.
    const CalibrationSettings volts = Calibrated(0, 2.0f);
    EXPECT_NEAR(DisplayLevelToPctFullScale(volts, 0, 0.70710677f, &offset), 0.5, 1e-6);
    EXPECT_NEAR(offset, 3.0103, 1e-4);
    // A ratio of 0 leaves the linear level as it is; no offset pointer is fine.
    EXPECT_NEAR(DisplayLevelToPctFullScale(Calibrated(0, 0.0f), 1, 20.0f, nullptr), 10.0, 1e-5);
}

TEST(LevelConversions, EnergyLevelIsTheDbOfTheRootIntegratedSquare) {
    TWaveFormat f;
    f.Set(48000, 2, 2, false);
    TWaveData w(48000, f);
    // Left: a constant of half full scale; right: silent.
    for (uint32_t i = 0; i < 48000; ++i) {
        w.WriteSample(i, 0, 16384.0f);
        w.WriteSample(i, 1, 0.0f);
    }
    const CalibrationSettings off{};
    EXPECT_EQ(w.GetEnergyLevel(0, &off), 0.0);  // integration not running
    w.m_bEnergyOn = 1;
    w.AccumulateEnergy(48000);
    const double v = 16384.0 / 32767.0;  // one second: sqrt(sum / rate) is the rms value
    EXPECT_NEAR(w.GetEnergyLevel(0, &off), 20 * std::log10(v), 1e-4);
    EXPECT_EQ(w.GetEnergyLevel(1, &off), 0.0);  // a sum of 0 has no level
    EXPECT_EQ(w.GetEnergyLevel(2, &off), 0.0);
    EXPECT_EQ(w.GetEnergyLevel(-1, &off), 0.0);
    EXPECT_EQ(w.GetEnergyLevel(0, nullptr), 0.0);
    // Calibrated: 2 Pa per full scale makes the level about 1 Pa, in dB SPL.
    w.SetChannelScales(2.0f, 2.0f);
    w.m_EnergySum[0] = 0;
    w.m_EnergyPosition = 0;
    w.AccumulateEnergy(48000);
    EXPECT_NEAR(w.GetEnergyLevel(0, &off), 20 * std::log10(2 * v), 1e-4);
    const CalibrationSettings pascals = Calibrated(8, 2.0f);
    EXPECT_NEAR(w.GetEnergyLevel(0, &pascals), 20 * std::log10(2 * v) + 93.9794, 1e-3);
}

}  // namespace
