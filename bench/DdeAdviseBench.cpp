// One advise post of the "Spectrum" table (stereo dB spectra at 8192 and 65536 points) to 1 and
// to 20 client connections linked to it on a private session bus: the text is built once per
// post and sent to every linked connection. The acquisition tick is 10 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "ChainFixture.h"
#include "TopicClient.h"
#include "automation/DdeItemNames.h"

namespace {

using bench::CallTopic;

// The connections that linked the item; closed at the end.
class LinkedClients {
public:
    bool Link(const std::string& address, int count, const char* item) {
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("advise-bench-client-%1").arg(i);
            m_Names.push_back(name);
            QDBusConnection client = QDBusConnection::connectToBus(QString::fromStdString(address), name);
            if (!client.isConnected()) return false;
            // The first request opens the client's conversation; the link follows.
            if (!CallTopic(client, "Request", "Version Number") || !CallTopic(client, "StartAdvise", item))
                return false;
        }
        return true;
    }
    ~LinkedClients() {
        for (const QString& name : m_Names) QDBusConnection::disconnectFromBus(name);
    }

private:
    std::vector<QString> m_Names;
};

void BM_PostSpectrum(benchmark::State& state) {
    bench::BenchBus bus;
    if (!bus.Running()) {
        state.SkipWithError("no private session bus");
        return;
    }
    const bench::ChainSettings settings = bench::StereoBlocks(int(state.range(0)));
    const int item = FindDdeItemNumber("Spectrum");
    bool linked = false;
    const bool built = bench::WithChain(settings, [&](CMainFrame& frame) {
        bench::AnalyseNoise(frame);
        frame.StartDdeServer();
        {
            LinkedClients clients;
            linked = clients.Link(bus.Address(), int(state.range(1)), "Spectrum");
            if (linked) {
                for (auto _ : state) {
                    frame.PostDdeAdvise(item);
                    // The clients' connections read their advises on Qt's bus thread; the
                    // server's own events are served between posts, as between ticks.
                    state.PauseTiming();
                    QCoreApplication::processEvents();
                    state.ResumeTiming();
                }
            }
        }
        frame.StopDdeServer();
    });
    if (!built)
        state.SkipWithError("the chain could not be built");
    else if (!linked)
        state.SkipWithError("the clients could not link the item");
}

BENCHMARK(BM_PostSpectrum)
    ->ArgNames({"points", "clients"})
    ->Args({8192, 1})
    ->Args({8192, 20})
    ->Args({65536, 1})
    ->Args({65536, 20})
    ->Unit(benchmark::kMillisecond);

}  // namespace
