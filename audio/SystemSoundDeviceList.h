#pragma once
// The sound device lookup over the system's devices, which the program installs
// (SetSoundDeviceList) before the frame reads its start-up configuration. Wave-audio devices
// are numbered as the sound ports number them: each name is the one a temporary port of that
// device number reads (the full name, "Tormelin-200" for the module). Callback-driver devices
// are the entries of the shared driver port's list (the port is made when there is none,
// counting no reference), which serves input and output alike: a search lists the drivers
// again first, unless a driver is loaded. The ports come from the installed SoundPortFactory. GUI thread only; each wave-audio lookup
// makes one port per device, so it belongs to loading and saving configurations, not to the
// acquisition.
#include "audio/SoundDeviceList.h"

class SystemSoundDeviceList : public SoundDeviceList {
public:
    int FindInputDeviceIndex(std::string_view name, int driverKind) override;
    int FindOutputDeviceIndex(std::string_view name, int driverKind) override;
    std::string GetInputDeviceName(int index, int driverKind) override;
    std::string GetOutputDeviceName(int index, int driverKind) override;
};

// Whether two device names are the same, as the lookup compares them: without regard to letter
// case, over at most their first 256 characters.
bool SameSoundDeviceName(std::string_view a, std::string_view b);
