// The analyses of a whole wave outside a run: the spectrogram rebuilt over a 10-minute stereo
// 48 kHz 16-bit wave of noise (800 time steps, 8192 points, each channel), and the average
// spectrum of the whole wave (75 % overlap), one iteration each. The wave is held in memory;
// the spectrogram has no window, so the time is the blocks' reading and transforms, not the
// painting of the columns.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "ChainFixture.h"
#include "WaveHeader.h"
#include "platform/core/FixedText.h"
#include "plots/TSpectrogram.h"
#include "support/FrameRecordsAccess.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr uint32_t kRate = 48000;
constexpr uint32_t kSeconds = 600;

const std::string& TenMinuteFile() {
    static const std::string path = [] {
        const std::string file = std::filesystem::temp_directory_path().string() + "/quorvex-bench-rebuild-" +
                                 std::to_string(getpid()) + ".wav";
        bench::WriteStereo16NoiseWave(file, kRate, kSeconds, 777);
        return file;
    }();
    return path;
}

struct FileRemover {
    ~FileRemover() {
        std::error_code ignored;
        std::filesystem::remove(std::filesystem::temp_directory_path().string() + "/quorvex-bench-rebuild-" +
                                    std::to_string(getpid()) + ".wav",
                                ignored);
    }
} g_Remover;

// A spectrogram of 800 time steps (two history records each) without a window.
class WindowlessSpectrogram : public TSpectrogram {
public:
    WindowlessSpectrogram() { m_History.Resize(1600); }
    void RefreshPlot() override {}
};

// The frame with the wave open for Post Process and the chain built for it, both channels
// analysed; null when either failed.
std::unique_ptr<CMainFrame> FrameWithWave() {
    auto frame = std::make_unique<CMainFrame>();
    bench::Configure(*frame, {8192, 2, 0, 1});
    RecordsOf(*frame).m_FftSettings.OverlapPercent = 75;
    RecordsOf(*frame).m_FftSettings.IndependentScalingAndCalibration = 0;
    RecordsOf(*frame).m_OperatingMode = kModePostProcess;
    RecordsOf(*frame).m_FileIo.WaveFileMode = kWaveFileInRam;
    RecordsOf(*frame).m_Calibration[0].IsEnabled = RecordsOf(*frame).m_Calibration[1].IsEnabled = 0;
    SetFixedText(RecordsOf(*frame).m_OpenFileName, TenMinuteFile());
    if (!frame->OpenWaveFileForPostProcessing()) return nullptr;
    RecordsOf(*frame).m_ViewFactories = {};  // the analyses open no views of their own
    RecordsOf(*frame).m_FftSettings.Format = RecordsOf(*frame).m_pWaveFile->m_Format;
    frame->SetupProcessingChain();
    if (!bench::ChainBuilt(*frame, false)) return nullptr;
    return frame;
}

// One iteration: `job` on a frame that has just opened the wave (the opening not timed).
template <class Job>
void OnFreshFrame(benchmark::State& state, Job job) {
    bench::ScratchRoot root;
    for (auto _ : state) {
        state.PauseTiming();
        auto frame = FrameWithWave();
        if (!frame) {
            state.SkipWithError("the wave did not open or the chain was not built");
            break;
        }
        state.ResumeTiming();
        job(*frame);
        state.PauseTiming();
        frame.reset();
        state.ResumeTiming();
    }
}

void BM_RebuildSpectrogram(benchmark::State& state) {
    WindowlessSpectrogram view;
    OnFreshFrame(state, [&view](CMainFrame& frame) {
        RecordsOf(frame).m_Views.m_pSpectrogram[0] = &view;
        frame.RebuildSpectrogramFromWave(0.0f, float(kSeconds), 0, false);
        RecordsOf(frame).m_Views.m_pSpectrogram[0] = nullptr;
    });
}

void BM_AverageWholeWave(benchmark::State& state) {
    OnFreshFrame(state, [](CMainFrame& frame) { frame.ComputeSegmentAverageSpectrum(0.0f, float(kSeconds)); });
}

BENCHMARK(BM_RebuildSpectrogram)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_AverageWholeWave)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
