/*
 * Looks up library functions by ordinal and stores them in a table, and keeps the table and sleep
 * that the process currently uses. A bind fills a local table first and copies it out only when
 * complete. SetTrevlinkFunctions changes the two globals that the Current functions read, and an
 * unset global falls back to the no-module table or the system's sleep. The no-module functions
 * share a per-thread error value, which their GetLastError returns.
 */
#include "devicelink/client/TrevlinkFunctions.h"

#include "platform/core/Clock.h"

namespace devicelink {

namespace {

constexpr uint32_t kNoLink = 6;

template <typename F>
bool Take(F*& entry, TrevlinkProc proc) {
    // Tested before the entry is written, so a failed lookup leaves the entry null. The cast takes
    // its target type from the entry, so a wrong signature in the header would still compile here.
    if (!proc) return false;
    entry = reinterpret_cast<F*>(proc);
    return true;
}

// Points the table's entry of `ordinal` at `proc`; false for a missing proc or an ordinal the
// table has no entry for.
bool BindOne(TrevlinkFunctions& t, uint16_t ordinal, TrevlinkProc proc) {
    switch (ordinal) {
    case 30: return Take(t.EnumUSBHIDDevices, proc);
    case 50: return Take(t.InitializeHIDUSBPacket, proc);
    case 52: return Take(t.DestroyHIDUSBPacket, proc);
    case 60: return Take(t.GetProductNameStruct, proc);
    case 66: return Take(t.WriteSPIEx, proc);
    case 71: return Take(t.BootDevice, proc);
    case 73: return Take(t.SuspendDevice, proc);
    case 74: return Take(t.IsDeviceInitialized, proc);
    case 100: return Take(t.GetGPIOIn, proc);
    case 102: return Take(t.IsOnline, proc);
    case 103: return Take(t.SetPIN, proc);
    case 104: return Take(t.GetPIN, proc);
    case 105: return Take(t.SetGPIOOut, proc);
    default: return false;
    }
}

// The no-module table: last error of the calling thread, as the library keeps it.
thread_local uint32_t t_LastError = 0;

// Returns 0 so that a lambda can set the error and give its failing result in one expression.
uint32_t Fail() {
    t_LastError = kNoLink;
    return 0;
}

const TrevlinkFunctions kNoModule = [] {
    TrevlinkFunctions t;
    // An empty list is a successful answer, so the error is cleared, not set to 6.
    t.EnumUSBHIDDevices = [](uint16_t, uint16_t, HidDeviceEntry*, uint32_t) -> uint32_t {
        t_LastError = 0;
        return 0;
    };
    t.InitializeHIDUSBPacket = [](const HidDeviceEntry*) -> int { return static_cast<int>(Fail()); };
    t.DestroyHIDUSBPacket = []() -> int {
        t_LastError = 55;
        return 0;
    };
    t.GetProductNameStruct = [](ProductNameStruct*) { Fail(); };
    t.WriteSPIEx = [](uint16_t, uint16_t, int, uint16_t, uint16_t, const uint8_t*, uint32_t, uint8_t*,
                      uint32_t) -> int { return static_cast<int>(Fail()); };
    t.BootDevice = [](int) { Fail(); };
    t.SuspendDevice = [] { Fail(); };
    t.IsDeviceInitialized = []() -> int { return static_cast<int>(Fail()); };
    t.GetGPIOIn = []() -> uint16_t { return static_cast<uint16_t>(Fail()); };
    // Leaves the last error as it was, unlike the commands around it.
    t.IsOnline = []() -> int { return 0; };
    t.SetPIN = [](uint16_t, uint16_t) -> int { return static_cast<int>(Fail()); };
    t.GetPIN = []() -> uint16_t { return static_cast<uint16_t>(Fail()); };
    t.SetGPIOOut = [](uint16_t) { Fail(); };
    t.GetLastError = []() -> uint32_t { return t_LastError; };
    return t;
}();

const TrevlinkFunctions* g_Table = nullptr;
LinkSleep g_Sleep;
const LinkSleep kSystemSleep = [](uint32_t ms) { platform::SleepMs(ms); };

}  // namespace

bool BindTrevlinkFunctions(TrevlinkFunctions& table, std::span<const uint16_t> ordinals, ProcByOrdinal procByOrdinal,
                           LastErrorFunction lastError, uint16_t& missing) {
    missing = 0;
    if (!procByOrdinal || !lastError) return false;
    TrevlinkFunctions bound;
    for (uint16_t ordinal : ordinals) {
        if (!BindOne(bound, ordinal, procByOrdinal(ordinal))) {
            missing = ordinal;
            return false;
        }
    }
    bound.GetLastError = lastError;
    // Replaces the whole table, so an entry bound earlier becomes null when its ordinal is not in
    // this list.
    table = bound;
    return true;
}

const TrevlinkFunctions& NoModuleTrevlinkFunctions() { return kNoModule; }

const TrevlinkFunctions& CurrentTrevlinkFunctions() { return g_Table ? *g_Table : kNoModule; }

const LinkSleep& CurrentLinkSleep() { return g_Sleep ? g_Sleep : kSystemSleep; }

void SetTrevlinkFunctions(const TrevlinkFunctions* table, LinkSleep sleep) {
    g_Table = table;
    g_Sleep = std::move(sleep);
}

}  // namespace devicelink
