// Reading the program ini file at start-up when it is unusually large: one line of 50 MB, and
// 2 million lines of foreign keys in one section, against an ordinary file as the program writes
// it. Each is read once per iteration by CMainFrame::ReadProgramIni, and, for comparison, by the
// configuration reader (ReadConfigRows), which reads each file once line by line.
//
// Reported: the time of one read (the benchmark's own time column) and the file's size in MB.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ChainFixture.h"
#include "app/ConfigFile.h"

namespace {

enum FileKind { kOrdinary, kOneLongLine, kManyLines };

// The file of the kind, written once per process beside the others.
const std::string& File(int kind) {
    static std::string paths[3];
    if (!paths[kind].empty()) return paths[kind];
    const std::string path = std::filesystem::temp_directory_path().string() + "/quorvex-bench-ini-" +
                             std::to_string(::getpid()) + "-" + std::to_string(kind) + ".ini";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "[Install]\r\nDefault=0\r\n[FileIO]\r\nWaveFileMode=1\r\nMakeBackup=1\r\n";
    if (kind == kOneLongLine) out << "Note=" << std::string(50u * 1000 * 1000, 'n') << "\r\n";
    if (kind == kManyLines)
        for (int i = 0; i < 2000000; ++i) out << "Foreign" << i << "=" << i << "\r\n";
    out << "[Config]\r\nCurrentConfigFile=bench\r\n";
    paths[kind] = path;
    return paths[kind];
}

struct FileRemover {
    ~FileRemover() {
        std::error_code ignored;
        for (int kind = 0; kind < 3; ++kind)
            std::filesystem::remove(std::filesystem::temp_directory_path().string() + "/quorvex-bench-ini-" +
                                        std::to_string(::getpid()) + "-" + std::to_string(kind) + ".ini",
                                    ignored);
    }
} g_Remover;

void Report(benchmark::State& state, const std::string& path) {
    state.counters["MB"] = double(std::filesystem::file_size(path)) / 1e6;
}

void BM_ReadProgramIni(benchmark::State& state) {
    const std::string& path = File(int(state.range(0)));
    bench::ScratchRoot root;
    CMainFrame frame;
    for (auto _ : state) frame.ReadProgramIni(path);
    Report(state, path);
}

void BM_ReadConfigRows(benchmark::State& state) {
    const std::string& path = File(int(state.range(0)));
    std::vector<ConfigRow> rows;
    for (auto _ : state) benchmark::DoNotOptimize(ReadConfigRows(path, rows));
    Report(state, path);
}

}  // namespace

BENCHMARK(BM_ReadProgramIni)->Arg(kOrdinary)->Arg(kOneLongLine)->Arg(kManyLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadConfigRows)->Arg(kOrdinary)->Arg(kOneLongLine)->Arg(kManyLines)->Unit(benchmark::kMillisecond);
