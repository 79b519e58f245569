/*
 * Finds sound cards, lists their mixer controls and turns a control up to its maximum through
 * ALSA's simple-element interface. No mixer stays open between calls: listing and setting each go
 * through OpenCardMixer, whose handle closes the mixer on return, so an element pointer must not
 * outlive that handle. Callers keep a card number and a control's name and index, and FindControl
 * looks the element up again from these. A device name becomes a card number by parsing it first,
 * then by comparing it with the card names.
 */
#include "platform/audio/AlsaSoundMixer.h"

#include <alsa/asoundlib.h>

#include <cctype>
#include <cstdlib>
#include <memory>

namespace platform {

namespace {

void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

struct MixerCloser {
    void operator()(snd_mixer_t* mixer) const { snd_mixer_close(mixer); }
};
using MixerHandle = std::unique_ptr<snd_mixer_t, MixerCloser>;

// Null for a negative card or when a step fails. The order matters: the simple-element class works
// on an attached card, and elements exist only after the load.
MixerHandle OpenCardMixer(int card) {
    snd_lib_error_set_handler(QuietAlsaErrors);
    snd_mixer_t* raw = nullptr;
    if (card < 0 || snd_mixer_open(&raw, 0) < 0) return nullptr;
    // Owned from here on, so the failure return below also closes the mixer.
    MixerHandle mixer(raw);
    const std::string name = "hw:" + std::to_string(card);
    if (snd_mixer_attach(raw, name.c_str()) < 0 || snd_mixer_selem_register(raw, nullptr, nullptr) < 0 ||
        snd_mixer_load(raw) < 0)
        return nullptr;
    return mixer;
}

// The id lives on this function's stack and serves only for the search; the element returned
// belongs to the mixer. Null when the card has no such control.
snd_mixer_elem_t* FindControl(snd_mixer_t* mixer, const MixerControl& control) {
    snd_mixer_selem_id_t* id = nullptr;
    snd_mixer_selem_id_alloca(&id);
    snd_mixer_selem_id_set_name(id, control.name.c_str());
    snd_mixer_selem_id_set_index(id, static_cast<unsigned>(control.index));
    return snd_mixer_find_selem(mixer, id);
}

std::string Trimmed(std::string text) {
    while (!text.empty() &&
           (text.back() == '"' || text.back() == '\'' || std::isspace(static_cast<unsigned char>(text.back()))))
        text.pop_back();
    size_t start = 0;
    while (start < text.size() &&
           (text[start] == '"' || text[start] == '\'' || std::isspace(static_cast<unsigned char>(text[start]))))
        ++start;
    return text.substr(start);
}

// A number is taken as it stands ("1" gives 1); other text is looked up as a card id, and every
// negative result becomes -1.
int CardOfValue(const std::string& value, int (*cardOfId)(const char*)) {
    // Without this, an empty value would pass the digit test and atoi would make it card 0.
    if (value.empty()) return -1;
    bool digits = true;
    for (char c : value) digits = digits && std::isdigit(static_cast<unsigned char>(c));
    if (digits) return std::atoi(value.c_str());
    int card = cardOfId ? cardOfId(value.c_str()) : -1;
    return card < 0 ? -1 : card;
}

int AlsaCardOfId(const char* id) { return snd_card_get_index(id); }

}  // namespace

int CardOfPcmName(const std::string& deviceName, int (*cardOfId)(const char* id)) {
    const size_t colon = deviceName.find(':');
    if (colon == std::string::npos) return -1;
    const std::string arguments = deviceName.substr(colon + 1);
    // A named CARD field anywhere among the arguments, else the first positional argument.
    size_t start = 0;
    std::string first;
    bool firstTaken = false;
    // With "<=", "hw:" still runs once, takes an empty first argument and ends in -1. For
    // "plughw:1,0" the first argument is "1" and the later "0" is ignored; for
    // "front:DEV=0,CARD=1" the named field decides.
    while (start <= arguments.size()) {
        size_t comma = arguments.find(',', start);
        if (comma == std::string::npos) comma = arguments.size();
        std::string argument = Trimmed(arguments.substr(start, comma - start));
        const size_t equals = argument.find('=');
        if (equals != std::string::npos) {
            if (Trimmed(argument.substr(0, equals)) == "CARD")
                return CardOfValue(Trimmed(argument.substr(equals + 1)), cardOfId);
        } else if (!firstTaken) {
            first = argument;
            firstTaken = true;
        }
        start = comma + 1;
    }
    return firstTaken ? CardOfValue(first, cardOfId) : -1;
}

std::vector<SoundCard> AlsaSoundMixer::Cards() {
    snd_lib_error_set_handler(QuietAlsaErrors);
    std::vector<SoundCard> cards;
    int number = -1;
    // Starting from -1 asks for the first card; ALSA sets the number back to -1 after the last.
    while (snd_card_next(&number) == 0 && number >= 0) {
        SoundCard card;
        card.number = number;
        char* text = nullptr;
        if (snd_card_get_name(number, &text) == 0 && text) card.name = text;
        std::free(text);
        // Cleared so that a failed long-name call cannot leave the freed pointer to be freed
        // again.
        text = nullptr;
        if (snd_card_get_longname(number, &text) == 0 && text) card.longName = text;
        std::free(text);
        cards.push_back(std::move(card));
    }
    return cards;
}

std::vector<MixerControl> AlsaSoundMixer::Controls(int card) {
    std::vector<MixerControl> controls;
    MixerHandle mixer = OpenCardMixer(card);
    if (!mixer) return controls;
    for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer.get()); e; e = snd_mixer_elem_next(e)) {
        if (!snd_mixer_selem_is_active(e)) continue;
        MixerControl control;
        // Copied into the control, since ALSA's string goes away with the mixer.
        control.name = snd_mixer_selem_get_name(e);
        control.index = static_cast<int>(snd_mixer_selem_get_index(e));
        control.captureVolume = snd_mixer_selem_has_capture_volume(e) != 0;
        control.playbackVolume = snd_mixer_selem_has_playback_volume(e) != 0;
        controls.push_back(std::move(control));
    }
    return controls;
}

