// A Real Time run of the frame on real sound ports: the test ALSA devices' capture file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/CMainFrame.h"
#include "app/FrameFixture.h"
#include "audio/InputRingBuffer.h"
#include "audio/RingTestSupport.h"
#include "audio/TSoundInput.h"
#include "platform/audio/AudioDeviceList.h"
#include "platform/audio/BufferHandOver.h"
#include "support/FakeTimerService.h"
#include "support/QtTestApp.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestAlsaDevices.h"
#include "wavedata/TWaveFile.h"

namespace {

// The threads of this process.
size_t ThreadCount() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

int32_t CaptureDeviceNumber(const char* pcm) {
    const auto devices = platform::SystemAudioDevices(platform::PcmDirection::Capture);
    for (size_t i = 0; i < devices.size(); ++i)
        if (devices[i].pcmName == pcm) return int32_t(i);
    return -1;
}

class RealPortRunTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        testing_support::UseTestAlsaDevices();
        testing_support::QtTestApp();
    }
    void MakeFrame() {
        frame = std::make_unique<CMainFrame>();
        for (const auto& folder : frame->m_DataPaths.Folders) std::filesystem::create_directories(folder);
        frame->m_OperatingMode = kModeRealTime;
        frame->m_FftSettings.FFTsize = 1024;
        frame->m_FftSettings.DecimationRatio = 1;
        frame->m_FftSettings.Format.Set(48000, 2, 2, false);
    }
    void TearDown() override {
        frame.reset();
        FrameFixture::TearDown();
    }

    testing_support::FakeTimerClock timers;
    testing_support::ScriptedMessageBoxPresenter boxes;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(RealPortRunTest, RealTimeRunOnTheAlsaTestDeviceCapturesAndStopsItsThread) {
    const TWaveFormat format(48000, 2, 2);
    const auto raw = ring_test::NumberedFrames(0, 20 * 4096, format);
    {
        std::ofstream input(testing_support::TestAlsaCaptureFile(), std::ios::binary | std::ios::trunc);
        input.write(reinterpret_cast<const char*>(raw.data()), std::streamsize(raw.size()));
    }
    MakeFrame();
    frame->m_Device.SoundCardDriverMode = kDriverWaveAudio;
    frame->m_Device.InputDeviceIndex = CaptureDeviceNumber("virt_in");
    ASSERT_GE(frame->m_Device.InputDeviceIndex, 0);
    frame->DeleteSoundPorts();
    // A thread started and ended first: a sanitizer's own helper thread, which the first thread
    // of the process starts, is then counted before the run too.
    std::thread([] {}).join();
    const size_t threadsBefore = ThreadCount();

    frame->StartInput();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
    ASSERT_EQ(frame->m_bRunning, 1);
    ASSERT_TRUE(frame->IsTimerSet(kAcquisitionTimer));
    timers.Advance(10);
    EXPECT_EQ(timers.Fired(), (std::vector<std::pair<int, long long>>{{kAcquisitionTimer, 10}}));
    TSoundInput* input = frame->m_Device.m_PSoundIn;
    ASSERT_NE(input, nullptr);
    ASSERT_TRUE(input->GetWaveAudioInput()->IsInputStarted());
    EXPECT_GT(ThreadCount(), threadsBefore);  // the capture thread

    // The captured frames reach the ring and the real-time buffer.
    const InputRingBuffer* ring = input->GetRing();
    for (int i = 0; i < 100000 && ring->GetFramesWritten() < 4096; ++i) platform::PumpHandOvers();
    EXPECT_GE(ring->GetFramesWritten(), 4096u);

    frame->StopInput();
    EXPECT_EQ(frame->m_bRunning, 0);
    EXPECT_FALSE(frame->IsTimerSet(kAcquisitionTimer));
    EXPECT_FALSE(input->GetWaveAudioInput()->IsInputStarted());
    EXPECT_EQ(ThreadCount(), threadsBefore);
    ASSERT_NE(frame->m_pWaveFile, nullptr);
    EXPECT_GE(frame->m_pWaveFile->GetLength(), 4096u);
    EXPECT_EQ(platform::PumpHandOvers(), 0);  // nothing arrives after the stop
}

}  // namespace
