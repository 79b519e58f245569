// The command server's request items on a stereo chain (each channel on its own, dB spectra):
// the "Spectrum" and "Phase" tables at 8192 and 65536 points, and a scalar item, each one
// request as a client's request or one advise post asks for it. The acquisition tick is 10 ms:
// an advised table costs its request once per analysed block and linked item.
//
// Each reports "process_cpu_ms", the CPU time of the whole process a request: the helper threads
// that write a long table's pieces are not in the benchmark's own CPU column, which is the
// asking thread's.
//
// BM_RequestOverTheBus: the same requests as a client makes them, on a private session bus: from
// the call leaving a client connection of this process (on Qt's bus thread) to its text in the
// client's hands, through the bus daemon and the server on this thread's event loop. Qt has one
// bus thread a process, so this client's reading and the server's writing take turns on it.
//
// BM_RequestFromAnotherThread: the same, from a client as another program has it: a connection
// of its own, made with the bus library alone, in a thread of its own, waiting in the library's
// blocking call; the server's loop sleeps until the answer is in.
#include <benchmark/benchmark.h>
#include <dbus/dbus.h>

#include <time.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "ChainFixture.h"
#include "TopicClient.h"
#include "automation/DdeItemNames.h"

namespace {

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// The process's CPU time from its making to Report, a request.
class ProcessCpu {
public:
    void Report(benchmark::State& state) const {
        if (state.iterations() > 0)
            state.counters["process_cpu_ms"] = 1e3 * (ProcessCpuSeconds() - m_Start) / double(state.iterations());
    }

private:
    double m_Start = ProcessCpuSeconds();
};

void BM_Request(benchmark::State& state, const char* item) {
    const bench::ChainSettings settings = bench::StereoBlocks(int(state.range(0)));
    const int number = FindDdeItemNumber(item);
    std::size_t bytes = 0;
    const bool built = bench::WithChain(settings, [&](CMainFrame& frame) {
        bench::AnalyseNoise(frame);
        const ProcessCpu cpu;
        for (auto _ : state) {
            auto text = frame.OnDdeRequest(number);
            bytes = text ? text->size() : 0;
            benchmark::DoNotOptimize(text);
        }
        cpu.Report(state);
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
                const ProcessCpu cpu;
                for (auto _ : state) bytes = bench::CallTopic(client, "Request", item, &text) ? size_t(text.size()) : 0;
                cpu.Report(state);
            }
        }
        QDBusConnection::disconnectFromBus("client");
        frame.StopDdeServer();
    });
    if (!built) state.SkipWithError("the chain could not be built");
    if (bytes == 0) state.SkipWithError("the request failed");
    state.counters["bytes"] = double(bytes);
}

// A client of its own thread and connection, as another program is: the bus library's blocking
// call, the text taken as the bytes the bus carries.
class BlockingClient {
public:
    explicit BlockingClient(const std::string& address) {
        dbus_threads_init_default();
        m_Connection = dbus_connection_open_private(address.c_str(), nullptr);
        if (m_Connection && !dbus_bus_register(m_Connection, nullptr)) Close();
    }
    ~BlockingClient() { Close(); }
    bool Connected() const { return m_Connection != nullptr; }
    // The byte count of the reply's text; 0 when the call failed.
    size_t Request(const char* item) {
        DBusMessage* call = dbus_message_new_method_call("org.quorvia_kv.Quorvex.Dde.quorvex",
                                                         "/org/quorvia_kv/Quorvex/Dde/Data",
                                                         "org.quorvia_kv.Quorvex.Dde", "Request");
        dbus_message_append_args(call, DBUS_TYPE_STRING, &item, DBUS_TYPE_INVALID);
        DBusMessage* reply = dbus_connection_send_with_reply_and_block(m_Connection, call, 60000, nullptr);
        dbus_message_unref(call);
        if (!reply) return 0;
        const char* text = nullptr;
        size_t bytes = 0;
        if (dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID)) bytes = std::strlen(text);
        dbus_message_unref(reply);
        return bytes;
    }

private:
    void Close() {
        if (!m_Connection) return;
        dbus_connection_close(m_Connection);
        dbus_connection_unref(m_Connection);
        m_Connection = nullptr;
    }
    DBusConnection* m_Connection = nullptr;
};

void BM_RequestFromAnotherThread(benchmark::State& state, const char* item) {
    bench::BenchBus bus;
    if (!bus.Running()) {
        state.SkipWithError("no private session bus");
        return;
    }
    const bench::ChainSettings settings = bench::StereoBlocks(int(state.range(0)));
    std::atomic<size_t> bytes{0};
    const bool built = bench::WithChain(settings, [&](CMainFrame& frame) {
        bench::AnalyseNoise(frame);
        frame.StartDdeServer();
        {
            BlockingClient client(bus.Address());
            std::atomic<int> asked{0};
            std::atomic<int> answered{0};
            std::atomic<bool> done{false};
            std::thread caller([&] {
                int seen = 0;
                while (!done) {
                    if (asked.load() == seen) {
                        asked.wait(seen);
                        continue;
                    }
                    ++seen;
                    bytes = client.Connected() ? client.Request(item) : 0;
                    answered = seen;
                    // Wakes the server's loop, which waits for events.
                    QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
                }
            });
            int calls = 0;
            auto one = [&] {
                asked = ++calls;
                asked.notify_one();
                while (answered.load() != calls) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            };
            one();
            const ProcessCpu cpu;
            for (auto _ : state) one();
            cpu.Report(state);
            done = true;
            asked = -1;
            asked.notify_one();
            caller.join();
        }
        frame.StopDdeServer();
    });
    if (!built) state.SkipWithError("the chain could not be built");
    if (bytes == 0) state.SkipWithError("the request failed");
    state.counters["bytes"] = double(bytes.load());
}

BENCHMARK_CAPTURE(BM_RequestFromAnotherThread, Spectrum, "Spectrum")
    ->Arg(8192)
    ->Arg(65536)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_CAPTURE(BM_RequestOverTheBus, Spectrum, "Spectrum")
    ->Arg(8192)
    ->Arg(65536)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_CAPTURE(BM_Request, Spectrum, "Spectrum")->Arg(8192)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Request, Phase, "Phase")->Arg(8192)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Request, PeakFrequency, "Peak Frequency")->Arg(8192)->Unit(benchmark::kMicrosecond);

}  // namespace
