#pragma once
// What the processing chain's tests share, with or without a frame around the chain: a small
// uniform-window chain's settings, calibration records, blocks of noise and their hand-over.
#include <cstring>
#include <random>
#include <vector>

#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"
#include "analysis/TSmoothing.h"
#include "analysis/TSpectralData.h"
#include "platform/core/FixedText.h"
#include "wavedata/CalibrationSettings.h"

namespace chain_test {

// 48000 Hz, 16-bit, the Uniform window (so spectra are plain DFTs and results between the
// channels are exact), no decimation or filter, one block averaged, the scaling records cleared.
inline void ConfigureUniform(FftSettings& fft, ScalingSettings (&scaling)[2], int mode, int channels, int fftSize) {
    fft.Format.Set(48000, unsigned(channels), 2, false);
    fft.FFTsize = fftSize;
    fft.DecimationRatio = 1;
    fft.ApplyLowPassFilter = 0;
    fft.ChannelProcessing = uint16_t(mode);
    fft.SmoothingWindow = kWindowUniform;
    fft.SmoothingWindowR = kWindowUniform;
    fft.AverageType = 0;
    fft.AverageMode = 0;
    fft.AverageBlocks = 1;
    fft.IndependentScalingAndCalibration = 0;
    for (ScalingSettings& s : scaling) s = ScalingSettings{};
}

inline void Calibrate(CalibrationSettings& cal, int refUnits, float ratio, const char* linear, const char* log,
                      const char* name, int conversion = 0) {
    cal = CalibrationSettings{};
    cal.IsEnabled = 1;
    cal.RefUnits = refUnits;
    cal.CalRatio = ratio;
    cal.ConversionType = conversion;
    SetFixedText(cal.LabelLinear, linear);
    SetFixedText(cal.LabelLog, log);
    SetFixedText(cal.ChannelName, name);
}

// Copies one block of samples into a spectrum's work buffer, as a block's arrival does.
inline void Feed(TSpectralData* s, const std::vector<float>& block) {
    std::memcpy(s->m_pWork, block.data(), block.size() * sizeof(float));
}

inline std::vector<float> Noise(size_t n, std::mt19937& rng) {
    std::normal_distribution<float> value(0.0f, 3000.0f);
    std::vector<float> v(n);
    for (float& x : v) x = value(rng);
    return v;
}

}  // namespace chain_test
