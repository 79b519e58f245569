// A Real Time run of the frame on the test run's JACK dummy server: its capture ports are
// silent, so the run captures silence, frame for frame; a test client's sine played into the
// first input is analysed at its frequency and level.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <thread>

#include "analysis/ScalingSettings.h"
#include "analysis/TSmoothing.h"
#include "analysis/TSpectralData.h"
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

// A 1 kHz sine of amplitude 0.5 into in_1, 8192 points under the flat-top window: the left
// spectrum peaks within half a bin of 1000 Hz at -6.02 dB of full scale.
TEST_F(RealPortRunFixture, ASinePlayedIntoTheFirstInputIsAnalysedAtItsFrequencyAndLevel) {
    const std::string server = jack_test::FixtureServer();
    ASSERT_FALSE(server.empty()) << "no JACK server for this run";
    MakeFrame(kDriverCallback, 0);
    constexpr int kPoints = 8192;
    FftSettings& fft = frame->m_FftSettings;
    fft.FFTsize = kPoints;
    fft.SmoothingWindow = kWindowFlattop;
    fft.SmoothingWindowR = kWindowFlattop;
    fft.AverageBlocks = 1;
    for (ScalingSettings& scaling : frame->m_Scaling) scaling.AmpScaleType = kAmpScaleDb;
    TSoundInput* input = Start();
    ASSERT_NE(input, nullptr);
    auto* port = static_cast<TASIOSoundPort*>(input->GetAsioPort());
    ASSERT_NE(port, nullptr);

    jack_test::SignalClient player(server, 1, [](int, uint64_t frame) {
        return float(0.5 * std::sin(2.0 * std::numbers::pi * 1000.0 * double(frame) / 48000.0));
    });
    ASSERT_TRUE(player.IsReady());
    const InputRingBuffer* ring = input->GetRing();
    ASSERT_TRUE(player.Connect(player.OutputName(0), port->GetClientPortName(kSoundInput, 0)));
    // Blocks analysed once two whole blocks have arrived after the connection took.
    const uint64_t connected = ring->GetFramesWritten() + 4 * 256;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    int32_t blocksThen = -1;
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
        timers.Advance(10);
        if (blocksThen < 0 && ring->GetFramesWritten() > connected + 2 * kPoints) blocksThen = frame->m_BlocksAnalysed;
        if (blocksThen >= 0 && frame->m_BlocksAnalysed > blocksThen + 2) break;
    }
    ASSERT_GT(frame->m_BlocksAnalysed, blocksThen + 2) << "no block analysed after the connection";

    const TSpectralData& left = *frame->m_Chain.Spectrum(0);
    unsigned peak = 1;
    for (unsigned k = 1; k < kPoints / 2 - 1; ++k)
        if (left.GetValue(k, false) > left.GetValue(peak, false)) peak = k;
    const double binHz = 48000.0 / kPoints;
    EXPECT_LE(std::fabs(peak * binHz - 1000.0), binHz / 2) << peak;
    EXPECT_NEAR(left.GetValue(peak, false), -6.02, 0.1);
    Stop();
}

}  // namespace
