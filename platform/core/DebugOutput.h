#pragma once
// Diagnostic lines, written to stderr only when the environment variable QUORVEX_DEBUG is set.
#include <string>

namespace platform {

bool DebugOutputEnabled();
void DebugOutput(const std::string& text);
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform
