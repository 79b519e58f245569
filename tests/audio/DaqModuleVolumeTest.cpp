// The volume step of a wave-audio start on a scripted mixer of two cards.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "audio/DaqModuleVolume.h"
#include "audio/SoundDeviceList.h"
#include "audio/TDaqDevice.h"

namespace {

// Drives the volume step against a fake mixer that records each set call instead of touching a
// sound card, then compares the recorded list with the expected one. ScriptedMixer and Outputs put
// themselves in place of the current mixer and device list when constructed and restore the
// previous ones when destroyed, so both must be alive while the code under test runs. The first
// test reaches the volume step through WriteInputConfig with different output devices; the second
// calls the two volume functions directly on changed card scripts.
struct SetCall {
    int card;
    std::string control;
    bool capture;
    // Compares all three fields, which lets EXPECT_EQ match whole call lists, so the order of the
    // calls counts too.
    bool operator==(const SetCall&) const = default;
};

class ScriptedMixer : public platform::SoundMixer {
public:
    ScriptedMixer() { m_Previous = SetDaqModuleMixer(this); }
    ~ScriptedMixer() override { SetDaqModuleMixer(m_Previous); }

    std::vector<platform::SoundCard> cards = {{0, "HDA Intel PCH", "HDA Intel PCH at 0xf7f10000 irq 32"},
                                              {1, "XMOS USB Audio 2.0", "XMOS USB Audio 2.0 at usb-0000:00:14.0-2"}};
    std::map<int, std::vector<platform::MixerControl>> controls = {
        {0, {{"Master", 0, false, true}, {"Capture", 0, true, false}}},
        {1, {{"PCM", 0, false, true}, {"Mic", 0, true, false}}},
    };
    // Only two of the names that Outputs gives out are listed. "pipewire" and "Tormelin-200" find
    // no entry, so CardOfDevice answers -1 for both, yet the first test expects PCM to be set for
    // the second of them.
    std::map<std::string, int> deviceCards = {{"hw:0", 0}, {"hw:CARD=Audio,DEV=0", 1}};
    std::vector<SetCall> calls;

    std::vector<platform::SoundCard> Cards() override { return cards; }
    // The index operator adds an empty list for a card that has no entry, so an unknown card
    // simply has no controls.
    std::vector<platform::MixerControl> Controls(int card) override { return controls[card]; }
    bool SetCaptureVolumeMax(int card, const platform::MixerControl& c) override {
        calls.push_back({card, c.name, true});
        return true;
    }
    bool SetPlaybackVolumeMax(int card, const platform::MixerControl& c) override {
        calls.push_back({card, c.name, false});
        return true;
    }
    int CardOfDevice(const std::string& name) override {
        auto found = deviceCards.find(name);
        return found == deviceCards.end() ? -1 : found->second;
    }

private:
    platform::SoundMixer* m_Previous = nullptr;
};

// Wave-audio output devices 0 (the built-in card), 1 (the module), 2 (a sound server) and 3
// (the module's device as the device lists name it).
class Outputs : public SoundDeviceList {
public:
    Outputs() { m_Previous = SetSoundDeviceList(this); }
    ~Outputs() override { SetSoundDeviceList(m_Previous); }
    int FindInputDeviceIndex(std::string_view, int) override { return -1; }
    int FindOutputDeviceIndex(std::string_view, int) override { return -1; }
    std::string GetInputDeviceName(int, int) override { return ""; }
    std::string GetOutputDeviceName(int index, int kind) override {
        const char* names[] = {"hw:0", "hw:CARD=Audio,DEV=0", "pipewire", "Tormelin-200"};
        // Index 7 in the first test falls outside the four names and gives an empty name, which is
        // the unknown-device case.
        return kind == 0 && index >= 0 && index < 4 ? names[index] : "";
    }

private:
    SoundDeviceList* m_Previous = nullptr;
};

TEST(DaqModuleVolume, OnlyTheModuleCardIsTurnedUp) {
    struct Case {
        const char* name;
        int outputDevice;
        int skipVolumes;
        std::vector<SetCall> calls;
    };
    // Capture comes before playback in each expected list, and a nonzero skipVolumes leaves the
    // list empty even with the output on the module.
    const Case cases[] = {
        {"output on the module", 1, 0, {{1, "Mic", true}, {1, "PCM", false}}},
        {"output on the module's named device", 3, 0, {{1, "Mic", true}, {1, "PCM", false}}},
        {"output on the built-in card", 0, 0, {{1, "Mic", true}}},
        {"output through a sound server", 2, 0, {{1, "Mic", true}}},
        {"output device unknown", 7, 0, {{1, "Mic", true}}},
        {"callback driver", 1, 1, {}},
    };
    Outputs outputs;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new mixer for each case starts with an empty call list, so no case sees the calls of
        // the one before.
        ScriptedMixer mixer;
        // No module on the control link: the write fails, the volumes are set all the same.
        TDaqDevice daq(devicelink::NoModuleTrevlinkFunctions(), [](uint32_t) {});
        EXPECT_FALSE(daq.WriteInputConfig({0x00000004, 0}, 0, c.outputDevice, c.skipVolumes));
        EXPECT_EQ(c.calls, mixer.calls);
    }
}

TEST(DaqModuleVolume, CardsWithoutTheControlsAreLeftAlone) {
    Outputs outputs;
    {
        ScriptedMixer mixer;
        // Card 0 keeps its Master and Capture controls here, so falling back to the wrong card
        // would show up as a recorded call.
        mixer.controls[1] = {{"PCM", 0, false, true}};  // the module card has no capture volume
        SetDaqEndpointVolumeMax(0);
        SetWaveOutMixerVolumeMax(0);
        EXPECT_TRUE(mixer.calls.empty());
    }
    {
        ScriptedMixer mixer;
        mixer.cards.pop_back();  // no module card at all
        SetDaqEndpointVolumeMax(0);
        SetWaveOutMixerVolumeMax(0);
        EXPECT_TRUE(mixer.calls.empty());
    }
    {
        // Two capture volumes on the module's card (two input terminals): both.
        ScriptedMixer mixer;
        mixer.controls[1].push_back({"Line", 0, true, false});
        SetDaqEndpointVolumeMax(0);
        // The extra parentheses keep the preprocessor from splitting the macro's argument at the
        // commas inside the braces.
        EXPECT_EQ((std::vector<SetCall>{{1, "Mic", true}, {1, "Line", true}}), mixer.calls);
    }
}

}  // namespace
