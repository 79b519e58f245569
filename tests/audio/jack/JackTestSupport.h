#pragma once
// What the real-server tests share: the JACK server of the test run (started by the ctest
// fixture, tests/support/jack-fixture.sh), a client of our own on plain libjack that plays a
// signal into the program's ports, and the measurements the tests make on what came back.
#include <jack/jack.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/JackDriverHost.h"

namespace jack_test {

// Why a JACK server did not come up, from what it wrote into `log`: a machine whose JACK
// server registry is full (it has room for 8 servers, and a server that was killed leaves its
// entry behind) is named as such, anything else by the log's last lines.
inline std::string ServerStartFailure(const std::string& name, const std::string& log) {
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.find("oo many servers already active") != std::string::npos)
        return "the JACK server \"" + name +
               "\" cannot start: this machine's JACK server registry is full (8 "
               "servers; servers that were killed leave their entries in /dev/shm/jack-shm-registry). End the JACK "
               "servers that run, or remove that file while none runs.";
    if (text.size() > 2000) text.erase(0, text.size() - 2000);
    return "the JACK server \"" + name + "\" did not come up; its log ends:\n" + text;
}

// Waits until a server the test started itself (`pid`, writing into `log`) answers as `name`
// and makes it the one the program's clients reach (JACK_DEFAULT_SERVER). The wait ends when
// the server answers, when it has ended, or at `deadline`, by default one generous for a
// loaded machine; empty when it is up, otherwise why not.
inline std::string UseServerOnceUp(
    const std::string& name, pid_t pid, const std::string& log,
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2)) {
    platform::JackDriverHost host;
    platform::DriverProbe probe;
    // Looked at without reaping it (the test's ChildProcess does that): one that has ended but is
    // not reaped yet still answers kill, so waitid tells.
    const auto alive = [pid] {
        if (pid <= 0 || ::kill(pid, 0) != 0) return false;
        siginfo_t info{};
        return !(::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid);
    };
    while (!host.Probe(name, &probe) && alive() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (probe.name != name) return ServerStartFailure(name, log);
    ::setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    return "";
}

// The run's server, which the program then reaches as its default (JACK_DEFAULT_SERVER). By
// hand, without ctest, QUORVEX_JACK_SERVER names one. Empty when there is none.
inline std::string FixtureServer() {
    std::string name;
    if (const char* given = std::getenv("QUORVEX_JACK_SERVER")) {
        name = given;
    } else {
        std::ifstream file(std::string(QUORVEX_JACK_STATE) + "/run-" + std::to_string(getppid()) + "/name");
        std::getline(file, name);
    }
    if (!name.empty()) ::setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    return name;
}

// A plain libjack client with `outputs` output ports ("out_1", ...) that play signal(port,
// frame) from its activation on, counting frames from 0.
class SignalClient {
public:
    using Signal = std::function<float(int port, uint64_t frame)>;

    SignalClient(const std::string& server, int outputs, Signal signal) : m_Signal(std::move(signal)) {
        jack_status_t status{};
        m_Client = jack_client_open("quorvex-test", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                    &status, server.c_str());
        if (!m_Client) return;
        for (int p = 0; p < outputs; ++p)
            m_Ports.push_back(jack_port_register(m_Client, ("out_" + std::to_string(p + 1)).c_str(),
                                                 JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0));
        jack_set_process_callback(m_Client, &SignalClient::Process, this);
        m_Active = jack_activate(m_Client) == 0;
    }
    ~SignalClient() {
        if (!m_Client) return;
        if (m_Active) jack_deactivate(m_Client);
        jack_client_close(m_Client);
    }
    SignalClient(const SignalClient&) = delete;
    SignalClient& operator=(const SignalClient&) = delete;

    bool IsReady() const { return m_Client && m_Active; }
    // The libjack client, for the test's own queries of the server's graph.
    jack_client_t* Raw() const { return m_Client; }
    std::string OutputName(int port) const { return jack_port_name(m_Ports[port]); }
    // Connects any two ports of the server.
    bool Connect(const std::string& source, const std::string& destination) {
        return jack_connect(m_Client, source.c_str(), destination.c_str()) == 0;
    }
    uint64_t Frames() const { return m_Frames.load(); }

private:
    static int Process(jack_nframes_t frames, void* self) {
        auto* client = static_cast<SignalClient*>(self);
        const uint64_t first = client->m_Frames.load(std::memory_order_relaxed);
        for (size_t p = 0; p < client->m_Ports.size(); ++p) {
            auto* out = static_cast<float*>(jack_port_get_buffer(client->m_Ports[p], frames));
            for (jack_nframes_t f = 0; f < frames; ++f) out[f] = client->m_Signal(int(p), first + f);
        }
        client->m_Frames.store(first + frames, std::memory_order_release);
        return 0;
    }

    Signal m_Signal;
    jack_client_t* m_Client = nullptr;
    std::vector<jack_port_t*> m_Ports;
    bool m_Active = false;
    std::atomic<uint64_t> m_Frames{0};
};

// The frequency of a sine in `samples` at `rate`, from its rising zero crossings, each placed
// between its two samples by linear interpolation.
inline double ZeroCrossingFrequency(const std::vector<float>& samples, double rate) {
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t n = 1; n < samples.size(); ++n) {
        if (samples[n - 1] < 0 && samples[n] >= 0) {
            const double at = double(n - 1) + samples[n - 1] / (samples[n - 1] - samples[n]);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}

// The level of a sine in dB of the full scale `fullScale`, from its RMS value.
inline double SineLevelDb(const std::vector<float>& samples, double fullScale) {
    double sum = 0;
    for (float s : samples) sum += double(s) * s;
    return 20 * std::log10(std::sqrt(2 * sum / double(samples.size())) / fullScale);
}

}  // namespace jack_test
