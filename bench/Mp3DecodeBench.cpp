// Speed of MP3 decoding, as times real time (seconds of audio decoded per second), on three
// minutes of a music-like signal at 44.1 kHz stereo that the LAME encoder codes at 128 kbit/s
// CBR and at VBR quality 2:
//   - BM_PlayToWav: through the library's C interface (MP3Open, MP3Play into its WAV-file
//     sink, until the done flag), for this build's libBrindec.so and, when the environment
//     names one in QUORVEX_BRINDEC_BASE, for another build of it (an older commit's), both
//     loaded side by side into this process and run interleaved, so that a change of machine
//     load hits both alike; the table at the end compares them;
//   - BM_Layer3Decode: this build's decoder and filterbank alone, into a sink that only adds
//     the samples up (for profiles of the decoding itself).
// The files and the WAV output go to the temporary folder: TMPDIR=/dev/shm keeps them in memory,
// so that the disk's write-back (which may hold a writer up) does not set the pace. Pin the
// program to one core (taskset -c N) and note the load average.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "SideBySide.h"
#include "mp3/TAudioSink.h"
#include "mp3/TLayer3Decoder.h"
#include "mp3/TMpegFileStream.h"
#include "mp3/TMpegHeader.h"
#include "mp3/TSynthesisFilter.h"
#include "support/MusicLikeSignal.h"

extern char** environ;

namespace {

constexpr double kSeconds = 180.0;

struct Encoding {
    const char* name;
    std::vector<std::string> lameArgs;
};
const Encoding kEncodings[] = {{"cbr128", {"-b", "128", "--cbr"}}, {"vbrV2", {"-V", "2"}}};

// The folder of the encoded files, removed by main at the end.
std::string& Folder() {
    static std::string folder;
    return folder;
}

// The signal coded with each encoding, made once per process; "" for a file the encoder did
// not make.
const std::vector<std::string>& EncodedFiles() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> made;
        std::string folder = (std::filesystem::temp_directory_path() / "mp3decodebenchXXXXXX").string();
        if (mkdtemp(folder.data()) == nullptr) return std::vector<std::string>(std::size(kEncodings));
        Folder() = folder;
        const std::string raw = folder + "/music.raw";
        {
            const std::vector<int16_t> pcm = testing_support::MusicLikeSignal(44100, 2, kSeconds);
            std::ofstream out(raw, std::ios::binary);
            out.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(pcm.size() * 2));
        }
        for (const Encoding& e : kEncodings) {
            const std::string mp3 = folder + "/" + e.name + ".mp3";
            std::vector<std::string> args = {"lame",     "--quiet",         "-r", "-s", "44.1", "--bitwidth", "16",
                                             "--signed", "--little-endian", "-m", "j"};
            args.insert(args.end(), e.lameArgs.begin(), e.lameArgs.end());
            args.insert(args.end(), {raw, mp3});
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            pid_t pid = 0;
            int status = 1;
            const bool ran = posix_spawnp(&pid, "lame", nullptr, nullptr, argv.data(), environ) == 0 &&
                             waitpid(pid, &status, 0) == pid && status == 0;
            made.push_back(ran ? mp3 : std::string());
        }
        std::remove(raw.c_str());
        return made;
    }();
    return files;
}

// The part of the C interface the benchmark drives, from one loaded build of the library.
struct Library {
    std::string label;
    void* handle = nullptr;
    bool (*init)(int32_t) = nullptr;
    bool (*deinit)(int32_t) = nullptr;
    bool (*setDevice)(int32_t, int32_t, const char*) = nullptr;
    bool (*open)(int32_t, const char*) = nullptr;
    int32_t (*play)(int32_t, int32_t, int32_t, bool*) = nullptr;
    bool (*close)(int32_t) = nullptr;

    bool Load(const std::string& path) {
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return false;
        auto get = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
            return function != nullptr;
        };
        return get(init, "MP3Init") && get(deinit, "MP3DeInit") && get(setDevice, "MP3SetDevice") &&
               get(open, "MP3Open") && get(play, "MP3Play") && get(close, "MP3Close");
    }
};

std::vector<Library>& Libraries() {
    static std::vector<Library> libraries;
    return libraries;
}

