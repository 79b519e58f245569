/*
 * Pure helpers that bound typed decibel values, convert them to and from text and turn a starting
 * level into an energy sum.
 */
#include "utilities/CselRules.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "analysis/LevelConversions.h"

// NaN fails both comparisons, so it counts as out of range and gets the defaults below.
bool CselValueInRange(double db) { return db >= -9999.0 && db <= 10000.0; }

double CselThresholdOrDefault(double db) { return CselValueInRange(db) ? db : 100.0; }

double CselStartLevelOrDefault(double db) { return CselValueInRange(db) ? db : 0.0; }

std::string CselUnitLabel(const CalibrationSettings& calibration) {
    switch (calibration.RefUnits) {
    case 2:
    case 8:
    case 10:
    case 11: return "dB SPL";
    // The length is bounded because the label may fill its array without a terminator.
    default: return std::string(calibration.LabelLog, strnlen(calibration.LabelLog, sizeof calibration.LabelLog));
    }
}

bool CselExceeds(double level, double threshold) { return level > threshold; }

double CselStartingSum(const CalibrationSettings& calibration, double db, double samplingRate) {
    const double level = DbToLevel(calibration, float(db));
    // One second of samples at a constant level: 48000 samples at 0.5 give 12000.
    return samplingRate * level * level;
}

std::string FormatCselDecibels(double db) {
    char text[64];
    std::snprintf(text, sizeof text, "%6.1f", db);
    return text;
}

double ParseCselDecibels(const std::string& text) { return std::strtod(text.c_str(), nullptr); }
