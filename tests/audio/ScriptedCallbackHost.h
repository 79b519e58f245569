#pragma once
// A scripted callback driver: one server with the ports, rate, period and sound cards a test
// gives it, whose clients run their periods on a thread of their own, the way a driver's
// real-time thread calls its clients. The test says how many periods run (or lets them run
// until told to stop), what the server's capture ports carry (a function of port and frame),
// and reads back what each client output played. It also changes the period, reports an
// xrun and shuts the server down, as a server does.
//
// Threads: the test drives the host from its own (the GUI) thread; OnProcess runs on the
// client's thread, under the client's period lock, so Deactivate returns only after the
// period in progress.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/CallbackDriverHost.h"

namespace scripted {

// The longest period a scripted client takes.
inline constexpr uint32_t kMaxScriptedPeriod = 16384;

struct ServerScript {
    std::string name = "default";
    bool running = true;  // probes and opens succeed
    uint32_t rate = 48000;
    uint32_t period = 256;
    int captures = 2;
    int playbacks = 2;
    std::vector<std::string> cardNames;
    // The sample of capture port `port` (0 for "system:capture_1") at frame `frame` of the
    // client's periods; called on the client's thread, never while the test changes it.
    std::function<float(int port, uint64_t frame)> signal;
};

class ScriptedCallbackHost;

class ScriptedDriverClient : public platform::CallbackDriverClient {
public:
    ScriptedDriverClient(ScriptedCallbackHost& host, std::string name, platform::CallbackDriverEvents* events);
    ~ScriptedDriverClient() override;

    bool IsAlive() const override { return m_Alive.load(); }
    uint32_t SampleRate() const override;
    uint32_t PeriodFrames() const override { return m_Period.load(); }
    bool Activate() override {
        std::lock_guard<std::mutex> period(m_PeriodLock);
        if (!m_Alive.load()) return false;
        m_Active = true;
        return true;
    }
    void Deactivate() override {
        std::lock_guard<std::mutex> period(m_PeriodLock);
        m_Active = false;
        m_Inputs[0].clear();
        m_Inputs[1].clear();
        m_Outputs[0].clear();
        m_Outputs[1].clear();
    }
    bool ConnectInput(int channel, const std::string& source) override;
    bool ConnectOutput(int channel, const std::string& destination) override;
    void DisconnectInput(int channel) override {
        std::lock_guard<std::mutex> period(m_PeriodLock);
        m_Inputs[channel].clear();
    }
    void DisconnectOutput(int channel) override {
        std::lock_guard<std::mutex> period(m_PeriodLock);
        m_Outputs[channel].clear();
    }
    bool IsInputConnected(int channel) const override {
        std::lock_guard<std::mutex> period(m_PeriodLock);
        return channel >= 0 && channel < 2 && !m_Inputs[channel].empty();
    }
    bool IsOutputConnected(int channel) const override {
        std::lock_guard<std::mutex> period(m_PeriodLock);
        return channel >= 0 && channel < 2 && !m_Outputs[channel].empty();
    }
    std::string InputPortName(int channel) const override { return m_Name + ":in_" + std::to_string(channel + 1); }
    std::string OutputPortName(int channel) const override { return m_Name + ":out_" + std::to_string(channel + 1); }
    const float* InputBuffer(int channel, uint32_t) override {
        return channel >= 0 && channel < 2 ? m_In[channel].data() : nullptr;
    }
    float* OutputBuffer(int channel, uint32_t) override {
        return channel >= 0 && channel < 2 ? m_Out[channel].data() : nullptr;
    }

