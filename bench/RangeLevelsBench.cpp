// The level search the 3-D view and the spectrogram make for every analysed block: the peak and
// the minimum level over the shown span of a 192 kHz, 8192-point spectrum in dB. The minimum is
// timed both as the views ask it (the level alone) and as a search that also finds its
// frequency, the bin-by-bin walk the level alone once took.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"
#include "analysis/TSpectralData.h"

namespace {

struct Spectrum {
    Spectrum() {
        fft.Format.Set(192000, 1, 2, false);
        fft.FFTsize = 8192;
        scaling.AmpScaleType = kAmpScaleDb;
        data = std::make_unique<TSpectralData>(fft, scaling, 0, false);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> level(-150.0f, -20.0f);
        for (unsigned k = 0; k < data->m_NumBins; ++k) {
            data->m_pAvgDb[k] = level(random);
            data->m_pAvgPower[k] = std::pow(10.0f, data->m_pAvgDb[k] / 10.0f);
        }
        first = data->FrequencyToBin(data->GetLowerFrequencyLimit());
        last = data->FrequencyToBin(data->GetUpperFrequencyLimit());
    }
    FftSettings fft;
    ScalingSettings scaling;
    std::unique_ptr<TSpectralData> data;
    unsigned first = 0, last = 0;
};

void BM_MinimumLevelAlone(benchmark::State& state) {
    Spectrum s;
    for (auto _ : state) {
        float level = 0.0f;
        s.data->FindMinimum(s.first, s.last, nullptr, &level);
        benchmark::DoNotOptimize(level);
    }
}
BENCHMARK(BM_MinimumLevelAlone)->Unit(benchmark::kMicrosecond);

void BM_MinimumWithItsFrequency(benchmark::State& state) {
    Spectrum s;
    for (auto _ : state) {
        float level = 0.0f, frequency = 0.0f;
        s.data->FindMinimum(s.first, s.last, &frequency, &level);
        benchmark::DoNotOptimize(level);
        benchmark::DoNotOptimize(frequency);
    }
}
BENCHMARK(BM_MinimumWithItsFrequency)->Unit(benchmark::kMicrosecond);

void BM_PeakLevel(benchmark::State& state) {
    Spectrum s;
    std::vector<uint32_t> candidates;
    for (auto _ : state) {
        float level = 0.0f;
        s.data->FindNthPeakBin(s.first, s.last, nullptr, &level, 0, candidates);
        benchmark::DoNotOptimize(level);
    }
}
BENCHMARK(BM_PeakLevel)->Unit(benchmark::kMicrosecond);

}  // namespace
