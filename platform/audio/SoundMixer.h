#pragma once
// The system's sound-card mixers, as far as the analyzer changes them: the cards with their
// names, the volume controls of a card, and setting a control to full volume. The program uses
// the ALSA mixer (AlsaSoundMixer); tests script one. GUI thread only.
#include <string>
#include <vector>

namespace platform {

struct SoundCard {
    int number = -1;       // the card's number, as in "hw:N"
    std::string name;      // "XMOS USB Audio 2.0"
    std::string longName;  // the name with where the card sits ("... at usb-0000:00:14.0-2")
};

// One mixer control of a card (an ALSA simple element: name and index).
struct MixerControl {
    std::string name;
    int index = 0;
    bool captureVolume = false;   // has a capture volume
    bool playbackVolume = false;  // has a playback volume
};

class SoundMixer {
public:
    virtual ~SoundMixer() = default;

    virtual std::vector<SoundCard> Cards() = 0;
    // The controls of card `card`; empty when its mixer cannot be opened.
    virtual std::vector<MixerControl> Controls(int card) = 0;
    // Sets the control's capture (playback) volume of every channel to its maximum and switches
    // the capture (playback) on where the control has a switch. False when it could not be set.
    virtual bool SetCaptureVolumeMax(int card, const MixerControl& control) = 0;
    virtual bool SetPlaybackVolumeMax(int card, const MixerControl& control) = 0;
    // The card a sound device plays on, from its PCM name ("hw:1", "plughw:CARD=Audio,DEV=0") or
    // a description that begins with the card's name; -1 when the name does not tell (a sound
    // server's device, an unknown name).
    virtual int CardOfDevice(const std::string& deviceName) = 0;
};

}  // namespace platform
