// Post processing of whole stereo 48 kHz 16-bit files of 1, 10 and 60 minutes that the benchmark
// writes first: 8192 points, Hann windows, 50 % overlap, linear averaging over all blocks (the
// block count set to the file's), both channels' spectra and their coherence. Timed, as a Post
// Process run of the program: opening the file (in file mode, as long recordings are read), the
// build of the processing chain at the start of the run, and every block, its two channels read
// into the chain's sample blocks as the run reads them, turned into floats less the zero level
// and run through the frame's per-block computation. The frame itself exists before the run, as
// it does in the program.
//
// Reported per file: seconds of audio per second, µs per block and the peak resident memory of
// the run (each run is a child process of its own), and the processor time the run took, which a
// loaded machine stretches less than the time on the clock. After the run the benchmark times scipy.signal's welch + csd + coherence in float64 on
// the same files (bench/ScipyWelch.py, with the system python3) and prints both side by side,
// with the coherence each finds at one bin as a check that both computed the same thing.
// scipy's time on one file swings by a factor of two from run to run, so it runs several times
// a file and the ratio is taken to its median run; its fastest and slowest runs are printed too.
//   --scipy=false            skips scipy
//   --scipy_runs=N           scipy runs a file (default 3)
//   --scipy_memory_gb=N      caps scipy's address space (default 16; its 60-minute run needs
//                            about 14 GB, and the cap keeps a machine without it from swapping)
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ChainFixture.h"
#include "SideBySide.h"
#include "WaveHeader.h"
#include "analysis/ConvertBlockToFloat.h"
#include "support/FrameRecordsAccess.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"
#include "wavedata/WaveChannelRead.h"

namespace {

constexpr int kPoints = 8192;
constexpr int kHop = kPoints / 2;
constexpr int kRate = 48000;
constexpr unsigned kCheckBin = 171;  // 1001.95 Hz, next to the 1 kHz tone both channels share

std::string g_Folder;

std::string FileOf(int minutes) { return g_Folder + "/stereo-" + std::to_string(minutes) + "min.wav"; }
void WriteFile(const std::string& path, int minutes);

// The file of that length, written on first use.
std::string File(int minutes) {
    static bool written[61] = {};
    if (!written[minutes]) WriteFile(FileOf(minutes), minutes);
    written[minutes] = true;
    return FileOf(minutes);
}

// A 1 kHz tone in both channels, a 3 kHz tone in the right one and noise of its own in each.
void WriteFile(const std::string& path, int minutes) {
    const uint32_t frames = uint32_t(minutes) * 60u * kRate;
    std::ofstream out(path, std::ios::binary);
    bench::WriteStereo16WaveHeader(out, kRate, frames);
    std::mt19937 random{uint32_t(minutes)};
    std::normal_distribution<float> noise(0.0f, 1500.0f);
    std::vector<int16_t> chunk(2 * kRate);
    for (uint32_t done = 0; done < frames; done += kRate) {
        for (uint32_t i = 0; i < uint32_t(kRate); ++i) {
            const double t = double(done + i) / kRate;
            const double common = 8000.0 * std::sin(2 * M_PI * 1000.0 * t);
            chunk[2 * i] = int16_t(std::lround(common + noise(random)));
            chunk[2 * i + 1] =
                int16_t(std::lround(0.5 * common + 5000.0 * std::sin(2 * M_PI * 3000.0 * t) + noise(random)));
        }
        out.write(reinterpret_cast<const char*>(chunk.data()), std::streamsize(chunk.size() * sizeof(int16_t)));
    }
}

// The largest resident size of this process so far, in MB.
double PeakMemoryMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return std::nan("");
}

struct RunResult {
    uint32_t blocks = 0;
    float coherence = 0.0f;
    bool ok = false;
};

