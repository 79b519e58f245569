// The DTMF analysis of one minute of a mono wave of dialled keys (100 ms tones, 100 ms gaps) at
// 8000 Hz (96,000 FFTs of 512 points) and at 44100 Hz, and one measurement of the delay finder
// (a block pair correlated through its cross spectrum) at 65536 and 1,048,576 points, against
// the analyzer's 10 ms tick. Pure code, no window.
//
// Reported: seconds per analysis (and the keys found: 300 in the minute); for the delay finder,
// milliseconds per measurement, to set beside the 10 ms tick that feeds it every block.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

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
        const DtmfAnalysisResult result = RunDtmfAnalysis(wave, fft, scaling, 0.0f, 60.0f, {});
        keys = result.Keys[0];
    }
    state.counters["keys"] = double(keys.size());
}
BENCHMARK(BM_DtmfAnalysisOfOneMinute)->Arg(8000)->Arg(44100)->Iterations(1)->Unit(benchmark::kSecond);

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
