#pragma once
// The calling thread's last-error code of the device link, and the codes the link sets beside
// the system's own (errno values).
#include <cstdint>

namespace devicelink {

inline constexpr uint32_t kErrorSuccess = 0;
inline constexpr uint32_t kErrorInvalidHandle = 6;  // no link open
inline constexpr uint32_t kErrorNotSupported = 50;  // device reports too short for the link
inline constexpr uint32_t kErrorNoLinkToClose = 55;
inline constexpr uint32_t kErrorInvalidParameter = 87;  // bad file slot, data beyond a report
inline constexpr uint32_t kErrorInternal = 1359;        // command rejected or no reply
inline constexpr uint32_t kWaitTimedOut = 258;          // result of a wait that ran out

uint32_t GetLinkLastError();
void SetLinkLastError(uint32_t code);

}  // namespace devicelink
