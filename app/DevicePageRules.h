#pragma once
// The I/O Device page's tables, texts and checks, apart from its controls. Pure code.
#include <cstdint>
#include <string>

#include "audio/DeviceSettings.h"
#include "audio/TDaqDevice.h"

// The module's input ranges in list order: text and gain code.
struct DaqInputRange {
    const char* text;
    uint16_t gainCode;
};
inline constexpr DaqInputRange kDaqInputRanges[] = {
    {"+/-10 Volts (17 dBVrms)", 1},
    {"+/-2.5 Volts (5 dBVrms)", 4},
    {"+/-625 mVolts (53 dBmVrms)", 16},
    {"+/-156 mVolts (41 dBmVrms)", 64},
};

// The device lists show at most this many wave-audio devices.
inline constexpr int kMaxListedWaveDevices = 64;
// The entry a device list selects for a stored position: the position itself while it lies in
// the list, else the first entry.
int DeviceIndexToSelect(int stored, int count);

inline constexpr const char* kSameAsioCardMessage =
    "You must select the same physical sound card for both Input and Output. This is a JACK requirement.";
inline constexpr const char* kGainLockedByFileMessage =
    "A wave file is currently open - you cannot change the Tormelin-200 input gain within the file.  Please "
    "close the file and then change the gain.";
inline constexpr const char* kModuleNotSelectedMessage = "The Tormelin-200 must be the selected input device";
inline constexpr const char* kModuleNote =
    "JACK driver mode is recommended for best performance with the Tormelin-200 hardware";
// The note under the gain buttons, for the mixer that they start.
std::string MixerNote(const std::string& mixer);

// "Tormelin-200 Serial Number: %d" for a register value that is a serial number; "" for -1 and 0.
std::string SerialNumberText(int32_t registerValue);
// The settings of the control test: the left transducer power inverted (1 becomes 0, anything
// else 1), so that the test changes something the module must confirm.
uint8_t InvertedTransducerPower(uint8_t power);
// The test's outcome, followed by an empty line and the serial number.
std::string ControlTestResultText(bool succeeded, int32_t serial);

// The module's configuration as the module link writes it: the settings word and the flag.
DaqInputConfig ModuleInputConfig(const DaqInputSettings& settings, uint8_t powerDownFlag);
