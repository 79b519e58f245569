// Seconds of the file-processing commands on long files, as a user waits for them: decimation
// (ratio 4, through the low-pass) and merge of one-hour 48 kHz 16-bit mono files, a gain over ten
// minutes and over the hour, and import and export of a one-hour mono sample file in their status
// dialog on its real 50 ms timer (binary 16-bit and one integer per text line). Each runs once
// per iteration; the time is real time in seconds, the CPU seconds of this thread a counter.
//
// Beside them sox does the same to the same hour as a WAV file (`sox in.wav out.wav rate 12000`,
// `sox in.wav out.wav vol 1.5`), its real and CPU seconds measured alike; a table of the medians
// follows the run.
//   --sox=false   leaves sox out
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AnchorProgram.h"
#include "SideBySide.h"
#include "WaveHeader.h"
#include "platform/core/MessageBoxService.h"
#include "wavedata/CFileExportProcessDlg.h"
#include "wavedata/CFileImportProcessDlg.h"
#include "wavedata/FileDecimationPass.h"
#include "wavedata/SampleAdjustPass.h"
#include "wavedata/TWaveFile.h"
#include "wavedata/WaveMergePass.h"

namespace {

constexpr uint32_t kRate = 48000;
constexpr uint32_t kOneHour = 3600 * kRate;

// Integer hashes of the frame number at a quarter of full scale: noise that no filter or gain
// clips.
int16_t Sample(uint64_t i, uint64_t seed) {
    return int16_t(int32_t(((i * 2654435761u + seed) & 0xFFFFFFFFu) >> 16) - 32768) / 4;
}

class ScratchFolder {
public:
    ScratchFolder() {
        char pattern[] = "/tmp/quorvex-fileproc-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        m_Path = made ? made : "";
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!m_Path.empty()) std::filesystem::remove_all(m_Path, ignored);
    }
    std::string File(const std::string& name) const { return m_Path + "/" + name; }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

std::unique_ptr<TWaveFile> MonoWave(uint32_t frames, const std::string& folder, uint64_t seed) {
    auto wave = std::make_unique<TWaveFile>(frames, TWaveFormat(kRate, 1, 2), folder);
    if (wave->m_bError || !wave->m_pData) return nullptr;
    auto* samples = reinterpret_cast<int16_t*>(wave->m_pData);
    for (uint32_t i = 0; i < frames; ++i) samples[i] = Sample(i, seed);
    wave->m_Length = frames;
    return wave;
}

bool SaveMonoWave(const std::string& path, uint32_t frames, const std::string& folder, uint64_t seed) {
    auto wave = MonoWave(frames, folder, seed);
    if (!wave) return false;
    wave->SetFileName(path);
    return wave->Save();
}

QApplication& App() {
    static int argc = 1;
    static char name[] = "FileProcessingBench";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication app(argc, argv);
    return app;
}

// The CPU seconds of this thread over the benchmark's iterations, as the counter "cpu_s".
class CpuCounter {
public:
    explicit CpuCounter(benchmark::State& state) : m_State(state), m_Start(bench::ThreadCpuSeconds()) {}
    ~CpuCounter() {
        m_State.counters["cpu_s"] =
            benchmark::Counter(bench::ThreadCpuSeconds() - m_Start, benchmark::Counter::kAvgIterations);
    }

private:
    benchmark::State& m_State;
    double m_Start;
};

void BM_DecimateOneHourByFourWithTheLowPass(benchmark::State& state) {
    ScratchFolder folder;
    auto wave = MonoWave(kOneHour, folder.Path(), 1);
    if (!wave) return state.SkipWithError("no memory for the wave");
    CpuCounter cpu(state);
    for (auto _ : state) {
        DecimationRequest request;
        request.targetName = folder.File("decimated.wav");
        request.ratio = 4;
        request.lowPass = true;
        request.tempFolder = folder.Path();
        if (DecimateWaveFile(wave.get(), request) != DecimationResult::Written)
            state.SkipWithError("decimation failed");
    }
}

// range(0): 1 the merged wave streams into a temporary file, 0 it is held in memory.
void BM_MergeTwoOneHourFiles(benchmark::State& state) {
    ScratchFolder folder;
    const std::string left = folder.File("left.wav"), right = folder.File("right.wav");
    if (!SaveMonoWave(left, kOneHour, folder.Path(), 1) || !SaveMonoWave(right, kOneHour, folder.Path(), 2))
        return state.SkipWithError("the sources could not be written");
    for (auto _ : state) {
        MergeRequest request;
        request.leftPath = left;
        request.rightPath = right;
        request.tempFolder = folder.Path();
        request.fileMode = state.range(0) == 1;
        request.makeBackup = false;
        std::unique_ptr<TWaveFile> merged;
        if (MergeMonoWaveFiles(request, &merged) != MergeResult::Merged) state.SkipWithError("merge failed");
    }
}

// range(0): the minutes of the wave.
void BM_Gain(benchmark::State& state) {
    ScratchFolder folder;
    const uint32_t frames = uint32_t(state.range(0)) * 60 * kRate;
    auto wave = MonoWave(frames, folder.Path(), 3);
    if (!wave) return state.SkipWithError("no memory for the wave");
    SampleAdjustment gain;
    gain.multiplier = 1.5;
    CpuCounter cpu(state);
    for (auto _ : state) {
        if (AdjustWaveSegment(wave.get(), 0, frames, 0, gain) != AdjustResult::Adjusted)
            state.SkipWithError("gain failed");
    }
}

std::string g_Folder;
bool g_RunSox = true;

// The hour of BM_DecimateOneHourByFourWithTheLowPass as a WAV file, written on first use.
std::string OneHourFile() {
    const std::string path = g_Folder + "/one-hour.wav";
    if (!std::filesystem::exists(path)) {
        std::vector<int16_t> samples(kOneHour);
        for (uint32_t i = 0; i < kOneHour; ++i) samples[i] = Sample(i, 1);
        bench::WriteMono16Wave(path, kRate, samples.data(), kOneHour);
    }
    return path;
}

// range(0): 0 `rate 12000`, 1 `vol 1.5`.
void BM_Sox(benchmark::State& state) {
    if (!g_RunSox) return state.SkipWithError("sox left out");
    const std::string in = OneHourFile(), out = g_Folder + "/sox-out.wav";
    std::vector<std::string> command = {QUORVEX_SOX, "-q", "-V1", in, out};
    if (state.range(0) == 0) {
        command.insert(command.end(), {"rate", "12000"});
    } else {
        command.insert(command.end(), {"vol", "1.5"});
    }
    double cpu = 0.0;
    for (auto _ : state) {
        const bench::AnchorRun run = bench::RunAnchor(command);
        if (!run.ok) return state.SkipWithError("sox did not run");
        state.SetIterationTime(run.realSeconds);
        cpu += run.cpuSeconds;
    }
    state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    std::filesystem::remove(out);
}

void PrintTable(const bench::MedianCollector& medians) {
    std::printf("One hour of 48 kHz 16-bit mono, seconds (medians)\n");
    std::printf("%-26s %9s %9s %9s %9s %11s %10s\n", "", "real", "CPU", "sox real", "sox CPU", "real ratio",
                "CPU ratio");
    const struct {
        const char* name;
        const char* ours;
        const char* sox;
    } rows[] = {{"decimate by 4, low pass", "BM_DecimateOneHourByFourWithTheLowPass", "BM_Sox/0"},
                {"gain 1.5", "BM_Gain/60", "BM_Sox/1"}};
    for (const auto& r : rows) {
        const double real = medians.Seconds(r.ours), cpu = medians.Counter(r.ours, "cpu_s");
        const double soxReal = medians.Seconds(r.sox), soxCpu = medians.Counter(r.sox, "cpu_s");
        std::printf("%-26s %9s %9s %9s %9s %11s %10s\n", r.name, bench::Figure(real).c_str(), bench::Figure(cpu).c_str(),
                    bench::Figure(soxReal).c_str(), bench::Figure(soxCpu).c_str(), bench::Figure(real / soxReal).c_str(),
                    bench::Figure(cpu / soxCpu).c_str());
    }
}

// range(0): the sample file's data type (3 binary 16-bit, 0 integer text).
void BM_ImportOneHourFile(benchmark::State& state) {
    App();
    ScratchFolder folder;
    const int type = int(state.range(0));
    const std::string source = folder.File("source.dat");
    {
        std::FILE* out = std::fopen(source.c_str(), "wb");
        if (!out) return state.SkipWithError("the source could not be written");
        for (uint32_t i = 0; i < kOneHour; ++i) {
            const int16_t v = Sample(i, 4);
            if (type == kSampleBinary16)
                std::fwrite(&v, 2, 1, out);
            else
                std::fprintf(out, "%d\n", v);
        }
        std::fclose(out);
    }
    ImportSettings settings;
    settings.DataType = uint16_t(type);
    settings.ScalingOption = kImportTruncate;
    for (auto _ : state) {
        CFileImportProcessDlg dialog(nullptr, source, folder.File("imported.wav"), settings);
        if (dialog.DoModal() != QDialog::Accepted) state.SkipWithError("import failed");
    }
}

void BM_ExportOneHourFile(benchmark::State& state) {
    App();
    ScratchFolder folder;
    auto wave = MonoWave(kOneHour, folder.Path(), 5);
    if (!wave) return state.SkipWithError("no memory for the wave");
    for (auto _ : state) {
        CFileExportProcessDlg dialog(nullptr, *wave, folder.File("exported.dat"), 0, 1, int(state.range(0)));
        if (dialog.DoModal() != QDialog::Accepted) state.SkipWithError("export failed");
    }
}

BENCHMARK(BM_DecimateOneHourByFourWithTheLowPass)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_MergeTwoOneHourFiles)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Gain)->Arg(10)->Arg(60)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Sox)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_ImportOneHourFile)
    ->Arg(kSampleBinary16)
    ->Arg(kSampleAsciiInteger)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_ExportOneHourFile)
    ->Arg(kSampleBinary16)
    ->Arg(kSampleAsciiInteger)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args = bench::TakeSwitch(argc, argv, "sox", g_RunSox);
    ScratchFolder folder;
    g_Folder = folder.Path();
    return bench::RunSideBySide(int(args.size()), args.data(), {"--benchmark_repetitions=3"}, PrintTable);
}
