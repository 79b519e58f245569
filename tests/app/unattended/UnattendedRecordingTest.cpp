// The analyzer left to record on its own: the frame on its real Qt timers (offscreen), in
// Recorder mode on disk, records from a JACK dummy server of the test's own while a client of
// the test plays a 16-bit ramp into it. After Stop the recording is saved, sox counts its frames
// and every frame is checked against the ramp through the capture path's DC filter, written out
// here. Two minutes by default; QUORVEX_UNATTENDED_SECONDS sets the length (scripts/soak.sh runs
// an hour). The figures (frames, losses, resident memory at the start and the end) are printed
// as one line beginning "unattended:".
#include <gtest/gtest.h>

#include <unistd.h>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/FrameFixture.h"
#include "audio/TASIOSoundPort.h"
#include "audio/TSoundInput.h"
#include "audio/jack/JackTestSupport.h"
#include "audio/jack/OwnJackServer.h"
#include "platform/core/MainWindow.h"
#include "platform/ui/QtUiServices.h"
#include "support/DcBlockReference.h"
#include "support/FrameRecordsAccess.h"
#include "support/QtTestApp.h"
#include "support/RunProgram.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "wavedata/TWaveFile.h"

namespace {

// Resident memory of this process in kB (VmRSS).
long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

int Seconds() {
    const char* given = std::getenv("QUORVEX_UNATTENDED_SECONDS");
    const int seconds = given ? std::atoi(given) : 0;
    return seconds > 0 ? seconds : 120;
}

// Every 16-bit value in turn; the right channel half a ramp ahead of the left one.
float Ramp(int port, uint64_t frame) {
    return float(int64_t((frame + uint64_t(port) * 32768) % 65536) - 32768) / 32768.0f;
}

class UnattendedRecordingTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        testing_support::QtTestApp();
        platform::SetDesktopSizeProvider([] { return platform::ScreenSize{1280, 800}; });
    }
    void TearDown() override {
        platform::SetDesktopSizeProvider({});
        FrameFixture::TearDown();
    }
};

