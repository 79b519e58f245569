// Speed of decoding through the library's interface into its WAV-file sink: seconds of audio
// decoded per second, for a stereo 44.1 kHz 128 kbit/s file made by the LAME encoder.
#include <benchmark/benchmark.h>
#include <filesystem>

#include "mp3/Brindec.h"
#include "mp3/MPEG_Args.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// Synthesises a test tone, writes it as a WAV file and has an external encoder turn it into the
// MP3 that the benchmark plays. Each iteration opens, plays and closes that file on device 0,
// which is set up once before the loop and released after it. The path is made on first use and
// kept, so encoding stays outside the timed loop.
extern char** environ;

namespace {

constexpr double kSeconds = 30.0;

// A 30 s stereo tone pair encoded once per process; "" when the encoder is missing.
std::string EncodedFile() {
    static const std::string path = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "mp3benchXXXXXX").string();
        if (mkdtemp(folder.data()) == nullptr) return std::string();
        const std::string wav = std::string(folder) + "/tone.wav", mp3 = std::string(folder) + "/tone.mp3";
        const int rate = 44100, frames = static_cast<int>(rate * kSeconds);
        std::vector<int16_t> pcm;
        for (int n = 0; n < frames; ++n) {
            // The two amplitudes add up to at most 16000, well inside the int16_t range, so the
            // cast cannot overflow.
            pcm.push_back(static_cast<int16_t>(12000 * std::sin(2 * M_PI * 440.0 * n / rate) +
                                               4000 * std::sin(2 * M_PI * 5100.0 * n / rate)));
            pcm.push_back(static_cast<int16_t>(12000 * std::sin(2 * M_PI * 660.0 * n / rate)));
        }
        std::ofstream out(wav, std::ios::binary);
        auto put32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto put16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out.write("RIFF", 4);
        // The RIFF size leaves out its own 8 bytes: 36 header bytes plus 5292000 of samples give
        // 5292036.
        put32(36 + static_cast<uint32_t>(pcm.size() * 2));
        out.write("WAVEfmt ", 8);
        put32(16);
        put16(1);
        put16(2);
        put32(rate);
        put32(rate * 4);
        put16(4);
        put16(16);
        out.write("data", 4);
        put32(static_cast<uint32_t>(pcm.size() * 2));
        out.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(pcm.size() * 2));
        // Closing flushes the buffered samples, which the encoder, a separate process, reads by
        // file name.
        out.close();
        std::vector<std::string> args{"/usr/bin/lame", "--quiet", "-b", "128", wav, mp3};
        std::vector<char*> argv;
        // These pointers refer to the strings in args, which must stay unchanged until the spawn.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        int status = 0;
        // The wait runs only after a successful spawn; a non-zero exit status also yields the
        // empty path.
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || status != 0)
            return std::string();
        return mp3;
    }();
    return path;
}

void BM_PlayToWavThroughInterface(benchmark::State& state) {
    const std::string mp3 = EncodedFile();
    if (mp3.empty()) {
        state.SkipWithError("no LAME encoder");
        return;
    }
    const std::string wav = mp3 + ".wav";
    MP3Init(0);
    MP3SetDevice(0, 2, wav.c_str());
    double audioSeconds = 0.0;
    for (auto _ : state) {
        // The flag is local to the iteration, so playback must have finished with it before the
        // loop body ends.
        bool done = false;
        MP3Open(0, mp3.c_str());
        MP3Play(0, 0, 0, &done);
        while (!std::atomic_ref<bool>(done).load()) std::this_thread::sleep_for(std::chrono::microseconds(200));
        // Milliseconds become seconds, 30000 giving 30.0; the length is asked for while the file
        // is still open.
        audioSeconds += MP3GetLength(0) / 1000.0;
        MP3Close(0);
    }
    MP3DeInit(0);
    std::remove(wav.c_str());
    state.counters["audio_s/s"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlayToWavThroughInterface)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