// Processor time of this process so far, in seconds.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The run on a frame built beforehand; `seconds` is the time it took, `cpuSeconds` the
// processor time. With `runs` 2 the run is made twice and the second timed, as the program runs
// the open file again: the chain built anew, the wave still open.
RunResult PostProcess(const std::string& path, int runs, double& seconds, double& cpuSeconds) {
    RunResult result;
    bench::ScratchRoot root;
    CMainFrame frame;
    auto start = std::chrono::steady_clock::now();
    double cpuStart = ProcessCpuSeconds();
    TWaveFile wave(path, TWaveFile::kFileMode, false, g_Folder);
    if (wave.m_bError || wave.GetLength() < uint32_t(kPoints)) return result;
    const uint32_t blocks = (wave.GetLength() - kPoints) / kHop + 1;
    bench::ChainSettings settings;
    settings.fftSize = kPoints;
    settings.channelProcessing = 10;  // both channels and their coherence
    settings.averageType = 1;         // linear
    settings.averageBlocks = int(blocks);
    bench::Configure(frame, settings);
    bool read = true;
    for (int run = 0; run < runs && read; ++run) {
        if (run > 0) {
            start = std::chrono::steady_clock::now();
            cpuStart = ProcessCpuSeconds();
        }
        frame.SetupProcessingChain();
        if (!bench::ChainBuilt(frame)) return result;
        // As the program's run, which knows the file's block count.
        RecordsOf(frame).m_Chain.ExpectBlocksBeforeClear(blocks);
        TSpectralData* spectra[2] = {RecordsOf(frame).m_Chain.Spectrum(0), RecordsOf(frame).m_Chain.Spectrum(1)};
        for (uint32_t b = 0; b < blocks && read; ++b) {
            const uint32_t first = b * kHop;
            read = ReadWaveChannels(wave, first, kPoints, *RecordsOf(frame).m_Chain.Block(0),
                                    *RecordsOf(frame).m_Chain.Block(1));
            for (int c = 0; c < 2; ++c) ConvertBlockToFloat(spectra[c], RecordsOf(frame).m_Chain.Block(c));
            frame.ComputeSpectra(spectra[0], spectra[1], RecordsOf(frame).m_Chain.Combined(),
                                 RecordsOf(frame).m_Chain.Coherence(), float(first) / kRate);
        }
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpuSeconds = ProcessCpuSeconds() - cpuStart;
    result.blocks = blocks;
    result.coherence = RecordsOf(frame).m_Chain.Coherence()->m_pAvgPower[kCheckBin];
    result.ok = read;
    return result;
}

float g_Coherence[61];

// One whole run in a child process of its own, so that its peak resident memory is its own
// (a run in this process would find the heap an earlier run left). False when it failed.
struct ChildRun {
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    double peakMb = 0.0;
    RunResult result;
};
bool RunInChild(const std::string& file, int runs, ChildRun& run) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        ChildRun child;
        child.result = PostProcess(file, runs, child.seconds, child.cpuSeconds);
        child.peakMb = PeakMemoryMb();
        const ssize_t written = write(pipeFds[1], &child, sizeof child);
        _exit(written == ssize_t(sizeof child) ? 0 : 1);
    }
    close(pipeFds[1]);
    ssize_t got = 0;
    for (ssize_t n; got < ssize_t(sizeof run) &&
                    (n = read(pipeFds[0], reinterpret_cast<char*>(&run) + got, sizeof run - size_t(got))) > 0;)
        got += n;
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return got == ssize_t(sizeof run) && WIFEXITED(status) && WEXITSTATUS(status) == 0 && run.result.ok;
}

// One run (runs 1) or the second of two (runs 2) of the file of `minutes` minutes.
void PostProcessRuns(benchmark::State& state, int minutes, int runs) {
    const std::string file = File(minutes);
    ChildRun run;
    for (auto _ : state) {
        if (!RunInChild(file, runs, run)) {
            state.SkipWithError("the file could not be processed");
            return;
        }
        state.SetIterationTime(run.seconds);
    }
    if (runs == 1) g_Coherence[minutes] = run.result.coherence;
    state.counters["blocks"] = run.result.blocks;
    state.counters["audio_s_per_s"] = minutes * 60.0 / run.seconds;
    state.counters["peak_rss_MB"] = run.peakMb;
    state.counters["cpu_s"] = run.cpuSeconds;
}

void BM_PostProcess(benchmark::State& state) { PostProcessRuns(state, int(state.range(0)), 1); }
// The file run again in the same program.
void BM_PostProcessAgain(benchmark::State& state) { PostProcessRuns(state, int(state.range(0)), 2); }

struct ScipyResult {
    double seconds = std::nan("");
    double cpuSeconds = std::nan("");
    double coherence = std::nan("");
    double peakMb = std::nan("");
};

// Runs bench/ScipyWelch.py on a file with the address space capped; NaNs when it fails.
ScipyResult Scipy(const std::string& path, double memoryGb) {
    ScipyResult result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return result;
    const std::string script = std::string(QUORVEX_BENCH_DIR) + "/ScipyWelch.py";
    const std::string bin = std::to_string(kCheckBin);
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        dup2(pipeFds[1], 1);
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = rlim_t(memoryGb * 1024.0 * 1024.0 * 1024.0);
        setrlimit(RLIMIT_AS, &limit);
        char* const argv[] = {const_cast<char*>(QUORVEX_PYTHON3), const_cast<char*>(script.c_str()),
                              const_cast<char*>(path.c_str()), const_cast<char*>(bin.c_str()), nullptr};
        execv(QUORVEX_PYTHON3, argv);
        _exit(127);
    }
    close(pipeFds[1]);
    std::string output;
    char buffer[256];
    for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, size_t(got));
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    double seconds = 0.0, coherence = 0.0, cpuSeconds = 0.0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(output.c_str(), "%lf %lf %lf", &seconds, &coherence, &cpuSeconds) != 3)
        return result;
    result.seconds = seconds;
    result.cpuSeconds = cpuSeconds;
    result.coherence = coherence;
    result.peakMb = double(usage.ru_maxrss) / 1024.0;
    return result;
}

