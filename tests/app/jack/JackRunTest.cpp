// A Real Time run of the frame on the test run's JACK dummy server (its capture ports are
// silent, so the run captures silence, frame for frame).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/CMainFrame.h"
#include "app/FrameFixture.h"
#include "audio/InputRingBuffer.h"
#include "audio/TASIOSoundPort.h"
#include "audio/TSoundInput.h"
#include "audio/jack/JackTestSupport.h"
#include "support/FakeTimerService.h"
#include "support/QtTestApp.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "wavedata/TWaveFile.h"

namespace {

using namespace std::chrono_literals;

class JackRunTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        server = jack_test::FixtureServer();
        ASSERT_FALSE(server.empty()) << "no JACK server for this run";
        testing_support::QtTestApp();
    }
    void TearDown() override {
        frame.reset();
        FrameFixture::TearDown();
    }

    std::string server;
    testing_support::FakeTimerClock timers;
    testing_support::ScriptedMessageBoxPresenter boxes;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(JackRunTest, RealTimeRunStartsTheClientAndStopsIt) {
    frame = std::make_unique<CMainFrame>();
    for (const auto& folder : frame->m_DataPaths.Folders) std::filesystem::create_directories(folder);
    frame->m_OperatingMode = kModeRealTime;
    frame->m_FftSettings.FFTsize = 1024;
    frame->m_FftSettings.DecimationRatio = 1;
    frame->m_FftSettings.Format.Set(48000, 2, 2, false);
    frame->m_Device.SoundCardDriverMode = kDriverCallback;
    frame->m_Device.InputDeviceIndex = 0;
    frame->DeleteSoundPorts();

    frame->StartInput();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
    ASSERT_EQ(frame->m_bRunning, 1);
    ASSERT_TRUE(frame->IsTimerSet(kAcquisitionTimer));
    timers.Advance(10);
    EXPECT_EQ(timers.Fired(), (std::vector<std::pair<int, long long>>{{kAcquisitionTimer, 10}}));
    TSoundInput* input = frame->m_Device.m_PSoundIn;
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

    frame->StopInput();
    EXPECT_EQ(frame->m_bRunning, 0);
    EXPECT_FALSE(frame->IsTimerSet(kAcquisitionTimer));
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
