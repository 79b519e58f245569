/*
 * Turns ALSA's PCM hints into the ordered names a user picks an output from. SystemPcmDeviceHints
 * gathers the raw hints, PlaybackDevicesOf filters, rewrites and orders them without touching the
 * system, and PlaybackDeviceNames chains the two.
 */
#include "platform/audio/PlaybackDeviceList.h"

#include "platform/audio/AlsaQuietScope.h"
#include "platform/audio/PcmOutput.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdlib>

namespace platform {

std::vector<std::string> PlaybackDevicesOf(const std::vector<AudioDeviceHint>& hints)
{
    std::vector<std::string> names;
    auto add = [&names](const std::string& name) {
        // The first occurrence wins: when "hw:0,0" is rewritten to "plughw:0,0" and the hints also
        // carry that name, it is listed once.
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    };
    for (const AudioDeviceHint& hint : hints) {
        if (hint.direction == "Input" || hint.name.empty())
            continue;
        // A bare hardware device plays only its own formats: its converting form stands for it.
        if (hint.name.rfind("hw:", 0) == 0)
            add("plug" + hint.name);
        else
            add(hint.name);
    }
    const auto defaultDevice = std::find(names.begin(), names.end(), "default");
    // The rotation keeps the order of the others: {a, b, default, c} becomes {default, a, b, c}.
    if (defaultDevice != names.end())
        std::rotate(names.begin(), defaultDevice, defaultDevice + 1);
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
        if (name != nullptr)
            hints.push_back({name, io != nullptr ? io : ""});
        // ALSA hands out both strings as allocated copies for the caller to release; free accepts
        // the null of an absent one.
        free(name);
        free(io);
    }
    snd_device_name_free_hint(list);
    return hints;
}

std::vector<std::string> PlaybackDeviceNames()
{
    return PlaybackDevicesOf(SystemPcmDeviceHints());
}

}  // namespace platform
