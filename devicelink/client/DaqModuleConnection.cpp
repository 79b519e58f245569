/*
 * Finds the module, opens the first one listed and boots it if needed, all through the library's
 * function table. The first successful open leads into the boot step, which closes the link and
 * opens it again. m_bOpen and m_bStarted steer this loop and end it on the second pass.
 */
#include "devicelink/client/DaqModuleConnection.h"

#include <cstring>

#include "platform/core/DebugOutput.h"

namespace devicelink {

// The reply is read lowest byte first: 78 56 34 12 gives 0x12345678. On failure value is left
// untouched.
bool ReadDeviceRegister(const TrevlinkFunctions& link, int reg, uint32_t& value) {
    const uint8_t request[2] = {3, static_cast<uint8_t>(reg)};
    uint8_t reply[4] = {};
    if (!link.WriteSPIEx(2, 0, 0, 3, 25, request, sizeof request, reply, sizeof reply)) return false;
    value = uint32_t(reply[0]) | (uint32_t(reply[1]) << 8) | (uint32_t(reply[2]) << 16) | (uint32_t(reply[3]) << 24);
    return true;
}

DaqModuleConnection::DaqModuleConnection(const TrevlinkFunctions& link, LinkSleep sleep)
    : m_Link(link), m_Sleep(std::move(sleep)) {
    Reset();
}

void DaqModuleConnection::ClearList() {
    std::memset(m_DeviceList, 0, sizeof m_DeviceList);
    m_DeviceCount = 0;
}

void DaqModuleConnection::Reset() {
    ClearList();
    m_bOpen = false;
    m_bStarted = false;
}

void DaqModuleConnection::Open() {
    if (m_bOpen) return;
    const uint32_t matches =
        m_Link.EnumUSBHIDDevices(TREVLINK_MODULE_VENDOR_ID, TREVLINK_MODULE_PRODUCT_ID, m_DeviceList, kDeviceCapacity);
    if (matches < 1) {
        ClearList();
        return;
    }
    // Clamped so that a huge count cannot turn negative and fail the m_DeviceCount > 0 tests
    // before closing.
    m_DeviceCount = static_cast<int32_t>(matches > 0x7FFFFFFFu ? 0x7FFFFFFFu : matches);
    // A listed module that does not open (held by another program) is not driven as if linked.
    if (!m_Link.InitializeHIDUSBPacket(&m_DeviceList[0])) return;
    m_bOpen = true;
    ProductNameStruct product;
    m_Link.GetProductNameStruct(&product);
    if (!m_bStarted) BootModule();
}

void DaqModuleConnection::Reopen() {
    if (m_bOpen) {
        // The packet is destroyed before the list is cleared, since clearing zeroes the count
        // tested here.
        if (m_DeviceCount > 0) m_Link.DestroyHIDUSBPacket();
        ClearList();
        m_bOpen = false;
    }
    Open();
}

void DaqModuleConnection::BootModule() {
    m_bStarted = false;
    if (!m_Link.IsDeviceInitialized()) {
        platform::DebugOutput("AfxBootDevice Starting\n");
        m_Link.BootDevice(0);
        platform::DebugOutput("AfxBootDevice Completed\n");
        m_Sleep(kBootWaitMs);
    }
    // Must be set before Reopen: Open would otherwise call BootModule again, without end.
    m_bStarted = true;
    Reopen();
}

void DaqModuleConnection::CloseLink() {
    if (m_bOpen && m_DeviceCount > 0) m_Link.DestroyHIDUSBPacket();
}

}  // namespace devicelink
