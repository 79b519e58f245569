// Speed of the generator's waveform builds, in frames per second (items per second): 60 s of
// ten dithered tones, a 600 s logarithmic sweep from 20 Hz to 20 kHz and 60 s of white noise,
// each at 48 kHz, 16-bit mono, built on the calling thread as the build thread would.
#include <benchmark/benchmark.h>

#include <cstring>

#include "audio/GeneratorCodes.h"
#include "audio/WaveformBuilder.h"

namespace {

GeneratorSettings Settings(int32_t code) {
    GeneratorSettings s{};
    s.OutputLevel = s.OutputLevelR = -6.0f;
    s.FSVoltage = 1.0f;
    s.Left.SigType = code;
    for (int k = 0; k < kMultitoneCount; ++k) s.Left.Tones.Tones[k] = {1, (k + 1) * 1000.0f, 0.0f, 1.0f, 36.0f * k};
    s.Left.Tones.ApplyDithering = 1;
    s.Left.FreqSweep = {20.0f, 20000.0f, 600000, 2, 1, 0};
    return s;
}

void BuildOnce(benchmark::State& state, int32_t code) {
    SignalBuildRequest request;
    request.Settings = Settings(code);
    request.Format = {48000, 16, 1};
    const BuildControl control;
    uint64_t frames = 0;
    for (auto _ : state) {
        SignalBuildResult result = WaveformBuilder(request, control).BuildWaveform();
        if (result.Outcome != BuildOutcome::Built) state.SkipWithError("the build failed");
        frames += result.Length;
        benchmark::DoNotOptimize(result.Signal->m_pData);
    }
    state.SetItemsProcessed(int64_t(frames));
}

void TenTonesOf60Seconds(benchmark::State& state) { BuildOnce(state, kWaveMultipleTones); }
void LogSweepOf600Seconds(benchmark::State& state) { BuildOnce(state, kWaveFreqSweep); }
void WhiteNoiseOf60Seconds(benchmark::State& state) { BuildOnce(state, kWaveWhiteNoise); }

BENCHMARK(TenTonesOf60Seconds)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LogSweepOf600Seconds)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(WhiteNoiseOf60Seconds)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
