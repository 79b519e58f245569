#pragma once
// The sound-card mixers over ALSA: cards from snd_card_next, controls as the simple elements of
// "hw:N", and card numbers of PCM names from their "CARD=" field or "hw:N" form.
#include "platform/audio/SoundMixer.h"

namespace platform {

class AlsaSoundMixer : public SoundMixer {
public:
    std::vector<SoundCard> Cards() override;
    std::vector<MixerControl> Controls(int card) override;
    bool SetCaptureVolumeMax(int card, const MixerControl& control) override;
    bool SetPlaybackVolumeMax(int card, const MixerControl& control) override;
    int CardOfDevice(const std::string& deviceName) override;
};

// The card number that a PCM name names by itself: "hw:1", "plughw:1,0", "front:CARD=1" give
// 1; a "CARD=id" field gives the card of that id, looked up through `cardOfId` (-1 when none).
// -1 for a name without a card ("default", "pipewire", "pulse").
int CardOfPcmName(const std::string& deviceName, int (*cardOfId)(const char* id));

}  // namespace platform
