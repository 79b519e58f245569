// The live RT-60 run on the test run's JACK dummy server: tests/tools' jack-loop, started and
// ended by its PID, stands for a room (eight feedback combs of T60 1 s) between the analyzer's
// outputs and its inputs. The run reads the room's decay, the status bar's meters show the
// window's level while it records, and Esc ends a run with nothing kept.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include "app/FrameFixture.h"
#include "audio/SoundPortFactory.h"
#include "audio/TASIOSoundPort.h"
#include "audio/jack/JackTestSupport.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/QtUiServices.h"
#include "support/ChildProcess.h"
#include "support/FrameRecordsAccess.h"
#include "support/QtTestApp.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "utilities/TReverb.h"

namespace {

using namespace std::chrono_literals;

constexpr double kT60 = 1.0;

class ReverbJackRunTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        server = jack_test::FixtureServer();
        ASSERT_FALSE(server.empty()) << "no JACK server for this run";
        testing_support::QtTestApp();
        ui = std::make_unique<platform::QtUiServices>();
        boxes = std::make_unique<testing_support::ScriptedMessageBoxPresenter>();  // after the Qt one
        frame = std::make_unique<CMainFrame>();
        for (const auto& folder : RecordsOf(*frame).m_DataPaths.Folders) std::filesystem::create_directories(folder);
        RecordsOf(*frame).m_Device.SoundCardDriverMode = kDriverCallback;
        RecordsOf(*frame).m_Device.InputDeviceIndex = 0;
        RecordsOf(*frame).m_Device.OutputDeviceIndex = 0;
        RecordsOf(*frame).m_FftSettings.Format.Set(48000, 1, 3, false);
        ReverbSettings& s = RecordsOf(*frame).m_ReverbSettings;
        s.MaxDecayTime = 3.0f;
        s.PromptToSave = 0;
        ASSERT_TRUE(frame->CreateFrameWindow());
        frame->MainWindow()->resize(1280, 772);
        frame->MainWindow()->show();
        QApplication::processEvents();
        frame->OnReverberationTime();
        view = RecordsOf(*frame).m_Utilities.m_pReverb;
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override {
        loop.reset();
        // The window goes as the user closes it, before the frame (which leaves that to its close).
        if (frame && RecordsOf(*frame).m_Utilities.m_pReverb) frame->OnReverberationTime();
        frame.reset();
        boxes.reset();
        ui.reset();
        FrameFixture::TearDown();
    }

    // jack-loop as the room, until the test ends it.
    void StartRoom() {
        loop = std::make_unique<testing_support::ChildProcess>(
            std::vector<std::string>{QUORVEX_JACK_LOOP, "reverb", std::to_string(kT60), "0.5"},
            std::map<std::string, std::string>{{"JACK_DEFAULT_SERVER", server}, {"JACK_NO_START_SERVER", "1"}});
        ASSERT_GT(loop->Pid(), 0);
    }
    // Runs the event loop until `done`, or a generous deadline.
    template <class Done>
    static bool RunUntil(Done done, std::chrono::seconds limit = 180s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < deadline)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        return done();
    }

    std::string server;
    std::unique_ptr<platform::QtUiServices> ui;  // the ports' timers tick on Qt
    std::unique_ptr<testing_support::ScriptedMessageBoxPresenter> boxes;
    std::unique_ptr<CMainFrame> frame;
    std::unique_ptr<testing_support::ChildProcess> loop;
    TReverb* view = nullptr;
};

