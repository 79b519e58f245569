/*
 * Keeps the module's input settings in step with the caller's request and avoids needless traffic
 * on the control link. WriteInputConfig opens the link if needed, then WritePins compares the
 * request with two cached values, which are updated together after a successful write. Close later
 * reads the cached power-down flag to decide whether the module sleeps. The digital line and
 * register calls bypass this cache.
 */
#include "audio/TDaqDevice.h"

#include "audio/DaqModuleVolume.h"
#include "devicelink/client/DaqInputSettings.h"
#include "platform/core/DebugOutput.h"

float DaqGainCodeToVoltageRange(int gainCode) {
    switch (gainCode) {
    case 4: return 2.5f;
    case 16: return 0.625f;
    case 64: return 0.15625f;
    default: return 10.0f;
    }
}

int DaqVoltageRangeToGainCode(float volts) {
    if (volts > 0.140625f && volts < 0.171875f) return 64;
    if (volts > 0.5625f && volts < 0.6875f) return 16;
    if (volts > 2.25f && volts < 2.75f) return 4;
    return 1;
}

TDaqDevice::TDaqDevice(const devicelink::TrevlinkFunctions& link, devicelink::LinkSleep sleep)
    : m_Connection(link, std::move(sleep)) {}

void TDaqDevice::Reset() {
    m_Connection.Reset();
    m_CachedInputSettings = kNoCachedSettings;
    m_CachedPowerDownFlag = 0;
}

void TDaqDevice::Open() { m_Connection.Open(); }

void TDaqDevice::Reopen() { m_Connection.Reopen(); }

void TDaqDevice::Close() {
    const auto& link = m_Connection.Link();
    // The flag becomes 1 only through a successful WritePins, so a module that never took such
    // settings is not suspended. The link is closed in either case.
    if (m_CachedPowerDownFlag == 1 && link.IsDeviceInitialized()) {
        platform::DebugOutput("Calling SuspendDevice()\n");
        link.SuspendDevice();
        link.BootDevice(1);
        m_Connection.Sleep(devicelink::DaqModuleConnection::kBootWaitMs);
    }
    m_Connection.CloseLink();
}

bool TDaqDevice::WritePins(const DaqInputConfig& config) {
    if (m_Connection.DeviceCount() == 0) return false;
    // The flag is not part of the word sent to the module, but a change of it alone still goes
    // through the write, because Close relies on the cached copy.
    if (config.Settings == m_CachedInputSettings && config.DAQ_PowerDownFlag == m_CachedPowerDownFlag) return true;
    const auto settings = devicelink::UnpackDaqInputSettings(config.Settings);
    if (!devicelink::WriteDaqInputSettings(m_Connection.PinAccess(), settings)) return false;
    m_CachedInputSettings = config.Settings;
    m_CachedPowerDownFlag = config.DAQ_PowerDownFlag;
    return true;
}

bool TDaqDevice::WriteInputConfig(DaqInputConfig config, int inputDevice, int outputDevice, int skipVolumes) {
    if (!m_Connection.IsOpen()) m_Connection.Open();
    if (!m_Connection.Link().IsOnline()) m_Connection.Open();
    const bool written = WritePins(config);
    // The volumes are set even when the pin write failed; the result reports the pins alone.
    if (!skipVolumes) {
        // The capture volume of the module's card is also what the input device's own mixer
        // would set, so the input side is one step here.
        SetDaqEndpointVolumeMax(inputDevice);
        SetWaveOutMixerVolumeMax(outputDevice);
    }
    return written;
}

bool TDaqDevice::SetDigitalOutputs(uint16_t value) {
    if (!m_Connection.IsOpen()) return false;
    m_Connection.Link().SetGPIOOut(value & 7);
    return true;
}

bool TDaqDevice::GetDigitalInputs(uint16_t& value) {
    if (!m_Connection.IsOpen()) return false;
    value = m_Connection.Link().GetGPIOIn() & 7;
    return true;
}

bool TDaqDevice::ReadDeviceRegister(int reg, uint32_t& value) {
    return devicelink::ReadDeviceRegister(m_Connection.Link(), reg, value);
}
