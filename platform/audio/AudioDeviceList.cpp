/*
 * Builds the numbered device lists from ALSA's device hints. SystemPcmDeviceHints reads the hints
 * and marks each by walking its definition in ALSA's configuration; AudioDevicesOf then filters,
 * renames and orders them without calling ALSA. The walk alternates between a definition and the
 * PCM it refers to until it meets "null" or something it does not follow. When in doubt it answers
 * false, which keeps the device listed.
 */
#include "platform/audio/AudioDeviceList.h"

#include "platform/audio/AlsaQuietScope.h"
#include "platform/audio/PcmOutput.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

namespace platform {

namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Which of the module's devices is named after it: a converting one before the others.
int DaqNamePreference(const std::string& pcmName) {
    // Lower is better; equal ranks leave the choice to the list's order.
    if (StartsWith(pcmName, "sysdefault:")) return 0;
    if (StartsWith(pcmName, "plughw:")) return 1;
    return 2;
}

// How deep a chain of plugins is followed: a configuration that refers to itself ends here.
constexpr int kMaxPluginDepth = 16;

// Empty for a null node or one that holds no string, so a missing key can be passed in directly.
std::string StringOf(snd_config_t* node) {
    const char* text = nullptr;
    return node != nullptr && snd_config_get_string(node, &text) >= 0 && text != nullptr ? text : std::string();
}

// The key may be a dotted path such as "capture.pcm". The node found still belongs to its parent
// and must not be deleted.
snd_config_t* Child(snd_config_t* node, const char* key) {
    snd_config_t* child = nullptr;
    return snd_config_search(node, key, &child) >= 0 ? child : nullptr;
}

bool DefinitionGivesNothing(snd_config_t* definition, int depth, PcmDirection direction);

// A PCM named by its definition's text or defined in place.
bool ReferenceGivesNothing(snd_config_t* reference, int depth, PcmDirection direction) {
    // Depth grows by one with each reference, so two PCMs that name each other end here with false
    // instead of recursing without end.
    if (reference == nullptr || depth > kMaxPluginDepth) return false;
    if (snd_config_get_type(reference) == SND_CONFIG_TYPE_COMPOUND)
        return DefinitionGivesNothing(reference, depth + 1, direction);
    const std::string name = StringOf(reference);
    if (name.empty()) return false;
    snd_config_t* definition = nullptr;
    // The search hands back an expanded copy that the caller owns, hence the delete below; a
    // definition given in place belongs to its parent and is not deleted.
    if (snd_config_search_definition(snd_config, "pcm", name.c_str(), &definition) < 0) return false;
    const bool nothing = DefinitionGivesNothing(definition, depth + 1, direction);
    snd_config_delete(definition);
    return nothing;
}

// Whether the PCM `definition` ends in "null" for `direction`: its capture reads no file on
// the way, its playback writes none.
bool DefinitionGivesNothing(snd_config_t* definition, int depth, PcmDirection direction) {
    const bool capture = direction == PcmDirection::Capture;
    const std::string type = StringOf(Child(definition, "type"));
    if (type == "null") return true;
    if (type == "asym") {
        snd_config_t* side = Child(definition, capture ? "capture.pcm" : "playback.pcm");
        return side == nullptr || ReferenceGivesNothing(side, depth, direction);  // none: it cannot
    }
    // Tested before the pass-on list, which also has "file". A "file" PCM over "null" with only an
    // output file therefore plays into something but captures nothing.
    if (type == "file" && Child(definition, capture ? "infile" : "file") != nullptr) return false;
    // The plugins that pass their slave's capture on: the slave decides. A slave given as a
    // compound names its device under "pcm"; one given as a text is a slave definition's name,
    // which is not followed.
    static constexpr const char* kPassOn[] = {"file", "plug",    "route", "rate", "linear", "lfloat",
                                              "copy", "softvol", "mulaw", "alaw", "adpcm",  "iec958"};
    if (std::find(std::begin(kPassOn), std::end(kPassOn), type) == std::end(kPassOn)) return false;
    snd_config_t* slave = Child(definition, "slave");
    if (slave == nullptr || snd_config_get_type(slave) != SND_CONFIG_TYPE_COMPOUND) return false;
    return ReferenceGivesNothing(Child(slave, "pcm"), depth, direction);
}

bool PcmGivesNothing(const std::string& name, PcmDirection direction) {
    AlsaQuietScope quiet;
    // The update loads the global configuration tree that the searches read; if that fails the
    // device counts as a working one.
    if (name.empty() || snd_config_update() < 0 || snd_config == nullptr) return false;
    snd_config_t* definition = nullptr;
    if (snd_config_search_definition(snd_config, "pcm", name.c_str(), &definition) < 0) return false;
    const bool nothing = DefinitionGivesNothing(definition, 0, direction);
    snd_config_delete(definition);
    return nothing;
}

}  // namespace

