#pragma once
// A small processing chain under test, built from settings records of its own (no frame, no
// display, no configuration file); see chain_test::ConfigureUniform for its settings.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "analysis/ChainTestSupport.h"
#include "analysis/TProcessingChain.h"

class ChainFixture : public ::testing::Test {
protected:
    void Configure(int mode, int channels, int fftSize = 256) {
        chain_test::ConfigureUniform(fft, scaling, mode, channels, fftSize);
    }
    void Build() { chain.Build(fft, scaling, calibration, peakHold); }

    static void Calibrate(CalibrationSettings& cal, int refUnits, float ratio, const char* linear, const char* log,
                          const char* name, int conversion = 0) {
        chain_test::Calibrate(cal, refUnits, ratio, linear, log, name, conversion);
    }
    static void Feed(TSpectralData* s, const std::vector<float>& block) { chain_test::Feed(s, block); }
    static std::vector<float> Noise(size_t n, std::mt19937& rng) { return chain_test::Noise(n, rng); }

    bool Compute(float t = 1.0f) { return chain.Compute(fft.ChannelProcessing, t); }

    TSpectralData* L() const { return chain.Spectrum(0); }
    TSpectralData* R() const { return chain.Spectrum(1); }
    TSpectralData* C() const { return chain.Combined(); }
    TSpectralData* H() const { return chain.Coherence(); }

    // The records a frame starts with: its first-start settings, the spectrum views' peak hold.
    FftSettings fft = FftSettings::Defaults();
    ScalingSettings scaling[2] = {ScalingSettings::Defaults(), ScalingSettings::Defaults()};
    CalibrationSettings calibration[2] = {CalibrationSettings::Defaults(0), CalibrationSettings::Defaults(1)};
    uint16_t peakHold[2] = {2, 2};
    TProcessingChain chain;
};
