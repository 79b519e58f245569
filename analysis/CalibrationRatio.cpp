/*
 * Turns the method, unit and level in a calibration record into its ratio, writing the results
 * back into the same record. ComputeCalibrationRatio first asks the installed context for a live
 * input range, then hands it to DeriveCalibrationRatio, which does the arithmetic and touches no
 * shared state. The context pointer is shared by all callers, so it has to be set before a live
 * range can count.
 */
#include "analysis/CalibrationRatio.h"

#include <cmath>

#include "analysis/OperatingMode.h"

namespace {

// Not owned: whoever installs a context must keep it alive until another, or null, replaces it.
const CalibrationContext* g_context = nullptr;

constexpr double kRmsOfPeak = 0.70710678;

enum : int {
    kUnitMillivolts = 1,
    kUnitSplAir = 2,
    kUnitDbV = 5,
    kUnitDbmV = 6,
    kUnitDbu = 7,
    kUnitSplWater = 10,
};

enum : int { kMethodReference = 0, kMethodHardware = 1, kMethodSensitivity = 2 };

// The reference level in the linear unit: dB units converted from their own reference.
double LinearReferenceLevel(const CalibrationSettings& cal) {
    const double level = cal.RefLevel;
    switch (cal.RefUnits) {
    // The result is in pascals, from a reference of 20 µPa: 94 dB gives about 1.0 Pa. Powers of
    // ten are positive, so a dB level of 0 or below still counts as a usable reference.
    case kUnitSplAir: return std::pow(10.0, level / 20.0) * 20.0 / 1e6;
    case kUnitDbV:
    case kUnitDbmV: return std::pow(10.0, level / 20.0);
    case kUnitDbu: return std::pow(10.0, level / 20.0) * 0.775;
    case kUnitSplWater: return std::pow(10.0, level / 20.0) / 1e6;
    default: return level;
    }
}

}  // namespace

const CalibrationContext* SetCalibrationContext(const CalibrationContext* context) {
    const CalibrationContext* previous = g_context;
    g_context = context;
    // Handing back the previous pointer lets a caller restore it afterwards.
    return previous;
}

const CalibrationContext* GetCalibrationContext() { return g_context; }

double ReferenceTypeFactor(int refType) {
    switch (refType) {
    case 1: return std::sqrt(2.0);
    case 2: return 0.5;
    default: return 1.0;
    }
}

void DeriveCalibrationRatio(CalibrationSettings& cal, std::optional<double> liveDaqRange) {
    const double k = ReferenceTypeFactor(cal.RefType);
    const double range = cal.DAQVoltageRange;
    switch (cal.CalCreateMode) {
    case kMethodReference: {
        double measured = cal.PctFullScale;
        if (liveDaqRange && range > 0.0 && range != *liveDaqRange && *liveDaqRange > 0.0) {
            // The same voltage fills more of a smaller range: 0.25 measured at 10 V becomes 0.5 at
            // 5 V.
            measured = measured * range / *liveDaqRange;
            cal.PctFullScale = static_cast<float>(measured);
        }
        const double c = LinearReferenceLevel(cal);
        double ratio = 1.0;
        // A 1-unit rms reference measured at 0.5 of full scale gives 1 × 1.414 / 0.5, about 2.83
        // units.
        if (measured > 0.0 && c > 0.0) ratio = c * k / measured;
        cal.CalRatio = static_cast<float>(ratio);
        break;
    }
    case kMethodHardware: {
        cal.PctFullScale = 1.0f;
        const double ratio = cal.RefUnits == kUnitMillivolts ? range * 1000.0 : range;
        cal.CalRatio = static_cast<float>(ratio);
        cal.RefType = 1;
        // The rms of a full-scale sine, matching the reference type just set: 10 V in millivolts
        // gives ratio 10000 and level about 7071.
        cal.RefLevel = static_cast<float>(ratio * kRmsOfPeak);
        break;
    }
    case kMethodSensitivity: {
        cal.PctFullScale = 1.0f;
        cal.RefType = 1;
        const double sensitivity = cal.TransducerSensitivityVolts;
        if (cal.RefUnits == kUnitSplWater) {
            // Hydrophones give their sensitivity in dB re 1 V/µPa.
            const double voltsPerPascal = std::pow(10.0, (sensitivity + 120.0) / 20.0);
            // At −180 dB this is 0.001 V/Pa, so a 10 V range spans 10000 Pa and the level below
            // comes to about 197 dB.
            cal.CalRatio = static_cast<float>(range / voltsPerPascal);
            cal.RefLevel = static_cast<float>(20.0 * std::log10(range * kRmsOfPeak) - sensitivity);
        } else {
            const double s = sensitivity > 0.0 ? sensitivity : 1.0;
            cal.CalRatio = static_cast<float>(range / s);
            cal.RefLevel = static_cast<float>(range * kRmsOfPeak / s);
        }
        break;
    }
    default: break;
    }
}

void ComputeCalibrationRatio(CalibrationSettings& cal, int gainCode) {
    // Stays empty unless the input is live from the module, and the stored level is then used as
    // it is.
    std::optional<double> liveRange;
    const CalibrationContext* context = g_context;
    if (context) {
        const int16_t mode = context->OperatingMode();
        const bool live = mode == kModeRealTime || (mode == kModeRecorder && !context->HasOpenWave());
        // The module is asked for last: finding out makes a temporary sound input.
        if (live && context->InputIsDaqDevice())
            liveRange = context->DaqGainCodeToVoltageRange(gainCode == -1 ? context->DaqInputGain() : gainCode);
    }
    DeriveCalibrationRatio(cal, liveRange);
}
