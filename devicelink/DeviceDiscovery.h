#pragma once
// Helpers of the discovery functions that the packet link shares: opening a device path with
// the link's trace, and the text of a system error code.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/hid/HidBackend.h"

namespace devicelink {

// At most this many HID interfaces (indexes 0 to 63) are ever looked at.
inline constexpr uint32_t kMaxHidInterfaces = 64;

// Opens `path` exclusively on the current HID backend. On failure traces
// "HID: CreateFile Error: " with the error text, sets `error` and returns nullptr.
std::unique_ptr<platform::HidConnection> OpenHidDevicePath(const std::string& path, uint32_t& error);

// The system's text of an error code, or "Unknown Error: %d". Valid until the next call from
// any thread (one static buffer, as callers expect).
const char* FormatSystemError(uint32_t code);

}  // namespace devicelink
