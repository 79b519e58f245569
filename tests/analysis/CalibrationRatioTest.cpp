/*
 * Checks how a calibration record is turned into CalRatio, the number of physical units that
 * correspond to full scale. The tests fill a record, run the derivation on it in place and compare
 * the changed fields with values worked out by hand. Most tests call DeriveCalibrationRatio
 * directly and pass the module's range, or nullopt for none. The last test goes through
 * ComputeCalibrationRatio, where a FakeContext supplies the analyzer state that decides whether a
 * module range is used.
 */
#include "analysis/CalibrationRatio.h"

#include <gtest/gtest.h>
#include <cmath>

#include "CalibrationTestSupport.h"

namespace {

using caltest::FakeContext;
using caltest::NewRecord;

// Builds a record for creation mode 0, where the ratio comes from a measured level. Fields not set
// here, DAQVoltageRange among them, keep what NewRecord gives them.
CalibrationSettings Reference(float level, int type, int units, float pct) {
    alignas(4) CalibrationSettings c = NewRecord();
    c.CalCreateMode = 0;
    c.RefLevel = level;
    c.RefType = type;
    c.RefUnits = units;
    c.PctFullScale = pct;
    return c;
}

// The expected ratio is the reference as a linear peak value divided by the measured fraction of
// full scale: 1 V rms at 0.5 gives 1 * 1.41421 / 0.5 = 2.82843. A dB level is made linear first,
// so 20 dBmV becomes 10 mV. A zero reference, or a measured level of zero or below, must yield a
// ratio of 1.
TEST(CalibrationRatio, MeasuredReferenceGivesUnitsPerFullScale) {
    struct Case {
        const char* name;
        float level;
        int type, units;
        float pct;
        double ratio;
    } cases[] = {
        {"1 V rms at half scale", 1.0f, 1, 0, 0.5f, 2.8284271},
        {"94 dB SPL rms at a tenth", 94.0f, 1, 2, 0.1f, std::pow(10.0, 4.7) * 20e-6 * std::sqrt(2.0) / 0.1},
        // k of each reference type; 7 is no type and counts as peak
        {"peak", 1.0f, 0, 0, 1.0f, 1.0},
        {"rms", 1.0f, 1, 0, 1.0f, std::sqrt(2.0)},
        {"peak-to-peak", 1.0f, 2, 0, 1.0f, 0.5},
        {"unknown type", 1.0f, 7, 0, 1.0f, 1.0},
        // the units entered in dB, each from its own reference
        {"dB SPL in air", 94.0f, 0, 2, 1.0f, std::pow(10.0, 94.0 / 20.0) * 20e-6},
        {"dBV", 6.0f, 0, 5, 1.0f, std::pow(10.0, 0.3)},
        {"dBmV", 20.0f, 0, 6, 1.0f, 10.0},
        {"dBu", 0.0f, 0, 7, 1.0f, 0.775},
        {"dB SPL in water", 120.0f, 0, 10, 1.0f, 1.0},
        {"millivolts are linear", 250.0f, 0, 1, 0.5f, 500.0},
        // nothing to divide by, or nothing measured against
        {"no measured level", 1.0f, 1, 0, 0.0f, 1.0},
        {"negative measured level", 1.0f, 1, 0, -0.5f, 1.0},
        {"zero reference", 0.0f, 1, 0, 0.5f, 1.0},
    };
    for (const Case& c : cases) {
        alignas(4) CalibrationSettings cal = Reference(c.level, c.type, c.units, c.pct);
        DeriveCalibrationRatio(cal, std::nullopt);
        EXPECT_NEAR(cal.CalRatio, c.ratio, c.ratio * 1e-6) << c.name;
        // With no module range passed in, the measured level must come back exactly as it went in.
        EXPECT_EQ(cal.PctFullScale, c.pct) << c.name;
    }
}

// In modes 1 and 2 the ratio follows from the voltage range, and the reference is rewritten as the
// rms level of a full-scale sine. Mode 1 ignores the sensitivity: 2.5 V is 2500 mV, and 2500 /
// 1.41421 = 1767.767. Mode 2 divides by it: 10 V at 0.1 V per unit gives 100. For the hydrophone,
// -180 dB is 1e-9 V per micropascal, so 10 V is 1e10 micropascals or 10000 Pa, whose rms level is
// 196.99 dB.
TEST(CalibrationRatio, HardwareRangeAndSensitivitySetTheReference) {
    struct Case {
        const char* name;
        uint16_t method;
        int units;
        float range, sensitivity;
        double ratio, refLevel;
    } cases[] = {
        {"hardware range in mV", 1, 1, 2.5f, 0.05f, 2500.0, 1767.767},
        {"hardware range in V", 1, 0, 10.0f, 0.05f, 10.0, 7.0710678},
        {"hydrophone", 2, 10, 10.0f, -180.0f, 10000.0, 196.9897},
        {"accelerometer 100 mV/g", 2, 3, 10.0f, 0.1f, 100.0, 70.710678},
        {"sensitivity 0 counts as 1 V", 2, 0, 10.0f, 0.0f, 10.0, 7.0710678},
        {"negative sensitivity counts as 1 V", 2, 0, 10.0f, -3.0f, 10.0, 7.0710678},
    };
    for (const Case& c : cases) {
        alignas(4) CalibrationSettings cal = NewRecord();
        cal.CalCreateMode = c.method;
        cal.RefUnits = c.units;
        // Type 0 and level 0.3 differ from the 1 and 1.0 expected below, so the checks fail if the
        // derivation leaves either field alone.
        cal.RefType = 0;
        cal.PctFullScale = 0.3f;
        cal.DAQVoltageRange = c.range;
        cal.TransducerSensitivityVolts = c.sensitivity;
        DeriveCalibrationRatio(cal, 2.5);  // the module's range plays no part here
        EXPECT_NEAR(cal.CalRatio, c.ratio, c.ratio * 1e-6) << c.name;
        EXPECT_NEAR(cal.RefLevel, c.refLevel, c.refLevel * 1e-5) << c.name;
        EXPECT_EQ(cal.RefType, 1) << c.name;
        EXPECT_EQ(cal.PctFullScale, 1.0f) << c.name;
        EXPECT_EQ(float(cal.TransducerSensitivityVolts), c.sensitivity) << c.name;
        EXPECT_EQ(float(cal.DAQVoltageRange), c.range) << c.name;
    }
}

// A level of 0.5 at 10 V is 5 V, which is twice a 2.5 V range, so the fraction becomes 2.0 and may
// exceed 1. The ratio must use the rescaled fraction.
TEST(CalibrationRatio, LevelMeasuredAtAnotherModuleRangeIsRescaled) {
    alignas(4) CalibrationSettings cal = Reference(1.0f, 1, 0, 0.5f);
    cal.DAQVoltageRange = 10.0f;
    DeriveCalibrationRatio(cal, 2.5);
    EXPECT_FLOAT_EQ(cal.PctFullScale, 2.0f);
    EXPECT_FLOAT_EQ(cal.DAQVoltageRange, 10.0f);
    EXPECT_NEAR(cal.CalRatio, std::sqrt(2.0) / 2.0, 1e-6);

    // Measured at the same range, or not on the module (range 0): nothing to rescale.
    for (float range : {2.5f, 0.0f}) {
        alignas(4) CalibrationSettings same = Reference(1.0f, 1, 0, 0.5f);
        same.DAQVoltageRange = range;
        DeriveCalibrationRatio(same, 2.5);
        EXPECT_EQ(same.PctFullScale, 0.5f) << range;
    }
}

// The module's range applies only while the analyzer records live from the module.
TEST(CalibrationRatio, ContextDecidesWhetherTheModuleRangeApplies) {
    struct Case {
        const char* name;
        int16_t mode;
        bool waveOpen, daq;
        int gainCode, currentGain;
        float pct;  // after the computation, from 0.5 measured at 10 V
        bool asksForModule;
    } cases[] = {
        {"real time, current gain", kModeRealTime, false, true, -1, 4, 2.0f, true},
        {"real time, gain about to be used", kModeRealTime, true, true, 16, 4, 8.0f, true},
        {"recorder without a wave", kModeRecorder, false, true, 64, 1, 32.0f, true},
        {"recorder with a wave", kModeRecorder, true, true, 4, 4, 0.5f, false},
        {"post process", kModePostProcess, false, true, 4, 4, 0.5f, false},
        {"another input device", kModeRealTime, false, false, 4, 4, 0.5f, true},
    };
    // The expected fractions correspond to a module range of 10 V divided by the gain: gain 16
    // gives 0.625 V, and 5 V / 0.625 V = 8. A gain code of -1 falls back to the context's current
    // gain.
    for (const Case& c : cases) {
        FakeContext context;
        context.mode = c.mode;
        context.waveOpen = c.waveOpen;
        context.daq = c.daq;
        context.gain = c.currentGain;
        alignas(4) CalibrationSettings cal = Reference(1.0f, 1, 0, 0.5f);
        ComputeCalibrationRatio(cal, c.gainCode);
        EXPECT_FLOAT_EQ(cal.PctFullScale, c.pct) << c.name;
        EXPECT_NEAR(cal.CalRatio, std::sqrt(2.0) / c.pct, 1e-5) << c.name;
        // Modes that cannot be recording live must not query the module at all, whereas with
        // another input device the query is made and its answer prevents rescaling.
        EXPECT_EQ(context.daqQueries > 0, c.asksForModule) << c.name;
    }
    // Each FakeContext above lives only for one pass of the loop, which this last case relies on
    // to run without one.
    alignas(4) CalibrationSettings alone = Reference(1.0f, 1, 0, 0.5f);
    ComputeCalibrationRatio(alone, 4);  // no context installed
    EXPECT_EQ(alone.PctFullScale, 0.5f);
}

}  // namespace
