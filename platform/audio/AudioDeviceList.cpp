#include "platform/audio/AudioDeviceList.h"

#include "platform/audio/AlsaQuietScope.h"
#include "platform/audio/PcmOutput.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// Which of the module's devices is named after it: a converting one before the others.
int DaqNamePreference(const std::string& pcmName)
{
    if (StartsWith(pcmName, "sysdefault:"))
        return 0;
    if (StartsWith(pcmName, "plughw:"))
        return 1;
    return 2;
}

}  // namespace

std::vector<AudioDevice> AudioDevicesOf(const std::vector<AudioDeviceHint>& hints, PcmDirection direction)
{
    const char* other = direction == PcmDirection::Playback ? "Input" : "Output";
    std::vector<AudioDevice> devices;
    for (const AudioDeviceHint& hint : hints) {
        if (hint.direction == other || hint.name.empty())
            continue;
        // A bare hardware device takes only its own formats: its converting form stands for it.
        const std::string name = StartsWith(hint.name, "hw:") ? "plug" + hint.name : hint.name;
        if (std::any_of(devices.begin(), devices.end(), [&](const AudioDevice& d) { return d.pcmName == name; }))
            continue;
        AudioDevice device;
        device.pcmName = name;
        const std::string firstLine = hint.description.substr(0, hint.description.find('\n'));
        device.fullName = firstLine.empty() ? name : firstLine + " (" + name + ")";
        device.isDaq = hint.description.find("XMOS USB Audio") != std::string::npos;
        devices.push_back(device);
    }
    const auto defaultDevice =
        std::find_if(devices.begin(), devices.end(), [](const AudioDevice& d) { return d.pcmName == "default"; });
    if (defaultDevice != devices.end())
        std::rotate(devices.begin(), defaultDevice, defaultDevice + 1);

    AudioDevice* module = nullptr;
    for (AudioDevice& device : devices)
        if (device.isDaq && (!module || DaqNamePreference(device.pcmName) < DaqNamePreference(module->pcmName)))
            module = &device;
    if (module)
        module->fullName = kDaqDeviceName;
    return devices;
}

std::vector<std::string> PlaybackDevicesOf(const std::vector<AudioDeviceHint>& hints)
{
    std::vector<std::string> names;
    for (const AudioDevice& device : AudioDevicesOf(hints, PcmDirection::Playback))
        names.push_back(device.pcmName);
    return names;
}

std::vector<AudioDeviceHint> SystemPcmDeviceHints()
{
    AlsaQuietScope quiet;
    std::vector<AudioDeviceHint> hints;
    void** list = nullptr;
    if (snd_device_name_hint(-1, "pcm", &list) < 0 || list == nullptr)
        return hints;
    for (void** hint = list; *hint != nullptr; ++hint) {
        char* name = snd_device_name_get_hint(*hint, "NAME");
        char* io = snd_device_name_get_hint(*hint, "IOID");
        char* description = snd_device_name_get_hint(*hint, "DESC");
        if (name != nullptr)
            hints.push_back({name, io != nullptr ? io : "", description != nullptr ? description : ""});
        free(name);
        free(io);
        free(description);
    }
    snd_device_name_free_hint(list);
    return hints;
}

std::vector<AudioDevice> SystemAudioDevices(PcmDirection direction)
{
    return AudioDevicesOf(SystemPcmDeviceHints(), direction);
}

std::vector<std::string> PlaybackDeviceNames()
{
    return PlaybackDevicesOf(SystemPcmDeviceHints());
}

}  // namespace platform
