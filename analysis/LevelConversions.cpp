#include "analysis/LevelConversions.h"

#include <cmath>

namespace {

constexpr double kNoLevelDb = -999.9;
constexpr double kRmsOfFullScale = 0.70710677;  // rms of a full-scale sine, as a fraction of its peak

// The factor that turns a level in the linear unit into multiples of the unit's dB reference,
// so that dB = 20 log10(level x factor). Every conversion uses this one table.
double ReferenceFactor(const CalibrationSettings& cal) {
    if (!cal.IsEnabled) return 1.0;
    switch (cal.RefUnits) {
    case 2:  // SPL dB (in air): 20 uPa
    case 8:  // Pascals (in air)
        return 1e6 / 20.0;
    case 10:  // SPL dB (in water): 1 uPa
    case 11:  // Pascals (in water)
    case 12:  // Force (N): 1 uN
    case 17:  // Velocity (mm/sec): 1e-6 mm/s
    case 18:  // Acceleration (m/s^2): 1 um/s^2
        return 1e6;
    case 7:  // dBu: 0.775 V
        return 1.0 / 0.775;
    case 9:  // Pressure (psi): 2.9e-9 psi
        return 1e9 / 2.9;
    default: return 1.0;
    }
}

double Db(double level) { return level > 0.0 ? 20.0 * std::log10(level) : kNoLevelDb; }

}  // namespace

float LevelToDb(const CalibrationSettings& cal, float level) {
    return static_cast<float>(Db(double(level) * ReferenceFactor(cal)));
}

float DbToLevel(const CalibrationSettings& cal, float db) {
    return static_cast<float>(std::pow(10.0, double(db) / 20.0) / ReferenceFactor(cal));
}

float DisplayLevelToPctFullScale(const CalibrationSettings& cal, short ampScaleType, float value, float* dbOffset) {
    double result;
    double db;
    if (!cal.IsEnabled) {
        if (ampScaleType == 1) {
            result = std::pow(10.0, value / 20.0);
            db = value;
        } else {
            result = value / 100.0;  // percent of full scale
            db = Db(result);
        }
    } else {
        double linear;
        if (ampScaleType == 1) {
            linear = std::pow(10.0, value / 20.0);
            db = value;
        } else {
            linear = value;
            db = Db(value);
        }
        const double fullScaleRms = ReferenceFactor(cal) * kRmsOfFullScale * cal.CalRatio;
        result = cal.CalRatio != 0.0f ? linear / fullScaleRms : linear;
    }
    if (dbOffset) *dbOffset = static_cast<float>(-db);
    return static_cast<float>(result);
}
