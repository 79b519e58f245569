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
//
// BM_BareReplyOverTheBus: the floor under both. The same text (the item's, made once) as a
// method reply from one connection to another on the same private bus, each made with the bus
// library alone in a thread of its own: no Qt, no table. Its counters tell how many turns of
// the library's loop the writer and the reader take for a message of this size.
//
// BM_BareReplyToQtClient: the same bare server asked by a Qt client of this process, as in
// BM_RequestOverTheBus.
//
// The bus benchmarks also report "daemon_cpu_ms", the bus daemon's CPU time a request.
//
// BM_ReplyText: the server's own step between the item's text and the bus library, the text
// widened into the reply's kept buffer.
#include <benchmark/benchmark.h>
#include <dbus/dbus.h>

#include <time.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "ChainFixture.h"
#include "ProcStatCpu.h"
#include "TopicClient.h"
#include "automation/DdeItemNames.h"
#include "platform/ipc/BusReplyText.h"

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

// A connection made with the bus library alone, registered on the bus.
class BareConnection {
public:
    explicit BareConnection(const std::string& address) {
        dbus_threads_init_default();
        m_Connection = dbus_connection_open_private(address.c_str(), nullptr);
        if (m_Connection && !dbus_bus_register(m_Connection, nullptr)) Close();
    }
    ~BareConnection() { Close(); }
    BareConnection(const BareConnection&) = delete;
    BareConnection& operator=(const BareConnection&) = delete;
    DBusConnection* Handle() const { return m_Connection; }
    std::string UniqueName() const { return m_Connection ? dbus_bus_get_unique_name(m_Connection) : ""; }

    bool Connected() const { return m_Connection != nullptr; }
    // A client's request in the bus library's blocking call, as another program makes it: the
    // byte count of the reply's text (taken as the bytes the bus carries); 0 when the call failed.
    size_t Request(const char* item) {
        DBusMessage* call =
            dbus_message_new_method_call("org.quorvia_kv.Quorvex.Dde.quorvex", "/org/quorvia_kv/Quorvex/Dde/Data",
                                         "org.quorvia_kv.Quorvex.Dde", "Request");
        dbus_message_append_args(call, DBUS_TYPE_STRING, &item, DBUS_TYPE_INVALID);
        DBusMessage* reply = dbus_connection_send_with_reply_and_block(m_Connection, call, 60000, nullptr);
        dbus_message_unref(call);
        if (!reply) return 0;
        const char* text = nullptr;
        size_t bytes = 0;
        if (dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID))
            bytes = std::strlen(text);
        dbus_message_unref(reply);
        return bytes;
    }

    // The bus daemon's process id, as the bus tells it of itself; 0 when it does not.
    long DaemonPid() {
        if (!m_Connection) return 0;
        DBusMessage* call = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                         "org.freedesktop.DBus", "GetConnectionUnixProcessID");
        const char* name = "org.freedesktop.DBus";
        dbus_message_append_args(call, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
        DBusMessage* reply = dbus_connection_send_with_reply_and_block(m_Connection, call, 5000, nullptr);
        dbus_message_unref(call);
        dbus_uint32_t pid = 0;
        if (reply) {
            if (!dbus_message_get_args(reply, nullptr, DBUS_TYPE_UINT32, &pid, DBUS_TYPE_INVALID)) pid = 0;
            dbus_message_unref(reply);
        }
        return long(pid);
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

// The bus daemon's CPU time from its making to Report, a request.
class DaemonCpu {
public:
    explicit DaemonCpu(const std::string& address)
        : m_Pid(BareConnection(address).DaemonPid()), m_Start(bench::ProcessStatCpuSeconds(m_Pid)) {}
    void Report(benchmark::State& state) const {
        if (state.iterations() > 0 && m_Pid > 0)
            state.counters["daemon_cpu_ms"] =
                1e3 * (bench::ProcessStatCpuSeconds(m_Pid) - m_Start) / double(state.iterations());
    }

private:
    long m_Pid;
    double m_Start;
};

// Runs `one` (a request) once an iteration, with the process's and the bus daemon's CPU time a
// request.
template <class Request>
void MeasureRequests(benchmark::State& state, const std::string& address, Request one) {
    const DaemonCpu daemon(address);
    const ProcessCpu cpu;
    for (auto _ : state) one();
    cpu.Report(state);
    daemon.Report(state);
}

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
                MeasureRequests(state, bus.Address(), [&] {
                    bytes = bench::CallTopic(client, "Request", item, &text) ? size_t(text.size()) : 0;
                });
            }
        }
        QDBusConnection::disconnectFromBus("client");
        frame.StopDdeServer();
    });
    if (!built) state.SkipWithError("the chain could not be built");
    if (bytes == 0) state.SkipWithError("the request failed");
    state.counters["bytes"] = double(bytes);
}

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
            BareConnection client(bus.Address());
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
            MeasureRequests(state, bus.Address(), one);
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

