#pragma once
// A stand-in for the desktop's xdg-open, first on PATH for its lifetime: each start records its
// arguments, so a test sees exactly the argument vector the program was given and no file or
// browser is opened. Header only.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/TestTempDir.h"

namespace testing_support {

class StandInOpener {
public:
    StandInOpener() {
        const std::filesystem::path bin = m_Dir.Path() / "bin";
        std::filesystem::create_directories(bin);
        std::filesystem::create_directories(m_Dir.Path() / "calls");
        // Arguments NUL-separated, written under a temporary name and renamed into place, so a
        // record is complete once it can be seen.
        const std::filesystem::path script = bin / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\n"
                                 "calls='"
                              << (m_Dir.Path() / "calls").string()
                              << "'\n"
                                 "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$calls/.$$\"\n"
                                 "mv \"$calls/.$$\" \"$calls/$$\"\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        m_OldPath = path ? path : "";
        ::setenv("PATH", (bin.string() + ":" + m_OldPath).c_str(), 1);
    }
    ~StandInOpener() { ::setenv("PATH", m_OldPath.c_str(), 1); }
    StandInOpener(const StandInOpener&) = delete;
    StandInOpener& operator=(const StandInOpener&) = delete;

    // The argument vectors of the starts so far, waiting up to 10 s for `expected` of them.
    std::vector<std::vector<std::string>> Calls(size_t expected = 1) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::vector<std::vector<std::string>> calls;
        for (;;) {
            calls.clear();
            for (const auto& entry : std::filesystem::directory_iterator(m_Dir.Path() / "calls")) {
                if (entry.path().filename().string()[0] == '.') continue;
                std::ifstream in(entry.path(), std::ios::binary);
                const std::string bytes{std::istreambuf_iterator<char>(in), {}};
                std::vector<std::string> arguments;
                for (size_t at = 0; at < bytes.size();) {
                    const size_t end = bytes.find('\0', at);
                    arguments.push_back(bytes.substr(at, end - at));
                    at = end + 1;
                }
                calls.push_back(arguments);
            }
            if (calls.size() >= expected || std::chrono::steady_clock::now() > deadline) return calls;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

private:
    TestTempDir m_Dir;
    std::string m_OldPath;
};

}  // namespace testing_support
