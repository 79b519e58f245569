/*
 * Writes diagnostic text to stderr under a lock, so that lines from several threads do not mix,
 * and looks the environment variable up again on each call.
 */
#include "platform/core/DebugOutput.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace platform {

bool DebugOutputEnabled() { return std::getenv("QUORVEX_DEBUG") != nullptr; }

void DebugOutput(const std::string& text) {
    if (!DebugOutputEnabled()) return;
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    std::fputs(text.c_str(), stderr);
    if (text.empty() || text.back() != '\n') std::fputc('\n', stderr);
}

void DebugPrintf(const char* format, ...) {
    if (!DebugOutputEnabled()) return;
    char buffer[2048];
    va_list args;
    va_start(args, format);
    // Text beyond 2047 characters is cut; the buffer stays terminated.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    DebugOutput(buffer);
}

}  // namespace platform
