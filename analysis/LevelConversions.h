#pragma once
// Conversions between linear levels and decibels in a channel's calibrated unit. Each unit has
// its dB reference (1 V, 20 uPa for sound in air, 1 uPa in water, 0.775 V for dBu, ...); without
// calibration levels are fractions of full scale and dB is relative to full scale.
// Pure functions on the caller's record; any thread.
#include "wavedata/CalibrationSettings.h"

// dB value of a linear level in the calibrated unit; -999.9 for a level of 0 (or below).
float LevelToDb(const CalibrationSettings& cal, float level);

// The linear level of a dB value: the inverse of LevelToDb.
float DbToLevel(const CalibrationSettings& cal, float db);

// For a level read off a spectrum in the channel's amplitude scale (ampScaleType 1: dB, else
// linear, or percent of full scale without calibration), the fraction of the rms full-scale
// level that it is. Writes the negated dB value of the level to dbOffset when given.
float DisplayLevelToPctFullScale(const CalibrationSettings& cal, short ampScaleType, float value, float* dbOffset);
