/*
 * Reaches JACK servers through libjack and uses ALSA only to turn card numbers or ids into card
 * names. A probe opens a short-lived client, reads the server's rate, period and physical ports,
 * and closes it without activating it. Open wraps a client in a JackClient, which registers its
 * ports and callbacks at construction and lets the callbacks run from Activate on. JACK's
 * callbacks come back through static functions that forward to the caller's CallbackDriverEvents.
 */
#include "platform/audio/JackDriverHost.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/audio/AlsaQuietScope.h"

namespace platform {
namespace {

// Installed as libjack's error and information function, it drops each message.
void IgnoreJackMessage(const char*) {}

// A client's options: never start a server, and reach the one named.
constexpr jack_options_t kClientOptions = static_cast<jack_options_t>(JackNoStartServer | JackServerName);

// The name of the sound card (ALSA's short name) that `card` (a number or an id) denotes.
std::string AlsaCardName(const std::string& card) {
    AlsaQuietScope quiet;
    const int index = snd_card_get_index(card.c_str());
    // Negative when the text denotes no card present, which gives an empty name.
    if (index < 0) return {};
    char* name = nullptr;
    if (snd_card_get_name(index, &name) < 0 || !name) return {};
    std::string result(name);
    // ALSA allocates the name for the caller, so it is freed once copied.
    std::free(name);
    return result;
}

// The physical ports of one direction, by full name.
std::vector<std::string> PhysicalPorts(jack_client_t* client, unsigned long direction) {
    std::vector<std::string> names;
    // A port must carry both flags to be listed.
    const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | direction);
    // JACK returns null rather than an empty list when no port matches.
    if (!ports) return names;
    for (const char** p = ports; *p; ++p) names.emplace_back(*p);
    jack_free(ports);
    return names;
}

// The cards that the aliases of `ports` name, each once.
std::vector<std::string> CardNamesOfPorts(jack_client_t* client, const std::vector<std::string>& ports) {
    std::vector<std::string> cards;
    const int size = jack_port_name_size();
    // JACK writes each alias into memory of the caller, which must hold a full port name.
    std::vector<char> first(size), second(size);
    for (const std::string& name : ports) {
        jack_port_t* port = jack_port_by_name(client, name.c_str());
        if (!port) continue;
        char* aliases[2] = {first.data(), second.data()};
        const int count = jack_port_get_aliases(port, aliases);
        for (int i = 0; i < count; ++i) {
            const std::string card = AlsaCardOfJackAlias(aliases[i]);
            if (card.empty()) continue;
            const std::string cardName = AlsaCardName(card);
            if (cardName.empty()) continue;
            bool known = false;
            // Several ports share one card: aliases "alsa_pcm:hw:1,0:out1" and
            // "alsa_pcm:hw:1,0:out2" both give card "1", whose name is kept once.
            for (const std::string& c : cards) known = known || c == cardName;
            if (!known) cards.push_back(cardName);
        }
    }
    return cards;
}

// Owns the JACK client handle and closes it on destruction. The ports belong to that client and go
// with it.
class JackClient : public CallbackDriverClient {
public:
    JackClient(jack_client_t* client, CallbackDriverEvents* events) : m_Client(client), m_Events(events) {
        static const char* const inputs[kDriverClientChannels] = {"in_1", "in_2"};
        static const char* const outputs[kDriverClientChannels] = {"out_1", "out_2"};
        for (int c = 0; c < kDriverClientChannels; ++c) {
            m_In[c] = jack_port_register(m_Client, inputs[c], JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
            m_Out[c] = jack_port_register(m_Client, outputs[c], JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        }
        // JACK accepts these callbacks only while the client is inactive, so they are set here,
        // before Activate can run.
        jack_set_process_callback(m_Client, &JackClient::Process, this);
        jack_set_buffer_size_callback(m_Client, &JackClient::PeriodChanged, this);
        jack_set_xrun_callback(m_Client, &JackClient::Xrun, this);
        jack_on_info_shutdown(m_Client, &JackClient::Shutdown, this);
    }
    // Deactivates before closing, so that processing has ended before the object the callbacks
    // point to goes away.
    ~JackClient() override {
        Deactivate();
        jack_client_close(m_Client);
    }

    // Registration yields null for a port the server refuses. Open checks this before it gives the
    // client out, as the other methods use the ports without a null check.
    bool HasAllPorts() const {
        for (int c = 0; c < kDriverClientChannels; ++c)
            if (!m_In[c] || !m_Out[c]) return false;
        return true;
    }

    bool IsAlive() const override { return m_Alive.load(std::memory_order_acquire); }
    uint32_t SampleRate() const override { return jack_get_sample_rate(m_Client); }
    uint32_t PeriodFrames() const override { return jack_get_buffer_size(m_Client); }

    // Calling it again while active does nothing. It fails once the server has shut the client
    // down, because IsAlive does not become true again.
    bool Activate() override {
        if (m_Active) return true;
        m_Active = IsAlive() && jack_activate(m_Client) == 0;
        return m_Active;
    }
    void Deactivate() override {
        if (!m_Active) return;
        m_Active = false;
        jack_deactivate(m_Client);
    }

    bool ConnectInput(int channel, const std::string& source) override {
        return Valid(channel) && Connected(jack_connect(m_Client, source.c_str(), jack_port_name(m_In[channel])));
    }
    // jack_connect takes the source first, so our port is the first argument here and the second
    // in ConnectInput.
    bool ConnectOutput(int channel, const std::string& destination) override {
        return Valid(channel) && Connected(jack_connect(m_Client, jack_port_name(m_Out[channel]), destination.c_str()));
    }
    void DisconnectInput(int channel) override {
        if (Valid(channel)) jack_port_disconnect(m_Client, m_In[channel]);
    }
    void DisconnectOutput(int channel) override {
        if (Valid(channel)) jack_port_disconnect(m_Client, m_Out[channel]);
    }
    bool IsInputConnected(int channel) const override {
        return Valid(channel) && jack_port_connected(m_In[channel]) > 0;
    }
    bool IsOutputConnected(int channel) const override {
        return Valid(channel) && jack_port_connected(m_Out[channel]) > 0;
    }
    std::string InputPortName(int channel) const override {
        return Valid(channel) ? jack_port_name(m_In[channel]) : "";
    }
    std::string OutputPortName(int channel) const override {
        return Valid(channel) ? jack_port_name(m_Out[channel]) : "";
    }

    // JACK's buffer is valid only within the current process cycle, so it is fetched anew in each
    // one and not kept.
    const float* InputBuffer(int channel, uint32_t frames) override {
        return Valid(channel) ? static_cast<const float*>(jack_port_get_buffer(m_In[channel], frames)) : nullptr;
    }
    float* OutputBuffer(int channel, uint32_t frames) override {
        return Valid(channel) ? static_cast<float*>(jack_port_get_buffer(m_Out[channel], frames)) : nullptr;
    }

private:
    static bool Valid(int channel) { return channel >= 0 && channel < kDriverClientChannels; }
    // A connection that exists already counts as made.
    static bool Connected(int result) { return result == 0 || result == EEXIST; }

    // JACK hands back the pointer given at registration, which leads to the object. Returning 0
    // tells JACK to keep the client running.
    static int Process(jack_nframes_t frames, void* self) {
        static_cast<JackClient*>(self)->m_Events->OnProcess(frames);
        return 0;
    }
    static int PeriodChanged(jack_nframes_t frames, void* self) {
        static_cast<JackClient*>(self)->m_Events->OnPeriodChange(frames);
        return 0;
    }
    static int Xrun(void* self) {
        static_cast<JackClient*>(self)->m_Events->OnXrun();
        return 0;
    }
    // The flag is cleared before the event goes out, so a handler that asks IsAlive already gets
    // false.
    static void Shutdown(jack_status_t, const char*, void* self) {
        auto* client = static_cast<JackClient*>(self);
        client->m_Alive.store(false, std::memory_order_release);
        client->m_Events->OnShutdown();
    }

    jack_client_t* m_Client;
    CallbackDriverEvents* m_Events;
    jack_port_t* m_In[kDriverClientChannels] = {};
    jack_port_t* m_Out[kDriverClientChannels] = {};
    bool m_Active = false;
    // Written by the shutdown callback on a thread of JACK's and read by the owner, hence atomic.
    std::atomic<bool> m_Alive{true};
};

}  // namespace

// The two functions are global to libjack, not tied to a client, so setting them here covers each
// client opened later.
JackDriverHost::JackDriverHost() {
    jack_set_error_function(IgnoreJackMessage);
    jack_set_info_function(IgnoreJackMessage);
}

// A variable that is set but empty counts as unset.
std::string DefaultJackServerName() {
    const char* named = std::getenv("JACK_DEFAULT_SERVER");
    return named && *named ? std::string(named) : std::string("default");
}

std::vector<std::string> JackDriverHost::ListDrivers() { return {DefaultJackServerName()}; }

bool JackDriverHost::Probe(const std::string& name, DriverProbe* out) {
    jack_status_t status{};
    // A failed open returns before `out` is touched, so the caller's probe keeps its old contents.
    jack_client_t* client = jack_client_open("quorvex-probe", kClientOptions, &status, name.c_str());
    if (!client) return false;
    out->name = name;
    out->sampleRate = jack_get_sample_rate(client);
    out->periodFrames = jack_get_buffer_size(client);
    // The server's capture ports are the sources of its outputs.
    out->capturePorts = PhysicalPorts(client, JackPortIsOutput);
    // Likewise reversed: a port that plays takes sound in, so it is an input to JACK.
    out->playbackPorts = PhysicalPorts(client, JackPortIsInput);
    out->captureCardNames = CardNamesOfPorts(client, out->capturePorts);
    jack_client_close(client);
    return true;
}

std::unique_ptr<CallbackDriverClient> JackDriverHost::Open(const std::string& name, const std::string& clientName,
                                                           CallbackDriverEvents* events) {
    jack_status_t status{};
    jack_client_t* client = jack_client_open(clientName.c_str(), kClientOptions, &status, name.c_str());
    if (!client) return nullptr;
    auto result = std::make_unique<JackClient>(client, events);
    // Returning null destroys `result`, whose destructor closes the client.
    if (!result->HasAllPorts()) return nullptr;
    return result;
}

CallbackDriverHost& SystemJackDriverHost() {
    // Built on the first call, which is also when libjack's messages are silenced.
    static JackDriverHost host;
    return host;
}

// For "alsa_pcm:hw:1,0:out1" the last colon is at 15, so the device is "hw:1,0"; the card starts
// at 3 and ends at the comma, giving "1".
std::string AlsaCardOfJackAlias(const std::string& alias) {
    static const std::string prefix = "alsa_pcm:";
    if (alias.compare(0, prefix.size(), prefix) != 0) return {};
    // The device sits between the prefix and the port's own ":outN" or ":inN".
    const size_t last = alias.rfind(':');
    // In an alias with no second colon, such as "alsa_pcm:x", the last colon is at 8, inside the
    // 9-character prefix, and the length below would wrap around.
    if (last == std::string::npos || last < prefix.size()) return {};
    const std::string device = alias.substr(prefix.size(), last - prefix.size());
    size_t at = std::string::npos;
    for (const char* kind : {"hw:", "plughw:"})
        if (device.compare(0, std::char_traits<char>::length(kind), kind) == 0)
            at = std::char_traits<char>::length(kind);
    if (at == std::string::npos) return {};
    // Without a comma the length is still far beyond the end, and substr stops there:
    // "hw:CARD=USB" gives "CARD=USB", then "USB".
    std::string card = device.substr(at, device.find(',', at) - at);
    if (card.compare(0, 5, "CARD=") == 0) card.erase(0, 5);
    return card;
}

}  // namespace platform
