#pragma once
// Binding the table to the device link library this binary is linked with: libTrevlink.so in
// the programs, the static device-link library in tests. Header-only on purpose: only the
// files that include it refer to the library's symbols, so the code over the table links
// without any copy of the library.
#include <span>

#include "devicelink/Trevlink.h"
#include "devicelink/client/TrevlinkFunctions.h"
#include "devicelink/client/TrevlinkMessageBoxes.h"

namespace devicelink {

inline bool BindLinkedTrevlink(TrevlinkFunctions& table, std::span<const uint16_t> ordinals, uint16_t& missing) {
    return BindTrevlinkFunctions(table, ordinals, &TrevlinkGetProcByOrdinal, &TrevlinkGetLastError, missing);
}

// Sends the library's message boxes to this program's message-box service from now on.
inline void RouteLinkedTrevlinkMessageBoxes() { TrevlinkSetMessageBoxHandler(&ShowTrevlinkMessageBox); }

}  // namespace devicelink
