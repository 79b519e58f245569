// Seconds of the file-processing commands on long files, as a user waits for them: decimation
// (ratio 4, through the low-pass) and merge of one-hour 48 kHz 16-bit mono files, a gain over ten
// minutes, and import and export of a one-hour mono sample file in their status dialog on its
// real 50 ms timer (binary 16-bit and one integer per text line). Each runs once per iteration;
// the time is real time in seconds.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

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
constexpr uint32_t kTenMinutes = 600 * kRate;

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

void BM_DecimateOneHourByFourWithTheLowPass(benchmark::State& state) {
    ScratchFolder folder;
    auto wave = MonoWave(kOneHour, folder.Path(), 1);
    if (!wave) return state.SkipWithError("no memory for the wave");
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

void BM_GainOverTenMinutes(benchmark::State& state) {
    ScratchFolder folder;
    auto wave = MonoWave(kTenMinutes, folder.Path(), 3);
    if (!wave) return state.SkipWithError("no memory for the wave");
    SampleAdjustment gain;
    gain.multiplier = 1.5;
    for (auto _ : state) {
        if (AdjustWaveSegment(wave.get(), 0, kTenMinutes, 0, gain) != AdjustResult::Adjusted)
            state.SkipWithError("gain failed");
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
BENCHMARK(BM_GainOverTenMinutes)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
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