TEST_F(ReverbJackRunTest, TheRoomBetweenTheOutputsAndTheInputsIsMeasuredAndTheMetersShowTheWindowsLevel) {
    StartRoom();
    view->OnStart();
    ASSERT_TRUE(view->IsMeasuring());
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    // While it records, both meters show the window's one level.
    int level = -1;
    ASSERT_TRUE(RunUntil([&] { return view->LevelMeterValue() >= 60 || !view->IsMeasuring(); }));
    EXPECT_TRUE(frame->GetMeasuringUtilityLevel(0, level));
    EXPECT_EQ(level, view->LevelMeterValue());
    EXPECT_TRUE(frame->GetMeasuringUtilityLevel(1, level));
    EXPECT_EQ(level, view->LevelMeterValue());
    ASSERT_TRUE(RunUntil([&] { return !view->IsMeasuring(); }));
    EXPECT_EQ(boxes->Texts(), std::vector<std::string>{});
    EXPECT_EQ(view->LevelMeterValue(), -999);
    EXPECT_FALSE(frame->GetMeasuringUtilityLevel(0, level));
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
    ASSERT_EQ(view->m_ViewMode, 1);

    // The same figures as the room on the file devices (ReverbAlsaRunTest).
    const ReverbMeasurement& m = view->m_Data;
    EXPECT_LE(std::fabs(m.m_SyncTime - 0.8f), 0.5f);
    view->SetStartOffset(300);
    const int wide = m.m_BandCount - 1;
    EXPECT_NEAR(m.m_Results[wide].RT[5], kT60, 3 * m.m_SliceInterval + 0.02 * kT60);
    int bands = 0;
    double sum = 0.0;
    for (int i = 0; i < wide; ++i) {
        const float f = m.m_Slices[0].Frequency[i];
        if (f < 100.0f || f > 10000.0f) continue;
        SCOPED_TRACE(f);
        EXPECT_NEAR(m.m_Results[i].RT[5], kT60, 0.3 * kT60);
        sum += m.m_Results[i].RT[5];
        ++bands;
    }
    EXPECT_EQ(bands, 21);
    EXPECT_NEAR(sum / bands, kT60, 0.05 * kT60);
}

TEST_F(ReverbJackRunTest, EscWhileRecordingEndsTheRunWithNothingKeptAndTheProgramTakesInputAgain) {
    StartRoom();
    view->OnStart();
    ASSERT_TRUE(view->IsMeasuring());
    EXPECT_TRUE(view->IsInputBlocked());
    ASSERT_TRUE(RunUntil([&] { return view->LevelMeterValue() >= 0 || !view->IsMeasuring(); }));
    ASSERT_TRUE(view->IsMeasuring());
    // Esc at the window, as the user presses it, through the program's own delivery.
    QWidget* window = view->Window();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window, &press);
    EXPECT_FALSE(view->IsMeasuring());
    EXPECT_EQ(view->m_ViewMode, 0);
    EXPECT_FALSE(view->IsInputBlocked());
    EXPECT_EQ(view->m_Data.m_pRecording, nullptr);
    EXPECT_EQ(view->m_Data.m_pStimulus, nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
    // The ports stay in the frame, stopped and closed: the driver's client has gone.
    ASSERT_NE(RecordsOf(*frame).m_SoundPorts.Input(), nullptr);
    auto* port = static_cast<TASIOSoundPort*>(FindSharedCallbackDriver());
    EXPECT_TRUE(port == nullptr || !port->IsStarted());
    EXPECT_EQ(boxes->Texts(), std::vector<std::string>{});
}

TEST_F(ReverbJackRunTest, ARateOutsideTheRunsRangeAndAMissingServerEntryAreTold) {
    RecordsOf(*frame).m_FftSettings.Format.Set(8000, 1, 3, false);
    view->OnStart();
    EXPECT_EQ(boxes->Texts(),
              std::vector<std::string>{"The Input Sampling rate must be between 20,000 Hz and 100,000 Hz.  "
                                       "Please check the Input Device settings."});
    EXPECT_FALSE(view->IsMeasuring());

    boxes->Clear();
    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 1, 3, false);
    RecordsOf(*frame).m_Device.InputDeviceIndex = 7;  // the server list holds one entry
    view->OnStart();
    ASSERT_FALSE(boxes->Texts().empty());
    EXPECT_EQ(boxes->Texts().back(), "Failure opening sound card for input");
    EXPECT_FALSE(view->IsMeasuring());
    EXPECT_FALSE(view->IsInputBlocked());
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
}

}  // namespace
