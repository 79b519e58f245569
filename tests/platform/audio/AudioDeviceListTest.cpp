/*
 * Checks how the hints ALSA gives about its PCMs become the device lists for playback and capture.
 * Most tests pass handmade hints to the list functions, so the filtering, order and naming can be
 * checked without sound cards. The last test reads the system's list with the test device
 * definitions in place and also asks directly which PCMs capture or play nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/audio/AudioDeviceList.h"
#include "platform/audio/PcmOutput.h"
#include "support/TestAlsaDevices.h"

namespace {

using platform::AudioDevice;
using platform::AudioDeviceHint;
using platform::PcmDirection;

AudioDeviceHint Hint(const char* name, const char* direction = "", const char* description = "",
                     bool givesNothing = false) {
    // An empty direction stands for a device that does both, so it turns up in both lists.
    // givesNothing fills the last two fields alike, which makes the device silent for capture and
    // playback at once.
    return AudioDeviceHint{name, direction, description, givesNothing, givesNothing};
}

// The hints of a machine with a built-in card and the module's card, as ALSA lists them.
const std::vector<AudioDeviceHint> kTwoCards = {
    Hint("null", "", "Discard all samples (playback) or generate zero samples (capture)", true),
    Hint("default", "", "Default Audio Device"),
    Hint("sysdefault:CARD=PCH", "", "HDA Intel PCH, ALC892 Analog\nDefault Audio Device"),
    Hint("front:CARD=PCH,DEV=0", "Output", "HDA Intel PCH, ALC892 Analog\nFront output / input"),
    Hint("dsnoop:CARD=PCH,DEV=0", "Input", "HDA Intel PCH, ALC892 Analog\nDirect sample snooping device"),
    Hint("hw:CARD=PCH,DEV=0", "", "HDA Intel PCH, ALC892 Analog\nDirect hardware device without any conversions"),
    Hint("front:CARD=Audio,DEV=0", "", "XMOS USB Audio 2.0, USB Audio\nFront output / input"),
    Hint("sysdefault:CARD=Audio", "", "XMOS USB Audio 2.0, USB Audio\nDefault Audio Device"),
    Hint("dsnoop:CARD=Audio,DEV=0", "Input", "XMOS USB Audio 2.0, USB Audio\nDirect sample snooping device"),
    Hint("hw:CARD=Audio,DEV=0", "", "XMOS USB Audio 2.0, USB Audio\nDirect hardware device without any conversions"),
    Hint("plughw:CARD=Audio,DEV=0", "", "XMOS USB Audio 2.0, USB Audio\nHardware device with all software conversions"),
};

std::vector<std::string> PcmNames(const std::vector<AudioDevice>& devices) {
    std::vector<std::string> names;
    for (const AudioDevice& d : devices) names.push_back(d.pcmName);
    return names;
}

// The default device moves to the front and the others keep their order. Capture-only devices are
// left out. A bare hw device is not offered itself: its plughw form takes its place, unless that
// form is listed already.
TEST(AudioDeviceList, PlayableConvertingDevicesWithDefaultFirst) {
    struct Case {
        const char* what;
        std::vector<AudioDeviceHint> hints;
        std::vector<std::string> devices;
    };
    // In the first case the hw entry just disappears, since plughw for the same card and device
    // follows. In the second it is turned into plughw:CARD=USB,DEV=0. The null device stays in the
    // first case because its hint is not marked as giving nothing.
    const Case cases[] = {
        {"a card as the system lists it",
         {Hint("null"), Hint("pipewire"), Hint("default"), Hint("sysdefault:CARD=PCH"),
          Hint("front:CARD=PCH,DEV=0", "Output"), Hint("hw:CARD=PCH,DEV=0"), Hint("plughw:CARD=PCH,DEV=0"),
          Hint("dsnoop:CARD=PCH,DEV=0", "Input")},
         {"default", "null", "pipewire", "sysdefault:CARD=PCH", "front:CARD=PCH,DEV=0", "plughw:CARD=PCH,DEV=0"}},
        {"a bare hw device without its converting form listed",
         {Hint("hw:CARD=USB,DEV=0"), Hint("default", "Output")},
         {"default", "plughw:CARD=USB,DEV=0"}},
        {"capture-only devices only", {Hint("dsnoop:CARD=PCH,DEV=0", "Input"), Hint("mic", "Input")}, {}},
        {"no default device", {Hint("virt_out"), Hint("virt")}, {"virt_out", "virt"}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::PlaybackDevicesOf(c.hints), c.devices);
    }
}

// A full name is the first line of the description with the PCM name in brackets, which keeps
// devices of one card apart. One device of the module gets the module's plain name instead, while
// isDaq is true for each of the module's devices.
TEST(AudioDeviceList, EachDirectionListsItsOwnDevicesWithNamesThatTellThemApart) {
    struct Row {
        const char* pcm;
        const char* fullName;
        bool daq;
    };
    struct Case {
        PcmDirection direction;
        std::vector<Row> devices;
    };
    // Both lists come from kTwoCards. The PCH card has a hw hint but no plughw one, so the plughw
    // row stands in its place and takes over its description. The dsnoop devices are marked Input
    // and appear for capture alone.
    const Case cases[] = {
        {PcmDirection::Playback,
         {{"default", "Default Audio Device (default)", false},
          {"sysdefault:CARD=PCH", "HDA Intel PCH, ALC892 Analog (sysdefault:CARD=PCH)", false},
          {"front:CARD=PCH,DEV=0", "HDA Intel PCH, ALC892 Analog (front:CARD=PCH,DEV=0)", false},
          {"plughw:CARD=PCH,DEV=0", "HDA Intel PCH, ALC892 Analog (plughw:CARD=PCH,DEV=0)", false},
          {"front:CARD=Audio,DEV=0", "XMOS USB Audio 2.0, USB Audio (front:CARD=Audio,DEV=0)", true},
          {"sysdefault:CARD=Audio", "Tormelin-200", true},
          {"plughw:CARD=Audio,DEV=0", "XMOS USB Audio 2.0, USB Audio (plughw:CARD=Audio,DEV=0)", true}}},
        {PcmDirection::Capture,  // "null" captures nothing and plays into nothing
         {{"default", "Default Audio Device (default)", false},
          {"sysdefault:CARD=PCH", "HDA Intel PCH, ALC892 Analog (sysdefault:CARD=PCH)", false},
          {"dsnoop:CARD=PCH,DEV=0", "HDA Intel PCH, ALC892 Analog (dsnoop:CARD=PCH,DEV=0)", false},
          {"plughw:CARD=PCH,DEV=0", "HDA Intel PCH, ALC892 Analog (plughw:CARD=PCH,DEV=0)", false},
          {"front:CARD=Audio,DEV=0", "XMOS USB Audio 2.0, USB Audio (front:CARD=Audio,DEV=0)", true},
          {"sysdefault:CARD=Audio", "Tormelin-200", true},
          {"dsnoop:CARD=Audio,DEV=0", "XMOS USB Audio 2.0, USB Audio (dsnoop:CARD=Audio,DEV=0)", true},
          {"plughw:CARD=Audio,DEV=0", "XMOS USB Audio 2.0, USB Audio (plughw:CARD=Audio,DEV=0)", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction == PcmDirection::Capture ? "capture" : "playback");
        const std::vector<AudioDevice> devices = platform::AudioDevicesOf(kTwoCards, c.direction);
        // Stops the test on a different size, since the loop indexes both lists together.
        ASSERT_EQ(devices.size(), c.devices.size());
        for (size_t i = 0; i < devices.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(devices[i].pcmName, c.devices[i].pcm);
            EXPECT_EQ(devices[i].fullName, c.devices[i].fullName);
            EXPECT_EQ(devices[i].isDaq, c.devices[i].daq);
        }
    }
}

// The name goes to sysdefault if the module has one, then to plughw, whatever their order in the
// hints. Only when neither exists does the first device of the module get it, even one that does
// not convert.
TEST(AudioDeviceList, TheModuleNameGoesToOneConvertingDeviceOfTheModule) {
    struct Case {
        const char* what;
        std::vector<AudioDeviceHint> hints;
        const char* named;  // the PCM named "Tormelin-200"; "" for none
    };
    // In the first case front comes first in the hints, but the plughw made from hw still wins. In
    // the last, a PCH card whose description lacks the word USB does not count as the module.
    const Case cases[] = {
        {"its hardware device only: the converting form stands for it",
         {Hint("front:CARD=Audio,DEV=0", "", "XMOS USB Audio\nFront"),
          Hint("hw:CARD=Audio,DEV=0", "", "XMOS USB Audio\nhw")},
         "plughw:CARD=Audio,DEV=0"},
        {"its default device before its converting hardware device",
         {Hint("plughw:CARD=Audio,DEV=0", "", "XMOS USB Audio"), Hint("sysdefault:CARD=Audio", "", "XMOS USB Audio")},
         "sysdefault:CARD=Audio"},
        {"no converting device: the first of the module's",
         {Hint("null"), Hint("dsnoop:CARD=Audio,DEV=0", "", "XMOS USB Audio"),
          Hint("front:CARD=Audio,DEV=0", "", "XMOS USB Audio")},
         "dsnoop:CARD=Audio,DEV=0"},
        {"no module", {Hint("sysdefault:CARD=PCH", "", "XMOS Audio")}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<AudioDevice> devices = platform::AudioDevicesOf(c.hints, PcmDirection::Capture);
        const auto named = std::count_if(devices.begin(), devices.end(),
                                         [](const AudioDevice& d) { return d.fullName == platform::kDaqDeviceName; });
        // An empty name in the case means that no device may carry the module's name. Counting
        // also catches two devices sharing it.
        EXPECT_EQ(named, *c.named ? 1 : 0);
        for (const AudioDevice& d : devices) {
            if (d.pcmName == c.named) {
                EXPECT_EQ(d.fullName, platform::kDaqDeviceName);
            }
        }
    }
}

TEST(AudioDeviceList, TheSystemListHoldsTheDefinedDevicesWithTheirDescriptions) {
    // Must come before the list is read, as the names below are defined by the test configuration.
    testing_support::UseTestAlsaDevices();
    for (PcmDirection direction : {PcmDirection::Playback, PcmDirection::Capture}) {
        const std::vector<AudioDevice> devices = platform::SystemAudioDevices(direction);
        const std::vector<std::string> names = PcmNames(devices);
        // An empty list ends the test here, because front() needs an element.
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names.front(), "default");
        for (const char* pcm : {"virt_in", "virt", "module", "sensor"})
            EXPECT_NE(std::find(names.begin(), names.end(), pcm), names.end()) << pcm;
        // The file device without a capture file ends in "null", which captures nothing.
        const bool listed = std::find(names.begin(), names.end(), "virt_out") != names.end();
        // Expected in the playback list and missing from the capture list, so one comparison
        // covers both directions.
        EXPECT_EQ(listed, direction == PcmDirection::Playback);
        EXPECT_EQ(std::find(names.begin(), names.end(), "null"), names.end()) << "null gives nothing either way";
        for (const AudioDevice& d : devices) {
            EXPECT_EQ(d.isDaq, d.pcmName == "module") << d.pcmName;
            if (d.pcmName == "module") {
                EXPECT_EQ(d.fullName, platform::kDaqDeviceName);
            } else if (d.pcmName == "sensor") {
                // The usual form for a described device: description, then PCM name in brackets.
                EXPECT_EQ(d.fullName, std::string(testing_support::kTestSensorDescription) + " (sensor)");
            } else if (d.pcmName.rfind("virt", 0) == 0) {
                // The prefix test takes in virt, virt_in and virt_out. With no description to
                // show, the PCM name stands alone, without brackets.
                EXPECT_EQ(d.fullName, d.pcmName);  // no description
            }
        }
    }
    // Same names in the same order, so a position in one list is valid in the other.
    EXPECT_EQ(platform::PlaybackDeviceNames(), PcmNames(platform::SystemAudioDevices(PcmDirection::Playback)));
    // Through the plugins to the end of each side: a file written or read on the way gives something.
    struct Row {
        const char* pcm;
        bool captures, plays;
    };
    // The two answers are independent: virt_out plays into a file but captures nothing, while null
    // does neither.
    for (const Row& r : {Row{"null", false, false}, Row{"virt_out", false, true}, Row{"virt_in", true, true},
                         Row{"virt", true, true}, Row{"default", true, true}}) {
        SCOPED_TRACE(r.pcm);
        // The functions report silence and the rows say what works, hence the negation.
        EXPECT_EQ(platform::PcmCapturesNothing(r.pcm), !r.captures);
        EXPECT_EQ(platform::PcmPlaysNothing(r.pcm), !r.plays);
    }
}

}  // namespace
