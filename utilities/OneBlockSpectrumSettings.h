#pragma once
// The records of a measurement's own spectra, which stand alone beside the analyzer's: copies of
// the analyzer's records with the measurement's FFT size and window, no decimation, each block
// standing alone (exponential averaging over one block), a linear frequency scale, no spectral
// density, no weighting and no microphone compensation.
#include <cstdint>

#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"

inline FftSettings OneBlockFftSettings(const FftSettings& analyzer, int32_t fftSize, uint16_t window) {
    FftSettings fft = analyzer;
    fft.FFTsize = fftSize;
    fft.DecimationRatio = 1;
    fft.ApplyLowPassFilter = 0;
    fft.AverageBlocks = 1;
    fft.AverageType = 0;
    fft.AverageMode = 0;
    fft.SmoothingWindow = window;
    fft.SmoothingWindowR = window;
    return fft;
}

inline ScalingSettings OneBlockScaling(const ScalingSettings& leftChannel, uint16_t ampScale) {
    ScalingSettings scaling = leftChannel;
    scaling.AmpScaleType = ampScale;
    scaling.FreqScaleType = 0;
    scaling.SpectralDensityFlag = 0;
    scaling.StandardWeighting = 0;
    scaling.MicCompEnable = 0;
    return scaling;
}
