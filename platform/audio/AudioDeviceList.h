#pragma once
// The sound devices of each direction, numbered as the user picks them: a device number
// indexes this list. The MP3 library's card numbers and the analyzer's output port index the
// playback list, its input port the capture list. Only devices of the direction are listed
// (none that captures or plays nothing), "default" first, and the converting devices (plughw:, sysdefault:, the sound server's) in
// place of a bare hw: device, which takes only its hardware's own formats and rates.
//
// Each device has the PCM name that opens it and a full name that tells it apart from every
// other (its description's first line with the PCM name in parentheses, or the PCM name alone),
// so a configuration that stores the name finds the device again. A device whose description
// names the Tormelin-200's USB audio ("XMOS USB Audio") is the module's; one of those, a
// converting one where there is one, is named "Tormelin-200". The list is taken afresh on every
// call.
#include <string>
#include <vector>

#include "platform/audio/PcmStream.h"

namespace platform {

// One entry of the system's device hints: its name, direction ("Input", "Output", or empty for
// both) and description (lines separated by '\n'; empty without one).
struct AudioDeviceHint {
    std::string name;
    std::string direction;
    std::string description;
    // Its capture gives nothing: it ends in ALSA's "null" device, with no file to read from on
    // the way. Such a device is no input, so the capture list leaves it out.
    bool capturesNothing = false;
    // Its playback goes nowhere: it ends in "null" with no file written on the way. No output
    // either: the playback list leaves it out.
    bool playsNothing = false;
};

struct AudioDevice {
    std::string pcmName;   // what opens it; the short name
    std::string fullName;  // the name shown and stored
    bool isDaq = false;    // one of the Tormelin-200's devices
};

// The name the Tormelin-200's device gets.
inline constexpr const char* kDaqDeviceName = "Tormelin-200";

// The devices of `hints` for `direction`, in the list's order (pure; the rules above).
std::vector<AudioDevice> AudioDevicesOf(const std::vector<AudioDeviceHint>& hints, PcmDirection direction);
// Their PCM names, for playback.
std::vector<std::string> PlaybackDevicesOf(const std::vector<AudioDeviceHint>& hints);

// The system's PCM device hints (.asoundrc devices included), ALSA's messages kept off stderr.
std::vector<AudioDeviceHint> SystemPcmDeviceHints();
// Whether the PCM `name` captures nothing, read from the system's ALSA configuration: its
// definition (through plugin slaves and the capture side of a split device) ends in a "null"
// device with no capture file on the way. A device the configuration does not define, or of a
// kind not followed, counts as one that captures.
bool PcmCapturesNothing(const std::string& name);
// Whether the PCM `name` plays into nothing, by the same rules: "null" with no file written.
bool PcmPlaysNothing(const std::string& name);
// The system's devices for `direction`.
std::vector<AudioDevice> SystemAudioDevices(PcmDirection direction);

}  // namespace platform
