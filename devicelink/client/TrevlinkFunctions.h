#pragma once
// The device link library's functions as a program calls them: a table of function pointers,
// bound by export ordinal. The analyzer binds thirteen of them, the device control utility
// eleven (no digital lines); the module classes of both call the library only through a table,
// so the same code runs on libTrevlink.so in the programs and on the static device-link
// library (with the simulated module) in tests.
//
// The table holds no state; a bound table stays valid while the library is loaded.
#include <cstdint>
#include <functional>
#include <span>

#include "devicelink/Trevlink.h"

namespace devicelink {

struct TrevlinkFunctions {
    uint32_t (*EnumUSBHIDDevices)(uint16_t vendorId, uint16_t productId, HidDeviceEntry* entries,
                                  uint32_t capacity) = nullptr;            // 30
    int (*InitializeHIDUSBPacket)(const HidDeviceEntry* entry) = nullptr;  // 50
    int (*DestroyHIDUSBPacket)() = nullptr;                                // 52
    void (*GetProductNameStruct)(ProductNameStruct* record) = nullptr;     // 60
    int (*WriteSPIEx)(uint16_t selector, uint16_t selector2, int flag, uint16_t third, uint16_t fourth,
                      const uint8_t* writeData, uint32_t writeLength, uint8_t* readBuffer,
                      uint32_t readLength) = nullptr;       // 66
    void (*BootDevice)(int mode) = nullptr;                 // 71
    void (*SuspendDevice)() = nullptr;                      // 73
    int (*IsDeviceInitialized)() = nullptr;                 // 74
    uint16_t (*GetGPIOIn)() = nullptr;                      // 100
    int (*IsOnline)() = nullptr;                            // 102
    int (*SetPIN)(uint16_t mask, uint16_t word) = nullptr;  // 103
    uint16_t (*GetPIN)() = nullptr;                         // 104
    void (*SetGPIOOut)(uint16_t word) = nullptr;            // 105
    uint32_t (*GetLastError)() = nullptr;                   // by name
};

// The ordinals each program binds.
inline constexpr uint16_t kAnalyzerOrdinals[] = {30, 50, 52, 60, 66, 71, 73, 74, 100, 102, 103, 104, 105};
inline constexpr uint16_t kUtilityOrdinals[] = {30, 50, 52, 60, 66, 71, 73, 74, 102, 103, 104};

using ProcByOrdinal = TrevlinkProc (*)(uint16_t ordinal);
using LastErrorFunction = uint32_t (*)();

// Fills the table's entry of every ordinal in `ordinals` from `procByOrdinal` (the library's
// TrevlinkGetProcByOrdinal) and the last-error function; entries of other ordinals stay null.
// False, with `missing` set to the first ordinal that could not be bound (the library lacks it,
// or the table has no entry for it; 0 when a function argument is null); the table is then
// left as it was.
bool BindTrevlinkFunctions(TrevlinkFunctions& table, std::span<const uint16_t> ordinals, ProcByOrdinal procByOrdinal,
                           LastErrorFunction lastError, uint16_t& missing);

// A table that behaves as the library does with no module and no link: no device is listed,
// nothing opens, every command fails with last error 6 (no link). What the analyzer's module
// link uses until a program binds the real library.
const TrevlinkFunctions& NoModuleTrevlinkFunctions();

// The waits between a program's module calls (after a boot, after connecting): the system's
// sleep, or the simulated clock of a test.
using LinkSleep = std::function<void(uint32_t milliseconds)>;

// The table and sleep of the process: what the program bound at start-up (SetTrevlinkFunctions),
// else NoModuleTrevlinkFunctions and the system's sleep. GUI thread only.
const TrevlinkFunctions& CurrentTrevlinkFunctions();
const LinkSleep& CurrentLinkSleep();
// Installs `table` (not owned; nullptr restores the table without a module) and `sleep` (empty:
// the system's sleep).
void SetTrevlinkFunctions(const TrevlinkFunctions* table, LinkSleep sleep = {});

}  // namespace devicelink
