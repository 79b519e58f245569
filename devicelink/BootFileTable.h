#pragma once
// What the library keeps of the boot loader (module-wide, from library load to unload): the
// file table of 15 slots, rebuilt by XMOSBoot_BuildFAI, and the identification texts that
// BootLoader_Init reads. Called on the link's caller thread.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Clock.h"

namespace devicelink {

inline constexpr int kBootFileSlots = 15;
inline constexpr int kBootFileNumber = 300;       // the boot file on the wire and for close
inline constexpr int kBootFileSendSlot = 31415;   // the boot file for BootLoader_Send
inline constexpr uint32_t kBootUnitBytes = 4096;  // addresses of the allocation information

struct BootFileSlot {
    uint32_t type = 0;  // 0 "Data", 1 "Boot", 2 "FPGA", 3 "Link"
    // From the allocation information: unnamed, start, end, unnamed, a third address (the
    // addresses in 4096-byte units).
    std::array<uint16_t, 5> words{};
    std::u16string name;  // at most 63 characters
    double modified = 0;  // variant dates, 0 when unknown
    double created = 0;
};

struct BootLoaderState {
    std::array<BootFileSlot, kBootFileSlots> table;
    std::u16string version, product, dsp;  // at most 255 characters each
    uint32_t memorySize = 0;
};

BootLoaderState& TheBootLoaderState();

// XMOSBoot_BuildFAI: reads the file table afresh. When the board does not send it, 0 and, with
// `showBox`, the "FAI Error" box (an upload asked to show no boxes shows none).
int BuildFileTable(bool showBox);

// The local time that BootLoader_Send gives an uploaded file; tests install their own (an empty
// function restores the system's local time).
void SetFileDateClock(std::function<platform::LocalTime()> now);
platform::LocalTime FileDateNow();

// Whether a link is open for the boot loader's messages; without one, last error 6, so that an
// export that needs the module gives up at once instead of resynchronising and waiting.
bool BootLinkOpen();

}  // namespace devicelink
