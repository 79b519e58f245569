// The callback-driver port on a real JACK server (the test run's dummy server): what the
// output plays comes back through a connection from out_1 to in_1.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "audio/CallbackPortSupport.h"
#include "audio/jack/JackTestSupport.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(JackServer, ALoopFromTheOutputToTheInputBringsTheSignalBackOnePeriodLate) {
    const std::string server = jack_test::FixtureServer();
    ASSERT_FALSE(server.empty()) << "no JACK server for this run";
    const TWaveFormat format(48000, 2, 2);
    // Two seconds of silence, for the loop to be connected before the tone begins (a busy
    // machine can take its time), then one second of 1 kHz at half the full scale.
    constexpr uint32_t kSilence = 96000, kTone = 48000;
    auto source = callback_test::Source(kSilence + kTone, 2, [](uint32_t f, unsigned) {
        return f < kSilence ? 0.0 : std::round(16384.0 * std::sin(2 * kPi * 1000.0 * (f - kSilence) / 48000.0));
    });
    TSoundInput in(0, kAsioPort);
    TSoundOutput out(0, kAsioPort);
    ASSERT_TRUE(in.Open(format));
    ASSERT_TRUE(out.Open(format));
    ASSERT_TRUE(in.PrepareBuffers(nullptr, 4096));
    ASSERT_TRUE(out.SetSource(source.get(), false, 0, -1));
    ASSERT_TRUE(in.Start());  // both directions, from the same period on
    TASIOSoundPort& port = callback_test::Port(in);
    jack_test::SignalClient helper(server, 0, {});
    ASSERT_TRUE(helper.IsReady());
    ASSERT_TRUE(helper.Connect(port.GetClientPortName(kSoundOutput, 0), port.GetClientPortName(kSoundInput, 0)));
    const uint64_t connectedAt = port.GetFramesDelivered();
    ASSERT_LT(connectedAt + 4800, kSilence) << "the loop was connected only after the tone had begun";

    const int32_t wanted = kSilence + kTone + 4800;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (in.GetFilledCount() < wanted && std::chrono::steady_clock::now() < deadline) {
        port.ServiceBuffers();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    in.Stop();
    out.Stop();
    ASSERT_GE(in.GetFilledCount(), wanted);
    std::vector<float> got(wanted);
    ASSERT_TRUE(in.Read(0, wanted, got.data(), nullptr));

    // Normalised cross-correlation of what came back with what was played.
    std::vector<double> played(wanted, 0.0);
    for (uint32_t f = 0; f < kSilence + kTone; ++f) played[f] = source->ReadSample(f, 0, false);
    int bestLag = -1;
    double best = -2;
    for (int lag = 0; lag <= 1024; ++lag) {
        double cross = 0, energyGot = 0, energyPlayed = 0;
        // Both are silent up to the tone's start; the sums begin shortly before it.
        for (int32_t n = int32_t(kSilence) - 1024 + lag; n < wanted; ++n) {
            cross += got[n] * played[n - lag];
            energyGot += double(got[n]) * got[n];
            energyPlayed += played[n - lag] * played[n - lag];
        }
        const double r = cross / std::sqrt(energyGot * energyPlayed);
        if (r > best) {
            best = r;
            bestLag = lag;
        }
    }
    EXPECT_EQ(bestLag, 256);
    EXPECT_GT(best, 0.9999);

    // The tone well inside its second: its frequency and level.
    const std::vector<float> tone(got.begin() + kSilence + 256 + 4800, got.begin() + kSilence + 256 + kTone - 4800);
    EXPECT_NEAR(jack_test::ZeroCrossingFrequency(tone, 48000), 1000.0, 0.1);
    EXPECT_NEAR(jack_test::SineLevelDb(tone, 32768), -6.02, 0.05);
    EXPECT_EQ(port.GetUnderruns(), 0u);
}

}  // namespace
