// Run and Stop and the keys built on them, Run and Stop from another instance, the automation
// stop, and what reaches the other instances on a session bus of the test's own.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/InputRunFixture.h"
#include "app/MainMenu.h"
#include "audio/TSoundOutput.h"
#include "platform/ipc/PeerInstances.h"
#include "support/FrameRecordsAccess.h"
#include "support/PrivateSessionBus.h"
#include "support/ServeUntil.h"
#include "support/TestInstancePeer.h"
#include "wavedata/TWaveFile.h"

namespace {

using Calls = std::vector<std::string>;

Calls Join(std::initializer_list<Calls> parts) {
    Calls all;
    for (const Calls& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The Post Process run's stop as the log shows it: it ends the alarms last.
const std::string kPostProcessStop = "StopAlarms";

// Run's and Stop's steps as the log shows them: the calls into unbuilt parts, the playback's stop
// by its end of the output port (on device 1), and the input's real start and stop by what they do to the
// input port (its capture started, its device closed). The tests give the frame both ports
// before each command, so that every stop ends or closes them.
Calls Steps(const Calls& calls) {
    static const std::map<std::string, std::string> steps = {
        {"out1.Destroyed", "StopPlayback"},
        {"in0.StartCapture", "StartInput"},
        {"in0.Close", "StopInput"},
        {"StopAlarms", "StopAlarms"},
    };
    Calls found;
    for (const std::string& call : calls)
        if (const auto step = steps.find(call); step != steps.end()) found.push_back(step->second);
    return found;
}

// Stop's steps.
const Calls kStop = {"StopPlayback", "StopInput", kPostProcessStop, "StopAlarms"};

// Run's own steps after a possible stop: the alarms, then the start of the mode (the Post
// Process run's start calls no unbuilt part; the tests see it by the run it starts).
Calls RunSteps(int mode) {
    if (mode == kModePostProcess) return {"StopAlarms"};
    return {"StopAlarms", "StartInput"};
}

class RunStopTest : public InputRunFixture {
protected:
    void SetUp() override {
        InputRunFixture::SetUp();
        frame->CreateSoundPorts();
    }
    void TearDown() override {
        frame->StopInput();
        RecordsOf(*frame).m_Run.m_bPlaybackRunning = 0;
        InputRunFixture::TearDown();
    }
    // The generator window, open or not; its output plays with a run.
    void Generator(bool open) {
        if (!open) {
            frame->DestroySignalGenerator();
        } else if (!RecordsOf(*frame).m_Utilities.m_pSigGen) {
            ASSERT_NE(OpenGenerator(), nullptr);
        }
    }
    // An output port, as a playback leaves it, for the next stop to end; on the second device,
    // so that the generator window's port on the first is told apart.
    void GiveOutputPort() {
        RecordsOf(*frame).m_SoundPorts.DeleteOutput();
        RecordsOf(*frame).m_SoundPorts.HoldOutput(std::make_unique<TSoundOutput>(1, kDriverWaveAudio));
    }
    bool GeneratorPlays() const {
        return RecordsOf(*frame).m_Utilities.m_pSigGen && RecordsOf(*frame).m_Utilities.m_pSigGen->IsRunning();
    }
    // A Real Time acquisition, started as Run starts it.
    void StartRun() {
        frame->StartInput();
        ASSERT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    }
    Calls LoggedSteps() const { return Steps(log.Calls()); }
    void ExpectStopped() const {
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
        EXPECT_FALSE(frame->IsTimerSet(kAcquisitionTimer));
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRemoteRunRequest, 0);
    }
};

TEST_F(RunStopTest, StopEndsEverythingInItsOrderWhateverRuns) {
    for (bool running : {false, true}) {
        for (bool generator : {false, true}) {
            SCOPED_TRACE(std::string(running ? "running" : "idle") + (generator ? ", generator open" : ""));
            Generator(generator);
            if (running) StartRun();
            EXPECT_EQ(GeneratorPlays(), running && generator);  // a run plays the open generator
            RecordsOf(*frame).m_Run.m_bRemoteRunRequest = 1;
            GiveOutputPort();
            log.Clear();
            frame->OnCommand(kCmdStop);
            const Calls& expected = kStop;
            EXPECT_EQ(LoggedSteps(), expected);
            ExpectStopped();
            EXPECT_FALSE(GeneratorPlays());
            if (running) {
                EXPECT_TRUE(Logged("in0.Close"));
            }
            // Stop again changes nothing more: each step is harmless when idle.
            GiveOutputPort();
            log.Clear();
            frame->OnCommand(kCmdStop);
            EXPECT_EQ(LoggedSteps(), expected);
            ExpectStopped();
        }
    }
}

TEST_F(RunStopTest, RunStopsAPlaybackFirstAndStartsWhatTheModeRuns) {
    for (int mode : {kModeRealTime, kModeRecorder, kModePostProcess}) {
        for (bool playing : {false, true}) {
            SCOPED_TRACE(std::to_string(mode) + (playing ? " playing" : ""));
            RecordsOf(*frame).m_OperatingMode = int16_t(mode);
            RecordsOf(*frame).m_Run.m_bPlaybackRunning = playing;
            GiveOutputPort();
            boxes.Clear();
            log.Clear();
            frame->OnCommand(kCmdRun);
            EXPECT_EQ(LoggedSteps(), Join({playing ? kStop : Calls{}, RunSteps(mode)}));
            // Post Process mode runs on the recording the earlier runs left.
            EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
            EXPECT_TRUE(frame->IsTimerSet(kAcquisitionTimer));
            EXPECT_EQ(boxes.Texts(), Calls{});
            frame->StopInput();
            frame->StopPostProcessing();
            RecordsOf(*frame).m_Run.m_bPlaybackRunning = 0;
        }
    }
}

TEST_F(RunStopTest, KeysStopAndRunStopOnlyAndToggleOnlyWhileSpaceIsEnabled) {
    const struct {
        const char* name;
        int command;
        uint8_t spacebar;
        bool running;  // a run with the generator open
        Calls expected;
        bool runningAfter;
    } rows[] = {
        {"F2 idle: Stop's steps, then Run", kCmdStopThenRun, 0, false, Join({kStop, RunSteps(kModeRealTime)}), true},
        {"F2 running: everything stops, then runs", kCmdStopThenRun, 0, true, Join({kStop, RunSteps(kModeRealTime)}),
         true},
        {"F3: Stop's steps", kCmdStopHotKey, 0, true, kStop, false},
        {"Space, disabled, running", kCmdToggleRunStop, 0, true, {}, true},
        {"Space, disabled, idle", kCmdToggleRunStop, 0, false, {}, false},
        {"Space while running stops", kCmdToggleRunStop, 1, true, kStop, false},
        {"Space while idle runs", kCmdToggleRunStop, 1, false, RunSteps(kModeRealTime), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RecordsOf(*frame).m_RunControl.bEnableSpacebar = row.spacebar;
        Generator(row.running);
        if (row.running) StartRun();
        GiveOutputPort();
        log.Clear();
        frame->OnCommand(row.command);
        EXPECT_EQ(LoggedSteps(), row.expected);
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, row.runningAfter ? 1 : 0);
        if (row.running) {
            EXPECT_EQ(GeneratorPlays(), row.runningAfter);
        }
        frame->StopInput();
    }
}

TEST_F(RunStopTest, ARunFromAnotherInstanceIsIgnoredOnTheSameDeviceUnlessInPostProcessMode) {
    const int32_t device = 4;
    RecordsOf(*frame).m_Device.InputDeviceIndex = device;
    const struct {
        const char* name;
        int mode;
        int32_t sender;
        bool wave;
        int64_t answer;
        bool runs;
    } rows[] = {
        {"Real Time, same device", kModeRealTime, device, false, 0, false},
        {"Recorder, same device", kModeRecorder, device, true, 0, false},
        {"Real Time, another device", kModeRealTime, 2, false, 1, true},
        {"Recorder, another device", kModeRecorder, -1, false, 1, true},
        {"Post Process, same device, a wave open", kModePostProcess, device, true, 1, true},
        {"Post Process, another device, a wave open", kModePostProcess, 0, true, 1, true},
        {"Post Process without a wave: nothing, and still 1", kModePostProcess, device, false, 1, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RecordsOf(*frame).m_OperatingMode = int16_t(row.mode);
        frame->DestroyCurrentWave();
        if (row.wave) RecordsOf(*frame).m_pWaveFile = new TWaveFile(100, RecordsOf(*frame).m_FftSettings.Format, "");
        log.Clear();
        EXPECT_EQ(frame->OnInstanceRun(row.sender, 0), row.answer);
        EXPECT_EQ(LoggedSteps(), row.runs ? RunSteps(row.mode) : Calls{});
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, row.runs ? 1 : 0);
        frame->StopInput();
        frame->StopPostProcessing();
    }
    frame->DestroyCurrentWave();
}

TEST_F(RunStopTest, AStopFromAnotherInstanceOrTheAutomationStopsWhatRunsButNotTheAlarms) {
    RecordsOf(*frame).m_Device.InputDeviceIndex = 4;
    const struct {
        int mode;
        bool playing;
        bool generator;
        Calls expected;
    } rows[] = {
        {kModeRealTime, false, false, {"StopInput"}},
        {kModeRecorder, true, true, {"StopPlayback", "StopInput"}},
        {kModePostProcess, false, true, {kPostProcessStop}},
        {kModePostProcess, true, false, {"StopPlayback", kPostProcessStop}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.mode) + (row.playing ? " playing" : "") + (row.generator ? " generator" : ""));
        RecordsOf(*frame).m_OperatingMode = int16_t(row.mode);
        Generator(row.generator);
        for (const int32_t sender : {4, 9}) {  // the sender's device does not matter
            if (row.mode != kModePostProcess) StartRun();
            RecordsOf(*frame).m_Run.m_bPlaybackRunning = row.playing;
            GiveOutputPort();
            log.Clear();
            EXPECT_EQ(frame->OnInstanceStop(sender, 0), 1);
            EXPECT_EQ(LoggedSteps(), row.expected);
            EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
            EXPECT_FALSE(GeneratorPlays());
        }
        RecordsOf(*frame).m_Run.m_bPlaybackRunning = row.playing;
        GiveOutputPort();
        log.Clear();
        EXPECT_EQ(frame->StopAll(), 0);
        EXPECT_EQ(LoggedSteps(), row.expected);
        RecordsOf(*frame).m_Run.m_bPlaybackRunning = 0;
    }
}

// The frame as one instance among others on a bus of the test's own.
class RunStopInstancesTest : public RunStopTest {
protected:
    void SetUp() override {
        RunStopTest::SetUp();
        bus =
            std::make_unique<testing_support::PrivateSessionBus>(dir.File("bus"), std::map<std::string, std::string>{});
        ASSERT_TRUE(bus->Running());
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus->Address().c_str(), 1);
        MakeWindow();
        ASSERT_NE(RecordsOf(*frame).m_pInstancePeers, nullptr);
        other = std::make_unique<testing_support::TestPeer>(
            bus->Address(), std::string(platform::kInstanceNamePrefix) + "2", true, record);
    }
    void TearDown() override {
        other.reset();
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        RunStopTest::TearDown();
    }
    std::unique_ptr<testing_support::PrivateSessionBus> bus;
    testing_support::CallRecord record;
    std::unique_ptr<testing_support::TestPeer> other;
};

