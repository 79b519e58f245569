#include "audio/SystemSoundDeviceList.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "audio/SoundPortFactory.h"
#include "audio/TSoundInput.h"
#include "audio/TSoundOutput.h"

namespace {

constexpr size_t kCompareChars = 256;

// The names a temporary wave-audio port of `device` reads: the full name shown and stored, and
// the device's own (empty without a port object).
struct WaveAudioNames {
    std::string shown, own;
};
WaveAudioNames WaveAudioNamesOf(SoundDirection direction, int device) {
    std::unique_ptr<TSoundPort> port;
    if (direction == kSoundInput)
        port = std::make_unique<TSoundInput>(device, kWaveAudioPort);
    else
        port = std::make_unique<TSoundOutput>(device, kWaveAudioPort);
    const WaveAudioPort* audio = port->GetWaveAudio();
    return audio ? WaveAudioNames{audio->GetDeviceName(), audio->GetPcmName()} : WaveAudioNames{};
}

std::string WaveAudioName(SoundDirection direction, int device) { return WaveAudioNamesOf(direction, device).shown; }

// A device is found by its shown name or by its own ("hw0" as well as "Card out (hw0)").
int FindWaveAudioDevice(SoundDirection direction, std::string_view name) {
    const int count = GetSoundPortFactory().CountWaveAudioDevices(direction);
    for (int device = 0; device < count; ++device) {
        const WaveAudioNames names = WaveAudioNamesOf(direction, device);
        if (SameSoundDeviceName(names.shown, name) || (!names.own.empty() && SameSoundDeviceName(names.own, name)))
            return device;
    }
    return -1;
}

// The name of a listed entry; empty for one that is not valid.
std::string EntryName(const CallbackDriverPort& driver, int index) {
    const AsioDeviceEntry* entry = index >= 0 && index < kAsioDeviceListSize ? driver.GetEntry(index) : nullptr;
    return entry && entry->isValid
               ? std::string(entry->deviceName, strnlen(entry->deviceName, sizeof entry->deviceName))
               : std::string();
}

// One list serves input and output alike. An entry that is not valid has no name to find.
int FindCallbackDriverEntry(std::string_view name) {
    CallbackDriverPort* driver = CurrentCallbackDriverList();
    if (!driver) return -1;
    const int count = std::min(driver->GetEntryCount(), kAsioDeviceListSize);
    for (int index = 0; index < count; ++index) {
        const std::string entry = EntryName(*driver, index);
        if (!entry.empty() && SameSoundDeviceName(entry, name)) return index;
    }
    return -1;
}

std::string CallbackDriverEntryName(int index) {
    CallbackDriverPort* driver = GetSharedCallbackDriver();
    return driver ? EntryName(*driver, index) : std::string();
}

}  // namespace

bool SameSoundDeviceName(std::string_view a, std::string_view b) {
    a = a.substr(0, std::min(a.size(), kCompareChars));
    b = b.substr(0, std::min(b.size(), kCompareChars));
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

int SystemSoundDeviceList::FindInputDeviceIndex(std::string_view name, int driverKind) {
    if (driverKind == kWaveAudioPort) return FindWaveAudioDevice(kSoundInput, name);
    if (driverKind == kAsioPort) return FindCallbackDriverEntry(name);
    return -1;
}

int SystemSoundDeviceList::FindOutputDeviceIndex(std::string_view name, int driverKind) {
    if (driverKind == kWaveAudioPort) return FindWaveAudioDevice(kSoundOutput, name);
    if (driverKind == kAsioPort) return FindCallbackDriverEntry(name);
    return -1;
}

std::string SystemSoundDeviceList::GetInputDeviceName(int index, int driverKind) {
    if (driverKind == kWaveAudioPort) return WaveAudioName(kSoundInput, index);
    if (driverKind == kAsioPort) return CallbackDriverEntryName(index);
    return std::string();
}

std::string SystemSoundDeviceList::GetOutputDeviceName(int index, int driverKind) {
    if (driverKind == kWaveAudioPort) return WaveAudioName(kSoundOutput, index);
    if (driverKind == kAsioPort) return CallbackDriverEntryName(index);
    return std::string();
}