bool g_RunScipy = true;
int g_ScipyRuns = 3;
double g_ScipyMemoryGb = 16.0;

// scipy's runs on one file: the run of median time (its memory and coherence with it) and the
// fastest and slowest times. NaNs when a run fails or scipy is not run.
struct ScipyRuns {
    ScipyResult median;
    double fastest = std::nan("");
    double slowest = std::nan("");
};
ScipyRuns ScipyMedian(const std::string& path) {
    ScipyRuns runs;
    if (!g_RunScipy || g_ScipyRuns < 1) return runs;
    std::vector<ScipyResult> results;
    for (int i = 0; i < g_ScipyRuns; ++i) {
        const ScipyResult r = Scipy(path, g_ScipyMemoryGb);
        if (std::isnan(r.seconds)) return runs;
        results.push_back(r);
    }
    std::sort(results.begin(), results.end(),
              [](const ScipyResult& a, const ScipyResult& b) { return a.seconds < b.seconds; });
    runs.median = results[results.size() / 2];
    runs.fastest = results.front().seconds;
    runs.slowest = results.back().seconds;
    return runs;
}

void PrintTable(const bench::MedianCollector& medians) {
    std::printf(
        "Post processing, 8192 points, Hann, 50 %% overlap, linear average of all blocks, both channels + coherence\n");
    std::printf("%11s %7s %9s %11s %10s %9s %11s %13s %9s %8s %8s %10s %10s %13s %13s\n", "file", "blocks",
                "seconds", "audio s/s", "µs/block", "peak MB", "scipy s", "scipy range", "scipy MB", "ratio", "cpu s",
                "scipy cpu", "cpu ratio", "coherence", "scipy coh.");
    struct Row {
        int minutes;
        const char* benchmark;
        const char* label;
    };
    const Row rows[] = {{1, "BM_PostProcess", "min"},
                        {1, "BM_PostProcessAgain", "min again"},
                        {10, "BM_PostProcess", "min"},
                        {60, "BM_PostProcess", "min"}};
    for (const Row& row : rows) {
        const int minutes = row.minutes;
        const std::string name = std::string(row.benchmark) + "/" + std::to_string(minutes);
        const double seconds = medians.Seconds(name);
        const double blocks = medians.Counter(name, "blocks");
        const double cpuSeconds = medians.Counter(name, "cpu_s");
        if (std::isnan(seconds)) continue;
        const ScipyRuns runs = ScipyMedian(FileOf(minutes));
        const ScipyResult& scipy = runs.median;
        const std::string range =
            std::isnan(runs.fastest) ? "-" : bench::Figure(runs.fastest, 2) + "-" + bench::Figure(runs.slowest, 2);
        std::printf("%2d%-9s %7s %9s %11s %10s %9s %11s %13s %9s %8s %8s %10s %10s %13s %13s\n", minutes, row.label,
                    bench::Figure(blocks, 0).c_str(), bench::Figure(seconds, 3).c_str(),
                    bench::Figure(minutes * 60.0 / seconds, 0).c_str(),
                    bench::Figure(seconds / blocks * 1e6, 1).c_str(),
                    bench::Figure(medians.Counter(name, "peak_rss_MB"), 0).c_str(),
                    bench::Figure(scipy.seconds, 2).c_str(), range.c_str(), bench::Figure(scipy.peakMb, 0).c_str(),
                    bench::Figure(scipy.seconds / seconds, 1).c_str(), bench::Figure(cpuSeconds, 3).c_str(),
                    bench::Figure(scipy.cpuSeconds, 2).c_str(), bench::Figure(scipy.cpuSeconds / cpuSeconds, 1).c_str(),
                    bench::Figure(g_Coherence[minutes], 6).c_str(), bench::Figure(scipy.coherence, 6).c_str());
        std::fflush(stdout);
    }
}

}  // namespace

BENCHMARK(BM_PostProcess)->Arg(1)->Arg(10)->Arg(60)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_PostProcessAgain)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--scipy=", 0) == 0)
            g_RunScipy = a.substr(8) != "false" && a.substr(8) != "0";
        else if (a.rfind("--scipy_runs=", 0) == 0)
            g_ScipyRuns = std::stoi(a.substr(13));
        else if (a.rfind("--scipy_memory_gb=", 0) == 0)
            g_ScipyMemoryGb = std::stod(a.substr(18));
        else
            args.push_back(argv[i]);
    }
    std::string pattern = std::filesystem::temp_directory_path().string() + "/quorvex-postprocess-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    if (!made) return 1;
    g_Folder = made;
    const int status = bench::RunSideBySide(int(args.size()), args.data(), {"--benchmark_repetitions=3"}, PrintTable);
    std::error_code ignored;
    std::filesystem::remove_all(g_Folder, ignored);
    return status;
}
