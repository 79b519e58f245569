#pragma once
// Shared pieces of the fuzz targets: one private folder for the whole run, the input written
// to a file in it, and a message box presenter that keeps boxes off the terminal.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestTempDir.h"

namespace fuzz_support {

// The folder lives as long as the process; libFuzzer never returns from its loop normally, so
// it is a leaked singleton and removed by the destructor only on an ordinary exit.
inline testing_support::TestTempDir& Folder() {
    static auto* dir = new testing_support::TestTempDir();
    return *dir;
}

inline testing_support::ScriptedMessageBoxPresenter& Boxes() {
    static auto* boxes = new testing_support::ScriptedMessageBoxPresenter();
    return *boxes;
}

inline std::string WriteInput(const std::string& name, const uint8_t* data, std::size_t size) {
    const std::string path = Folder().File(name);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Stops the run with the text on stderr: libFuzzer keeps the input that reached it.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

// Fails unless `first` and `second` are the same text, naming the first line where they part.
inline void ExpectSameText(const std::string& first, const std::string& second, const char* what) {
    if (first == second) return;
    size_t at = 0;
    while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
    const size_t start = first.rfind('\n', at) == std::string::npos ? 0 : first.rfind('\n', at) + 1;
    const auto line = [start](const std::string& text) { return text.substr(start, text.find('\n', start) - start); };
    std::fprintf(stderr, "fuzz check failed: %s, from \"%s\" to \"%s\"\n", what, line(first).c_str(),
                 line(second).c_str());
    std::abort();
}

}  // namespace fuzz_support

// Every target is one translation unit including this header once. The safe file replacement
// forces each file to disk; across thousands of inputs a second that buys nothing here, so the
// fuzz programs make it a no-op (the replacement's logic still runs whole).
extern "C" int fsync(int) { return 0; }
