// jack-tone FREQUENCY AMPLITUDE [DESTINATION]: a JACK client that plays a sine of FREQUENCY Hz
// and peak AMPLITUDE (of full scale) from its port "out" into DESTINATION (the analyzer's first
// input, "quorvex:in_1", unless told), on the server JACK_DEFAULT_SERVER names. It waits for
// the destination to appear, connects once, prints "connected" and plays until SIGTERM or
// SIGINT. For the tests and the done-check of the live spectrum on screen.
#include <jack/jack.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <thread>

#include "tools/ParseNumber.h"

namespace {

std::atomic<bool> g_Stop{false};

void OnSignal(int) { g_Stop.store(true); }

struct Tone {
    jack_port_t* port = nullptr;
    double step = 0.0;  // phase step a frame, radians
    double phase = 0.0;
    float amplitude = 0.0f;
};

// The real-time callback: no lock, no allocation, no I/O.
int Process(jack_nframes_t frames, void* arg) {
    auto* tone = static_cast<Tone*>(arg);
    auto* out = static_cast<jack_default_audio_sample_t*>(jack_port_get_buffer(tone->port, frames));
    for (jack_nframes_t i = 0; i < frames; ++i) {
        out[i] = tone->amplitude * float(std::sin(tone->phase));
        tone->phase += tone->step;
        if (tone->phase >= 2.0 * std::numbers::pi) tone->phase -= 2.0 * std::numbers::pi;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    double frequency = 0.0;
    double amplitude = 0.0;
    if (argc < 3 || argc > 4 || !ParseNumber(argv[1], frequency) || !ParseNumber(argv[2], amplitude) ||
        frequency <= 0.0 || amplitude < 0.0 || amplitude > 1.0) {
        std::fprintf(stderr, "usage: %s FREQUENCY AMPLITUDE [DESTINATION]  (Hz > 0, 0 <= amplitude <= 1)\n", argv[0]);
        return 2;
    }
    const std::string destination = argc == 4 ? argv[3] : "quorvex:in_1";
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);

    jack_status_t status{};
    jack_client_t* client = jack_client_open("quorvex-tone", JackNoStartServer, &status);
    if (!client) {
        std::fprintf(stderr, "jack-tone: no JACK server (status 0x%x)\n", unsigned(status));
        return 1;
    }
    Tone tone;
    tone.amplitude = float(amplitude);
    tone.step = 2.0 * std::numbers::pi * frequency / double(jack_get_sample_rate(client));
    tone.port = jack_port_register(client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    if (!tone.port || jack_set_process_callback(client, Process, &tone) != 0 || jack_activate(client) != 0) {
        std::fprintf(stderr, "jack-tone: the output port could not be started\n");
        jack_client_close(client);
        return 1;
    }
    bool connected = false;
    while (!g_Stop.load()) {
        if (!connected && jack_port_by_name(client, destination.c_str())) {
            connected = jack_connect(client, jack_port_name(tone.port), destination.c_str()) == 0;
            if (connected) {
                std::printf("connected\n");
                std::fflush(stdout);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    jack_deactivate(client);
    jack_client_close(client);
    return 0;
}
