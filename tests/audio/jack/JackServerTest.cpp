// The callback-driver port on real JACK servers: the test run's dummy server with 8 capture
// and 2 playback ports, a client of the test's own playing into the program's inputs, and a
// server the test starts and ends itself.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/CallbackPortSupport.h"
#include "audio/jack/JackTestSupport.h"
#include "audio/jack/OwnJackServer.h"
#include "support/RunProgram.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestTempDir.h"
#include "wavedata/TWaveFile.h"

namespace {

using namespace std::chrono_literals;
constexpr double kPi = 3.14159265358979323846;

// Calls the port's GUI side every 10 ms, as its timer does, until `done` or the time is up.
template <typename Done>
bool ServeUntil(TASIOSoundPort& port, Done done, std::chrono::seconds limit = 60s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        port.ServiceBuffers();
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class JackServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        server = jack_test::FixtureServer();
        ASSERT_FALSE(server.empty()) << "no JACK server for this run";
    }
    std::string server;
};

TEST_F(JackServerTest, ListsTheServerWithAnEntryPerFurtherCapturePair) {
    TSoundInput in(0, kAsioPort);
    const TASIOSoundPort& port = callback_test::Port(in);
    ASSERT_EQ(port.GetEntryCount(), 4);
    const std::string base = "JACK server " + server;
    const char* const pairs[] = {" (1/2)", " (3/4)", " (5/6)", " (7/8)"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const AsioDeviceEntry& e = *port.GetEntry(i);
        EXPECT_TRUE(e.isValid);
        EXPECT_EQ(e.asioDriverName, server);
        EXPECT_EQ(e.deviceName, base + pairs[i]);
        EXPECT_EQ(e.numInputChannels, 8);
        EXPECT_EQ(e.numOutputChannels, i == 0 ? 2 : 0);
        EXPECT_EQ(e.firstChannel, 2 * i);
        EXPECT_EQ(e.preferredBufferSize, 256);
        EXPECT_EQ(std::vector<double>(e.supportedFrequencies, e.supportedFrequencies + e.numSupportedFrequencies),
                  (std::vector<double>{8000, 12000, 16000, 24000, 48000}));
        EXPECT_FALSE(e.isDaq);
    }
    EXPECT_STREQ(port.GetEntry(0)->channelInfos[9].name, "playback_2");
}

TEST_F(JackServerTest, ARampThroughEverySixteenBitValueIsRecordedFrameForFrame) {
    testing_support::TestTempDir dir;
    const TWaveFormat format(48000, 2, 2);
    // Every 16-bit value in turn; the right channel half a ramp ahead of the left one.
    const auto ramp = [](int port, uint64_t frame) {
        return float(int64_t((frame + uint64_t(port) * 32768) % 65536) - 32768) / 32768.0f;
    };
    jack_test::SignalClient player(server, 2, ramp);
    ASSERT_TRUE(player.IsReady());
    TWaveFile target(format, false, dir.Path().string());  // a recording on disk
    TSoundInput in(0, kAsioPort);
    ASSERT_TRUE(in.Open(format));
    ASSERT_TRUE(in.PrepareBuffers(&target, 4096));
    ASSERT_TRUE(in.Start());
    TASIOSoundPort& port = callback_test::Port(in);
    ASSERT_TRUE(player.Connect(player.OutputName(0), port.GetClientPortName(kSoundInput, 0)));
    ASSERT_TRUE(player.Connect(player.OutputName(1), port.GetClientPortName(kSoundInput, 1)));
    // Thirty seconds of audio, however long the server takes for them on a loaded machine.
    const uint64_t wanted = 48000u * 30;
    ServeUntil(
        port, [&] { return port.GetFramesDelivered() >= wanted; }, 300s);
    in.Stop();

    const uint64_t delivered = port.GetFramesDelivered();
    EXPECT_EQ(port.GetOverflows(), 0u);
    EXPECT_GE(delivered, wanted);
    ASSERT_EQ(target.GetLength(), delivered);
    const std::string saved = dir.File("ramp.wav");
    target.SetFileName(saved);
    ASSERT_TRUE(target.Save());

    // sox counts the frames of the file as written.
    EXPECT_EQ(testing_support::SoxFrameCount(saved, dir.File("count.txt")), static_cast<long long>(delivered));

    // Each channel is silent until the player's connection took, then the ramp through the
    // capture path's DC filter, written out here, to the last frame.
    TWaveFile recorded(saved, TWaveFile::kMemoryMode, false, dir.Path().string());
    ASSERT_FALSE(recorded.m_bError);
    ASSERT_EQ(recorded.GetLength(), delivered);
    for (int channel = 0; channel < 2; ++channel) {
        SCOPED_TRACE(channel);
        uint32_t onset = 0;
        while (onset < recorded.GetLength() && recorded.ReadSample(onset, channel, false) == 0) ++onset;
        ASSERT_LT(onset, 48000u) << "the ramp arrived late";
        int64_t value = int64_t(recorded.ReadSample(onset, channel, false));  // the filter passes it unchanged
        callback_test::DcBlock filter;
        uint32_t mismatches = 0, first = 0;
        for (uint32_t f = onset; f < recorded.GetLength(); ++f) {
            const float expected = float(filter(double(value)));
            if (recorded.ReadSample(f, channel, false) != expected && mismatches++ == 0) first = f;
            value = value == 32767 ? -32768 : value + 1;
        }
        EXPECT_EQ(mismatches, 0u) << "first at frame " << first << "; " << port.GetXruns() << " xruns";
    }
}