TEST_F(UnattendedRecordingTest, RecordsEveryFrameTheServerDeliveredForMinutes) {
    const int seconds = Seconds();
    // A server of the test's own, synchronous so that a busy machine delays its periods
    // instead of dropping them.
    const std::string server = "quorvex-unattended-" + std::to_string(::getpid());
    jack_test::OwnJackServer jackd(server, {"-S"});
    ASSERT_TRUE(jackd.Failure().empty()) << jackd.Failure();

    platform::QtUiServices ui;  // the real timers of the ports, and the rest of the UI's services
    testing_support::ScriptedMessageBoxPresenter boxes;
    auto frame = std::make_unique<CMainFrame>();
    for (const auto& folder : RecordsOf(*frame).m_DataPaths.Folders) std::filesystem::create_directories(folder);
    RecordsOf(*frame).m_OperatingMode = kModeRecorder;
    RecordsOf(*frame).m_FileIo.WaveFileMode = kWaveFileOnDisk;
    RecordsOf(*frame).m_Device.SoundCardDriverMode = kDriverCallback;
    RecordsOf(*frame).m_Device.InputDeviceIndex = 0;
    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 2, false);
    RecordsOf(*frame).m_FftSettings.FFTsize = 8192;
    RecordsOf(*frame).m_FftSettings.AverageBlocks = 1;
    ASSERT_TRUE(frame->CreateFrameWindow());

    jack_test::SignalClient player(server, 2, Ramp);
    ASSERT_TRUE(player.IsReady());
    frame->OnRun();
    ASSERT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1) << (boxes.Count() ? boxes.Texts()[0] : "");
    ASSERT_NE(RecordsOf(*frame).m_SoundPorts.Input(), nullptr);
    auto& port = *static_cast<TASIOSoundPort*>(RecordsOf(*frame).m_SoundPorts.Input()->GetAsioPort());
    for (int channel = 0; channel < 2; ++channel)
        ASSERT_TRUE(player.Connect(player.OutputName(channel), port.GetClientPortName(kSoundInput, channel)));

    // Until the server has delivered `seconds` of audio: a loaded machine's server may run slower
    // than real time (its periods wait for their clients), so the run is measured in frames, with
    // a deadline of four times that long only against a server that stops.
    const long residentAtStart = ResidentKb();
    const uint64_t wanted = 48000ull * uint64_t(seconds);
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (port.GetFramesDelivered() >= wanted) loop.quit();
    });
    check.start(100);
    QTimer::singleShot(seconds * 4000, &loop, &QEventLoop::quit);
    loop.exec();
    const long residentAtEnd = ResidentKb();
    const int32_t blocks = RecordsOf(*frame).m_Run.m_BlocksAnalysed;
    frame->OnStop();

    const uint64_t delivered = port.GetFramesDelivered();
    const uint64_t overflows = port.GetOverflows();
    const uint64_t xruns = port.GetXruns();
    std::printf(
        "unattended: seconds=%d frames=%llu overflows=%llu xruns=%llu blocks=%d rss_start_kb=%ld rss_end_kb=%ld\n",
        seconds, static_cast<unsigned long long>(delivered), static_cast<unsigned long long>(overflows),
        static_cast<unsigned long long>(xruns), int(blocks), residentAtStart, residentAtEnd);
    EXPECT_EQ(overflows, 0u);
    EXPECT_GE(delivered, wanted);
    EXPECT_GT(blocks, 0);
    EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Texts()[0] : "");

    TWaveFile* recording = RecordsOf(*frame).m_pWaveFile;
    ASSERT_NE(recording, nullptr);
    ASSERT_EQ(recording->GetLength(), delivered);
    const std::string saved = dir.File("unattended.wav");
    recording->SetFileName(saved);
    ASSERT_TRUE(recording->Save());
    frame.reset();

    // sox, which no one here wrote, counts the frames of the file.
    EXPECT_EQ(testing_support::SoxFrameCount(saved, dir.File("count.txt")), static_cast<long long>(delivered));

    // Each channel is silent until the player's connection took, then the ramp through the DC
    // filter to the last frame. The file is read in pieces: an hour does not fit in memory.
    TWaveFile file(saved, TWaveFile::kFileMode, false, dir.Path().string());
    ASSERT_FALSE(file.m_bError);
    ASSERT_EQ(file.GetLength(), delivered);
    const uint32_t length = file.GetLength();
    constexpr uint32_t kPiece = 65536;
    std::vector<int16_t> piece(size_t(kPiece) * 2);
    struct Channel {
        bool started = false;
        int64_t value = 0;
        testing_support::DcBlockReference filter;
        uint64_t mismatches = 0;
        uint32_t first = 0;
    } channels[2];
    for (uint32_t start = 0; start < length; start += kPiece) {
        const uint32_t n = std::min(kPiece, length - start);
        ASSERT_TRUE(file.ReadBlock(piece.data(), start, n, 2));
        for (uint32_t k = 0; k < n; ++k) {
            for (int c = 0; c < 2; ++c) {
                Channel& ch = channels[c];
                const int16_t got = piece[2 * size_t(k) + c];
                if (!ch.started) {
                    if (got == 0) continue;
                    ch.started = true;
                    ch.value = got;  // the filter passes the first step of the ramp unchanged
                }
                if (double(got) != ch.filter(double(ch.value)) && ch.mismatches++ == 0) ch.first = start + k;
                ch.value = ch.value == 32767 ? -32768 : ch.value + 1;
            }
        }
    }
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        EXPECT_TRUE(channels[c].started) << "no ramp arrived";
        EXPECT_EQ(channels[c].mismatches, 0u) << "first at frame " << channels[c].first;
    }
}

}  // namespace
