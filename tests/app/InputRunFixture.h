#pragma once
// A frame that acquires from scripted sound ports: its data folders exist, the clock and the
// window timers are the test's, message boxes are answered by the test, and the calls into
// unbuilt parts land in one log with the ports' calls.
#include <filesystem>
#include <string>
#include <vector>

#include "app/RecordingFrame.h"
#include "audio/CSigGen.h"
#include "audio/InputRingBuffer.h"
#include "audio/TSoundInput.h"
#include "platform/core/BufferHandOver.h"
#include "support/FakeTimerService.h"
#include "support/FrameRecordsAccess.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestClock.h"
#include "wavedata/TWaveFile.h"

class InputRunFixture : public RecordingFrameFixture {
protected:
    void SetUp() override {
        RecordingFrameFixture::SetUp();
        for (const auto& folder : RecordsOf(*frame).m_DataPaths.Folders) std::filesystem::create_directories(folder);
        RecordsOf(*frame).m_FftSettings.FFTsize = 1024;
        RecordsOf(*frame).m_FftSettings.Format.Set(48000, 1, 2, false);
        ports.script.pacedCapture = true;
    }
    void TearDown() override {
        frame->DestroySignalGenerator();
        if (RecordsOf(*frame).m_Utilities.m_pLeqView) frame->DestroyUtilityWindow(kSlotLeq);
        RecordsOf(*frame).m_Views.m_pSeriesPlot = nullptr;
        RecordingFrameFixture::TearDown();
    }

    std::string Folder(DataFolder folder) const { return RecordsOf(*frame).m_DataPaths.Folders[folder]; }
    // The files in a folder, by name.
    std::vector<std::string> FilesIn(DataFolder folder) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Folder(folder)))
            names.push_back(entry.path().filename().string());
        return names;
    }
    // The scripted device behind the frame's input port.
    scripted::ScriptedWaveInput* Device() const {
        TSoundInput* input = RecordsOf(*frame).m_SoundPorts.Input();
        return input ? static_cast<scripted::ScriptedWaveInput*>(input->GetWaveAudioInput()) : nullptr;
    }
    // Lets the device capture `buffers` more and delivers them.
    void Deliver(uint64_t buffers) {
        const uint64_t wanted = Device()->Delivered() + buffers;
        Device()->Allow(buffers);
        while (Device()->Delivered() < wanted) platform::PumpHandOvers();
    }
    // The calls of the log from `first` on.
    std::vector<std::string> CallsFrom(size_t first) const {
        const auto& calls = log.Calls();
        return std::vector<std::string>(calls.begin() + long(std::min(first, calls.size())), calls.end());
    }
    bool Logged(const std::string& call) const { return log.Has(call); }

    testing_support::TestClock clock;
    testing_support::FakeTimerClock timers;
    testing_support::ScriptedMessageBoxPresenter boxes;
    // The generator's window, open with its signal built; its output port's calls land in the
    // log as "out0..." (or "asio...").
    CSigGen* OpenGenerator() {
        frame->OnSignalGenerator();
        if (RecordsOf(*frame).m_Utilities.m_pSigGen != nullptr) RecordsOf(*frame).m_Utilities.m_pSigGen->WaitForBuild();
        return RecordsOf(*frame).m_Utilities.m_pSigGen;
    }
};
