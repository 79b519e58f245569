// The live THD-versus-frequency run on the test run's JACK dummy server: tests/tools' jack-loop,
// started and ended by its PID, stands for a device between the analyzer's outputs and inputs
// with the odd loops left y = x + 0.04x³, right y = x + 0.08x³. The run reads their distortion,
// the status bar's meters show the window's levels while it records, and Esc ends a run with
// nothing kept.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include "app/CancelPollScript.h"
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
#include "utilities/TTHDFreq.h"

namespace {

using namespace std::chrono_literals;

// Drives the analyzer's THD sweep window end to end: SetUp builds the frame and opens the viewer,
// a test starts it with OnStart, and RunUntil turns the Qt event loop while the run goes on.
// Results come back through the viewer's m_Data, the frame's run flag and the texts of any message
// boxes. The first test lets a run finish, the second stops one during recording, and the third
// cancels before any port opens and so needs no loop process.
class ThdFreqJackRunTest : public FrameFixture {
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
        RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 3, false);
        ThdFreqSettings& s = RecordsOf(*frame).m_ThdFreqSettings;
        s.StartFreq = 1171.875f;
        s.StopFreq = 7 * 1171.875f;
        // With this step type the frequencies rise linearly by StepSizeHz: 1171.875, 4687.5 and
        // 8203.125 Hz, which are 1, 4 and 7 times the start. All three are exact in a float, so
        // the test can compare them with EXPECT_EQ.
        s.StepType = 1;
        s.StepSizeHz = 3 * 1171.875f;
        s.NumChannels = 2;
        // -6 dB is an amplitude of about 0.5, the x from which the expected distortion follows.
        s.SignalLevelL = s.SignalLevelR = -6.0f;
        s.PromptToSave = 0;
        ASSERT_TRUE(frame->CreateFrameWindow());
        frame->MainWindow()->resize(1280, 772);
        frame->MainWindow()->show();
        QApplication::processEvents();
        frame->OnThdNVsFrequency();
        view = RecordsOf(*frame).m_Utilities.m_pThdFreq;
        ASSERT_NE(view, nullptr);
    }
    // GoogleTest runs this even after a failed ASSERT in SetUp, so frame and view may still be
    // null. The viewer is closed while its frame exists, by the same command that opened it, and
    // the frame goes before the message box presenter and the Qt services it was built on.
    void TearDown() override {
        loop.reset();
        if (frame && RecordsOf(*frame).m_Utilities.m_pThdFreq) frame->OnThdNVsFrequency();
        frame.reset();
        boxes.reset();
        ui.reset();
        FrameFixture::TearDown();
    }

    void StartLoops() {
        // The first variable points the client at the fixture's server; the second keeps libjack
        // from starting a server itself if that one cannot be reached.
        loop = std::make_unique<testing_support::ChildProcess>(
            std::vector<std::string>{QUORVEX_JACK_LOOP, "cubic", "0.04", "0.08"},
            std::map<std::string, std::string>{{"JACK_DEFAULT_SERVER", server}, {"JACK_NO_START_SERVER", "1"}});
        ASSERT_GT(loop->Pid(), 0);
    }
    template <class Done>
    static bool RunUntil(Done done, std::chrono::seconds limit = 180s) {
        // The run advances on Qt events, so waiting has to process them; a plain sleep would stall
        // it. Done is tried again after each short pass and once more at the end, so it must be
        // repeatable, and a condition met just as the limit passes still counts.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < deadline)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        return done();
    }

    std::string server;
    std::unique_ptr<platform::QtUiServices> ui;
    std::unique_ptr<testing_support::ScriptedMessageBoxPresenter> boxes;
    std::unique_ptr<CMainFrame> frame;
    std::unique_ptr<testing_support::ChildProcess> loop;
    // Borrowed from the frame's records, not owned here; it must not be used once the viewer is
    // closed or the frame is gone.
    TTHDFreq* view = nullptr;
};

