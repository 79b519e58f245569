#pragma once
// How a channel's calibration ratio CalRatio (units per full scale) follows from its calibration
// method: a measured reference signal (method 0), the module's hardware input range (1) or a
// transducer sensitivity (2). Methods 1 and 2 also set PctFullScale, RefType and RefLevel. The
// arithmetic is done in double precision and stored as floats. GUI thread (the context).
#include <optional>

#include "analysis/CalibrationContext.h"
#include "wavedata/CalibrationSettings.h"

// k of the reference type: 1 for peak, √2 for rms, 0.5 for peak-to-peak, 1 for any other code.
double ReferenceTypeFactor(int refType);

// The ratio arithmetic. `liveDaqRange` is the module's current full-scale input voltage when the
// analyzer records live from it, or none; with one, a reference level measured at another range
// (DAQVoltageRange > 0) is rescaled to it before method 0 computes the ratio, and
// DAQVoltageRange itself is kept. A level or reference of 0 or less leaves CalRatio at 1.0; a
// sensitivity of 0 or less counts as 1 V per unit without changing the field.
void DeriveCalibrationRatio(CalibrationSettings& cal, std::optional<double> liveDaqRange);

// DeriveCalibrationRatio with the module's range from the installed context: in Real Time mode,
// or Recorder mode with no wave open, and with the module as input, the range of `gainCode`
// (1, 4, 16 or 64), or of the analyzer's current gain for −1. Without a context: no range.
void ComputeCalibrationRatio(CalibrationSettings& cal, int gainCode);
