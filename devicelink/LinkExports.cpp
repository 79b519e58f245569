// The exported functions of the packet link and the library's last-error code.
#include "devicelink/HidPacketLink.h"
#include "devicelink/LinkLastError.h"
#include "devicelink/Trevlink.h"
#include "devicelink/WideText.h"

using devicelink::HidPacketLink;

extern "C" {

void SendCommand(uint16_t code) {
    HidPacketLink& link = HidPacketLink::Instance();
    // The shared pointer keeps the session alive while the code is stamped, even if the link
    // closes meanwhile. It is null until the poll thread has made the shared output report, so a
    // command sent too early ends with error 6.
    auto session = link.ReadySession();
    const bool sent = session && link.SendCommandOn(*session, code);
    // Success is stored too, so an older error does not linger after a command that was stamped.
    devicelink::SetLinkLastError(sent ? devicelink::kErrorSuccess : devicelink::kErrorInvalidHandle);
}

int InitializeHIDUSBPacketPath(const char16_t* path) {
    if (!path) {
        devicelink::SetLinkLastError(devicelink::kErrorInvalidParameter);
        return 0;
    }
    // Only the null path sets an error here; for a failed open the code comes from Open.
    return HidPacketLink::Instance().Open(devicelink::Utf16ToUtf8(path)) ? 1 : 0;
}

int InitializeHIDUSBPacket(const HidDeviceEntry* entry) {
    if (!entry) {
        devicelink::SetLinkLastError(devicelink::kErrorInvalidParameter);
        return 0;
    }
    return InitializeHIDUSBPacketPath(entry->DevicePath);
}

int DestroyHIDUSBPacket(void) { return HidPacketLink::Instance().Close() ? 1 : 0; }

int IsOnline(void) { return HidPacketLink::Instance().IsOnline() ? 1 : 0; }

uint32_t TrevlinkGetLastError(void) { return devicelink::GetLinkLastError(); }

void TrevlinkSetLastError(uint32_t code) { devicelink::SetLinkLastError(code); }

}  // extern "C"