bool PcmCapturesNothing(const std::string& name) { return PcmGivesNothing(name, PcmDirection::Capture); }

bool PcmPlaysNothing(const std::string& name) { return PcmGivesNothing(name, PcmDirection::Playback); }

std::vector<AudioDevice> AudioDevicesOf(const std::vector<AudioDeviceHint>& hints, PcmDirection direction) {
    const char* other = direction == PcmDirection::Playback ? "Input" : "Output";
    std::vector<AudioDevice> devices;
    for (const AudioDeviceHint& hint : hints) {
        // A hint with an empty direction serves both ways and passes for either.
        if (hint.direction == other || hint.name.empty()) continue;
        if (direction == PcmDirection::Capture ? hint.capturesNothing : hint.playsNothing) continue;
        // A bare hardware device takes only its own formats: its converting form stands for it.
        const std::string name = StartsWith(hint.name, "hw:") ? "plug" + hint.name : hint.name;
        // A hint "hw:0,0" has become "plughw:0,0", which may be listed in its own right; the first
        // one met keeps its place and description.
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
    // Moves "default" to the front and keeps the others in order: a, b, default, c becomes
    // default, a, b, c.
    if (defaultDevice != devices.end()) std::rotate(devices.begin(), defaultDevice, defaultDevice + 1);

    // Chosen after the rotation, which moves entries and would leave this pointer on another
    // device. The strict comparison keeps the earlier of two equals: with a plughw: and a
    // sysdefault: form present, the latter gets the name, and the other keeps its full name and
    // its isDaq mark.
    AudioDevice* module = nullptr;
    for (AudioDevice& device : devices)
        if (device.isDaq && (!module || DaqNamePreference(device.pcmName) < DaqNamePreference(module->pcmName)))
            module = &device;
    if (module) module->fullName = kDaqDeviceName;
    return devices;
}

// Keeps the order of the playback list, so an index means the same device in both.
std::vector<std::string> PlaybackDevicesOf(const std::vector<AudioDeviceHint>& hints) {
    std::vector<std::string> names;
    for (const AudioDevice& device : AudioDevicesOf(hints, PcmDirection::Playback)) names.push_back(device.pcmName);
    return names;
}

std::vector<AudioDeviceHint> SystemPcmDeviceHints() {
    // PcmGivesNothing opens a scope of its own inside this one; each restores the handler it
    // found, so messages stay redirected for the whole loop.
    AlsaQuietScope quiet;
    std::vector<AudioDeviceHint> hints;
    void** list = nullptr;
    if (snd_device_name_hint(-1, "pcm", &list) < 0 || list == nullptr) return hints;
    for (void** hint = list; *hint != nullptr; ++hint) {
        // Each string is allocated for the caller, or null when the hint lacks it. A missing IOID
        // means both directions and is stored as an empty text; a hint without a name is dropped,
        // as nothing could open it.
        char* name = snd_device_name_get_hint(*hint, "NAME");
        char* io = snd_device_name_get_hint(*hint, "IOID");
        char* description = snd_device_name_get_hint(*hint, "DESC");
        if (name != nullptr)
            hints.push_back({name, io != nullptr ? io : "", description != nullptr ? description : "",
                             PcmCapturesNothing(name), PcmPlaysNothing(name)});
        free(name);
        free(io);
        free(description);
    }
    snd_device_name_free_hint(list);
    return hints;
}

std::vector<AudioDevice> SystemAudioDevices(PcmDirection direction) {
    return AudioDevicesOf(SystemPcmDeviceHints(), direction);
}

// Asks ALSA again on each call, so an index from an earlier call may mean another device once one
// has been plugged in or removed.
std::vector<std::string> PlaybackDeviceNames() { return PlaybackDevicesOf(SystemPcmDeviceHints()); }

}  // namespace platform
