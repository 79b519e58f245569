// The DTMF analysis of one minute of a mono wave of dialled keys (100 ms tones, 100 ms gaps) at
// 8000 Hz (96,000 FFTs of 512 points) and at 44100 Hz, beside multimon-ng decoding the same
// minute from a WAV file (`multimon-ng -a DTMF -t wav`, which has sox convert it), and one
// measurement of the delay finder (a block pair correlated through its cross spectrum) at 65536
// and 1,048,576 points, against the analyzer's 10 ms tick. Pure code, no window.
//
// Reported: CPU seconds per analysis (ours on this thread; multimon-ng's with its children) and
// the keys each found (300 in the minute), then a table of medians with the ratio; for the delay
// finder, milliseconds per measurement, to set beside the 10 ms tick that feeds it every block.
//   --multimon=false   leaves multimon-ng out
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "AnchorProgram.h"
#include "SideBySide.h"
#include "WaveHeader.h"

#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"
#include "utilities/DelayFinderMeasurement.h"
#include "utilities/DtmfAnalysis.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr double kRowTones[4] = {697, 770, 852, 941};
constexpr double kColumnTones[4] = {1209, 1336, 1477, 1633};

// One minute of keys at `rate`: each 100 ms tone pair is followed by 100 ms of silence.
std::vector<int16_t> DialledKeys(uint32_t rate) {
    const uint32_t frames = 60 * rate;
    const uint32_t step = rate / 10;
    std::vector<int16_t> samples(frames, 0);
    for (uint32_t i = 0; i < frames; ++i) {
        const uint32_t key = i / (2 * step);
        if ((i / step) % 2 != 0) continue;
        const double t = double(i) / rate;
        const double x =
            std::sin(2 * M_PI * kRowTones[key % 4] * t) + std::sin(2 * M_PI * kColumnTones[(key / 4) % 4] * t);
        samples[i] = int16_t(std::lround(8000.0 * x));
    }
    return samples;
}

void BM_DtmfAnalysisOfOneMinute(benchmark::State& state) {
    const uint32_t rate = uint32_t(state.range(0));
    const std::vector<int16_t> samples = DialledKeys(rate);
    TWaveFile wave(uint32_t(samples.size()), TWaveFormat(rate, 1, 2), std::string());
    std::copy(samples.begin(), samples.end(), reinterpret_cast<int16_t*>(wave.m_pData));
    wave.m_Length = uint32_t(samples.size());
    FftSettings fft = FftSettings::Defaults();
    fft.Format = TWaveFormat(rate, 1, 2);
    const ScalingSettings scaling = ScalingSettings::Defaults();
    std::string keys;
    for (auto _ : state) {
        const double start = bench::ThreadCpuSeconds();
        const DtmfAnalysisResult result = RunDtmfAnalysis(wave, fft, scaling, 0.0f, 60.0f, {});
        state.SetIterationTime(bench::ThreadCpuSeconds() - start);
        keys = result.Keys[0];
    }
    state.counters["keys"] = double(keys.size());
}
BENCHMARK(BM_DtmfAnalysisOfOneMinute)->Arg(8000)->Arg(44100)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

std::string g_Folder;
bool g_RunMultimon = true;

// The minute of keys at `rate` as a WAV file, written on first use.
std::string KeysFile(uint32_t rate) {
    const std::string path = g_Folder + "/keys-" + std::to_string(rate) + ".wav";
    if (!std::filesystem::exists(path)) {
        const std::vector<int16_t> samples = DialledKeys(rate);
        bench::WriteMono16Wave(path, rate, samples.data(), uint32_t(samples.size()));
    }
    return path;
}

void BM_MultimonDtmf(benchmark::State& state) {
    if (!g_RunMultimon) return state.SkipWithError("multimon-ng left out");
    const std::string file = KeysFile(uint32_t(state.range(0)));
    const std::string output = g_Folder + "/multimon.txt";
    size_t keys = 0;
    for (auto _ : state) {
        const bench::AnchorRun run = bench::RunAnchor({QUORVEX_MULTIMON, "-q", "-a", "DTMF", "-t", "wav", file}, output);
        if (!run.ok) return state.SkipWithError("multimon-ng did not run");
        state.SetIterationTime(run.cpuSeconds);
        std::ifstream in(output);
        keys = 0;
        for (std::string line; std::getline(in, line);) keys += line.rfind("DTMF: ", 0) == 0 ? 1 : 0;
    }
    state.counters["keys"] = double(keys);
}
BENCHMARK(BM_MultimonDtmf)->Arg(8000)->Arg(44100)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void PrintTable(const bench::MedianCollector& medians) {
    std::printf("DTMF analysis of one minute of keys, CPU seconds (medians)\n");
    std::printf("%8s %10s %6s %12s %6s %8s\n", "rate", "ours", "keys", "multimon-ng", "keys", "ratio");
    for (int rate : {8000, 44100}) {
        const std::string ours = "BM_DtmfAnalysisOfOneMinute/" + std::to_string(rate);
        const std::string anchor = "BM_MultimonDtmf/" + std::to_string(rate);
        const double a = medians.Seconds(ours), b = medians.Seconds(anchor);
        std::printf("%8d %10s %6s %12s %6s %8s\n", rate, bench::Figure(a, 3).c_str(),
                    bench::Figure(medians.Counter(ours, "keys"), 0).c_str(), bench::Figure(b, 3).c_str(),
                    bench::Figure(medians.Counter(anchor, "keys"), 0).c_str(), bench::Figure(a / b, 2).c_str());
    }
}

void BM_DelayFinderMeasurement(benchmark::State& state) {
    const int32_t fftSize = int32_t(state.range(0));
    FftSettings fft = FftSettings::Defaults();
    fft.Format = TWaveFormat(48000, 2, 2);
    // The shortest largest delay (ms) that takes blocks of fftSize points.
    int32_t maxDelayMs = 1;
    while (DelayFinderFftSize(48000, maxDelayMs) < fftSize) ++maxDelayMs;
    TDelayCorrelation correlation;
    if (!correlation.Setup(fft, ScalingSettings::Defaults(), maxDelayMs) || correlation.FftSize() != fftSize) {
        state.SkipWithError("no correlation of that size");
        return;
    }
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-9000.0f, 9000.0f);
    std::vector<float> left(size_t(correlation.FramesNeeded())), right(left.size());
    for (size_t i = 0; i < left.size(); ++i) left[i] = right[i] = noise(random);
    correlation.StoreRingFrames(left.data(), right.data());
    float delayMs = 0.0f;
    for (auto _ : state) {
        correlation.Measure(&delayMs);
        benchmark::DoNotOptimize(delayMs);
    }
}
BENCHMARK(BM_DelayFinderMeasurement)->Arg(65536)->Arg(1048576)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args = bench::TakeSwitch(argc, argv, "multimon", g_RunMultimon);
    std::string pattern = std::filesystem::temp_directory_path().string() + "/quorvex-dtmf-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) return 1;
    g_Folder = pattern;
    const int status = bench::RunSideBySide(int(args.size()), args.data(), {"--benchmark_repetitions=5"}, PrintTable);
    std::error_code ignored;
    std::filesystem::remove_all(g_Folder, ignored);
    return status;
}
