#include "audio/SystemSoundDeviceList.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "audio/SoundPortFactory.h"
#include "audio/TSoundInput.h"
#include "audio/TSoundOutput.h"

namespace {

constexpr size_t kCompareChars = 256;

// The name a temporary wave-audio port of `device` reads; empty without a port object.
std::string WaveAudioName(SoundDirection direction, int device) {
    std::unique_ptr<TSoundPort> port;
    if (direction == kSoundInput)
        port = std::make_unique<TSoundInput>(device, kWaveAudioPort);
    else
        port = std::make_unique<TSoundOutput>(device, kWaveAudioPort);
    return port->GetWaveAudio() ? port->GetWaveAudio()->GetDeviceName() : std::string();
}

int FindWaveAudioDevice(SoundDirection direction, std::string_view name) {
    const int count = GetSoundPortFactory().CountWaveAudioDevices(direction);
    for (int device = 0; device < count; ++device)
        if (SameSoundDeviceName(WaveAudioName(direction, device), name)) return device;
    return -1;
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
    return -1;
}

int SystemSoundDeviceList::FindOutputDeviceIndex(std::string_view name, int driverKind) {
    if (driverKind == kWaveAudioPort) return FindWaveAudioDevice(kSoundOutput, name);
    return -1;
}

std::string SystemSoundDeviceList::GetInputDeviceName(int index, int driverKind) {
    if (driverKind == kWaveAudioPort) return WaveAudioName(kSoundInput, index);
    return std::string();
}

std::string SystemSoundDeviceList::GetOutputDeviceName(int index, int driverKind) {
    if (driverKind == kWaveAudioPort) return WaveAudioName(kSoundOutput, index);
    return std::string();
}
