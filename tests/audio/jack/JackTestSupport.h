#pragma once
// What the real-server tests share: the JACK server of the test run (started by the ctest
// fixture, tests/support/jack-fixture.sh), a client of our own on plain libjack that plays a
// signal into the program's ports, and the measurements the tests make on what came back.
#include <jack/jack.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/JackDriverHost.h"

namespace jack_test {

// Waits until a server the test started itself answers as `name` (at most 20 seconds) and
// makes it the one the program's clients reach (JACK_DEFAULT_SERVER); false when it never did.
inline bool UseServerOnceUp(const std::string& name) {
    platform::JackDriverHost host;
    platform::DriverProbe probe;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!host.Probe(name, &probe) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (probe.name != name) return false;
    ::setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    return true;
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
