// jack-loop MODE ARGS: a JACK client that stands for what lies between the analyzer's outputs
// and its inputs, on the server JACK_DEFAULT_SERVER names. It waits for the analyzer's client,
// connects quorvex:out_n to its in_n and its out_n to quorvex:in_n (n = 1, 2), prints
// "connected" and runs until SIGTERM or SIGINT:
//   jack-loop reverb T60 GAIN   a room of eight feedback combs decaying 60 dB in T60 seconds,
//                               its output GAIN times the combs' mean, on each channel;
//   jack-loop cubic CL CR       y = x + c·x³, with c = CL on the left and CR on the right.
// For the tests of the measurements that play a signal and record it, and to try them by hand.
#include <jack/jack.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "support/CombRoom.h"
#include "tools/ParseNumber.h"

namespace {

std::atomic<bool> g_Stop{false};

void OnSignal(int) { g_Stop.store(true); }

constexpr int kChannels = 2;

struct Loop {
    jack_port_t* in[kChannels] = {};
    jack_port_t* out[kChannels] = {};
    bool reverb = false;
    double cubic[kChannels] = {};
    std::unique_ptr<testing_support::CombRoom> room[kChannels];  // made before the client runs
};

// The real-time callback: no lock, no allocation, no I/O.
int Process(jack_nframes_t frames, void* arg) {
    auto* loop = static_cast<Loop*>(arg);
    for (int c = 0; c < kChannels; ++c) {
        const auto* in = static_cast<const jack_default_audio_sample_t*>(jack_port_get_buffer(loop->in[c], frames));
        auto* out = static_cast<jack_default_audio_sample_t*>(jack_port_get_buffer(loop->out[c], frames));
        for (jack_nframes_t i = 0; i < frames; ++i) {
            const double x = in[i];
            out[i] = float(loop->reverb ? loop->room[c]->Process(x) : x + loop->cubic[c] * x * x * x);
        }
    }
    return 0;
}

int Usage(const char* program) {
    std::fprintf(stderr, "usage: %s reverb T60 GAIN  (T60 > 0 s)\n       %s cubic CL CR\n", program, program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return Usage(argv[0]);
    Loop loop;
    double a = 0.0, b = 0.0;
    if (!ParseNumber(argv[2], a) || !ParseNumber(argv[3], b)) return Usage(argv[0]);
    if (std::strcmp(argv[1], "reverb") == 0) {
        if (a <= 0.0) return Usage(argv[0]);
        loop.reverb = true;
    } else if (std::strcmp(argv[1], "cubic") == 0) {
        loop.cubic[0] = a;
        loop.cubic[1] = b;
    } else {
        return Usage(argv[0]);
    }
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);

    jack_status_t status{};
    jack_client_t* client = jack_client_open("quorvex-loop", JackNoStartServer, &status);
    if (!client) {
        std::fprintf(stderr, "jack-loop: no JACK server (status 0x%x)\n", unsigned(status));
        return 1;
    }
    if (loop.reverb)
        for (auto& room : loop.room)
            room = std::make_unique<testing_support::CombRoom>(a, double(jack_get_sample_rate(client)), b);
    const char* const inputs[kChannels] = {"in_1", "in_2"};
    const char* const outputs[kChannels] = {"out_1", "out_2"};
    bool ports = true;
    for (int c = 0; c < kChannels; ++c) {
        loop.in[c] = jack_port_register(client, inputs[c], JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        loop.out[c] = jack_port_register(client, outputs[c], JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        ports = ports && loop.in[c] && loop.out[c];
    }
    if (!ports || jack_set_process_callback(client, Process, &loop) != 0 || jack_activate(client) != 0) {
        std::fprintf(stderr, "jack-loop: the ports could not be started\n");
        jack_client_close(client);
        return 1;
    }
    bool connected = false;
    while (!g_Stop.load()) {
        // The analyzer makes its client anew for each run, and it takes connections only once
        // it is active: each link is made again whenever it is missing.
        bool all = true;
        for (int c = 0; c < kChannels; ++c) {
            const std::string n = std::to_string(c + 1);
            const std::string from = "quorvex:out_" + n;
            const std::string to = "quorvex:in_" + n;
            auto link = [&](jack_port_t* mine, const std::string& theirs, bool mineIsSource) {
                if (!jack_port_by_name(client, theirs.c_str())) return false;
                if (jack_port_connected_to(mine, theirs.c_str())) return true;
                const int r = mineIsSource ? jack_connect(client, jack_port_name(mine), theirs.c_str())
                                           : jack_connect(client, theirs.c_str(), jack_port_name(mine));
                return r == 0 || r == EEXIST;
            };
            all = link(loop.in[c], from, false) && all;
            all = link(loop.out[c], to, true) && all;
        }
        if (all && !connected) {
            std::printf("connected\n");
            std::fflush(stdout);
        }
        connected = all;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    jack_deactivate(client);
    jack_client_close(client);
    return 0;
}
