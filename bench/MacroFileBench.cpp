// Loading a macro file whose one line holds megabytes (a file that is no macro, or a damaged
// one): the lines a file holds as the editor takes them, split into lines of 255 characters, by
// MacroFileScript and, beside it, by cutting each piece from the front of what is left (how the
// window split lines before), which moves the rest of the line at every piece; then the whole
// load into the macro window (TMacro::LoadFile, the editor's text included).
//
// Reported: the time of one split or load (the benchmark's own time column) and the line's MB.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QApplication>
#include <QStringList>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ChainFixture.h"
#include "app/MainMenu.h"
#include "automation/MacroInterpreter.h"
#include "automation/TMacro.h"
#include "support/FrameRecordsAccess.h"

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "MacroFileBench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}

// A file of one line of `megabytes` MB and a last short line.
std::string Text(int megabytes) { return std::string(size_t(megabytes) * 1000 * 1000, 'x') + "\r\nMacroEnd\r\n"; }

// The earlier split: each piece cut from the front of what is left of the line.
QStringList SplitFromTheFront(const std::string& text) {
    QStringList lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        do {
            lines << QString::fromLatin1(line.substr(0, kMacroLineChars).c_str());
            line.erase(0, std::min<size_t>(line.size(), kMacroLineChars));
        } while (!line.empty());
        start = end + 1;
    }
    return lines;
}

void BM_SplitFromTheFront(benchmark::State& state) {
    const std::string text = Text(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(SplitFromTheFront(text).join(QLatin1Char('\n')));
    state.counters["MB"] = double(state.range(0));
}

void BM_MacroFileScript(benchmark::State& state) {
    const std::string text = Text(int(state.range(0)));
    for (auto _ : state) {
        const std::string script = MacroFileScript(text);
        benchmark::DoNotOptimize(QString::fromLatin1(script.data(), qsizetype(script.size())));
    }
    state.counters["MB"] = double(state.range(0));
}

void BM_LoadMacroFile(benchmark::State& state) {
    App();
    bench::ScratchRoot root;
    const std::string path = std::filesystem::temp_directory_path().string() + "/quorvex-bench-macro-" +
                             std::to_string(::getpid()) + ".mac";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << Text(int(state.range(0)));
    CMainFrame frame;
    frame.OnCommand(kCmdMacroProcessor);
    if (!RecordsOf(frame).m_Utilities.m_pMacro) {
        state.SkipWithError("the macro window did not open");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(RecordsOf(frame).m_Utilities.m_pMacro->LoadFile(path));
    TMacro::Release(RecordsOf(frame).m_Utilities.m_pMacro);
    RecordsOf(frame).m_Utilities.m_pMacro = nullptr;
    std::filesystem::remove(path);
    state.counters["MB"] = double(state.range(0));
}

}  // namespace

BENCHMARK(BM_SplitFromTheFront)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MacroFileScript)->Arg(1)->Arg(4)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMacroFile)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(2);
