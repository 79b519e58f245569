#pragma once
// The frame's processing chain for the benchmarks: built for stereo 16-bit 48 kHz data with
// Hann windows and dB spectra, in a data root of its own that goes with the benchmark.
#include <filesystem>
#include <random>
#include <string>

#include "analysis/TSmoothing.h"
#include "analysis/TSpectralData.h"
#include "platform/core/SystemFolders.h"
#include "support/FrameRecordsAccess.h"

namespace bench {

// The frame reads and writes its ini and configuration files in its data root: keep them in a
// folder of their own.
class ScratchRoot {
public:
    ScratchRoot() {
        m_Temp = std::filesystem::temp_directory_path().string();
        std::string pattern = m_Temp + "/quorvex-bench-XXXXXX";
        const char* made = mkdtemp(pattern.data());
        m_Root = made ? made : m_Temp;
        std::filesystem::create_directories(m_Root + "/bin");
        const std::string program = m_Root + "/bin/quorvex";
        platform::SetProgramFilePathProvider([program] { return program; });
        platform::SetDocumentsFolderProvider([] { return std::string(); });
        platform::SetCommonDataFolderProvider([this] { return m_Root + "/share"; });
    }
    ~ScratchRoot() {
        std::error_code ignored;
        if (m_Root != m_Temp) std::filesystem::remove_all(m_Root, ignored);
        platform::SetProgramFilePathProvider({});
        platform::SetDocumentsFolderProvider({});
        platform::SetCommonDataFolderProvider({});
    }
    ScratchRoot(const ScratchRoot&) = delete;
    ScratchRoot& operator=(const ScratchRoot&) = delete;

private:
    std::string m_Temp;  // the system's temporary folder
    std::string m_Root;
};

// The chain's channel spectra filled with a block of noise (seeded), so every bin has a level
// and a phase, and the results computed.
inline void AnalyseNoise(CMainFrame& frame, unsigned seed = 7) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-8000.0f, 8000.0f);
    for (int c = 0; c < 2; ++c) {
        TSpectralData* s = RecordsOf(frame).m_Chain.Spectrum(c);
        for (uint32_t i = 0; i < s->m_FftSize; ++i) s->m_pWork[i] = noise(random);
    }
    RecordsOf(frame).m_Chain.Compute(RecordsOf(frame).m_FftSettings.ChannelProcessing, 0.0f);
}

struct ChainSettings {
    int fftSize = 8192;
    int channelProcessing = 11;
    unsigned short averageType = 0;
    int averageBlocks = 8;
};

// Both channels on their own, each block standing alone: what the request and logging
// benchmarks analyse.
inline ChainSettings StereoBlocks(int fftSize) {
    ChainSettings settings;
    settings.fftSize = fftSize;
    settings.channelProcessing = 2;
    settings.averageBlocks = 1;
    return settings;
}

// Gives the frame the settings of the chain, without building it.
inline void Configure(CMainFrame& frame, const ChainSettings& settings) {
    FftSettings& fft = RecordsOf(frame).m_FftSettings;
    fft.Format.Set(48000, 2, 2, false);
    fft.FFTsize = settings.fftSize;
    fft.DecimationRatio = 1;
    fft.ChannelProcessing = settings.channelProcessing;
    fft.SmoothingWindow = kWindowHanning;
    fft.SmoothingWindowR = kWindowHanning;
    fft.AverageType = settings.averageType;
    fft.AverageMode = 0;
    fft.AverageBlocks = settings.averageBlocks;
    for (ScalingSettings& s : RecordsOf(frame).m_Scaling) {
        s = ScalingSettings{};
        s.AmpScaleType = kAmpScaleDb;
    }
}

// Whether the frame's chain has both channels and, with `twoChannelResults`, the combined and
// the coherence objects, none of them failed.
inline bool ChainBuilt(const CMainFrame& frame, bool twoChannelResults = true) {
    const bool channels = RecordsOf(frame).m_Chain.Spectrum(0) && RecordsOf(frame).m_Chain.Spectrum(1) &&
                          !RecordsOf(frame).m_Chain.Spectrum(0)->m_bError &&
                          !RecordsOf(frame).m_Chain.Spectrum(1)->m_bError;
    if (!twoChannelResults) return channels;
    return channels && RecordsOf(frame).m_Chain.Combined() && RecordsOf(frame).m_Chain.Coherence() &&
           !RecordsOf(frame).m_Chain.Coherence()->m_bError;
}

// Builds the chain and runs `loop` on the frame; false when the chain could not be built.
template <class Loop>
bool WithChain(const ChainSettings& settings, Loop loop) {
    ScratchRoot root;
    CMainFrame frame;
    Configure(frame, settings);
    frame.SetupProcessingChain();
    // Modes up to 2 (left, right, both channels) have no two-channel results.
    const bool built = ChainBuilt(frame, settings.channelProcessing > 2);
    if (built) loop(frame);
    return built;
}

}  // namespace bench
