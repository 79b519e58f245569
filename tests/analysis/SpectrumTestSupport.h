/*
 * Builds ready-made FFT, scaling and calibration settings for the spectrum tests and fills blocks
 * with sines, so that a test states just the values it depends on. The functions are independent
 * of each other and keep no state.
 */
#pragma once
// Settings and signals shared by the spectrum tests.
#include <cmath>
#include <cstring>
#include <vector>

#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"
#include "analysis/TSpectralData.h"
#include "wavedata/CalibrationSettings.h"

namespace spectrum_test {

inline FftSettings MakeFft(unsigned rate, int fftSize, unsigned short window = 4) {
    FftSettings fft;
    fft.Format.Set(rate, 1, 2, false);
    fft.FFTsize = fftSize;
    fft.SmoothingWindow = window;
    fft.SmoothingWindowR = window;
    return fft;
}

inline ScalingSettings MakeScaling(unsigned short ampScale, unsigned short freqScale = 0,
                                   unsigned short octaveNumber = 3) {
    ScalingSettings scaling;
    scaling.AmpScaleType = ampScale;
    scaling.FreqScaleType = freqScale;
    scaling.OctaveNumber = octaveNumber;
    return scaling;
}

inline CalibrationSettings MakeCalibration(int refUnits, float calRatio, int conversionType = 0,
                                           int integrationType = 0) {
    // The empty braces value-initialise the struct, so fields not set below have a defined start
    // value.
    CalibrationSettings cal{};
    cal.IsEnabled = 1;
    cal.RefUnits = refUnits;
    cal.CalRatio = calRatio;
    cal.ConversionType = conversionType;
    cal.IntegrationType = integrationType;
    std::strcpy(cal.LabelLinear, "Units");
    std::strcpy(cal.LabelLog, "dB Units");
    return cal;
}

// A full-scale sine of a 16-bit channel, `cycles` periods over the block.
inline void FillSine(float* block, unsigned n, double cycles, double amplitude) {
    // The amplitude is in sample units, not a fraction of full scale: a full-scale 16-bit tone
    // takes about 32767.
    for (unsigned j = 0; j < n; ++j) block[j] = float(amplitude * std::sin(2.0 * M_PI * cycles * j / n));
}

}  // namespace spectrum_test