void BM_PlayToWav(benchmark::State& state, const Library* library, int encoding) {
    const std::string& mp3 = EncodedFiles()[static_cast<size_t>(encoding)];
    if (mp3.empty()) {
        state.SkipWithError("no LAME encoder");
        return;
    }
    const std::string wav = mp3 + "." + library->label + ".wav";
    if (!library->init(0) || !library->setDevice(0, 2, wav.c_str())) {
        state.SkipWithError("no player");
        return;
    }
    for (auto _ : state) {
        bool done = false;
        if (!library->open(0, mp3.c_str()) || library->play(0, 0, 0, &done) != 0) {
            state.SkipWithError("the file does not play");
            break;
        }
        while (!std::atomic_ref<bool>(done).load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        library->close(0);
        // Each run writes a new file, as a user's does, not over the last one (whose pages the
        // system would free in the next run's time).
        state.PauseTiming();
        std::remove(wav.c_str());
        state.ResumeTiming();
    }
    library->deinit(0);
    std::remove(wav.c_str());
    state.counters["x_real_time"] =
        benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

class SumSink : public TAudioSink {
public:
    void PutSample(int, int16_t value) override { sum += value; }
    void PutSamples(int, const int16_t* values, int count) override {
        for (int i = 0; i < count; ++i) sum += values[i];
    }
    void EndOfFrame() override {}
    void Reset() override {}
    void Abort() override {}
    int64_t sum = 0;
};

void BM_Layer3Decode(benchmark::State& state, int encoding) {
    const std::string& mp3 = EncodedFiles()[static_cast<size_t>(encoding)];
    if (mp3.empty()) {
        state.SkipWithError("no LAME encoder");
        return;
    }
    for (auto _ : state) {
        TMpegFileStream stream(mp3);
        TMpegHeader header;
        uint16_t checksum = 0;
        SumSink sink;
        TSynthesisFilter left(0);
        TSynthesisFilter right(1);
        if (!header.Read(stream, checksum)) {
            state.SkipWithError("no stream");
            break;
        }
        TLayer3Decoder decoder(stream, header, &left, &right, sink, 0);
        do {
            if (!(stream.FrameNumber() == 0 && stream.FirstFrameIsInfoTag())) decoder.DecodeFrame();
        } while (header.Read(stream, checksum));
        benchmark::DoNotOptimize(sink.sum);
    }
    state.counters["x_real_time"] =
        benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

std::string Name(const char* benchmark, const std::string& library, int encoding) {
    return std::string(benchmark) + "/" + (library.empty() ? "" : library + "/") + kEncodings[encoding].name;
}

void PrintTable(const bench::MedianCollector& results) {
    const std::vector<Library>& libraries = Libraries();
    std::printf("Times real time through the C interface (medians):\n");
    std::printf("%-8s", "file");
    for (const Library& l : libraries) std::printf(" %10s", l.label.c_str());
    if (libraries.size() == 2) std::printf(" %10s", "ratio");
    std::printf("\n");
    for (int e = 0; e < static_cast<int>(std::size(kEncodings)); ++e) {
        std::printf("%-8s", kEncodings[e].name);
        std::vector<double> factors;
        for (const Library& l : libraries) {
            factors.push_back(results.Counter(Name("BM_PlayToWav", l.label, e), "x_real_time"));
            std::printf(" %10s", bench::Figure(factors.back(), 1).c_str());
        }
        if (factors.size() == 2) std::printf(" %10s", bench::Figure(factors[1] / factors[0], 2).c_str());
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Library>& libraries = Libraries();
    if (const char* base = std::getenv("QUORVEX_BRINDEC_BASE"); base != nullptr && *base != '\0') {
        Library l;
        l.label = "base";
        if (!l.Load(base)) {
            std::fprintf(stderr, "cannot load %s: %s\n", base, dlerror());
            return 1;
        }
        libraries.push_back(l);
    }
    Library own;
    own.label = "this";
    if (!own.Load(QUORVEX_BRINDEC)) {
        std::fprintf(stderr, "cannot load %s: %s\n", QUORVEX_BRINDEC, dlerror());
        return 1;
    }
    libraries.push_back(own);
    EncodedFiles();
    for (int e = 0; e < static_cast<int>(std::size(kEncodings)); ++e) {
        for (const Library& l : libraries)
            benchmark::RegisterBenchmark(Name("BM_PlayToWav", l.label, e).c_str(), BM_PlayToWav, &l, e)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        benchmark::RegisterBenchmark(Name("BM_Layer3Decode", "", e).c_str(), BM_Layer3Decode, e)
            ->Unit(benchmark::kMillisecond);
    }
    const int status =
        bench::RunSideBySide(argc, argv, {"--benchmark_repetitions=9", "--benchmark_min_time=0.3"}, PrintTable);
    std::error_code ignored;
    if (!Folder().empty()) std::filesystem::remove_all(Folder(), ignored);
    return status;
}
