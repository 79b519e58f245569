#pragma once
// The device choice kept in CMainFrame: driver kind, the input and output device positions in
// the device list of that driver kind, live monitoring, and the DAQ module's input gain,
// transducer power and power-down flag. The ports made for it are SoundPorts'. The I/O Device
// page edits a copy; [Device] stores it, the device positions as device names.
#include <cstdint>

enum SoundDriverKind : int32_t { kDriverWaveAudio = 0, kDriverCallback = 1 };

// The module's input settings as they travel to the module link: one 32-bit word.
struct DaqInputSettings {
    uint16_t DAQ_InputGain = 1;  // gain code 1, 4, 16 or 64
    uint8_t DAQ_IEPE_Left = 0;   // transducer power of the left input
    uint8_t DAQ_IEPE_Right = 0;
};
static_assert(sizeof(DaqInputSettings) == 4, "the module link passes the settings as one word");

inline constexpr uint16_t kDaqInputGainCodes[] = {1, 4, 16, 64};

struct DeviceSettings {
    int32_t SoundCardDriverMode = kDriverWaveAudio;
    int32_t InputDeviceIndex = 0;
    int32_t OutputDeviceIndex = 0;
    bool EnableInputMonitor = false;  // the module's inputs routed to its outputs (callback driver)
    DaqInputSettings DaqInput;
    uint8_t DAQ_PowerDownFlag = 1;  // put the module into low power when the program closes
    uint8_t Spare = 0;

    // The first-start values are the ones above: the first wave-audio devices, gain 1, no
    // transducer power.
    static DeviceSettings Defaults() { return {}; }
};
