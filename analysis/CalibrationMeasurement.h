#pragma once
// The level of a captured reference signal: the peak level of its strongest spectral line in
// each channel, as a fraction of full scale, for the calibration records' PctFullScale. GUI
// thread; the objects it uses are its own and live for one call.
#include "wavedata/CalibrationSettings.h"

class TWaveData;

// Measures 8192-frame blocks of the wave from one second in, 50 % overlapped, through a Flattop
// window, and sets PctFullScale of each record given: the averaged spectrum's peak as a
// fraction of full scale, or 1.0 when the samples reached full scale in some block. A wave
// shorter than one second and 16384 frames gives each record 0. For a mono wave the right
// record takes the left one's level.
// Nothing else of the records changes; nothing at all without a wave, or when memory runs out.
void MeasureCalibrationLevels(TWaveData* wave, CalibrationSettings* left, CalibrationSettings* right);
