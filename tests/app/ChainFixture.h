/*
 * Gives each test a new main frame and passes the chain_test helpers on to that frame's own
 * records. A test calls Configure first, feeds samples to L() and R(), then calls Compute, which
 * works on these two together with C() and H(). The spectra come from the frame's m_Chain, so
 * their pointers must not be used after TearDown.
 */
#pragma once
// A frame under test with a small processing chain: 48000 Hz, 16-bit, the Uniform window (so
// spectra are plain DFTs and results between the channels are exact), one block averaged.
#include <memory>
#include <random>
#include <vector>

#include "analysis/ChainTestSupport.h"
#include "app/FrameFixture.h"
#include "support/FrameRecordsAccess.h"

// The frame's chain settings of chain_test::ConfigureUniform.
inline void ConfigureUniformChain(CMainFrame& frame, int mode, int channels, int fftSize = 256) {
    // Both records are changed in place in the frame, so the settings hold for its next
    // computation.
    chain_test::ConfigureUniform(RecordsOf(frame).m_FftSettings, RecordsOf(frame).m_Scaling, mode, channels, fftSize);
}

class ChainFixture : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        frame = std::make_unique<CMainFrame>();
    }
    // The frame goes before the base fixture's surroundings, in which it was built.
    void TearDown() override {
        frame.reset();
        FrameFixture::TearDown();
    }

    void Configure(int mode, int channels, int fftSize = 256) {
        ConfigureUniformChain(*frame, mode, channels, fftSize);
    }

    static void Calibrate(CalibrationSettings& cal, int refUnits, float ratio, const char* linear, const char* log,
                          const char* name, int conversion = 0) {
        chain_test::Calibrate(cal, refUnits, ratio, linear, log, name, conversion);
    }
    static void Feed(TSpectralData* s, const std::vector<float>& block) { chain_test::Feed(s, block); }
    static std::vector<float> Noise(size_t n, std::mt19937& rng) { return chain_test::Noise(n, rng); }

    // Passes on ComputeSpectra's own result, so a test can check it.
    bool Compute(float t = 1.0f) {
        return frame->ComputeSpectra(RecordsOf(*frame).m_Chain.Spectrum(0), RecordsOf(*frame).m_Chain.Spectrum(1),
                                     RecordsOf(*frame).m_Chain.Combined(), RecordsOf(*frame).m_Chain.Coherence(), t);
    }

    // Asked of the chain at each call and not stored in the fixture.
    TSpectralData* L() const { return RecordsOf(*frame).m_Chain.Spectrum(0); }
    TSpectralData* R() const { return RecordsOf(*frame).m_Chain.Spectrum(1); }
    TSpectralData* C() const { return RecordsOf(*frame).m_Chain.Combined(); }
    TSpectralData* H() const { return RecordsOf(*frame).m_Chain.Coherence(); }

    std::unique_ptr<CMainFrame> frame;
};
