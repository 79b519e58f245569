#pragma once
// The process-wide counts of the automation server: the automation objects alive (raised when
// the class factory creates one, lowered when one frees itself; the frame asks it before it
// closes, so that a connected client is not cut off unasked) and the server locks that clients
// hold through the class factory. Changed only atomically; read from any thread.
#include <atomic>
#include <cstdint>
#include <functional>

inline std::atomic<int32_t> g_LiveAutomationObjects{0};
inline std::atomic<int32_t> g_ServerLockCount{0};

// What the class factory calls when the last lock goes while no object lives: the program binds
// it to a request that closes the main frame after the current call has been answered, so the
// close asks what a user's close asks. Empty: nothing happens. Set once at start-up.
inline std::function<void()> g_RequestServerClose;
