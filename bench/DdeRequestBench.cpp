// The command server's request items on a stereo chain (each channel on its own, dB spectra):
// the "Spectrum" and "Phase" tables at 8192 and 65536 points, and a scalar item, each one
// request as a client's request or one advise post asks for it. The acquisition tick is 10 ms:
// an advised table costs its request once per analysed block and linked item.
#include <benchmark/benchmark.h>

#include "ChainFixture.h"
#include "automation/DdeItemNames.h"

namespace {

void BM_Request(benchmark::State& state, const char* item) {
    bench::ChainSettings settings;
    settings.fftSize = int(state.range(0));
    settings.channelProcessing = 2;
    settings.averageBlocks = 1;
    const int number = FindDdeItemNumber(item);
    std::size_t bytes = 0;
    const bool built = bench::WithChain(settings, [&](CMainFrame& frame) {
        bench::AnalyseNoise(frame);
        for (auto _ : state) {
            auto text = frame.OnDdeRequest(number);
            bytes = text ? text->size() : 0;
            benchmark::DoNotOptimize(text);
        }
    });
    if (!built) state.SkipWithError("the chain could not be built");
    state.counters["bytes"] = double(bytes);
}

BENCHMARK_CAPTURE(BM_Request, Spectrum, "Spectrum")->Arg(8192)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Request, Phase, "Phase")->Arg(8192)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Request, PeakFrequency, "Peak Frequency")->Arg(8192)->Unit(benchmark::kMicrosecond);

}  // namespace
