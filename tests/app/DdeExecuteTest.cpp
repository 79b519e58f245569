// The command language on the frame: which action a text reaches with what argument, the
// answers, the refusals that let the later entries try the text, the program's own bindings,
// and the steps the families share.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/RecordingFrame.h"
#include "automation/AnalyzerCommands.h"
#include "automation/DdeCommandBindings.h"
#include "automation/DdeCommandSteps.h"
#include "support/FrameRecordsAccess.h"
#include "support/TestClock.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr uint32_t kAck = 0x8000;

class DdeExecuteTest : public RecordingFrameFixture {
protected:
    void SetUp() override {
        RecordingFrameFixture::SetUp();
        RecordsOf(*frame).m_DdeServer.pCommands = &commands;
    }
    // Binds `row` to an action that notes its row and argument and answers `answer`.
    void Note(int row, DdeAnswer answer) {
        commands.Bind(FindDdeCommand(row)->text, [this, row, answer](AnalyzerCommands&, const DdeArgument& argument) {
            reached.push_back(std::to_string(row) + " '" + argument.Text() + "'");
            return answer;
        });
    }

    DdeCommandBindings commands;
    std::vector<std::string> reached;
};

TEST_F(DdeExecuteTest, TheMatchedEntrysActionAnswersAndAnEntryWithoutOneAnswersZero) {
    Note(3, DdeAnswer::Ack);
    Note(31, DdeAnswer::Refused);
    EXPECT_EQ(frame->OnDdeExecute("[Run 5]"), kAck);
    EXPECT_EQ(frame->OnDdeExecute("[Set FFT Size 1000]"), 0u);
    EXPECT_EQ(frame->OnDdeExecute("[run]"), 0u);  // row 1 has no action here
    EXPECT_EQ(frame->OnDdeExecute("[Run] "), 0u);
    // A macro's line comes zero-padded to 260 bytes.
    std::string padded(260, '\0');
    padded.replace(0, 8, "[Run 12]");
    EXPECT_EQ(frame->OnDdeExecute(padded), kAck);
    // 400 bytes: read within the 279 kept.
    EXPECT_EQ(frame->OnDdeExecute("[Run " + std::string(395, '9')), kAck);
    EXPECT_EQ(reached, (std::vector<std::string>{"3 '5'", "31 '1000'", "3 '12'", "3 '" + std::string(273, '9') + "'"}));
}

TEST_F(DdeExecuteTest, OnlyTheEntriesMarkedSoLetTheLaterOnesTryARefusedText) {
    Note(95, DdeAnswer::RefusedGoOn);  // "[Set Marker "
    Note(31, DdeAnswer::RefusedGoOn);  // not marked: a plain refusal
    EXPECT_EQ(frame->OnDdeExecute("[Set Marker 9 1000]"), 0u);
    EXPECT_EQ(frame->OnDdeExecute("[Set FFT Size 1000]"), 0u);
    EXPECT_EQ(reached, (std::vector<std::string>{"95 ' 9 1000'", "31 '1000'"}));
    // A later entry that also matches gets its turn: "[Set Sampling Rate " goes on to no
    // entry, so a bound "[Set Sampling Precision " is not reached by a rate text.
    Note(35, DdeAnswer::RefusedGoOn);
    Note(36, DdeAnswer::Ack);
    reached.clear();
    EXPECT_EQ(frame->OnDdeExecute("[Set Sampling Rate 44100]"), 0u);
    EXPECT_EQ(reached, (std::vector<std::string>{"35 '44100'"}));
}

TEST_F(DdeExecuteTest, ARowIsBoundOnlyUnderItsOwnTextAndTheProgramsRowsAreAllBoundSo) {
    const DdeAction ack = [](AnalyzerCommands&, const DdeArgument&) { return DdeAnswer::Ack; };
    // Texts that are no row's exactly: without the row's blank, in another case.
    commands.Bind("[Set FFT Size", ack);
    commands.Bind("[run]", ack);
    EXPECT_EQ(commands.Find(31), nullptr);
    EXPECT_EQ(commands.Find(1), nullptr);
    // A row bound twice keeps its first action.
    commands.Bind("[Set FFT Size ", ack);
    commands.Bind("[Set FFT Size ", [](AnalyzerCommands&, const DdeArgument&) { return DdeAnswer::Refused; });
    EXPECT_NE(commands.Find(31), nullptr);
    EXPECT_EQ(commands.Misbound(), (std::vector<std::string>{"\"[Set FFT Size\"", "\"[run]\"", "\"[Set FFT Size \""}));
    EXPECT_TRUE(ProgramDdeCommands().Misbound().empty());
}

TEST_F(DdeExecuteTest, EveryRowOfTheCommandTableHasAnAction) {
    std::vector<int> unbound;
    for (int row = 1; row <= kDdeCommandCount; ++row)
        if (!ProgramDdeCommands().Find(row)) unbound.push_back(row);
    EXPECT_EQ(unbound, std::vector<int>{});
    EXPECT_EQ(kDdeCommandCount, 281);
}

TEST_F(DdeExecuteTest, StopAndRestartRunsTheChangeBetweenTheStopAndTheSettingsAndRunsAgainOnlyAfterARun) {
    // Idle: stopped, changed, applied, not started.
    int changes = 0;
    DdeStopAndRestart(*frame, [&] {
        ++changes;
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
    });
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
    // Running a Post Process run on a wave: it runs again afterwards.
    RecordsOf(*frame).m_OperatingMode = kModePostProcess;
    RecordsOf(*frame).m_pWaveFile = new TWaveFile(1u << 16, RecordsOf(*frame).m_FftSettings.Format, "");
    RecordsOf(*frame).m_pWaveFile->FillZero(0, 1u << 16);
    frame->OnRun();
    ASSERT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    DdeStopAndRestart(*frame, [&] {
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
        RecordsOf(*frame).m_FftSettings.FFTsize = 2048;
    });
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.FFTsize, 2048);
    frame->OnStop();

    bool toggled = false;
    DdeOpenWindow(true, [&] { toggled = true; });
    DdeCloseWindow(false, [&] { toggled = true; });
    EXPECT_FALSE(toggled);
    DdeOpenWindow(false, [&] { toggled = true; });
    EXPECT_TRUE(toggled);
}

TEST_F(DdeExecuteTest, APauseMovesTheClockInsteadOfTheTestWaiting) {
    testing_support::TestClock clock;
    const uint64_t before = clock.Now();
    DdePause(kDdePauseWindow);
    DdePause(kDdePauseShort);
    EXPECT_EQ(clock.Now() - before, 600u);
    EXPECT_EQ(clock.Sleeps(), 2u);
    EXPECT_EQ(clock.SleptMs(), 600u);
}

}  // namespace
