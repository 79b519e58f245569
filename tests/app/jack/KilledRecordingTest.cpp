// A disk recording from the test run's JACK server, cut off by kill -9 at five moments (its
// first blocks, then later and later): the file left in the temporary folder reads in Python's
// wave module, which no one here wrote, up to the frames its header counts, which are at least
// those the recorder had taken when it was killed; the next start names it in its message.
//
// The recorder is this test program itself, run again as a child with the test below that
// records until it is killed (it does nothing when run on its own).
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/TASIOSoundPort.h"
#include "audio/TSoundInput.h"
#include "audio/jack/JackTestSupport.h"
#include "platform/core/MainWindow.h"
#include "platform/core/SystemFolders.h"
#include "platform/ui/QtUiServices.h"
#include "support/ChildProcess.h"
#include "support/FrameRecordsAccess.h"
#include "support/QtTestApp.h"
#include "support/RunProgram.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestTempDir.h"
#include "wavedata/TWaveFile.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kRootVariable = "QUORVEX_KILLED_RECORDING_ROOT";

// The frame's files under `root`, as the frame tests place them.
void UseRoot(const std::string& root) {
    static std::string program, share;
    program = root + "/opt/product/bin/quorvex";
    share = root + "/share";
    fs::create_directories(fs::path(program).parent_path());
    platform::SetProgramFilePathProvider([] { return program; });
    platform::SetDocumentsFolderProvider([] { return std::string(); });
    platform::SetCommonDataFolderProvider([] { return share; });
}

float Ramp(int port, uint64_t frame) {
    return float(int64_t((frame + uint64_t(port) * 32768) % 65536) - 32768) / 32768.0f;
}

uint32_t Le32(const std::string& bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> LeftRecordings(const std::string& root) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == 13 && name.rfind("wav", 0) == 0 && name.substr(9) == ".tmp") found.push_back(entry.path());
    }
    return found;
}

// The child: records in Recorder mode to disk from the server until it is killed, writing the
// frames recorded so far into <root>/progress after each tick.
TEST(KilledRecording, ChildRecordsUntilItIsKilled) {
    const char* root = std::getenv(kRootVariable);
    if (!root) GTEST_SKIP() << "run by KilledRecording.TheFileLeftReadsUpToItsLastHeaderAndIsNamed";
    const std::string server = jack_test::FixtureServer();
    ASSERT_FALSE(server.empty());
    testing_support::QtTestApp();
    UseRoot(root);
    platform::SetDesktopSizeProvider([] { return platform::ScreenSize{1280, 800}; });
    platform::QtUiServices ui;
    testing_support::ScriptedMessageBoxPresenter boxes;
    CMainFrame frame;
    for (const auto& folder : RecordsOf(frame).m_DataPaths.Folders) fs::create_directories(folder);
    RecordsOf(frame).m_OperatingMode = kModeRecorder;
    RecordsOf(frame).m_FileIo.WaveFileMode = kWaveFileOnDisk;
    RecordsOf(frame).m_Device.SoundCardDriverMode = kDriverCallback;
    RecordsOf(frame).m_Device.InputDeviceIndex = 0;
    RecordsOf(frame).m_FftSettings.Format.Set(48000, 2, 2, false);
    RecordsOf(frame).m_FftSettings.FFTsize = 8192;
    RecordsOf(frame).m_FftSettings.AverageBlocks = 1;
    ASSERT_TRUE(frame.CreateFrameWindow());
    jack_test::SignalClient player(server, 2, Ramp);
    ASSERT_TRUE(player.IsReady());
    frame.OnRun();
    ASSERT_EQ(RecordsOf(frame).m_Run.m_bRunning, 1) << (boxes.Count() ? boxes.Texts()[0] : "");
    auto& port = *static_cast<TASIOSoundPort*>(RecordsOf(frame).m_SoundPorts.Input()->GetAsioPort());
    for (int channel = 0; channel < 2; ++channel)
        ASSERT_TRUE(player.Connect(player.OutputName(channel), port.GetClientPortName(kSoundInput, channel)));
    const std::string progress = std::string(root) + "/progress";
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, [&] {
        const uint32_t frames = RecordsOf(frame).m_pWaveFile ? RecordsOf(frame).m_pWaveFile->GetLength() : 0;
        std::ofstream(progress + ".new", std::ios::trunc) << frames << "\n";
        fs::rename(progress + ".new", progress);
    });
    report.start(10);
    QEventLoop().exec();  // until the parent kills it
}

uint64_t Progress(const std::string& root) {
    std::ifstream in(root + "/progress");
    uint64_t frames = 0;
    in >> frames;
    return in ? frames : 0;
}

TEST(KilledRecording, TheFileLeftReadsUpToItsLastHeaderAndIsNamed) {
    const std::string server = jack_test::FixtureServer();
    ASSERT_FALSE(server.empty()) << "no JACK server for this run";
    // The moments, by the frames recorded: the first blocks, a tenth of a second, half a second,
    // two seconds, five seconds.
    for (uint64_t moment : {1ull, 4800ull, 24000ull, 96000ull, 240000ull}) {
        SCOPED_TRACE(moment);
        testing_support::TestTempDir dir;
        const std::string root = dir.Path().string();
        {
            testing_support::ChildProcess recorder(
                {"/proc/self/exe", "--gtest_filter=KilledRecording.ChildRecordsUntilItIsKilled"},
                {{kRootVariable, root}, {"QUORVEX_JACK_SERVER", server}}, dir.File("child.out"), dir.File("child.out"));
            ASSERT_NE(recorder.Pid(), 0);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
            while (Progress(root) < moment && recorder.Running() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ASSERT_GE(Progress(root), moment) << ReadAll(dir.File("child.out"));
            ASSERT_EQ(::kill(recorder.Pid(), SIGKILL), 0);
            recorder.Wait();
        }
        const uint64_t taken = Progress(root);
        const std::vector<std::string> left = LeftRecordings(root);
        ASSERT_EQ(left.size(), 1u);
        const std::string bytes = ReadAll(left[0]);
        ASSERT_GE(bytes.size(), 44u);
        const uint64_t counted = Le32(bytes, 40) / 4;
        EXPECT_GE(counted, taken);
        EXPECT_EQ(Le32(bytes, 4), 36 + Le32(bytes, 40));
        EXPECT_EQ(testing_support::PythonWaveFramesRead(left[0], dir.File("python.txt")), int64_t(counted));

        // The next start names it and leaves it there.
        UseRoot(root);
        testing_support::ScriptedMessageBoxPresenter boxes;
        {
            CMainFrame next;
            next.ReportUnsavedRecordings();
        }
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Texts()[0].rfind("A recording that was not saved was found: " + left[0] + ", " +
                                             std::to_string(counted) + " frames, ",
                                         0),
                  0u)
            << boxes.Texts()[0];
        EXPECT_TRUE(fs::exists(left[0]));
        platform::SetProgramFilePathProvider({});
        platform::SetDocumentsFolderProvider({});
        platform::SetCommonDataFolderProvider({});
    }
}

}  // namespace
