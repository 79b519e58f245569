// The Post Process run's step, back to back: ProcessNextFileBlock over a one-hour stereo 48 kHz
// 16-bit file of noise that the benchmark writes to the temporary folder first, with no timer
// and no views. FFT 8192 and 65536 points, 50 % overlap, ChannelProcessing 2 (each channel) and
// 11, the wave in memory and streamed from its file. One iteration is the whole run, from the
// wave's start to its end.
//
// Reported: blocks and seconds of audio per second of run (the 10 ms tick of the program asks
// for up to 100 blocks a second), and the resident memory (MB) once the first minute of audio
// has been analysed and at the end, with their difference.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ChainFixture.h"
#include "WaveHeader.h"
#include "platform/core/FixedText.h"
#include "support/FrameRecordsAccess.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr uint32_t kRate = 48000;
constexpr uint32_t kSeconds = 3600;

// Resident memory now, in MB.
double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The one-hour file, written once per process.
const std::string& HourFile() {
    static const std::string path = [] {
        const std::string file = std::filesystem::temp_directory_path().string() + "/quorvex-bench-hour-" +
                                 std::to_string(getpid()) + ".wav";
        bench::WriteStereo16NoiseWave(file, kRate, kSeconds, 12345);
        return file;
    }();
    return path;
}

struct HourFileRemover {
    ~HourFileRemover() {
        std::error_code ignored;
        std::filesystem::remove(std::filesystem::temp_directory_path().string() + "/quorvex-bench-hour-" +
                                    std::to_string(getpid()) + ".wav",
                                ignored);
    }
} g_Remover;

void BM_PostProcessRun(benchmark::State& state) {
    const int points = int(state.range(0));
    const int processing = int(state.range(1));
    const int mode = int(state.range(2));
    const std::string& file = HourFile();
    bench::ScratchRoot root;
    double blocks = 0.0;
    double seconds = 0.0;
    double firstMinuteMb = 0.0;
    double endMb = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto frame = std::make_unique<CMainFrame>();
        bench::Configure(*frame, {points, processing, 0, 1});
        RecordsOf(*frame).m_FftSettings.OverlapPercent = 50;
        RecordsOf(*frame).m_OperatingMode = kModePostProcess;
        RecordsOf(*frame).m_FileIo.WaveFileMode = mode;
        RecordsOf(*frame).m_Calibration[0].IsEnabled = RecordsOf(*frame).m_Calibration[1].IsEnabled = 0;
        SetFixedText(RecordsOf(*frame).m_OpenFileName, file);
        if (!frame->OpenWaveFileForPostProcessing()) {
            state.SkipWithError("the wave did not open");
            break;
        }
        RecordsOf(*frame).m_FftSettings.ChannelProcessing = int16_t(processing);
        frame->StartPostProcessing();
        frame->KillTimer(kAcquisitionTimer);  // the steps run back to back here
        const uint32_t minuteFrames = 60 * kRate;
        firstMinuteMb = 0.0;
        state.ResumeTiming();
        while (RecordsOf(*frame).m_Run.m_bRunning) {
            frame->ProcessNextFileBlock();
            if (firstMinuteMb == 0.0 && RecordsOf(*frame).m_pWaveFile->GetPosition() >= minuteFrames)
                firstMinuteMb = ResidentMb();
        }
        state.PauseTiming();
        endMb = ResidentMb();
        blocks += RecordsOf(*frame).m_Run.m_BlocksAnalysed;
        seconds += kSeconds;
        frame.reset();
        state.ResumeTiming();
    }
    state.counters["blocks/s"] = benchmark::Counter(blocks, benchmark::Counter::kIsRate);
    state.counters["audio_s/s"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
    state.counters["rss_1min_MB"] = firstMinuteMb;
    state.counters["rss_end_MB"] = endMb;
    state.counters["rss_growth_MB"] = endMb - firstMinuteMb;
}

void Arguments(benchmark::internal::Benchmark* b) {
    for (int mode : {kWaveFileOnDisk, kWaveFileInRam})
        for (int points : {8192, 65536})
            for (int processing : {2, 11}) b->Args({points, processing, mode});
    b->ArgNames({"fft", "processing", "file_mode"});
    b->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
}

BENCHMARK(BM_PostProcessRun)->Apply(Arguments);

}  // namespace