TEST_F(ThdFreqJackRunTest, TheLoopsDistortionIsMeasuredAndTheMetersShowTheWindowsLevels) {
    StartLoops();
    view->OnStart();
    ASSERT_TRUE(view->IsMeasuring());
    EXPECT_TRUE(view->IsInputBlocked());
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    // While it records, each meter shows the window's level of its channel.
    ASSERT_TRUE(RunUntil([&] { return view->LevelMeterValue(1) >= 60 || !view->IsMeasuring(); }));
    // No Qt events are processed between here and the last level check, so no timer can move a
    // meter between the two reads that are compared.
    int level = -1;
    EXPECT_TRUE(frame->GetMeasuringUtilityLevel(0, level));
    EXPECT_EQ(level, view->LevelMeterValue(0));
    EXPECT_TRUE(frame->GetMeasuringUtilityLevel(1, level));
    EXPECT_EQ(level, view->LevelMeterValue(1));
    // A second wait, now for the run's own end; a run that hangs fails here after three minutes.
    ASSERT_TRUE(RunUntil([&] { return !view->IsMeasuring(); }));
    EXPECT_EQ(boxes->Texts(), std::vector<std::string>{});
    EXPECT_FALSE(view->IsInputBlocked());
    EXPECT_FALSE(frame->GetMeasuringUtilityLevel(0, level));
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);

    const ThdFreqMeasurement& m = view->m_Data;
    ASSERT_TRUE(m.HasResults());
    ASSERT_NE(m.m_pRight, nullptr);
    for (int i = 0; i < m.m_Count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m.m_pLeft[i].Frequency, float((1 + 3 * i) * 1171.875));
        // The values are percentages. A cubic term k turns amplitude A into a third harmonic of
        // kA³/4, so k = 0.04 at A = 0.5 gives about 0.04 · 0.25 / 4 = 0.0025, or 0.25 %. The right
        // side has twice the k but slightly less than twice the value, because the cubic also
        // raises the fundamental.
        EXPECT_NEAR(m.m_pLeft[i].Value, 0.2444, 0.02 * 0.2444);
        EXPECT_NEAR(m.m_pRight[i].Value, 0.4852, 0.02 * 0.4852);
    }
    EXPECT_EQ(view->m_bDataChanged, 1);
}

TEST_F(ThdFreqJackRunTest, EscWhileRecordingEndsTheRunWithNothingKept) {
    StartLoops();
    view->OnStart();
    ASSERT_TRUE(view->IsMeasuring());
    ASSERT_TRUE(RunUntil([&] { return view->LevelMeterValue(0) >= 0 || !view->IsMeasuring(); }));
    // The wait also ends when the run does, so this makes sure that Esc meets a run still
    // recording.
    ASSERT_TRUE(view->IsMeasuring());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the checks below need no further event
    // processing.
    QApplication::sendEvent(view->Window(), &press);
    EXPECT_FALSE(view->IsMeasuring());
    EXPECT_FALSE(view->IsInputBlocked());
    EXPECT_FALSE(view->m_Data.HasResults());
    EXPECT_EQ(view->m_Data.m_pRecording, nullptr);
    EXPECT_EQ(view->m_Data.m_pSignal, nullptr);
    EXPECT_STREQ(view->StatusMessage(), TTHDFreq::kNoData);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
    // The shared driver may be gone or may remain after a cancelled run; both are accepted, as
    // long as one that remains is stopped.
    auto* port = static_cast<TASIOSoundPort*>(FindSharedCallbackDriver());
    EXPECT_TRUE(port == nullptr || !port->IsStarted());
    EXPECT_EQ(boxes->Texts(), std::vector<std::string>{});
}

TEST_F(ThdFreqJackRunTest, EscWhileTheSignalIsBuiltOpensNoPort) {
    // The user presses Esc while the steps are being built ("Building Signal...").
    std::string caption;
    // Answers the code's polls for Esc by their number. 1 + 4506 polls come before the steps, so
    // number 4600 is the 93rd of the steps. The caption is taken at that very poll, and its check
    // below shows whether the count still lands in this phase; a change to the sync tone's polling
    // would need a new number.
    CancelPollScript esc([&](int call) {
        // The first poll is the start's own, the next 4506 the sync tone's; then the steps.
        if (call == 4600) caption = view->m_ProgressCaption;
        return call == 4600;
    });
    view->OnStart();
    EXPECT_EQ(caption, "Building Signal...");
    EXPECT_FALSE(view->IsMeasuring());
    EXPECT_FALSE(view->IsInputBlocked());
    EXPECT_EQ(RecordsOf(*frame).m_SoundPorts.Input(), nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_SoundPorts.Output(), nullptr);
    EXPECT_STREQ(view->StatusMessage(), TTHDFreq::kNoData);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
    EXPECT_EQ(boxes->Texts(), std::vector<std::string>{});
}

}  // namespace
