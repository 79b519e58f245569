/*
 * Runs PlaybackDevicesOf on tables of device names with their direction hints and compares the
 * names it returns, order included, so no sound hardware is needed.
 */
#include <gtest/gtest.h>

#include "platform/audio/PlaybackDeviceList.h"

namespace {

using platform::AudioDeviceHint;

TEST(PlaybackDeviceList, PlayableConvertingDevicesWithDefaultFirst)
{
    struct Case {
        const char* what;
        std::vector<AudioDeviceHint> hints;
        std::vector<std::string> devices;
    };
    // An empty direction counts as playable, "Input" drops the device, and "default" moves to the
    // front while the rest keep their order. A bare "hw:" name gives way to its "plughw:" form,
    // which is added if not listed but must not appear twice.
    const Case cases[] = {
        {"a card as the system lists it",
         {{"null", ""}, {"pipewire", ""}, {"default", ""}, {"sysdefault:CARD=PCH", ""},
          {"front:CARD=PCH,DEV=0", "Output"}, {"hw:CARD=PCH,DEV=0", ""}, {"plughw:CARD=PCH,DEV=0", ""},
          {"dsnoop:CARD=PCH,DEV=0", "Input"}},
         {"default", "null", "pipewire", "sysdefault:CARD=PCH", "front:CARD=PCH,DEV=0", "plughw:CARD=PCH,DEV=0"}},
        {"a bare hw device without its converting form listed",
         {{"hw:CARD=USB,DEV=0", ""}, {"default", "Output"}},
         {"default", "plughw:CARD=USB,DEV=0"}},
        {"capture-only devices only", {{"dsnoop:CARD=PCH,DEV=0", "Input"}, {"mic", "Input"}}, {}},
        {"no default device", {{"virt_out", ""}, {"virt", ""}}, {"virt_out", "virt"}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::PlaybackDevicesOf(c.hints), c.devices);
    }
}

}  // namespace
