#pragma once
// The analyzer's handle on the Tormelin-200's control link: finds and opens the module, starts
// it when it is not yet running, writes the input range and transducer power of both channels
// into the module's configuration word (remembering the last verified write, so unchanged
// settings are not sent again), reads the module's registers, drives its three digital output
// lines and reads its three digital input lines, and puts the module to sleep at the end of the
// program when the user asked for that. A write of the input settings for a wave-audio run also
// turns the module's own sound card to full volume (DaqModuleVolume).
//
// The library is reached only through the TrevlinkFunctions table given at construction. No
// function shows a message: the library shows its own boxes on command errors. GUI thread only;
// a call may block for seconds while the module does not answer.
#include <cstdint>

#include "devicelink/client/DaqModuleConnection.h"
#include "devicelink/client/TrevlinkFunctions.h"

// The settings word (the frame's DaqInputSettings as one 32-bit word: gain code in bits 0 to
// 15, left transducer power in byte 2, right in byte 3) followed by the power-down flag.
struct DaqInputConfig {
    uint32_t Settings = 0;
    uint16_t DAQ_PowerDownFlag = 0;
};

// Full-scale volts of a gain code: 4 gives 2.5, 16 0.625, 64 0.15625, any other 10.0.
float DaqGainCodeToVoltageRange(int gainCode);
// The gain code of a full-scale voltage: 64, 16 or 4 inside a band around their ranges, else 1.
int DaqVoltageRangeToGainCode(float volts);

class TDaqDevice {
public:
    // The cached settings word that stands for "nothing written yet".
    static constexpr uint32_t kNoCachedSettings = 9999;

    explicit TDaqDevice(const devicelink::TrevlinkFunctions& link = devicelink::CurrentTrevlinkFunctions(),
                        devicelink::LinkSleep sleep = devicelink::CurrentLinkSleep());
    TDaqDevice(const TDaqDevice&) = delete;
    TDaqDevice& operator=(const TDaqDevice&) = delete;

    // Closed, nothing listed, nothing cached, the start-up not checked.
    void Reset();
    // Connects to the first module found (nothing when a link is open), checking its start-up
    // the first time.
    void Open();
    // Closes an open link, empties the list, then Open.
    void Reopen();
    // At the end of the program: suspends the module when the cached power-down flag is 1 and
    // the module reports itself started, then closes the link.
    void Close();

    // Writes the settings unless they equal the last verified write; then, unless `skipVolumes`
    // (the callback driver), sets the module card's volumes for the wave-audio devices
    // `inputDevice` and `outputDevice`. True when the module holds the settings. A write whose
    // read-back differs is false and keeps the cache, so the next call writes again.
    bool WriteInputConfig(DaqInputConfig config, int inputDevice, int outputDevice, int skipVolumes);
    // Forgets the cached settings, so the next write goes to the module (after a device change).
    void ForgetCachedInputSettings() { m_CachedInputSettings = kNoCachedSettings; }
    // Forgets the cached settings and the cached power-down flag, so the next write goes to the
    // module whatever it held (a calibration capture).
    void ForgetCachedInputConfig() {
        m_CachedInputSettings = kNoCachedSettings;
        m_CachedPowerDownFlag = 0;
    }

    // False when no link is open; else sets the digital output lines to value & 7.
    bool SetDigitalOutputs(uint16_t value);
    // False when no link is open; else `value` = the digital input lines (3 bits).
    bool GetDigitalInputs(uint16_t& value);
    // One register of the module; false, `value` unchanged, when the transfer failed.
    bool ReadDeviceRegister(int reg, uint32_t& value);

    bool IsOpen() const { return m_Connection.IsOpen(); }
    int32_t DeviceCount() const { return m_Connection.DeviceCount(); }
    uint32_t CachedInputSettings() const { return m_CachedInputSettings; }

private:
    bool WritePins(const DaqInputConfig& config);

    devicelink::DaqModuleConnection m_Connection;  // list, count, open and started flags
    uint32_t m_CachedInputSettings = kNoCachedSettings;
    uint16_t m_CachedPowerDownFlag = 0;
};