// The text of `item` on the analysed chain of the benchmark's points; "" (and the benchmark
// skipped) when the chain could not be built.
std::string ItemText(benchmark::State& state, const char* item) {
    std::string text;
    bench::WithChain(bench::StereoBlocks(int(state.range(0))), [&](CMainFrame& frame) {
        bench::AnalyseNoise(frame);
        auto answer = frame.OnDdeRequest(FindDdeItemNumber(item));
        if (answer) text = *answer;
    });
    if (text.empty()) state.SkipWithError("the chain could not be built");
    return text;
}

void BM_ReplyText(benchmark::State& state, const char* item) {
    const std::string text = ItemText(state, item);
    if (text.empty()) return;
    platform::BusReplyText reply;
    for (auto _ : state) benchmark::DoNotOptimize(reply.From(text).constData());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// A server made with the bus library alone, in a thread of its own: each call is answered with
// `text`, built into a fresh reply as a server does. It counts the turns its loop takes after the
// send's own first write until a reply has left.
class BareReplyServer {
public:
    BareReplyServer(const std::string& address, const std::string& text) : m_Connection(address), m_Text(text) {
        if (m_Connection.Connected()) m_Thread = std::thread([this] { Serve(); });
    }
    ~BareReplyServer() {
        m_Done = true;
        if (m_Thread.joinable()) m_Thread.join();
    }
    BareReplyServer(const BareReplyServer&) = delete;
    BareReplyServer& operator=(const BareReplyServer&) = delete;

    bool Connected() const { return m_Connection.Connected(); }
    std::string UniqueName() const { return m_Connection.UniqueName(); }
    // The turns since the last call.
    long TakeWriteTurns() { return m_WriteTurns.exchange(0); }

private:
    void Serve() {
        DBusConnection* c = m_Connection.Handle();
        const char* body = m_Text.c_str();
        while (!m_Done) {
            const bool writing = dbus_connection_has_messages_to_send(c);
            if (!dbus_connection_read_write(c, 100)) break;
            if (writing) ++m_WriteTurns;
            while (DBusMessage* call = dbus_connection_pop_message(c)) {
                if (dbus_message_get_type(call) == DBUS_MESSAGE_TYPE_METHOD_CALL) {
                    DBusMessage* reply = dbus_message_new_method_return(call);
                    dbus_message_append_args(reply, DBUS_TYPE_STRING, &body, DBUS_TYPE_INVALID);
                    dbus_connection_send(c, reply, nullptr);
                    dbus_message_unref(reply);
                }
                dbus_message_unref(call);
            }
        }
    }

    BareConnection m_Connection;
    const std::string& m_Text;
    std::atomic<bool> m_Done{false};
    std::atomic<long> m_WriteTurns{0};
    std::thread m_Thread;
};

// The item's text and a bare server that answers with it on a private bus; the benchmark is
// skipped when either cannot be had.
class BareReplyFloor {
public:
    BareReplyFloor(benchmark::State& state, const char* item) : m_Text(ItemText(state, item)) {
        if (m_Text.empty()) return;
        if (!m_Bus.Running()) {
            state.SkipWithError("no private session bus");
            return;
        }
        m_Server = std::make_unique<BareReplyServer>(m_Bus.Address(), m_Text);
        if (!m_Server->Connected()) {
            state.SkipWithError("no connection to the bus");
            m_Server.reset();
        }
    }
    bool Ready() const { return m_Server != nullptr; }
    const std::string& Text() const { return m_Text; }
    const std::string& Address() const { return m_Bus.Address(); }
    BareReplyServer& Server() { return *m_Server; }

private:
    std::string m_Text;
    bench::BenchBus m_Bus;
    std::unique_ptr<BareReplyServer> m_Server;  // stops before the bus does
};

void BM_BareReplyOverTheBus(benchmark::State& state, const char* item) {
    BareReplyFloor floor(state, item);
    if (!floor.Ready()) return;
    BareReplyServer& server = floor.Server();
    const std::string& text = floor.Text();
    BareConnection client(floor.Address());
    if (!client.Connected()) {
        state.SkipWithError("no connection to the bus");
        return;
    }
    const std::string serverName = server.UniqueName();
    long readTurns = 0;
    size_t bytes = 0;
    // One call and its reply; the client's loop turns are counted until the reply is in.
    auto one = [&] {
        DBusConnection* c = client.Handle();
        DBusMessage* call = dbus_message_new_method_call(serverName.c_str(), "/org/quorvia_kv/Quorvex/Dde/Data",
                                                         "org.quorvia_kv.Quorvex.Dde", "Request");
        dbus_message_append_args(call, DBUS_TYPE_STRING, &item, DBUS_TYPE_INVALID);
        dbus_uint32_t serial = 0;
        dbus_connection_send(c, call, &serial);
        dbus_message_unref(call);
        bytes = 0;
        for (;;) {
            DBusMessage* in = dbus_connection_pop_message(c);
            if (!in) {
                if (!dbus_connection_read_write(c, 60000)) return;
                ++readTurns;
                continue;
            }
            const bool answer = dbus_message_get_reply_serial(in) == serial;
            const char* got = nullptr;
            if (answer && dbus_message_get_args(in, nullptr, DBUS_TYPE_STRING, &got, DBUS_TYPE_INVALID))
                bytes = std::strlen(got);
            dbus_message_unref(in);
            if (answer) return;
        }
    };
    one();
    readTurns = 0;
    server.TakeWriteTurns();
    MeasureRequests(state, floor.Address(), one);
    const long writeTurns = server.TakeWriteTurns();
    if (bytes != text.size()) state.SkipWithError("the reply did not carry the text");
    state.counters["bytes"] = double(bytes);
    if (state.iterations() > 0) {
        state.counters["reader_turns"] = double(readTurns) / double(state.iterations());
        state.counters["writer_turns"] = double(writeTurns) / double(state.iterations());
    }
}

// The same bare server, asked by a Qt client of this process as in BM_RequestOverTheBus: what a
// Qt client's reading adds to the floor, with no server of ours in the way.
void BM_BareReplyToQtClient(benchmark::State& state, const char* item) {
    BareReplyFloor floor(state, item);
    if (!floor.Ready()) return;
    const std::string& text = floor.Text();
    const QString serverName = QString::fromStdString(floor.Server().UniqueName());
    size_t bytes = 0;
    {
        QDBusConnection client = QDBusConnection::connectToBus(QString::fromStdString(floor.Address()), "bare-client");
        QString answer;
        auto one = [&] {
            bytes = bench::CallTopic(client, "Request", item, &answer, serverName) ? size_t(answer.size()) : 0;
        };
        if (client.isConnected()) {
            one();
            MeasureRequests(state, floor.Address(), one);
        }
    }
    QDBusConnection::disconnectFromBus("bare-client");
    if (bytes != text.size()) state.SkipWithError("the reply did not carry the text");
    state.counters["bytes"] = double(bytes);
}

// Both table sizes, in wall time: a bus request's work is spread over threads and processes.
void BusSizes(benchmark::internal::Benchmark* b) {
    b->Arg(8192)->Arg(65536)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_CAPTURE(BM_BareReplyOverTheBus, Spectrum, "Spectrum")->Apply(BusSizes);

BENCHMARK_CAPTURE(BM_BareReplyToQtClient, Spectrum, "Spectrum")->Apply(BusSizes);

BENCHMARK_CAPTURE(BM_RequestFromAnotherThread, Spectrum, "Spectrum")->Apply(BusSizes);

BENCHMARK_CAPTURE(BM_RequestOverTheBus, Spectrum, "Spectrum")->Apply(BusSizes);

BENCHMARK_CAPTURE(BM_ReplyText, Spectrum, "Spectrum")->Arg(65536)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Request, Spectrum, "Spectrum")->Arg(8192)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Request, Phase, "Phase")->Arg(8192)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Request, PeakFrequency, "Peak Frequency")->Arg(8192)->Unit(benchmark::kMicrosecond);

}  // namespace
