// Card numbers of sound device names, and the ALSA mixer on a machine without sound cards.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/audio/AlsaSoundMixer.h"

namespace {

// Replaces the system's lookup of card ids and knows one id. Its answer, 3, appears as a number in
// none of the names below, so a result of 3 must have come through this lookup.
int CardOfId(const char* id) { return std::strcmp(id, "Audio") == 0 ? 3 : -1; }

TEST(AlsaSoundMixer, CardOfPcmNames) {
    // A card may be given as a number, as a bare id, or as CARD= in any position, with or without
    // quotes. An unknown id and a name without a card both give -1.
    const std::pair<const char*, int> cases[] = {
        {"hw:1", 1},
        {"hw:2,0", 2},
        {"plughw:0,1", 0},
        {"hw:CARD=Audio,DEV=0", 3},
        {"plughw:DEV=1,CARD=Audio", 3},
        {"front:CARD=\"Audio\",DEV=0", 3},
        {"hw:Audio", 3},
        {"sysdefault:CARD=Other", -1},
        {"default", -1},
        {"pipewire", -1},
        {"pulse", -1},
        {"hw:", -1},
        {"", -1},
        {"Tormelin-200", -1},
    };
    for (auto [name, card] : cases) EXPECT_EQ(card, platform::CardOfPcmName(name, &CardOfId)) << name;
}

TEST(AlsaSoundMixer, MachineWithoutCardsListsNothingAndSetsNothing) {
    platform::AlsaSoundMixer mixer;
    if (!mixer.Cards().empty()) GTEST_SKIP() << "this machine has sound cards";
    EXPECT_TRUE(mixer.Controls(0).empty());
    EXPECT_FALSE(mixer.SetCaptureVolumeMax(0, {"Mic", 0, true, false}));
    EXPECT_FALSE(mixer.SetPlaybackVolumeMax(0, {"PCM", 0, false, true}));
    // This is a device description, not a PCM name, and without cards nothing can match it.
    EXPECT_EQ(-1, mixer.CardOfDevice("XMOS USB Audio 2.0, USB Audio"));
}

}  // namespace
