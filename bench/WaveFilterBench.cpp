// Speed of filtering a wave file: the whole pass over a 10-minute stereo 48 kHz 16-bit wave
// through a 999-tap low pass, with the wave in memory and streamed from its file (undo copy,
// every step, the write back), in frames per second; and one step of the filter alone, a
// second of stereo frames, at 39, 999 and 9999 taps. bench/wave_filter_scipy.py times a
// library's overlap-add convolution on the same data, for scale.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "analysis/TFirFilter.h"
#include "analysis/WaveFilterPass.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr uint32_t kRate = 48000;
constexpr uint32_t kTenMinutes = 10 * 60 * kRate;

// The samples both this benchmark and the script make: integer hashes of the frame number, a
// quarter of full scale, a different one per channel.
int16_t LeftSample(uint64_t i) { return int16_t(int32_t(((i * 2654435761u) & 0xFFFFFFFFu) >> 16) - 32768) / 4; }
int16_t RightSample(uint64_t i) { return int16_t(int32_t(((i * 40503u + 12345u) & 0xFFFFFFFFu) >> 16) - 32768) / 4; }

FilterSettings LowPass(int taps) {
    FilterSettings s;
    s.Type = kFilterLowPass;
    s.NumTaps = taps;
    s.LPCutoffHz = 1000;
    s.DoLeft = 1;
    s.DoRight = 1;
    return s;
}

class ScratchFolder {
public:
    ScratchFolder() {
        char pattern[] = "/tmp/quorvex-filter-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        m_Path = made ? made : "";
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!m_Path.empty()) std::filesystem::remove_all(m_Path, ignored);
    }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

std::unique_ptr<TWaveFile> MemoryWave(uint32_t frames, const std::string& folder) {
    auto wave = std::make_unique<TWaveFile>(frames, TWaveFormat(kRate, 2, 2), folder);
    if (wave->m_bError || !wave->m_pData) return nullptr;
    auto* samples = reinterpret_cast<int16_t*>(wave->m_pData);
    for (uint32_t i = 0; i < frames; ++i) {
        samples[2 * i] = LeftSample(i);
        samples[2 * i + 1] = RightSample(i);
    }
    wave->m_Length = frames;
    return wave;
}

// mode 0: memory, 1: the wave streamed from its file.
void BM_FilterPassTenMinutes(benchmark::State& state) {
    ScratchFolder folder;
    std::unique_ptr<TWaveFile> wave = MemoryWave(kTenMinutes, folder.Path());
    if (!wave) {
        state.SkipWithError("no memory for the wave");
        return;
    }
    if (state.range(0) == 1) {
        const std::string path = folder.Path() + "/ten-minutes.wav";
        wave->SetFileName(path);
        if (!wave->Save()) {
            state.SkipWithError("the wave could not be saved");
            return;
        }
        wave = std::make_unique<TWaveFile>(path, TWaveFile::kFileMode, false, folder.Path());
        if (wave->m_bError) {
            state.SkipWithError("the saved wave could not be opened");
            return;
        }
    }
    const FilterSettings settings = LowPass(999);
    for (auto _ : state) {
        if (FilterWaveSegment(wave.get(), 0, kTenMinutes, settings, {}) != FilterPassResult::Filtered) {
            state.SkipWithError("the pass failed");
            break;
        }
    }
    state.counters["frames/s"] =
        benchmark::Counter(double(kTenMinutes) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FilterPassTenMinutes)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("file_mode")
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

// One step of a second of stereo frames, both channels.
void BM_FilterBlock(benchmark::State& state) {
    const int taps = int(state.range(0));
    ScratchFolder folder;
    std::unique_ptr<TWaveFile> wave = MemoryWave(4 * kRate, folder.Path());
    if (!wave) {
        state.SkipWithError("no memory for the wave");
        return;
    }
    TFirFilter filter(wave->GetFormat(), LowPass(taps));
    unsigned p = 0;
    for (auto _ : state) {
        if (!filter.FilterBlock(wave.get(), p, int(kRate), true, true)) {
            state.SkipWithError("the step failed");
            break;
        }
        p = (p + kRate) % (3 * kRate);
    }
    state.counters["frames/s"] =
        benchmark::Counter(double(kRate) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FilterBlock)->Arg(39)->Arg(999)->Arg(9999)->ArgName("taps")->Unit(benchmark::kMillisecond);

}  // namespace
