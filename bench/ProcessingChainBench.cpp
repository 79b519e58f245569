// Speed of one full per-block computation of the frame's processing chain in the stereo mode
// with the transfer function and the coherence (both channels windowed and transformed, two
// cross spectra, four averages, the coherence, the transfer magnitude and the peak hold), at
// small, large and the largest FFT sizes. Each iteration first copies a fresh block into both
// channels' work buffers, as acquisition does. Items per second are blocks per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "analysis/TSmoothing.h"
#include "analysis/TSpectralData.h"
#include "app/CMainFrame.h"
#include "platform/core/SystemFolders.h"

namespace {

std::vector<float> Noise(size_t n, unsigned seed) {
    std::mt19937 generator(seed);
    std::normal_distribution<float> value(0.0f, 3000.0f);
    std::vector<float> v(n);
    for (float& x : v) x = value(generator);
    return v;
}

// The frame reads and writes its ini and configuration files in its data root: keep them in a
// folder of their own that goes with the benchmark.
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
    }

private:
    std::string m_Temp;  // the system's temporary folder
    std::string m_Root;
};

void BM_ComputeSpectraTransferAndCoherence(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ScratchRoot root;
    {
        CMainFrame frame;
        FftSettings& fft = frame.m_FftSettings;
        fft.Format.Set(48000, 2, 2, false);
        fft.FFTsize = n;
        fft.DecimationRatio = 1;
        fft.ChannelProcessing = 11;
        fft.SmoothingWindow = kWindowHanning;
        fft.SmoothingWindowR = kWindowHanning;
        fft.AverageType = 0;
        fft.AverageMode = 0;
        fft.AverageBlocks = 8;
        for (ScalingSettings& s : frame.m_Scaling) {
            s = ScalingSettings{};
            s.AmpScaleType = kAmpScaleDb;
        }
        frame.SetupProcessingChain();
        if (!frame.m_pSpectrum[0] || !frame.m_pSpectrum[1] || frame.m_pSpectrum[0]->m_bError ||
            frame.m_pSpectrum[1]->m_bError || !frame.m_pCombinedSpectrum || !frame.m_pCoherenceSpectrum) {
            state.SkipWithError("the processing chain could not be built");
            return;
        }
        const std::vector<float> left = Noise(n, 1), right = Noise(n, 2);
        float t = 0.0f;
        for (auto _ : state) {
            std::memcpy(frame.m_pSpectrum[0]->m_pWork, left.data(), n * sizeof(float));
            std::memcpy(frame.m_pSpectrum[1]->m_pWork, right.data(), n * sizeof(float));
            t += 0.1f;
            const bool ok = frame.ComputeSpectra(frame.m_pSpectrum[0], frame.m_pSpectrum[1],
                                                 frame.m_pCombinedSpectrum, frame.m_pCoherenceSpectrum, t);
            benchmark::DoNotOptimize(ok);
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations());
    }
    platform::SetProgramFilePathProvider({});
    platform::SetDocumentsFolderProvider({});
    platform::SetCommonDataFolderProvider({});
}

BENCHMARK(BM_ComputeSpectraTransferAndCoherence)->Arg(1024)->Arg(65536)->Arg(1048576)->Unit(benchmark::kMillisecond);

}  // namespace