    // ---- for the test
    const std::string& Name() const { return m_Name; }
    bool IsActive() {
        std::lock_guard<std::mutex> period(m_PeriodLock);
        return m_Active;
    }
    std::string InputSource(int channel) {
        std::lock_guard<std::mutex> period(m_PeriodLock);
        return m_Inputs[channel];
    }
    std::string OutputDestination(int channel) {
        std::lock_guard<std::mutex> period(m_PeriodLock);
        return m_Outputs[channel];
    }
    // Runs `count` periods and waits for them; periods while inactive pass without a call.
    void RunPeriods(uint64_t count) {
        RunPeriodsAsync(count);
        WaitForPeriods();
    }
    void RunPeriodsAsync(uint64_t count) {
        std::lock_guard<std::mutex> lock(m_WorkLock);
        m_Pending += count;
        m_Work.notify_all();
    }
    void WaitForPeriods() {
        std::unique_lock<std::mutex> lock(m_WorkLock);
        m_Done.wait(lock, [this] { return m_Pending == 0; });
    }
    // Ends the periods still to run after the one in progress.
    void StopPeriods() {
        {
            std::lock_guard<std::mutex> lock(m_WorkLock);
            m_Pending = std::min<uint64_t>(m_Pending, 1);
        }
        WaitForPeriods();
    }
    // Periods delivered to the client so far, and the frames they held.
    uint64_t Periods() const { return m_Periods.load(); }
    uint64_t Frames() const { return m_Frames.load(); }
    // What output `channel` played in the delivered periods (after WaitForPeriods).
    const std::vector<float>& Played(int channel) const { return m_Played[channel]; }
    void ClearPlayed() {
        std::lock_guard<std::mutex> period(m_PeriodLock);
        m_Played[0].clear();
        m_Played[1].clear();
    }
    // The server's notices, as its notification thread gives them.
    void ChangePeriod(uint32_t frames) {
        {
            std::lock_guard<std::mutex> period(m_PeriodLock);
            m_Period.store(frames);
        }
        m_Events->OnPeriodChange(frames);
    }
    void Xrun() { m_Events->OnXrun(); }
    void Shutdown() {
        {
            std::lock_guard<std::mutex> period(m_PeriodLock);
            m_Alive.store(false);
            m_Active = false;
        }
        m_Events->OnShutdown();
    }

private:
    // Connects one of our ports to server port `port` of `kind` ("system:capture_") numbered 1
    // to `count`; only while active.
    bool Connect(std::string& connection, const std::string& port, const std::string& kind, int count);
    void Loop();
    void RunOnePeriod();

    ScriptedCallbackHost& m_Host;
    std::string m_Name;
    platform::CallbackDriverEvents* m_Events;
    std::atomic<bool> m_Alive{true};
    std::atomic<uint32_t> m_Period;
    mutable std::mutex m_PeriodLock;  // held by a period; Deactivate waits for it
    bool m_Active = false;
    std::string m_Inputs[2];
    std::string m_Outputs[2];
    std::vector<float> m_In[2];
    std::vector<float> m_Out[2];
    std::vector<float> m_Played[2];
    std::atomic<uint64_t> m_Periods{0};
    std::atomic<uint64_t> m_Frames{0};
    uint64_t m_Frame = 0;  // frames of periods run, active or not

    std::mutex m_WorkLock;
    std::condition_variable m_Work;
    std::condition_variable m_Done;
    uint64_t m_Pending = 0;
    bool m_Quit = false;
    std::thread m_Thread;  // last: started once everything it uses exists
};

class ScriptedCallbackHost : public platform::CallbackDriverHost {
public:
    ServerScript server;
    int probes = 0;
    int opens = 0;

