#pragma once
// Full volume on the module's own sound card for a wave-audio run: its capture volume always
// (whatever the input device, and also when the control link found no module), its playback
// volume only when the run plays through a device on that card. No other card is touched, and
// a card without such a control is left alone. The module's card is the first whose name holds
// "XMOS USB Audio". GUI thread only.
#include "platform/audio/SoundMixer.h"

inline constexpr const char* kDaqModuleCardName = "XMOS USB Audio";

// Capture volume of the module's card to full, switched on. `inputDevice` is not looked at.
void SetDaqEndpointVolumeMax(int inputDevice);
// Playback volume of the module's card to full, switched on, when the wave-audio output device
// `outputDevice` is on that card.
void SetWaveOutMixerVolumeMax(int outputDevice);

// The mixer the volume step uses: the installed one, else the system's ALSA mixer.
platform::SoundMixer& CurrentDaqModuleMixer();
// Installs `mixer` (not owned; nullptr restores the ALSA mixer). Returns the previous one.
platform::SoundMixer* SetDaqModuleMixer(platform::SoundMixer* mixer);
