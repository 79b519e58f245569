#include <gtest/gtest.h>

#include <string>

#include "platform/audio/JackDriverHost.h"

namespace {

TEST(JackDriverHost, FindsTheAlsaCardThatAPortAliasNames) {
    struct Case {
        const char* alias;
        const char* card;
    };
    const Case cases[] = {
        {"alsa_pcm:hw:1:out1", "1"},
        {"alsa_pcm:hw:1,0:out2", "1"},
        {"alsa_pcm:hw:CARD=Audio,DEV=0:out3", "Audio"},
        {"alsa_pcm:hw:USB:in1", "USB"},
        {"alsa_pcm:plughw:2,0:out1", "2"},
        {"dummy_pcm:dummy:out1", ""},   // the dummy backend's ports name no card
        {"alsa_pcm:default:out1", ""},  // a device that is no card of its own
        {"alsa_pcm:out1", ""},
        {"system:capture_1", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::AlsaCardOfJackAlias(c.alias), c.card) << c.alias;
}

TEST(JackDriverHost, ListsTheServerTheEnvironmentNamesElseDefault) {
    platform::JackDriverHost host;
    ::setenv("JACK_DEFAULT_SERVER", "bench-7", 1);
    EXPECT_EQ(host.ListDrivers(), std::vector<std::string>{"bench-7"});
    ::unsetenv("JACK_DEFAULT_SERVER");
    EXPECT_EQ(host.ListDrivers(), std::vector<std::string>{"default"});
    // No server of that name runs: the probe says so, and no server is started for it.
    platform::DriverProbe probe;
    EXPECT_FALSE(host.Probe("quorvex-no-such-server", &probe));
    EXPECT_EQ(host.Open("quorvex-no-such-server", "quorvex", nullptr), nullptr);
}

}  // namespace
