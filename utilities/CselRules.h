#pragma once
// The cSEL viewer's value rules: the unit a channel's level is shown in, whether it exceeds its
// threshold, the limits on typed values, and the energy sum that makes a chosen starting level.
// Pure; no windows.
#include <string>

#include "wavedata/CalibrationSettings.h"

// Typed thresholds and starting levels outside −9999 to 10000 dB are not taken.
bool CselValueInRange(double db);
// A threshold typed out of range becomes 100 dB.
double CselThresholdOrDefault(double db);
// A starting level typed out of range becomes 0 dB.
double CselStartLevelOrDefault(double db);
// The channel's logarithmic label, "dB SPL" for the sound-pressure units.
std::string CselUnitLabel(const CalibrationSettings& calibration);
// "%6.1f", as the dialogs show a level.
std::string FormatCselDecibels(double db);
// The number a dialog's edit holds; text that is no number reads as 0.
double ParseCselDecibels(const std::string& text);
// Strictly above the threshold.
bool CselExceeds(double level, double threshold);
// The sum of squared normalised samples over one second that reads as `db` in the calibration.
double CselStartingSum(const CalibrationSettings& calibration, double db, double samplingRate);
