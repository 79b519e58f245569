// The Post Process run of a ten-minute stereo 48 kHz 16-bit file of noise streamed from disk,
// its steps back to back, with no utility window open, with the Leq window open, and with every
// utility window the analyzer has open (the single-value viewers, the noise figure, Leq, cSEL
// and alerts windows). The windows are real widgets on Qt's offscreen platform; no view is open.
// FFT 8192 points, 50 % overlap, each channel on its own. One iteration is the whole run.
//
// Reported: seconds of audio per second of run, and the run's time against the run with no
// utility window ("slowdown"). The Leq window computes six spectra of 8192 samples per channel
// every 0.1 s of audio, so it should cost about what those spectra cost and nothing more: the
// last benchmark times exactly that work (the Leq engine's block analysis of each channel, once
// per 0.1 s of the file) as "reference_s", and sets beside it what the Leq window added to the
// run ("leq_extra_s") and their ratio ("extra_per_reference", at most 1 when the window costs
// no more than its spectra).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ChainFixture.h"
#include "WaveHeader.h"
#include "app/WindowSlot.h"
#include "platform/core/FixedText.h"
#include "support/FrameRecordsAccess.h"
#include "utilities/CLeqAnalysisView.h"
#include "utilities/TLeqEngine.h"
#include "wavedata/SampleForm.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr uint32_t kRate = 48000;
constexpr uint32_t kSeconds = 600;

QApplication& App() {
    static int argc = 1;
    static char name[] = "UtilityWindowsRunBench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}

std::string FilePath() {
    return std::filesystem::temp_directory_path().string() + "/quorvex-bench-ten-minutes-" + std::to_string(getpid()) +
           ".wav";
}

const std::string& TenMinuteFile() {
    static const std::string path = [] {
        const std::string file = FilePath();
        bench::WriteStereo16NoiseWave(file, kRate, kSeconds, 4321);
        return file;
    }();
    return path;
}

struct FileRemover {
    ~FileRemover() {
        std::error_code ignored;
        std::filesystem::remove(FilePath(), ignored);
    }
} g_Remover;

enum Windows { kNone = 0, kLeqOnly = 1, kEvery = 2 };

constexpr WindowSlot kEveryUtility[] = {kSlotPeakFrequency, kSlotPeakAmplitude, kSlotTotalPower, kSlotThd,
                                        kSlotThdN,          kSlotImd,           kSlotSnr,        kSlotSinad,
                                        kSlotNoiseFigure,   kSlotLeq,           kSlotCsel,       kSlotAlerts};

double g_AloneSeconds = 0.0;  // the run with no utility window, for the slowdown
double g_LeqSeconds = 0.0;    // the run with the Leq window, for the reference

void BM_PostProcessWithUtilityWindows(benchmark::State& state) {
    App();
    const auto windows = Windows(state.range(0));
    const std::string& file = TenMinuteFile();
    bench::ScratchRoot root;
    double audio = 0.0;
    double runSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto frame = std::make_unique<CMainFrame>();
        bench::Configure(*frame, {8192, 2, 0, 1});
        RecordsOf(*frame).m_FftSettings.OverlapPercent = 50;
        RecordsOf(*frame).m_OperatingMode = kModePostProcess;
        RecordsOf(*frame).m_FileIo.WaveFileMode = kWaveFileOnDisk;
        RecordsOf(*frame).m_Calibration[0].IsEnabled = RecordsOf(*frame).m_Calibration[1].IsEnabled = 0;
        SetFixedText(RecordsOf(*frame).m_OpenFileName, file);
        if (!frame->OpenWaveFileForPostProcessing()) {
            state.SkipWithError("the wave did not open");
            break;
        }
        RecordsOf(*frame).m_FftSettings.ChannelProcessing = 2;
        if (windows == kLeqOnly) frame->ToggleUtilityWindow(kSlotLeq);
        if (windows == kEvery)
            for (WindowSlot slot : kEveryUtility) frame->ToggleUtilityWindow(slot);
        frame->StartPostProcessing();
        frame->KillTimer(kAcquisitionTimer);  // the steps run back to back here
        const auto start = std::chrono::steady_clock::now();
        state.ResumeTiming();
        while (RecordsOf(*frame).m_Run.m_bRunning) frame->ProcessNextFileBlock();
        state.PauseTiming();
        runSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        audio += kSeconds;
        frame->OnCloseAllUtilities();
        frame.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    const double perRun = state.iterations() > 0 ? runSeconds / double(state.iterations()) : 0.0;
    if (windows == kNone) g_AloneSeconds = perRun;
    if (windows == kLeqOnly) g_LeqSeconds = perRun;
    state.counters["audio_s/s"] = benchmark::Counter(audio, benchmark::Counter::kIsRate);
    state.counters["run_s"] = perRun;
    if (g_AloneSeconds > 0.0) state.counters["slowdown"] = perRun / g_AloneSeconds;
}

BENCHMARK(BM_PostProcessWithUtilityWindows)
    ->ArgName("windows")
    ->Arg(kNone)
    ->Arg(kLeqOnly)
    ->Arg(kEvery)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// The Leq window's own spectra over the ten-minute file: each channel's engine analyses one
// block of 8192 noise samples per 0.1 s of audio. Timed over a share of the blocks and scaled
// to the whole file.
void BM_LeqSpectraOfTheRun(benchmark::State& state) {
    constexpr int kTimedBlocks = 600;  // of each channel; the file has ten times as many
    const int fileBlocks = int(std::lround(kSeconds / double(CLeqAnalysisView::kFetchPeriod)));
    bench::ScratchRoot root;
    CMainFrame frame;
    bench::Configure(frame, {8192, 2, 0, 1});
    RecordsOf(frame).m_FftSettings.OverlapPercent = 50;
    RecordsOf(frame).m_Calibration[0].IsEnabled = RecordsOf(frame).m_Calibration[1].IsEnabled = 0;
    std::unique_ptr<TLeqEngine> engines[2];
    std::unique_ptr<TSampleBlock> blocks[2];
    std::mt19937 random(99);
    std::uniform_real_distribution<double> noise(-8000.0, 8000.0);
    for (int c = 0; c < 2; ++c) {
        engines[c] =
            std::make_unique<TLeqEngine>(RecordsOf(frame).m_LeqSettings, RecordsOf(frame).m_Scaling[c],
                                         RecordsOf(frame).m_Calibration[c], 1.0f, RecordsOf(frame).m_FftSettings);
        blocks[c] =
            std::make_unique<TSampleBlock>(TLeqEngine::kBlockSize, RecordsOf(frame).m_FftSettings.Format, 1, false);
        for (uint32_t i = 0; i < TLeqEngine::kBlockSize; ++i)
            EncodeSampleClipped(blocks[c]->GetSamplePointer(i), blocks[c]->m_Format,
                                noise(random) + blocks[c]->m_Format.ZeroLevel);
    }
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int k = 0; k < kTimedBlocks; ++k)
            for (int c = 0; c < 2; ++c) engines[c]->ProcessBlock(blocks[c].get());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double perRun =
        state.iterations() > 0 ? seconds / double(state.iterations()) * fileBlocks / kTimedBlocks : 0.0;
    state.counters["reference_s"] = perRun;
    if (g_AloneSeconds > 0.0 && g_LeqSeconds > 0.0) {
        state.counters["leq_extra_s"] = g_LeqSeconds - g_AloneSeconds;
        state.counters["extra_per_reference"] = perRun > 0.0 ? (g_LeqSeconds - g_AloneSeconds) / perRun : 0.0;
    }
}

BENCHMARK(BM_LeqSpectraOfTheRun)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
