// The library's functions by export ordinal. Programs bind by ordinal, so an ordinal never
// changes once given.
#include <algorithm>
#include <iterator>

#include "devicelink/Trevlink.h"

namespace {

#define TREVLINK_EXPORT(ordinal, name) {ordinal, #name, reinterpret_cast<TrevlinkProc>(&name)}

const TrevlinkExport kExports[] = {
    TREVLINK_EXPORT(20, SendCommand),
    TREVLINK_EXPORT(21, DllGetVersion),
    TREVLINK_EXPORT(30, EnumUSBHIDDevices),
    TREVLINK_EXPORT(31, OpenUSBHIDDevice),
    TREVLINK_EXPORT(32, OpenUSBHIDDevicePath),
    TREVLINK_EXPORT(33, GetHIDUSBSizes),
    TREVLINK_EXPORT(40, GetMatchingHID_COMDevice),
    TREVLINK_EXPORT(41, GetMatchingHID_Device),
    TREVLINK_EXPORT(42, ParseDeviceName),
    TREVLINK_EXPORT(50, InitializeHIDUSBPacket),
    TREVLINK_EXPORT(51, InitializeHIDUSBPacketPath),
    TREVLINK_EXPORT(52, DestroyHIDUSBPacket),
    TREVLINK_EXPORT(102, IsOnline),
};

#undef TREVLINK_EXPORT

}  // namespace

extern "C" {

const TrevlinkExport* TrevlinkGetExportTable(uint32_t* count) {
    if (count) *count = static_cast<uint32_t>(std::size(kExports));
    return kExports;
}

TrevlinkProc TrevlinkGetProcByOrdinal(uint16_t ordinal) {
    auto found = std::find_if(std::begin(kExports), std::end(kExports),
                              [ordinal](const TrevlinkExport& e) { return e.Ordinal == ordinal; });
    return found == std::end(kExports) ? nullptr : found->Function;
}

}  // extern "C"
