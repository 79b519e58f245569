// Speed of the real transform and of window application at the analyzer's FFT sizes.
// Every iteration first copies its input into the work buffer (the transform is in
// place); BM_CopyOnly measures that copy alone.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "analysis/RealFft.h"
#include "analysis/TSmoothing.h"

namespace {

std::vector<float> Noise(size_t n)
{
    std::mt19937 generator(1);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float& x : v) {
        x = value(generator);
    }
    return v;
}

void SetCounters(benchmark::State& state, int n)
{
    state.SetItemsProcessed(state.iterations() * n);
    state.SetBytesProcessed(state.iterations() * n * static_cast<int64_t>(sizeof(float)));
}

void BM_CopyOnly(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> input = Noise(n);
    std::vector<float> work(n);
    for (auto _ : state) {
        std::memcpy(work.data(), input.data(), n * sizeof(float));
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    SetCounters(state, n);
}

void BM_RealFftForward(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> input = Noise(n);
    std::vector<float> work(n);
    for (auto _ : state) {
        std::memcpy(work.data(), input.data(), n * sizeof(float));
        RealFft(work.data(), n, 1);
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    SetCounters(state, n);
}

void BM_RealFftInverse(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<float> spectrum = Noise(n);
    RealFft(spectrum.data(), n, 1);
    std::vector<float> work(n);
    for (auto _ : state) {
        std::memcpy(work.data(), spectrum.data(), n * sizeof(float));
        RealFft(work.data(), n, -1);
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    SetCounters(state, n);
}

void BM_WindowApply(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    TSmoothing window(n, kWindowHanning, kNormAmplitude);
    const std::vector<float> input = Noise(n);
    std::vector<float> block(n);
    for (auto _ : state) {
        std::memcpy(block.data(), input.data(), n * sizeof(float));
        window.Apply(block.data());
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    SetCounters(state, n);
}

}  // namespace

BENCHMARK(BM_CopyOnly)->RangeMultiplier(2)->Range(1 << 10, 1 << 20);
BENCHMARK(BM_RealFftForward)->RangeMultiplier(2)->Range(1 << 10, 1 << 20);
BENCHMARK(BM_RealFftInverse)->RangeMultiplier(2)->Range(1 << 10, 1 << 20);
BENCHMARK(BM_WindowApply)->RangeMultiplier(2)->Range(1 << 10, 1 << 20);
