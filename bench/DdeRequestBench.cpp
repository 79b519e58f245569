// The command server's request items on a stereo chain (each channel on its own, dB spectra):
// the "Spectrum" and "Phase" tables at 8192 and 65536 points, and a scalar item, each one
// request as a client's request or one advise post asks for it. The acquisition tick is 10 ms:
// an advised table costs its request once per analysed block and linked item.
//
// BM_RequestOverTheBus: the same requests as a client makes them, on a private session bus: from
// the call leaving a client connection of this process (on Qt's bus thread) to its text in the
// client's hands, through the bus daemon and the server on this thread's event loop.
#include <benchmark/benchmark.h>

#include "ChainFixture.h"
#include "TopicClient.h"
#include "automation/DdeItemNames.h"

namespace {

void BM_Request(benchmark::State& state, const char* item) {
    const bench::ChainSettings settings = bench::StereoBlocks(int(state.range(0)));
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

void BM_RequestOverTheBus(benchmark::State& state, const char* item) {
    bench::BenchBus bus;
    if (!bus.Running()) {
        state.SkipWithError("no private session bus");
        return;
    }
    const bench::ChainSettings settings = bench::StereoBlocks(int(state.range(0)));
    size_t bytes = 0;
    const bool built = bench::WithChain(settings, [&](CMainFrame& frame) {
        bench::AnalyseNoise(frame);
        frame.StartDdeServer();
        {
            QDBusConnection client = QDBusConnection::connectToBus(QString::fromStdString(bus.Address()), "client");
            // The first call opens the conversation.
            QString text;
            if (client.isConnected() && bench::CallTopic(client, "Request", "Version Number")) {
                for (auto _ : state) bytes = bench::CallTopic(client, "Request", item, &text) ? size_t(text.size()) : 0;
            }
        }
        QDBusConnection::disconnectFromBus("client");
        frame.StopDdeServer();
    });
    if (!built) state.SkipWithError("the chain could not be built");
    if (bytes == 0) state.SkipWithError("the request failed");
    state.counters["bytes"] = double(bytes);
}

BENCHMARK_CAPTURE(BM_RequestOverTheBus, Spectrum, "Spectrum")
    ->Arg(8192)
    ->Arg(65536)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_CAPTURE(BM_Request, Spectrum, "Spectrum")->Arg(8192)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Request, Phase, "Phase")->Arg(8192)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Request, PeakFrequency, "Peak Frequency")->Arg(8192)->Unit(benchmark::kMicrosecond);

}  // namespace
