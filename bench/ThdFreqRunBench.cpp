// The two waits of a THD-versus-frequency run that the user sees besides the tones themselves:
// building the stepped-sine signal before the first tone, and analysing the recording after the
// last. The plan is the 31-step third-octave sweep 20 Hz … 20 kHz, stereo, 48 kHz, 16-bit, so the
// dwell is 2000 ms and the analysis FFT 65536 points. The recording is the signal itself, played
// back 2000 frames late.
//
// Reported: the time of one build and of one analysis (sync search and distortion of all steps).
#include <benchmark/benchmark.h>

#include <cstring>

#include "utilities/ThdFreqMeasurement.h"
#include "wavedata/TWaveData.h"

namespace {

ThdFreqSettings Sweep() {
    ThdFreqSettings s = ThdFreqSettings::Defaults();
    s.StartFreq = 20.0f;
    s.StopFreq = 20000.0f;
    s.StepType = 2;
    s.OctaveNumber = 3;
    s.NumChannels = 2;
    s.SignalLevelL = s.SignalLevelR = -6.0f;
    return s;
}

void BuildSignal(benchmark::State& state) {
    for (auto _ : state) {
        ThdFreqMeasurement m;
        ThdFreqSettings s = Sweep();
        if (!m.PrepareSignal(s, 48000, 2)) state.SkipWithError("no signal");
        benchmark::DoNotOptimize(m.m_pSignal->m_pData);
    }
}
BENCHMARK(BuildSignal)->Unit(benchmark::kMillisecond)->Iterations(3);

void AnalyseRecording(benchmark::State& state) {
    ThdFreqMeasurement m;
    ThdFreqSettings s = Sweep();
    if (!m.PrepareSignal(s, 48000, 2) || !m.AllocateRecording()) {
        state.SkipWithError("no signal");
        return;
    }
    const size_t frameBytes = 4;
    std::memcpy(m.m_pRecording->m_pData + 2000 * frameBytes, m.m_pSignal->m_pData,
                size_t(m.m_pSignal->m_FrameCapacity) * frameBytes);
    for (auto _ : state) {
        m.FindSyncTone(s);
        m.ComputeDistortion(s);
        benchmark::DoNotOptimize(m.m_pLeft.get());
    }
    state.counters["steps"] = m.m_Count;
}
BENCHMARK(AnalyseRecording)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
