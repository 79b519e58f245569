#pragma once
// The connection to the first Tormelin-200 found, as both programs' module classes make it:
// the device list and count of the last enumeration, the open flag and the started flag, and
// the steps they share: open (with the start-up check of the module), reopen, boot and the
// register read. Calls the library only through the TrevlinkFunctions table it is given.
//
// The open flag is set only when the link really opened: a module that is listed but cannot be
// opened (another program holds it) leaves the flag clear with the count above 0, so callers
// can tell "no module" (count 0) from "module not reachable" (listed, not open).
//
// GUI thread only. The waits go through the LinkSleep given at construction.
#include <cstdint>

#include "devicelink/Trevlink.h"
#include "devicelink/client/DaqInputSettings.h"
#include "devicelink/client/TrevlinkFunctions.h"

namespace devicelink {

// One register read through the module's SPI port: false, `value` unchanged, when the
// transfer failed; else the register's four bytes, little-endian.
bool ReadDeviceRegister(const TrevlinkFunctions& link, int reg, uint32_t& value);

class DaqModuleConnection {
public:
    static constexpr uint32_t kDeviceCapacity = 256;
    static constexpr uint32_t kBootWaitMs = 1500;

    // `link` is copied; its functions must stay valid for the object's life.
    DaqModuleConnection(const TrevlinkFunctions& link, LinkSleep sleep);

    // Empty list, count 0, both flags clear.
    void Reset();
    // Nothing when open. Lists the modules; with none the list is emptied. Else opens the link
    // on the first one, fetches its product record and, the first time since the program
    // started, checks that the module runs (BootModule).
    void Open();
    // Closes an open link and empties the list, then Open.
    void Reopen();
    // Starts the module when it reports itself not started (BootDevice(0), then the boot wait),
    // marks it started and opens the link once more.
    void BootModule();
    // Closes the link when it is open and a module is listed; the flags, list and count stay
    // (the next Reopen clears them).
    void CloseLink();

    bool IsOpen() const { return m_bOpen; }
    bool Started() const { return m_bStarted; }
    int32_t DeviceCount() const { return m_DeviceCount; }
    const HidDeviceEntry& FirstDevice() const { return m_DeviceList[0]; }

    const TrevlinkFunctions& Link() const { return m_Link; }
    ConfigWordAccess PinAccess() const { return {m_Link.GetPIN, m_Link.SetPIN, m_Link.GetLastError}; }
    void Sleep(uint32_t milliseconds) const { m_Sleep(milliseconds); }

private:
    void ClearList();

    TrevlinkFunctions m_Link;
    LinkSleep m_Sleep;
    HidDeviceEntry m_DeviceList[kDeviceCapacity];
    int32_t m_DeviceCount = 0;
    bool m_bOpen = false;
    bool m_bStarted = false;
};

}  // namespace devicelink
