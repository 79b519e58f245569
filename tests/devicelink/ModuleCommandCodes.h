#pragma once
// The command codes that tests of the module classes look for among what the simulated module
// received, and the commands of one code.
#include <cstdint>
#include <vector>

#include "devicelink/sim/SimulatedModule.h"

namespace linktest {

inline constexpr uint16_t kCommandBootStart = 0xF013;         // BootDevice(0)
inline constexpr uint16_t kCommandBootAfterSuspend = 0xF011;  // BootDevice(1)
inline constexpr uint16_t kCommandSuspend = 0xF012;
inline constexpr uint16_t kCommandSpi = 0xF030;
inline constexpr uint16_t kCommandSetPin = 0xF200;
inline constexpr uint16_t kCommandGetPin = 0xF201;
inline constexpr uint16_t kModuleStartedBit = 1 << 10;  // of the digital input word

inline std::vector<devicelink::sim::ReceivedCommand> CommandsOf(devicelink::sim::SimulatedModule& module,
                                                                uint16_t code) {
    std::vector<devicelink::sim::ReceivedCommand> found;
    for (auto& c : module.Commands())
        if (c.code == code) found.push_back(c);
    return found;
}

}  // namespace linktest
