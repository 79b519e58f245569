#pragma once
// A frame under test with a small processing chain: 48000 Hz, 16-bit, the Uniform window (so
// spectra are plain DFTs and results between the channels are exact), one block averaged.
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "analysis/TSmoothing.h"
#include "analysis/TSpectralData.h"
#include "app/CMainFrame.h"
#include "platform/core/FixedText.h"
#include "app/FrameFixture.h"

// The chain's settings: the Uniform window, no decimation or filter, one block averaged, the
// scaling records cleared.
inline void ConfigureUniformChain(CMainFrame& frame, int mode, int channels, int fftSize = 256) {
    FftSettings& fft = frame.m_FftSettings;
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
    for (ScalingSettings& s : frame.m_Scaling) s = ScalingSettings{};
}

class ChainFixture : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        frame = std::make_unique<CMainFrame>();
    }
    void TearDown() override {
        frame.reset();
        FrameFixture::TearDown();
    }

    void Configure(int mode, int channels, int fftSize = 256) { ConfigureUniformChain(*frame, mode, channels, fftSize); }

    static void Calibrate(CalibrationSettings& cal, int refUnits, float ratio, const char* linear, const char* log,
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

    // Copies one block of samples into a spectrum's work buffer, as acquisition does.
    static void Feed(TSpectralData* s, const std::vector<float>& block) {
        std::memcpy(s->m_pWork, block.data(), block.size() * sizeof(float));
    }

    static std::vector<float> Noise(size_t n, std::mt19937& rng) {
        std::normal_distribution<float> value(0.0f, 3000.0f);
        std::vector<float> v(n);
        for (float& x : v) x = value(rng);
        return v;
    }

    bool Compute(float t = 1.0f) {
        return frame->ComputeSpectra(frame->m_pSpectrum[0], frame->m_pSpectrum[1], frame->m_pCombinedSpectrum,
                                     frame->m_pCoherenceSpectrum, t);
    }

    TSpectralData* L() const { return frame->m_pSpectrum[0]; }
    TSpectralData* R() const { return frame->m_pSpectrum[1]; }
    TSpectralData* C() const { return frame->m_pCombinedSpectrum; }
    TSpectralData* H() const { return frame->m_pCoherenceSpectrum; }

    std::unique_ptr<CMainFrame> frame;
};
