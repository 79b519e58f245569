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
    TREVLINK_EXPORT(60, GetProductNameStruct),
    TREVLINK_EXPORT(61, WriteFLASH),
    TREVLINK_EXPORT(63, WriteSPI),
    TREVLINK_EXPORT(64, GetHalvorinStruct),
    TREVLINK_EXPORT(65, WriteHalvorin),
    TREVLINK_EXPORT(66, WriteSPIEx),
    TREVLINK_EXPORT(67, BatchSPI),
    TREVLINK_EXPORT(68, ReadFLASH),
    TREVLINK_EXPORT(69, GetLayoutStruct),
    TREVLINK_EXPORT(70, RequestLayoutStruct),
    TREVLINK_EXPORT(71, BootDevice),
    TREVLINK_EXPORT(72, WriteTEDS),
    TREVLINK_EXPORT(73, SuspendDevice),
    TREVLINK_EXPORT(74, IsDeviceInitialized),
    TREVLINK_EXPORT(100, GetGPIOIn),
    TREVLINK_EXPORT(101, XMOS_EnableADC),
    TREVLINK_EXPORT(102, IsOnline),
    TREVLINK_EXPORT(103, SetPIN),
    TREVLINK_EXPORT(104, GetPIN),
    TREVLINK_EXPORT(105, SetGPIOOut),
    TREVLINK_EXPORT(106, GetADCIn),
    TREVLINK_EXPORT(107, WriteCalibrate),
    TREVLINK_EXPORT(108, ReadCalibrate),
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
