// A Real Time run of the frame on the test run's JACK dummy server (its capture ports are
// silent, so the run captures silence, frame for frame).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/RealPortRunFixture.h"
#include "audio/InputRingBuffer.h"
#include "audio/TASIOSoundPort.h"
#include "audio/jack/JackTestSupport.h"
#include "wavedata/TWaveFile.h"

namespace {

using namespace std::chrono_literals;

TEST_F(RealPortRunFixture, RealTimeRunOnTheJackServerStartsTheClientAndStopsIt) {
    ASSERT_FALSE(jack_test::FixtureServer().empty()) << "no JACK server for this run";
    MakeFrame(kDriverCallback, 0);
    TSoundInput* input = Start();
    ASSERT_NE(input, nullptr);
    auto* port = static_cast<TASIOSoundPort*>(input->GetAsioPort());
    ASSERT_NE(port, nullptr);
    EXPECT_TRUE(port->IsStarted());
    EXPECT_TRUE(port->IsInputStarted());

    // The driver's callback fills the ring; the GUI side hands the frames to the recording.
    const InputRingBuffer* ring = input->GetRing();
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (ring->GetFramesWritten() < 4800 && std::chrono::steady_clock::now() < deadline) {
        port->ServiceBuffers();
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_GE(ring->GetFramesWritten(), 4800u);

    Stop();
    EXPECT_FALSE(port->IsStarted());
    EXPECT_FALSE(port->IsInputStarted());
    // Every captured frame is in the real-time buffer, and the callback captures no more.
    const uint64_t captured = ring->GetFramesWritten();
    ASSERT_NE(frame->m_pWaveFile, nullptr);
    EXPECT_EQ(frame->m_pWaveFile->GetLength(), captured);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(ring->GetFramesWritten(), captured);
}

}  // namespace
