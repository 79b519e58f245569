// One advise post of the "Spectrum" table (stereo dB spectra at 8192 and 65536 points) to 1 and
// to 20 client connections linked to it on a private session bus: the text is built once per
// post and sent to every linked connection. The acquisition tick is 10 ms.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <chrono>
#include <memory>
#include <vector>

#include "ChainFixture.h"
#include "automation/DdeItemNames.h"
#include "support/PrivateSessionBus.h"
#include "support/TestTempDir.h"

namespace {

constexpr const char* kService = "org.quorvia_kv.Quorvex.Dde.quorvex";
constexpr const char* kTopicPath = "/org/quorvia_kv/Quorvex/Dde/Data";
constexpr const char* kTopicInterface = "org.quorvia_kv.Quorvex.Dde";

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "DdeAdviseBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Calls a topic method from a client connection of this process: the server answers from this
// thread's event loop, so the call is made asynchronously and the loop runs until the answer.
bool CallTopic(QDBusConnection& client, const char* method, const char* item) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kTopicPath, kTopicInterface, method);
    call << QString::fromLatin1(item);
    QDBusPendingCall pending = client.asyncCall(call, 60000);
    while (!pending.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return !pending.isError();
}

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
    App();
    testing_support::TestTempDir dir;
    testing_support::PrivateSessionBus bus(dir.File("bus"), {}, false);
    if (!bus.Running()) {
        state.SkipWithError("no private session bus");
        return;
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
    bench::ChainSettings settings;
    settings.fftSize = int(state.range(0));
    settings.channelProcessing = 2;
    settings.averageBlocks = 1;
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
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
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
