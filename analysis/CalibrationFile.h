#pragma once
// Calibration files (.cal): both channels' calibration records in an ini file, the left channel
// in [Calibration] and the right one in [CalibrationR]. Other sections and keys in the file
// survive a save. A name of more than three characters without a folder lies in the
// calibration folder of the installed calibration context. GUI thread.
#include "wavedata/CalibrationSettings.h"

// Writes both records, each marked enabled first, in one replacement of the file: a failure
// leaves the earlier file whole, shows "Failure saving calibration file: "<name>"." and gives
// false. False without a message, and nothing written, when any argument is null.
bool SaveCalibrationFile(const char* name, CalibrationSettings* left, CalibrationSettings* right);

// Reads every key of [Calibration] into `left` and of [CalibrationR] into `right`, those not
// null, a missing key taking its default. Nothing is derived: the caller recomputes CalRatio
// when it needs to. A file that cannot be opened changes no record, gives false and, when
// reportErrors is set, shows "Failure opening calibration file: "<name>".".
bool LoadCalibrationFile(const char* name, CalibrationSettings* left, CalibrationSettings* right, bool reportErrors);
