// The library's functions by export ordinal. Programs bind by ordinal, so an ordinal never
// changes once given.
#include <algorithm>
#include <iterator>

#include "devicelink/Trevlink.h"

namespace {

// One argument gives both the name text and the address, so the two cannot drift apart:
// TREVLINK_EXPORT(20, SendCommand) becomes { 20, "SendCommand",
// reinterpret_cast<TrevlinkProc>(&SendCommand) }. The cast drops the function's signature, so
// whoever takes a pointer from the table must cast it back to the function's real type before
// calling it.
#define TREVLINK_EXPORT(ordinal, name) \
    { ordinal, #name, reinterpret_cast<TrevlinkProc>(&name) }

// Rows stand in rising order with gaps, so a row's index is not its ordinal: ordinal 30 sits at
// index 2, and nothing has 62. The lookup below takes the first match, so each ordinal must appear
// once; a second row with the same ordinal would compile but never be found by it.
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
    TREVLINK_EXPORT(150, XMOSSPI_SetReadPrefix),
    TREVLINK_EXPORT(151, XMOSSPI_GetReadPrefix),
    TREVLINK_EXPORT(200, XMOSBoot_Flush),
    TREVLINK_EXPORT(201, XMOSBoot_GetVersionType),
    TREVLINK_EXPORT(202, XMOSBoot_GetProductType),
    TREVLINK_EXPORT(203, XMOSBoot_GetDSPType),
    TREVLINK_EXPORT(204, XMOSBoot_GetMemoryType),
    TREVLINK_EXPORT(205, XMOSBoot_GetMemorySize),
    TREVLINK_EXPORT(206, XMOSBoot_BuildFAI),
    TREVLINK_EXPORT(207, XMOSBoot_EraseFile),
    TREVLINK_EXPORT(208, XMOSBoot_AllocateFile),
    TREVLINK_EXPORT(209, XMOSBoot_FormatFile),
    TREVLINK_EXPORT(210, XMOSBoot_FormatBootFile),
    TREVLINK_EXPORT(211, XMOSBoot_CloseFile),
    TREVLINK_EXPORT(212, XMOSBoot_SetFileType),
    TREVLINK_EXPORT(213, XMOSBoot_Commit),
    TREVLINK_EXPORT(214, XMOSBoot_SetFileNameDate),
    TREVLINK_EXPORT(215, XMOSBoot_SendFile),
    TREVLINK_EXPORT(216, XMOSBoot_Run),
    TREVLINK_EXPORT(217, XMOSBoot_GetChecksum),
    TREVLINK_EXPORT(230, BootLoader_Init),
    TREVLINK_EXPORT(231, BootLoader_Send),
    TREVLINK_EXPORT(232, BootLoader_MaxFiles),
    TREVLINK_EXPORT(233, BootLoader_GetFileDesc),
    TREVLINK_EXPORT(234, BootLoader_GetTypeName),
    TREVLINK_EXPORT(235, BootLoader_Boot),
    TREVLINK_EXPORT(240, BootLoader_GetVersion),
    TREVLINK_EXPORT(241, BootLoader_GetProduct),
    TREVLINK_EXPORT(242, BootLoader_GetDSP),
    TREVLINK_EXPORT(243, BootLoader_GetMemory),
    TREVLINK_EXPORT(244, BootLoader_ComputeFileChecksum),
    TREVLINK_EXPORT(245, BootLoader_GetFileChecksum),
    TREVLINK_EXPORT(275, XMOS_DSP_STAT),
    TREVLINK_EXPORT(300, Ostrafin_Mute),
    TREVLINK_EXPORT(301, Ostrafin_LoadFilter),
    TREVLINK_EXPORT(302, Ostrafin_LoadAlgorithm),
    TREVLINK_EXPORT(303, Ostrafin_Reset),
    TREVLINK_EXPORT(304, Ostrafin_LineOut),
    TREVLINK_EXPORT(305, Ostrafin_Source),
    TREVLINK_EXPORT(306, Ostrafin_LoadFilename),
    TREVLINK_EXPORT(307, Ostrafin_Echo),
};

#undef TREVLINK_EXPORT

}  // namespace

extern "C" {

// Hands out the table itself, not a copy. It has static storage, so the caller must not free it
// and may use it only while the library stays loaded. No end marker closes the table, so a caller
// that walks it needs the count.
const TrevlinkExport* TrevlinkGetExportTable(uint32_t* count) {
    // The size comes from the array's type, so it follows when rows are added. A null count is
    // accepted and skipped.
    if (count) *count = static_cast<uint32_t>(std::size(kExports));
    return kExports;
}

// Gives null for an ordinal that has no row, such as 62, while 63 gives WriteSPI. Callers must
// test the result before calling through it.
TrevlinkProc TrevlinkGetProcByOrdinal(uint16_t ordinal) {
    // A linear search works whatever the order of the rows, so a row put out of sequence is still
    // found.
    auto found = std::find_if(std::begin(kExports), std::end(kExports),
                              [ordinal](const TrevlinkExport& e) { return e.Ordinal == ordinal; });
    // The end position holds no row, so it must be ruled out before Function is read.
    return found == std::end(kExports) ? nullptr : found->Function;
}

}  // extern "C"
