// The echo server of the client transport test, a process of its own: the automation factory on
// the bus at the address of its one argument, whose objects are RecordingAxnObjects (each call
// recorded, the outs and the result the test gave). It prints "ready" once it owns the analyzer's
// name, so that a call to the name reaches its factory, or "failed <why>" and exits with 1; then
// it serves the bus and takes the commands of EchoLines.h on its standard input. It ends, with
// status 0, at the end of its input or at SIGTERM.
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "automation/AxnBusObjects.h"
#include "automation/CFactory.h"
#include "automation/ClassTableEntry.h"
#include "automation/RecordingAxnObject.h"
#include "automation/client/echo/EchoLines.h"
#include "platform/ipc/BusObjectServer.h"

namespace {

using quorvia_kv::HRESULT;

RecordingAxnObject* g_Echo = nullptr;

HRESULT CreateEcho(quorvia_kv::IQuorvia_KV** object) {
    g_Echo = new RecordingAxnObject;
    *object = g_Echo;
    return quorvia_kv::S_OK;
}

// SIGTERM's handler only writes a byte here; the event loop reads it and quits.
int g_Termination[2] = {-1, -1};

void OnTermination(int) {
    const int saved = errno;
    const char byte = 't';
    [[maybe_unused]] const ssize_t written = ::write(g_Termination[1], &byte, 1);
    errno = saved;
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += std::size_t(n);
    }
    return true;
}

class EchoService {
public:
    explicit EchoService(std::string address) : m_Address(std::move(address)) {
        m_Entry.create = CreateEcho;
        m_Factory = new CFactory(&m_Entry);
    }
    ~EchoService() { Finish(); }

    // Serves the factory on its own connection and asks for the analyzer's name.
    bool Start(std::string& error) {
        platform::BusObjectServer::Handlers handlers;
        handlers.call = [this](const platform::BusCall& call) { return m_Objects->Handle(call); };
        handlers.introspect = [this](const std::string& path) { return m_Objects->Introspect(path); };
        handlers.clientLeft = [this](const std::string& client) { m_Objects->ClientLeft(client); };
        m_Server = std::make_unique<platform::BusObjectServer>(kAxnFactoryPath, std::move(handlers));
        m_Objects =
            std::make_unique<AxnBusObjects>(m_Factory, AxnBusObjects::Actions{[this] { m_Server->ReleaseName(); },
                                                                              [this](const std::string& client) {
                                                                                  m_Server->WatchClient(client);
                                                                                  m_Client = client;
                                                                              }});
        if (!m_Server->Connect(m_Address)) {
            error = "no connection to " + m_Address;
            return false;
        }
        return m_Server->RequestName(m_Entry.classId, error);
    }
    // Drops the objects and the connection, as an analyzer that goes away.
    void Stop() {
        m_Objects.reset();
        m_Server.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void Finish() {
        Stop();
        if (m_Factory) m_Factory->Release();
        m_Factory = nullptr;
    }

    std::string Command(std::string_view line) {
        const std::vector<std::string_view> tokens = axn_echo::Tokens(line);
        if (tokens.empty()) return "error empty command";
        const std::string_view name = tokens[0];
        const std::vector<std::string_view> values(tokens.begin() + 1, tokens.end());
        // The echo frees itself at its last release; then it is gone for the commands too.
        if (g_LiveAutomationObjects.load() == 0) g_Echo = nullptr;
        if (name == "made") return g_Echo ? "1" : "0";
        if (name == "live") return std::to_string(g_LiveAutomationObjects.load());
        if (name == "drop-client") {
            if (m_Objects) m_Objects->ClientLeft(m_Client);
            return "ok";
        }
        if (name == "stop") {
            Stop();
            return "ok";
        }
        if (name == "start") {
            std::string error;
            return Start(error) ? "ok" : "error " + error;
        }
        if (name == "finish") {
            Finish();
            return std::to_string(g_LiveAutomationObjects.load());
        }
        if (!g_Echo) return "error no echo object";
        if (name == "clear") {
            g_Echo->calls.clear();
            return "ok";
        }
        if (name == "calls") return Calls();
        if (name == "result" && values.size() == 1) {
            g_Echo->result = HRESULT(std::strtol(std::string(values[0]).c_str(), nullptr, 10));
            return "ok";
        }
        if (name == "integers") {
            g_Echo->integers.clear();
            for (std::string_view v : values)
                g_Echo->integers.push_back(int32_t(std::strtol(std::string(v).c_str(), nullptr, 10)));
            return "ok";
        }
        if (name == "floats") {
            g_Echo->floats.clear();
            for (std::string_view v : values) {
                std::vector<float> f;
                if (!axn_echo::FromHexValues(v, f) || f.size() != 1) return "error bad float";
                g_Echo->floats.push_back(f[0]);
            }
            return "ok";
        }
        if (name == "texts") {
            g_Echo->texts.clear();
            for (std::string_view v : values) {
                platform::BusValue text;
                if (!axn_echo::TokenValue(v, text) || !std::holds_alternative<std::string>(text))
                    return "error bad text";
                g_Echo->texts.push_back(std::get<std::string>(text));
            }
            return "ok";
        }
        if (name == "arrays") {
            g_Echo->arrays.clear();
            for (std::string_view v : values) {
                std::vector<float> array;
                if (v.empty() || v[0] != 'a' || !axn_echo::FromHexValues(v.substr(1), array)) return "error bad array";
                g_Echo->arrays.push_back(std::move(array));
            }
            return "ok";
        }
        return "error unknown command " + std::string(name);
    }

private:
    std::string Calls() const {
        std::string line;
        for (const RecordingAxnObject::Call& call : g_Echo->calls) {
            if (!line.empty()) line += ' ';
            line += 'c' + std::to_string(call.position);
            for (const platform::BusValue& value : call.in) line += ' ' + axn_echo::ValueToken(value);
        }
        return line;
    }

    std::string m_Address;
    ClassTableEntry m_Entry{"org.quorvia_kv.Quorvex", nullptr, "test", "Test.1", "Test"};
    CFactory* m_Factory = nullptr;
    std::unique_ptr<platform::BusObjectServer> m_Server;
    std::unique_ptr<AxnBusObjects> m_Objects;
    std::string m_Client;  // the unique name of the client that holds the objects
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s BUS-ADDRESS\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    if (::pipe(g_Termination) != 0) return 1;
    struct sigaction action {};
    action.sa_handler = OnTermination;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    QSocketNotifier termination(g_Termination[0], QSocketNotifier::Read);
    QObject::connect(&termination, &QSocketNotifier::activated, &app, [&] { app.quit(); });

    auto service = std::make_unique<EchoService>(argv[1]);
    std::string error;
    if (!service->Start(error)) {
        WriteAll(1, "failed " + error + "\n");
        return 1;
    }
    WriteAll(1, "ready\n");

    std::string pending;
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[1 << 16];
        const ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) return;
            input.setEnabled(false);
            app.quit();
            return;
        }
        pending.append(buffer, std::size_t(n));
        std::size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            const std::string reply = service->Command(std::string_view(pending).substr(0, end)) + "\n";
            pending.erase(0, end + 1);
            if (!WriteAll(1, reply)) app.quit();
        }
    });
    const int status = app.exec();
    service.reset();
    return status;
}
