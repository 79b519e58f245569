#pragma once
// The playback device list: the devices a sound-card output offers, numbered as the user picks
// them (the MP3 library's card numbers and the analyzer's output port index the same list).
// Only devices that can play are listed, "default" first, and the converting devices (plughw:,
// sysdefault:, the sound server's) in place of a bare hw: device, which takes only its
// hardware's own formats and rates. The list is taken afresh on every call.
#include <string>
#include <vector>

namespace platform {

// One entry of the system's device hints: its name and direction ("Input", "Output", or empty
// for both).
struct AudioDeviceHint {
    std::string name;
    std::string direction;
};

// The playback devices of `hints`, in the list's order (pure; the rules above).
std::vector<std::string> PlaybackDevicesOf(const std::vector<AudioDeviceHint>& hints);

// The system's PCM device hints, ALSA's messages kept off stderr.
std::vector<AudioDeviceHint> SystemPcmDeviceHints();

}  // namespace platform
