#pragma once
// A frame that acquires from the system's sound ports (the test ALSA devices or a JACK server):
// its data folders exist, its window timers are the test's, message boxes are answered by the
// test. Real Time mode, 48000 Hz stereo 16-bit, blocks of 1024 frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/FrameFixture.h"
#include "audio/TSoundInput.h"
#include "support/FakeTimerService.h"
#include "support/FrameRecordsAccess.h"
#include "support/QtTestApp.h"
#include "support/ScriptedMessageBoxPresenter.h"

class RealPortRunFixture : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        testing_support::QtTestApp();
    }
    void TearDown() override {
        frame.reset();
        FrameFixture::TearDown();
    }

    // The frame, for input device `device` of driver kind `driver`, with no port made yet.
    void MakeFrame(int32_t driver, int32_t device) {
        frame = std::make_unique<CMainFrame>();
        for (const auto& folder : RecordsOf(*frame).m_DataPaths.Folders) std::filesystem::create_directories(folder);
        RecordsOf(*frame).m_OperatingMode = kModeRealTime;
        RecordsOf(*frame).m_FftSettings.FFTsize = 1024;
        RecordsOf(*frame).m_FftSettings.DecimationRatio = 1;
        RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 2, false);
        RecordsOf(*frame).m_Device.SoundCardDriverMode = driver;
        RecordsOf(*frame).m_Device.InputDeviceIndex = device;
        frame->DeleteSoundPorts();
    }
    // Starts the run: it runs without a word, its poll every 10 ms. The input port, or null.
    TSoundInput* Start() {
        frame->StartInput();
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
        EXPECT_TRUE(frame->IsTimerSet(kAcquisitionTimer));
        timers.Advance(10);
        EXPECT_EQ(timers.Fired(), (std::vector<std::pair<int, long long>>{{kAcquisitionTimer, 10}}));
        return RecordsOf(*frame).m_Run.m_bRunning ? RecordsOf(*frame).m_SoundPorts.Input() : nullptr;
    }
    // Stops the run: the flag and the poll are off.
    void Stop() {
        frame->StopInput();
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
        EXPECT_FALSE(frame->IsTimerSet(kAcquisitionTimer));
    }

    testing_support::FakeTimerClock timers;
    testing_support::ScriptedMessageBoxPresenter boxes;
    std::unique_ptr<CMainFrame> frame;
};