    std::vector<std::string> ListDrivers() override { return {server.name}; }
    bool Probe(const std::string& name, platform::DriverProbe* out) override {
        ++probes;
        if (!server.running || name != server.name) return false;
        out->name = name;
        out->sampleRate = server.rate;
        out->periodFrames = server.period;
        out->capturePorts.clear();
        out->playbackPorts.clear();
        for (int p = 1; p <= server.captures; ++p) out->capturePorts.push_back("system:capture_" + std::to_string(p));
        for (int p = 1; p <= server.playbacks; ++p)
            out->playbackPorts.push_back("system:playback_" + std::to_string(p));
        out->captureCardNames = server.cardNames;
        return true;
    }
    std::unique_ptr<platform::CallbackDriverClient> Open(const std::string& name, const std::string& clientName,
                                                         platform::CallbackDriverEvents* events) override {
        if (!server.running || name != server.name) return nullptr;
        ++opens;
        auto client = std::make_unique<ScriptedDriverClient>(*this, clientName, events);
        m_Client = client.get();
        return client;
    }
    // The client opened last while it lives.
    ScriptedDriverClient* Client() const { return m_Client; }
    void Forget(ScriptedDriverClient* client) {
        if (m_Client == client) m_Client = nullptr;
    }

private:
    ScriptedDriverClient* m_Client = nullptr;
};

inline ScriptedDriverClient::ScriptedDriverClient(ScriptedCallbackHost& host, std::string name,
                                                  platform::CallbackDriverEvents* events)
    : m_Host(host), m_Name(std::move(name)), m_Events(events), m_Period(host.server.period) {
    for (int c = 0; c < 2; ++c) {
        m_In[c].assign(kMaxScriptedPeriod, 0.0f);
        m_Out[c].assign(kMaxScriptedPeriod, 0.0f);
    }
    m_Thread = std::thread([this] { Loop(); });
}

inline ScriptedDriverClient::~ScriptedDriverClient() {
    {
        std::lock_guard<std::mutex> lock(m_WorkLock);
        m_Quit = true;
        m_Work.notify_all();
    }
    m_Thread.join();
    m_Host.Forget(this);
}

inline uint32_t ScriptedDriverClient::SampleRate() const { return m_Host.server.rate; }

inline bool ScriptedDriverClient::ConnectInput(int channel, const std::string& source) {
    return Connect(m_Inputs[channel], source, "system:capture_", m_Host.server.captures);
}

inline bool ScriptedDriverClient::ConnectOutput(int channel, const std::string& destination) {
    return Connect(m_Outputs[channel], destination, "system:playback_", m_Host.server.playbacks);
}

inline bool ScriptedDriverClient::Connect(std::string& connection, const std::string& port, const std::string& kind,
                                          int count) {
    std::lock_guard<std::mutex> period(m_PeriodLock);
    if (!m_Active || port.rfind(kind, 0) != 0) return false;
    const int number = std::stoi(port.substr(kind.size()));
    if (number < 1 || number > count) return false;
    connection = port;
    return true;
}

inline void ScriptedDriverClient::Loop() {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_WorkLock);
            m_Work.wait(lock, [this] { return m_Quit || m_Pending > 0; });
            if (m_Quit) return;
        }
        RunOnePeriod();
        std::lock_guard<std::mutex> lock(m_WorkLock);
        if (m_Pending > 0) --m_Pending;
        if (m_Pending == 0) m_Done.notify_all();
    }
}

inline void ScriptedDriverClient::RunOnePeriod() {
    std::lock_guard<std::mutex> period(m_PeriodLock);
    const uint32_t frames = std::min(m_Period.load(), kMaxScriptedPeriod);
    if (m_Active && m_Alive.load()) {
        for (int c = 0; c < 2; ++c) {
            // An unconnected input is silent; a connected one carries its capture port.
            const int port = m_Inputs[c].empty() ? -1 : std::stoi(m_Inputs[c].substr(15)) - 1;
            for (uint32_t f = 0; f < frames; ++f)
                m_In[c][f] = port >= 0 && m_Host.server.signal ? m_Host.server.signal(port, m_Frame + f) : 0.0f;
            std::fill(m_Out[c].begin(), m_Out[c].begin() + frames, 123.0f);  // what a client must overwrite
        }
        m_Events->OnProcess(frames);
        for (int c = 0; c < 2; ++c) m_Played[c].insert(m_Played[c].end(), m_Out[c].begin(), m_Out[c].begin() + frames);
        m_Periods.fetch_add(1);
        m_Frames.fetch_add(frames);
    }
    m_Frame += frames;
}

}  // namespace scripted
