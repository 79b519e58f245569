#pragma once
// A frame for the tests of the command language's rows: the program's own bindings, scripted
// sound ports with an input port made, the test's clock (a command's wait moves it and is
// counted), message boxes answered by the test, and wave files made for it.
#include <filesystem>
#include <string>
#include <vector>

#include "app/InputRunFixture.h"
#include "platform/core/ClipboardService.h"
#include "platform/core/FixedText.h"
#include "support/FrameRecordsAccess.h"
#include "wavedata/TWaveFile.h"
#include "wavedata/WaveFileTestSupport.h"

class DdeCommandFixture : public InputRunFixture {
protected:
    static constexpr uint32_t kAck = 0x8000;

    void SetUp() override {
        InputRunFixture::SetUp();
        frame->CreateSoundPorts();
        platform::DefaultClipboard().SetOpenFails(false);
        ClearClipboard();
    }
    void TearDown() override {
        frame->OnStop();
        ClearClipboard();
        InputRunFixture::TearDown();
    }

    // One command: its answer, and the time it waited before answering.
    struct Answer {
        uint32_t code = 0;
        uint64_t waitedMs = 0;
    };
    Answer Command(const std::string& text) {
        const uint64_t before = clock.SleptMs();
        const uint32_t code = frame->OnDdeExecute(text);
        return {code, clock.SleptMs() - before};
    }
    uint32_t Execute(const std::string& text) { return frame->OnDdeExecute(text); }

    static void ClearClipboard() {
        platform::ClipboardSession clipboard;
        if (clipboard.IsOpen()) clipboard->Empty();
    }
    static std::vector<uint8_t> ClipboardWave() {
        platform::ClipboardSession clipboard;
        if (!clipboard.IsOpen()) return {};
        return clipboard->GetData(platform::kClipboardWave).value_or(std::vector<uint8_t>{});
    }

    // A wave of `frames` frames (deterministic samples) written under `path`.
    std::string WriteWave(const std::string& path, const TWaveFormat& format, uint32_t frames) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        auto wave = wavetest::MemoryWave(format, wavetest::Frames(format, frames), Folder(kTempFolder), path);
        EXPECT_TRUE(wave->Save()) << path;
        return path;
    }
    std::string WavePath(const std::string& name) const { return Folder(kWaveFolder) + "/" + name; }
    // Post Process mode with the wave at `path` open, as the File menu opens it.
    void OpenInPostProcess(const std::string& path) {
        RecordsOf(*frame).m_OperatingMode = kModePostProcess;
        frame->OpenWaveFile(path);
        ASSERT_NE(RecordsOf(*frame).m_pWaveFile, nullptr) << path;
    }
    // A 48 kHz mono 16-bit wave of `seconds`, open in Post Process mode.
    void OpenMonoWave(double seconds = 4.0) {
        OpenInPostProcess(WriteWave(WavePath("mono.wav"), wavetest::Format(48000, 1, 2), uint32_t(48000 * seconds)));
    }
    // Whether ApplySettings ran since the log was cleared: it brings the bar checks up to date.
    bool Applied() const { return log.Has("UpdateBarMenuChecks"); }
};
