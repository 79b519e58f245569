#pragma once
// The device control utility's handle on the Tormelin-200: opens the first module found
// (starting it when it does not run yet), writes and reads its input range and transducer
// power, reads its status register and closes the link, optionally suspending the module.
// The library is reached only through the TrevlinkFunctions table given at construction.
// GUI thread only; a call may block while the module does not answer.
#include <cstdint>

#include "devicelink/client/DaqInputSettings.h"
#include "devicelink/client/DaqModuleConnection.h"
#include "devicelink/client/TrevlinkFunctions.h"

class TDaqDevice {
public:
    TDaqDevice(const devicelink::TrevlinkFunctions& link, devicelink::LinkSleep sleep);
    // Closes the link without suspending the module.
    ~TDaqDevice();
    TDaqDevice(const TDaqDevice&) = delete;
    TDaqDevice& operator=(const TDaqDevice&) = delete;

    void Reset();
    void Open();
    void Reopen();
    void BootModule();
    // Register 0 of the module; 0 when the link is not open or the read failed.
    uint32_t ReadStatusWord();
    // Reads the status word; with `suspend` and a module that reports itself started, suspends
    // it. Then closes the link; the open flag, list and count stay for the next Reopen.
    void Close(bool suspend);
    // True when the module holds `settings` (a gain other than 1, 4, 16 or 64 keeps the
    // module's range). Opens the link when needed; false without a module.
    bool WriteInputConfig(const devicelink::DaqInputSettings& settings);
    // The module's settings into `settings` (the gain always, a power flag only where the
    // module's word says on or off); false, `settings` unchanged, when they cannot be read.
    bool ReadInputConfig(devicelink::DaqInputSettings* settings);

    bool IsOpen() const { return m_Connection.IsOpen(); }
    int32_t DeviceCount() const { return m_Connection.DeviceCount(); }

private:
    // Opens the link unless it is open and online; false when no module is listed.
    bool Connect();

    devicelink::DaqModuleConnection m_Connection;  // list, count, open and started flags
};
