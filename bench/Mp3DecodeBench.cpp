// Speed of the Layer III decoder with its filterbank: seconds of audio decoded per second, for a
// stereo 44.1 kHz 128 kbit/s stream that the LAME encoder makes from a synthesised signal.
#include <benchmark/benchmark.h>
#include <filesystem>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "mp3/TAudioSink.h"
#include "mp3/TLayer3Decoder.h"
#include "mp3/TMpegFileStream.h"
#include "mp3/TMpegHeader.h"
#include "mp3/TSynthesisFilter.h"

extern char** environ;

namespace {

class SumSink : public TAudioSink {
public:
    void PutSample(int, int16_t value) override { sum += value; }
    void EndOfFrame() override { ++frames; }
    void Reset() override {}
    void Abort() override {}
    int64_t sum = 0;
    int frames = 0;
};

// Ten seconds of tones, noise and clicks in both channels, encoded once per run.
std::string MakeStream() {
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("mp3decodebench." + std::to_string(getpid()))).string();
    const std::string raw = folder + ".raw";
    const std::string mp3 = folder + ".mp3";
    {
        std::ofstream out(raw, std::ios::binary);
        std::mt19937 random(1);
        std::normal_distribution<double> noise(0.0, 0.05);
        for (int n = 0; n < 441000; ++n) {
            const double t = n / 44100.0;
            const double click = (n % 11025) < 200 ? noise(random) * 4 : 0.0;
            const double left =
                0.3 * std::sin(2 * M_PI * 440 * t) + 0.1 * std::sin(2 * M_PI * 3100 * t) + noise(random) + click;
            const double right = 0.3 * std::sin(2 * M_PI * 660 * t) + noise(random) - click;
            for (double v : {left, right}) {
                const int16_t s = static_cast<int16_t>(std::lround(std::fmax(-1.0, std::fmin(0.999, v)) * 32767));
                out.write(reinterpret_cast<const char*>(&s), 2);
            }
        }
    }
    std::vector<std::string> args = {
        "lame", "--quiet", "-r", "-s",  "44.1",  "--bitwidth", "16", "--signed", "--little-endian",
        "-m",   "j",       "-b", "128", "--cbr", raw,          mp3};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, "lame", nullptr, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
    std::remove(raw.c_str());
    return mp3;
}

void BM_Layer3DecodeStereo128k(benchmark::State& state) {
    const std::string mp3 = MakeStream();
    double audioSeconds = 0;
    for (auto _ : state) {
        TMpegFileStream stream(mp3);
        TMpegHeader header;
        uint16_t checksum = 0;
        SumSink sink;
        TSynthesisFilter left(0);
        TSynthesisFilter right(1);
        if (!header.Read(stream, checksum)) {
            state.SkipWithError("no stream (is the LAME encoder installed?)");
            break;
        }
        TLayer3Decoder decoder(stream, header, &left, &right, sink, 0);
        do {
            decoder.DecodeFrame();
        } while (header.Read(stream, checksum));
        benchmark::DoNotOptimize(sink.sum);
        audioSeconds = sink.frames * 1152 / 44100.0;
    }
    std::remove(mp3.c_str());
    state.counters["audio_s_per_s"] =
        benchmark::Counter(audioSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Layer3DecodeStereo128k)->Unit(benchmark::kMillisecond);

}  // namespace