TEST_F(RunStopInstancesTest, RunAndStopReachTheOtherInstancesOnlyWithTheOption) {
    RecordsOf(*frame).m_Device.InputDeviceIndex = 3;
    frame->OnRun();
    frame->OnStop();
    EXPECT_TRUE(record.Calls().empty());

    RecordsOf(*frame).m_RunControl.bStartMultipleInstances = 1;
    frame->OnCommand(kCmdRun);
    ASSERT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    log.Clear();
    frame->OnCommand(kCmdRun);  // already running: the input starts nothing, Run still goes out
    EXPECT_EQ(LoggedSteps(), Calls{"StopAlarms"});
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    frame->OnCommand(kCmdStop);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
    EXPECT_EQ(record.Calls(), (Calls{"pid2 Run 3", "pid2 Run 3", "pid2 Stop 3"}));
}

TEST_F(RunStopInstancesTest, ARunOrStopFromAnotherInstanceIsNotSentOn) {
    RecordsOf(*frame).m_RunControl.bStartMultipleInstances = 1;
    RecordsOf(*frame).m_Device.InputDeviceIndex = 3;
    // A third instance asks this one to run and to stop, over the bus.
    testing_support::CallRecord none;
    testing_support::TestPeer third(bus->Address(), std::string(platform::kInstanceNamePrefix) + "1", true, none);
    int answered = 0;
    for (const char* method : {"Run", "Stop"}) {
        QDBusConnection client =
            QDBusConnection::connectToBus(QString::fromStdString(bus->Address()), "run-stop-client");
        QDBusMessage call =
            QDBusMessage::createMethodCall(QString::fromStdString(RecordsOf(*frame).m_pInstancePeers->OwnName()),
                                           QString::fromUtf8(platform::kInstanceObjectPath),
                                           QString::fromUtf8(platform::kInstanceInterface), QString::fromUtf8(method));
        call << 5;
        QDBusPendingCall pending = client.asyncCall(call, 5000);
        ASSERT_TRUE(testing_support::ServeUntil([&] { return pending.isFinished(); }));
        const QDBusMessage reply = pending.reply();
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        answered += reply.arguments().value(0).toInt();
        QDBusConnection::disconnectFromBus("run-stop-client");
    }
    EXPECT_EQ(answered, 2);
    EXPECT_EQ(LoggedSteps(), Join({RunSteps(kModeRealTime), {"StopInput"}}));
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
    EXPECT_TRUE(record.Calls().empty());
    EXPECT_TRUE(none.Calls().empty());
}

}  // namespace
