#pragma once
// How a channel's calibration ratio CalRatio (units per full scale) follows from its
// calibration method and reference fields. GUI thread.
#include "wavedata/CalibrationSettings.h"

// Derives CalRatio of the record; `gainCode` is the module gain the reference was taken at (1,
// 4, 16 or 64), or −1 for the analyzer's current gain.
void ComputeCalibrationRatio(CalibrationSettings& cal, int gainCode);
