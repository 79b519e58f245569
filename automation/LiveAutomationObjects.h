#pragma once
// The count of automation objects alive in the process: raised when the class factory creates
// one, lowered when one frees itself. The frame asks it before it closes, so that a connected
// client is not cut off unasked. Changed only atomically; read from any thread.
#include <atomic>
#include <cstdint>

inline std::atomic<int32_t> g_LiveAutomationObjects{0};
