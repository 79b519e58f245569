#pragma once
// USB sensors that carry their own calibration in the name they present as an input device:
// digital accelerometers and a digital ICP sensor interface. After the model string the name
// holds, at fixed character positions, a six-character serial number, one count per channel and
// the calibration date (YYMMDD). The readers turn these into calibration records. Pure
// functions; any thread.
#include <cstddef>
#include <string_view>

#include "wavedata/CalibrationSettings.h"

enum class SensorKind {
    DigitalAccelerometer,  // "333D01 1", "333D02", "MB63", "633A01", "333D04"
    DigitalIcp,            // "485B39"
};

// Where the model string of the kind that decides the identity's fields begins in a device
// name: of the model strings that occur (compared case-sensitively), the one of highest
// priority ("333D04", "633A01", "MB63", "333D02", "333D01 1"), at its first occurrence.
// npos when none occurs. The sound ports set their sensor flags with it.
size_t FindSensorModel(std::string_view name, SensorKind kind);

// Fills both records from a digital accelerometer's identity: enabled, acceleration in g (rms),
// method 0, each PctFullScale from its channel's count; a right count more than 10 % away from
// twice the left one becomes twice the left one. `serial` (7 characters or more) receives the
// serial number, `date` (48 or more) the date as "March 05, 2021" when it is a real date after
// 2000; either may be null. False, and the records unchanged, when an argument is null, no model
// string occurs, or the left count is missing or 999 or less.
bool ReadDigitalAccelerometerCalibration(const char* identity, CalibrationSettings* left, CalibrationSettings* right,
                                         char* serial, char* date);

// Fills both records from a digital ICP interface's identity for the calibration method chosen
// on the calibration page (0, 1 or 2; another value sets only PctFullScale). False, and the
// records unchanged, when an argument is null, "485B39" does not occur, or either count is
// missing or 999 or less.
bool ReadDigitalIcpCalibration(short method, const char* identity, CalibrationSettings* left,
                               CalibrationSettings* right, char* serial, char* date);