namespace {

// The ALSA calls of one direction (capture or playback) of a simple element.
struct Direction {
    int (*hasVolume)(snd_mixer_elem_t*);
    int (*volumeRange)(snd_mixer_elem_t*, long*, long*);
    int (*setVolumeAll)(snd_mixer_elem_t*, long);
    int (*hasSwitch)(snd_mixer_elem_t*);
    int (*setSwitchAll)(snd_mixer_elem_t*, int);
};
const Direction kCapture = {snd_mixer_selem_has_capture_volume, snd_mixer_selem_get_capture_volume_range,
                            snd_mixer_selem_set_capture_volume_all, snd_mixer_selem_has_capture_switch,
                            snd_mixer_selem_set_capture_switch_all};
const Direction kPlayback = {snd_mixer_selem_has_playback_volume, snd_mixer_selem_get_playback_volume_range,
                             snd_mixer_selem_set_playback_volume_all, snd_mixer_selem_has_playback_switch,
                             snd_mixer_selem_set_playback_switch_all};

// The maximum is in the control's own raw units: a range of 0 to 87 sets 87 on every channel.
// False may also come after the volume was raised, when only the switch failed.
bool SetVolumeMax(int card, const MixerControl& control, const Direction& d) {
    MixerHandle mixer = OpenCardMixer(card);
    snd_mixer_elem_t* e = mixer ? FindControl(mixer.get(), control) : nullptr;
    if (!e || !d.hasVolume(e)) return false;
    long low = 0, high = 0;
    if (d.volumeRange(e, &low, &high) < 0 || d.setVolumeAll(e, high) < 0) return false;
    // A switch set to 1 is on, so the control is not left muted; a control without one needs
    // nothing more.
    return !d.hasSwitch(e) || d.setSwitchAll(e, 1) >= 0;
}

}  // namespace

bool AlsaSoundMixer::SetCaptureVolumeMax(int card, const MixerControl& control) {
    return SetVolumeMax(card, control, kCapture);
}

bool AlsaSoundMixer::SetPlaybackVolumeMax(int card, const MixerControl& control) {
    return SetVolumeMax(card, control, kPlayback);
}

int AlsaSoundMixer::CardOfDevice(const std::string& deviceName) {
    const int card = CardOfPcmName(deviceName, &AlsaCardOfId);
    if (card >= 0) return card;
    // A device listed by its description ("<card name>, USB Audio") is on the card it begins with.
    for (const auto& c : Cards())
        if (!c.name.empty() && deviceName.compare(0, c.name.size(), c.name) == 0) return c.number;
    return -1;
}

}  // namespace platform
