#pragma once
// Sound devices by name and by position. Configuration files keep devices by name, so that a
// configuration survives a change in the order of the system's devices; these functions turn
// a name into the position in the device list of a driver kind and back. The sound ports
// install the real lists; until then (and in tests that install their own) the installed
// SoundDeviceList answers. Names compare without regard to case, over at most 256 characters.
// GUI thread only.
#include <string>
#include <string_view>

class SoundDeviceList {
public:
    virtual ~SoundDeviceList() = default;
    // -1 when no device of the driver kind has that name.
    virtual int FindInputDeviceIndex(std::string_view name, int driverKind) = 0;
    virtual int FindOutputDeviceIndex(std::string_view name, int driverKind) = 0;
    // "" when there is no device at the position.
    virtual std::string GetInputDeviceName(int index, int driverKind) = 0;
    virtual std::string GetOutputDeviceName(int index, int driverKind) = 0;
};

// Installs `list` (not owned; nullptr: no devices at all). Returns the previous one.
SoundDeviceList* SetSoundDeviceList(SoundDeviceList* list);

int FindInputDeviceIndex(std::string_view name, int driverKind);
int FindOutputDeviceIndex(std::string_view name, int driverKind);
std::string GetInputDeviceName(int index, int driverKind);
std::string GetOutputDeviceName(int index, int driverKind);
