#include "audio/DaqModuleVolume.h"

#include <string>

#include "audio/SoundDeviceList.h"
#include "platform/audio/AlsaSoundMixer.h"
#include "platform/audio/AudioDeviceList.h"
#include "platform/core/DebugOutput.h"

namespace {

constexpr int kWaveAudioDriver = 0;

platform::SoundMixer* g_Mixer = nullptr;

// The number of the module's card, or -1. Every card's name goes to the debug output.
int FindModuleCard(platform::SoundMixer& mixer) {
    int found = -1;
    for (const auto& card : mixer.Cards()) {
        platform::DebugOutput(card.name + "\n");
        const bool module = card.name.find(kDaqModuleCardName) != std::string::npos ||
                            card.longName.find(kDaqModuleCardName) != std::string::npos;
        if (module && found < 0) found = card.number;
    }
    return found;
}

}  // namespace

platform::SoundMixer& CurrentDaqModuleMixer() {
    static platform::AlsaSoundMixer alsa;
    return g_Mixer ? *g_Mixer : alsa;
}

platform::SoundMixer* SetDaqModuleMixer(platform::SoundMixer* mixer) {
    platform::SoundMixer* previous = g_Mixer;
    g_Mixer = mixer;
    return previous;
}

void SetDaqEndpointVolumeMax(int /*inputDevice*/) {
    platform::SoundMixer& mixer = CurrentDaqModuleMixer();
    const int card = FindModuleCard(mixer);
    if (card < 0) return;
    for (const auto& control : mixer.Controls(card))
        if (control.captureVolume) mixer.SetCaptureVolumeMax(card, control);
}

void SetWaveOutMixerVolumeMax(int outputDevice) {
    platform::SoundMixer& mixer = CurrentDaqModuleMixer();
    const int card = FindModuleCard(mixer);
    if (card < 0) return;
    const std::string device = GetOutputDeviceName(outputDevice, kWaveAudioDriver);
    // The device lists name one of the module's own devices after the module, which tells the
    // mixer nothing of its card.
    const bool onModule = device == platform::kDaqDeviceName || (!device.empty() && mixer.CardOfDevice(device) == card);
    if (!onModule) return;
    for (const auto& control : mixer.Controls(card))
        if (control.playbackVolume) mixer.SetPlaybackVolumeMax(card, control);
}
