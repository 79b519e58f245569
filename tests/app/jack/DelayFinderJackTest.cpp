// The delay finder in a Real Time run on the test run's JACK dummy server: a test client plays
// noise into in_1 and the same noise 240 frames (5 ms) later into in_2, and the window reads the
// delay from the capture ring.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>

#include "app/RealPortRunFixture.h"
#include "audio/TASIOSoundPort.h"
#include "audio/jack/JackTestSupport.h"
#include "support/FrameRecordsAccess.h"
#include "utilities/TDelayFinder.h"

namespace {

using namespace std::chrono_literals;

// Noise in [-0.5, 0.5) that depends only on the frame: the same frame sounds the same on
// either port, whenever the port was connected.
float HashNoise(int64_t frame) {
    uint64_t x = uint64_t(frame) + 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    return float(double(x >> 11) / double(1ull << 53)) - 0.5f;
}

TEST_F(RealPortRunFixture, TheDelayFinderReadsTheDelayBetweenTwoLiveInputs) {
    const std::string server = jack_test::FixtureServer();
    ASSERT_FALSE(server.empty()) << "no JACK server for this run";
    MakeFrame(kDriverCallback, 0);
    RecordsOf(*frame).m_DelayFinderSettings.MaxDelayMsec = 100;
    TSoundInput* input = Start();
    ASSERT_NE(input, nullptr);
    auto* port = static_cast<TASIOSoundPort*>(input->GetAsioPort());
    ASSERT_NE(port, nullptr);
    frame->OnDelayFinder();
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pDelayFinder, nullptr);

    constexpr int64_t kLate = 240;
    jack_test::SignalClient player(
        server, 2, [](int p, uint64_t f) { return HashNoise(p == 0 ? int64_t(f) : int64_t(f) - kLate); });
    ASSERT_TRUE(player.IsReady());
    for (int c = 0; c < 2; ++c)
        ASSERT_TRUE(player.Connect(player.OutputName(c), port->GetClientPortName(kSoundInput, c)));
    // Measured once the ring holds only frames from after both connections.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline &&
           std::fabs(RecordsOf(*frame).m_Utilities.m_pDelayFinder->GetDelayInUnits() + 5.0f) > 0.0005f) {
        std::this_thread::sleep_for(10ms);
        timers.Advance(10);
    }
    EXPECT_FLOAT_EQ(RecordsOf(*frame).m_Utilities.m_pDelayFinder->GetDelayInUnits(), -5.0f);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pDelayFinder->DisplayText(), "-5.000 msec");
    frame->OnDelayFinder();
    Stop();
}

}  // namespace
