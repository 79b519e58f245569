// jack-listener PORT...: a trivial JACK client in the place of another client's inputs. For each
// PORT (an input of another client, "quorvex:in_1") it registers an input of its own and connects
// to it every port connected to PORT, so that the server runs it after the same clients as that
// one. Its callback only reads its inputs. It prints "connected" once every connection took and
// runs until SIGTERM or SIGINT, on the server JACK_DEFAULT_SERVER names. The live-load script
// runs it beside the analyzer: the late periods of a client in the analyzer's place that does
// no work are what the analyzer's are to be compared with.
#include <jack/jack.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

std::atomic<bool> g_Stop{false};

void OnSignal(int) { g_Stop.store(true); }

struct Listener {
    std::vector<jack_port_t*> ports;
    std::atomic<float> last{0.0f};  // the newest sample, so that the reads are not left out
};

// The real-time callback: no lock, no allocation, no I/O.
int Process(jack_nframes_t frames, void* arg) {
    auto* listener = static_cast<Listener*>(arg);
    float sum = 0.0f;
    for (jack_port_t* port : listener->ports) {
        const auto* in = static_cast<const jack_default_audio_sample_t*>(jack_port_get_buffer(port, frames));
        sum += in[frames - 1];
    }
    listener->last.store(sum, std::memory_order_relaxed);
    return 0;
}

// Connects every source of `reference` to `own`; false when `reference` has none or a connection
// was refused.
bool CopyConnections(jack_client_t* client, const std::string& reference, jack_port_t* own) {
    jack_port_t* port = jack_port_by_name(client, reference.c_str());
    if (!port) return false;
    const char** sources = jack_port_get_all_connections(client, port);
    if (!sources) return false;
    bool all = true;
    for (const char** s = sources; *s; ++s) {
        const int result = jack_connect(client, *s, jack_port_name(own));
        all = all && (result == 0 || result == EEXIST);
    }
    jack_free(sources);
    return all;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PORT...  (inputs of another client whose sources to listen to)\n", argv[0]);
        return 2;
    }
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);

    jack_status_t status{};
    jack_client_t* client = jack_client_open("quorvex-listener", JackNoStartServer, &status);
    if (!client) {
        std::fprintf(stderr, "jack-listener: no JACK server (status 0x%x)\n", unsigned(status));
        return 1;
    }
    Listener listener;
    for (int i = 1; i < argc; ++i) {
        const std::string name = "in_" + std::to_string(i);
        jack_port_t* port = jack_port_register(client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        if (!port) {
            std::fprintf(stderr, "jack-listener: the input %s could not be registered\n", name.c_str());
            jack_client_close(client);
            return 1;
        }
        listener.ports.push_back(port);
    }
    if (jack_set_process_callback(client, Process, &listener) != 0 || jack_activate(client) != 0) {
        std::fprintf(stderr, "jack-listener: the client could not be started\n");
        jack_client_close(client);
        return 1;
    }
    bool connected = true;
    for (int i = 1; i < argc; ++i)
        connected = CopyConnections(client, argv[i], listener.ports[size_t(i - 1)]) && connected;
    if (connected) {
        std::printf("connected\n");
        std::fflush(stdout);
    } else {
        std::fprintf(stderr, "jack-listener: not every source could be connected\n");
    }
    while (!g_Stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    jack_deactivate(client);
    jack_client_close(client);
    return connected ? 0 : 1;
}