TEST_F(JackServerTest, At8000HzAToneOf1kHzIsCapturedAt1kHz) {
    jack_test::SignalClient player(server, 1, [](int, uint64_t frame) {
        return float(0.5 * std::sin(2 * kPi * 1000.0 * double(frame) / 48000.0));
    });
    ASSERT_TRUE(player.IsReady());
    TSoundInput in(0, kAsioPort);
    ASSERT_TRUE(in.Open(TWaveFormat(8000, 2, 2)));
    ASSERT_TRUE(in.CheckFormat(TWaveFormat(8000, 2, 2)));
    ASSERT_TRUE(in.PrepareBuffers(nullptr, 1024));
    ASSERT_TRUE(in.Start());
    TASIOSoundPort& port = callback_test::Port(in);
    EXPECT_EQ(port.GetDecimationFactor(), 6);
    ASSERT_TRUE(player.Connect(player.OutputName(0), port.GetClientPortName(kSoundInput, 0)));
    const uint64_t connected = port.GetFramesDelivered();
    ASSERT_TRUE(ServeUntil(port, [&] { return port.GetFramesDelivered() > connected + 16000; }));
    in.Stop();
    const std::vector<float> got = callback_test::Captured(in, 0);
    const std::vector<float> tone(got.end() - 8000, got.end());  // the last second
    EXPECT_NEAR(jack_test::ZeroCrossingFrequency(tone, 8000), 1000.0, 0.1);
    EXPECT_NEAR(jack_test::SineLevelDb(tone, 32768), -6.02, 0.1);
}

TEST(JackServerOfItsOwn, AServerThatShutsDownStopsTheRunWithAMessage) {
    testing_support::ScriptedMessageBoxPresenter boxes;
    const std::string name = "quorvex-shutdown-" + std::to_string(getpid());
    jack_test::OwnJackServer jackd(name);
    ASSERT_TRUE(jackd.Failure().empty()) << jackd.Failure();

    TSoundInput in(0, kAsioPort);
    ASSERT_TRUE(in.Open(TWaveFormat(48000, 2, 2)));
    ASSERT_TRUE(in.PrepareBuffers(nullptr, 1024));
    ASSERT_TRUE(in.Start());
    TASIOSoundPort& port = callback_test::Port(in);
    ASSERT_TRUE(ServeUntil(port, [&] { return port.GetFramesDelivered() > 4800; }));
    jackd.Stop();
    ASSERT_TRUE(ServeUntil(port, [&] { return !port.IsInputStarted(); }));
    EXPECT_FALSE(port.IsDriverLoaded());
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"SoundIO - The JACK server \"" + name +
                                                      "\" has shut down. The run was stopped."});
    // With the server gone the port opens nothing.
    EXPECT_FALSE(in.Open(TWaveFormat(48000, 2, 2)));

    // A server that goes with a client still on it leaves that client's semaphore behind.
    const std::string leftover = "jack_sem." + std::to_string(getuid()) + "_" + name + "_";
    for (const auto& file : std::filesystem::directory_iterator("/dev/shm"))
        if (file.path().filename().string().rfind(leftover, 0) == 0) std::filesystem::remove(file.path());
}

// A server that ends at once on its first starts (as one that finds the machine's registry of
// servers full for a moment, on a machine shared with other runs) is started again until it
// answers.
TEST(JackServerOfItsOwn, AServerThatEndsAtOnceIsStartedAgainUntilItAnswers) {
    testing_support::TestTempDir dir;
    const std::string count = dir.File("starts");
    const std::string standIn = dir.File("jackd-late");
    std::ofstream(standIn) << "#!/bin/sh\n"
                           << "n=$(cat '" << count << "' 2>/dev/null || echo 0)\n"
                           << "echo $((n + 1)) > '" << count << "'\n"
                           << "if [ \"$n\" -lt 2 ]; then echo 'Too many servers already active' >&2; exit 255; fi\n"
                           << "exec /usr/bin/jackd \"$@\"\n";
    std::filesystem::permissions(standIn, std::filesystem::perms::owner_all);
    const std::string name = "quorvex-late-" + std::to_string(getpid());
    jack_test::OwnJackServer jackd(name, {}, standIn);
    EXPECT_TRUE(jackd.Failure().empty()) << jackd.Failure();
    std::ifstream starts(count);
    std::string n;
    std::getline(starts, n);
    EXPECT_EQ(n, "3");
}

}  // namespace
