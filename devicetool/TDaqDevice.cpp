/*
 * Wraps a module connection for the dialog and turns its outcomes into plain values and debug
 * traces. Reading and writing settings go through Connect first, so they can open the link
 * themselves. ReadStatusWord never opens it, which lets Close query the module without starting a
 * connection.
 */
#include "devicetool/TDaqDevice.h"

#include "platform/core/DebugOutput.h"

TDaqDevice::TDaqDevice(const devicelink::TrevlinkFunctions& link, devicelink::LinkSleep sleep)
    : m_Connection(link, std::move(sleep)) {}

TDaqDevice::~TDaqDevice() { Close(false); }

void TDaqDevice::Reset() { m_Connection.Reset(); }

void TDaqDevice::Open() { m_Connection.Open(); }

void TDaqDevice::Reopen() { m_Connection.Reopen(); }

void TDaqDevice::BootModule() { m_Connection.BootModule(); }

uint32_t TDaqDevice::ReadStatusWord() {
    if (!m_Connection.IsOpen()) return 0;
    uint32_t value = 0;
    // A register that really holds 0 looks the same as a failed read.
    return devicelink::ReadDeviceRegister(m_Connection.Link(), 0, value) ? value : 0;
}

void TDaqDevice::Close(bool suspend) {
    const auto& link = m_Connection.Link();
    // The status word is read even when `suspend` is false. A result of 0 skips the suspend, and
    // the suspend calls come before CloseLink because they use the link.
    if (ReadStatusWord() != 0 && link.IsDeviceInitialized() && suspend) {
        platform::DebugOutput("Calling SuspendDevice()\n");
        link.SuspendDevice();
        link.BootDevice(1);
    }
    m_Connection.CloseLink();
}

bool TDaqDevice::Connect() {
    // An open link that has gone offline is opened again.
    if (!m_Connection.IsOpen() || !m_Connection.Link().IsOnline()) m_Connection.Open();
    return m_Connection.DeviceCount() != 0;
}

bool TDaqDevice::WriteInputConfig(const devicelink::DaqInputSettings& settings) {
    if (!Connect()) return false;
    switch (devicelink::WriteDaqInputSettingsStep(m_Connection.PinAccess(), settings)) {
    case devicelink::ConfigWordWrite::ReadFailed: return false;
    case devicelink::ConfigWordWrite::NotSent:
        platform::DebugOutput("--------------- SetPIN() returned false\n");
        return false;
    // The word was sent but not confirmed, so false does not prove that the module kept its old
    // settings.
    case devicelink::ConfigWordWrite::NotVerified:
        platform::DebugOutput("--------------- SetPIN() returned true\n");
        platform::DebugOutput("--------------- Failure Validating PINS\n");
        return false;
    case devicelink::ConfigWordWrite::Verified: break;
    }
    platform::DebugOutput("--------------- SetPIN() returned true\n");
    platform::DebugOutput("--------------- Successfully Validating PINS\n");
    return true;
}

bool TDaqDevice::ReadInputConfig(devicelink::DaqInputSettings* settings) {
    // Connect runs before the null check, so even a null `settings` can open the link.
    if (!Connect() || !settings) return false;
    return devicelink::ReadDaqInputSettings(m_Connection.PinAccess(), *settings);
}
