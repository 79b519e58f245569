// The file, main-window and data-logging commands through the frame's command language: [File
// Open] by every extension it knows, each file in its own data folder; saving, closing, deleting,
// decimating and merging waves; the exit that runs after its answer; the main window and the tool
// windows shown, hidden and arranged; and data logging switched.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/CalibrationFile.h"
#include "app/DdeCommandFixture.h"
#include "app/TestFiles.h"
#include "automation/TMacro.h"
#include "platform/core/IniFile.h"
#include "platform/ui/FrameWindow.h"
#include "support/FrameRecordsAccess.h"
#include "support/RunProgram.h"
#include "utilities/CLeqAnalysisView.h"
#include "utilities/ReverbFile.h"
#include "utilities/TReverb.h"
#include "utilities/TTHDFreq.h"
#include "utilities/ThdFreqFile.h"

namespace {

namespace fs = std::filesystem;

class DdeFileCommandsTest : public DdeCommandFixture {
protected:
    std::string In(DataFolder folder, const std::string& name) const { return Folder(folder) + "/" + name; }
    std::string History(int n) const {
        return platform::IniFile(std::string(FixedText(RecordsOf(*frame).m_ProgramIniPath)))
            .ReadString("FileHistory", std::to_string(n), "");
    }
    static void Pump() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
};

TEST_F(DdeFileCommandsTest, FileOpenTakesEveryKindItsNameHoldsEachFromItsOwnFolder) {
    RecordsOf(*frame).m_OperatingMode = kModePostProcess;
    // A wave and a configuration of the same name, each in its own folder: both are taken.
    const std::string wave = WriteWave(In(kWaveFolder, "x.wav.cfg"), wavetest::Format(48000, 1, 2), 4800);
    ASSERT_TRUE(frame->WriteConfigFile(In(kConfigFolder, "x.wav.cfg")));
    Answer answer = Command("[File Open x.wav.cfg]");
    EXPECT_EQ(answer.code, kAck);
    EXPECT_EQ(answer.waitedMs, 1000u);
    EXPECT_EQ(History(1), wave);
    EXPECT_STREQ(RecordsOf(*frame).m_CurrentConfigName, "x.wav");
    EXPECT_EQ(boxes.Count(), 0u);

    // Linux names keep their case: the extension is found in capitals, the file under its name.
    ASSERT_TRUE(frame->WriteConfigFile(In(kConfigFolder, "Setup.cfg")));
    EXPECT_EQ(Execute("[File Open Setup.CFG]"), kAck);
    EXPECT_EQ(boxes.Count(), 1u);  // "Setup.CFG" is no file here, and the load says so
    boxes.Clear();
    EXPECT_EQ(Command("[File Open Setup.cfg]").waitedMs, 500u);
    EXPECT_STREQ(RecordsOf(*frame).m_CurrentConfigName, "Setup");
    EXPECT_EQ(boxes.Count(), 0u);

    // A wave by an absolute name, opened in Post Process mode and ignored in Real Time mode.
    const std::string other = WriteWave(dir.File("elsewhere/Take 1.WAV"), wavetest::Format(44100, 2, 2), 4410);
    EXPECT_EQ(Execute("[File Open " + other + "]"), kAck);
    ASSERT_NE(RecordsOf(*frame).m_pWaveFile, nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->m_FileName, other);
    frame->OnRealTime();
    answer = Command("[File Open " + other + "]");
    EXPECT_EQ(answer.code, kAck);
    EXPECT_EQ(answer.waitedMs, 0u);
    EXPECT_EQ(History(1), other);

    // The filter file: the filter folder's, custom response, no stop and no wait.
    answer = Command("[File Open lowpass.flt]");
    EXPECT_EQ(answer.waitedMs, 0u);
    EXPECT_STREQ(RecordsOf(*frame).m_FilterSettings.FilterFilename, In(kFilterFolder, "lowpass.flt").c_str());
    EXPECT_EQ(RecordsOf(*frame).m_FilterSettings.Type, kFilterCustom);
    EXPECT_EQ(Execute("[File Open /filters/a.flt]"), kAck);  // absolute: used as it stands
    EXPECT_STREQ(RecordsOf(*frame).m_FilterSettings.FilterFilename, "/filters/a.flt");

    // A name of no known kind does nothing.
    RecordsOf(*frame).m_FilterSettings.Type = kFilterLowPass;
    answer = Command("[File Open notes.txt]");
    EXPECT_EQ(answer.code, kAck);
    EXPECT_EQ(answer.waitedMs, 0u);
    EXPECT_EQ(RecordsOf(*frame).m_FilterSettings.Type, kFilterLowPass);
    // A name too long for its folder (yet short enough to arrive whole) opens nothing.
    EXPECT_EQ(Execute("[File Open " + std::string(250, 'n') + ".flt]"), 0u);
    EXPECT_EQ(RecordsOf(*frame).m_FilterSettings.Type, kFilterLowPass);
}

TEST_F(DdeFileCommandsTest, CompensationCalibrationAndOverlayFilesBecomeTheChannelsSettings) {
    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 2, false);
    frame->ApplySettings();
    // A microphone file: both channels compensated by it.
    EXPECT_EQ(Command("[File Open capsule.mic]").waitedMs, 500u);
    for (const ScalingSettings& scaling : RecordsOf(*frame).m_Scaling) {
        EXPECT_EQ(scaling.MicCompEnable, 1);
        EXPECT_STREQ(scaling.MicCompFilename, In(kMicCompFolder, "capsule.mic").c_str());
    }
    // An overlay file: the left channel's compensation curve; the right channel keeps its own.
    EXPECT_EQ(Command("[File Open room.ovl]").waitedMs, 500u);
    EXPECT_STREQ(RecordsOf(*frame).m_Scaling[0].MicCompFilename, In(kOverlayFolder, "room.ovl").c_str());
    EXPECT_STREQ(RecordsOf(*frame).m_Scaling[1].MicCompFilename, In(kMicCompFolder, "capsule.mic").c_str());
    EXPECT_EQ(RecordsOf(*frame).m_Scaling[0].MicCompEnable, 1);

    // A calibration file: both channels' records.
    CalibrationSettings left{}, right{};
    left.IsEnabled = 1;
    left.CalRatio = 2.0f;
    SetFixedText(left.ChannelName, "Probe");
    right.IsEnabled = 1;
    right.CalRatio = 4.0f;
    ASSERT_TRUE(SaveCalibrationFile(In(kCalibrationFolder, "probe.cal").c_str(), &left, &right));
    boxes.Clear();
    EXPECT_EQ(Command("[File Open probe.cal]").waitedMs, 500u);
    EXPECT_STREQ(RecordsOf(*frame).m_Calibration[0].ChannelName, "Probe");
    // The records are packed: their fields are copied out, not bound to references.
    const int leftEnabled = RecordsOf(*frame).m_Calibration[0].IsEnabled,
              rightEnabled = RecordsOf(*frame).m_Calibration[1].IsEnabled;
    EXPECT_EQ(leftEnabled, 1);
    EXPECT_EQ(rightEnabled, 1);
}

TEST_F(DdeFileCommandsTest, MacroReverbAndThdFilesOpenTheirWindowsWithoutWaiting) {
    // A measurement of 40 slices 10 ms apart, the wideband falling 20 dB.
    std::vector<ReverbSlice> slices(40);
    for (int j = 0; j < 40; ++j) {
        ClearReverbSlice(slices[j]);
        slices[j].Time = 0.01f * float(j);
        slices[j].Frequency[30] = kReverbNoValue;
        slices[j].Level[30] = -0.5f * float(j);
    }
    std::filesystem::create_directories(Folder(kReverbFolder));
    ASSERT_EQ(WriteReverbFile(In(kReverbFolder, "hall.rvb"), slices.data(), 40, 31, 0), ReverbWriteResult::Ok);
    ThdFreqFileContents thd;
    thd.Count = 3;
    thd.StartFreq = 100.0f;
    thd.StopFreq = 3000.0f;
    thd.PlotTop = 10.0f;
    thd.PlotBottom = 0.001f;
    thd.Left = {{100.0f, 0.5f}, {1000.0f, 0.25f}, {3000.0f, 0.125f}};
    std::filesystem::create_directories(Folder(kThdFolder));
    ASSERT_EQ(WriteThdFreqFile(In(kThdFolder, "amp.thd"), thd), ThdFreqWriteStatus::Ok);
    std::filesystem::create_directories(Folder(kMacroFolder));
    std::ofstream(In(kMacroFolder, "run.mac"), std::ios::binary) << "Wait\r\n";
    log.Clear();
    for (const char* text : {"[File Open run.mac]", "[File Open hall.rvb]", "[File Open amp.thd]"}) {
        SCOPED_TRACE(text);
        const Answer answer = Command(text);
        EXPECT_EQ(answer.code, kAck);
        EXPECT_EQ(answer.waitedMs, 0u);
    }
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pMacro, nullptr);  // the macro window opened for the file and runs it
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pMacro->m_bRunning, 1);
    // The RT-60 window opens with the file's measurement in it.
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pReverb, nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pReverb->m_Data.m_SliceCount, 40);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pReverb->m_Data.m_BandCount, 31);
    EXPECT_TRUE(boxes.Texts().empty());
    // So does the THD-versus-frequency window with the file's results.
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pThdFreq, nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pThdFreq->m_Data.m_Count, 3);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pThdFreq->m_FileName, In(kThdFolder, "amp.thd"));
    // An open macro window is used as it is: its running macro stops and the file runs anew.
    TMacro* macro = RecordsOf(*frame).m_Utilities.m_pMacro;
    ASSERT_NE(macro, nullptr);
    EXPECT_EQ(macro->m_bRunning, 1);
    EXPECT_EQ(Execute("[File Open run.mac]"), kAck);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pMacro, macro);
    EXPECT_EQ(macro->m_bRunning, 1);
    EXPECT_EQ(macro->Interpreter().CurrentLine(), 0);
    RecordsOf(*frame).m_Utilities.m_pMacro = nullptr;
    TMacro::Release(macro);
}

TEST_F(DdeFileCommandsTest, SaveCloseAndDeleteTheCurrentWave) {
    // Real Time mode, and no wave: nothing, no wait.
    EXPECT_EQ(Command("[File Save out.wav]").waitedMs, 0u);
    EXPECT_EQ(Command("[File Close]").waitedMs, 0u);

    OpenMonoWave(1.0);
    RecordsOf(*frame).m_pWaveFile->MuteSegment(0, 4800);  // changed
    const std::vector<uint8_t> frames = wavetest::AllFrames(*RecordsOf(*frame).m_pWaveFile);
    RecordsOf(*frame).m_Calibration[0].IsEnabled = 1;
    RecordsOf(*frame).m_Calibration[0].CalRatio = 3.0f;
    RecordsOf(*frame).m_FileIo.IncludeCalibrationData = 1;
    frame->OnRun();
    Answer answer = Command("[File Save out.wav]");
    EXPECT_EQ(answer.code, kAck);
    EXPECT_EQ(answer.waitedMs, 500u);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
    const std::string saved = WavePath("out.wav");
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->m_FileName, saved);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->m_bModified, 0);
    EXPECT_EQ(testing_support::SoxFrameCount(saved, dir.File("sox.txt")), 48000);
    {
        TWaveFile reread(saved, TWaveFile::kMemoryMode, false, Folder(kTempFolder));
        ASSERT_EQ(reread.m_bError, 0);
        EXPECT_EQ(wavetest::AllFrames(reread), frames);
        CalibrationSettings calibration{};
        reread.GetChannelCalibration(&calibration, 0);
        const float ratio = calibration.CalRatio;
        EXPECT_EQ(ratio, 3.0f);
    }
    // Without a name the wave is saved under its own.
    RecordsOf(*frame).m_pWaveFile->MuteSegment(4800, 9600);
    EXPECT_EQ(Execute("[File Save]"), kAck);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->m_FileName, saved);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->m_bModified, 0);

    // A changed wave closes without a question.
    RecordsOf(*frame).m_pWaveFile->MuteSegment(0, 100);
    boxes.Clear();
    answer = Command("[File Close]");
    EXPECT_EQ(answer.waitedMs, 500u);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, nullptr);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_STREQ(RecordsOf(*frame).m_OpenFileName, "");

    // Deleting: joined to the wave folder; a file that is not there is no error.
    EXPECT_EQ(Execute("[File Delete out.wav]"), kAck);
    EXPECT_FALSE(fs::exists(saved));
    EXPECT_EQ(Execute("[File Delete out.wav]"), kAck);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(DdeFileCommandsTest, DecimateWritesACopyAndMergeNeedsNoWaveOpen) {
    const std::string left = WriteWave(WavePath("a.wav"), wavetest::Format(48000, 1, 2), 9600);
    const std::string right = WriteWave(WavePath("b.wav"), wavetest::Format(48000, 1, 2), 9600);
    EXPECT_EQ(Execute("[File Decimate half.wav 2]"), kAck);  // no wave: nothing
    EXPECT_FALSE(fs::exists(WavePath("half.wav")));

    OpenInPostProcess(left);
    EXPECT_EQ(Execute("[File Merge a.wav b.wav]"), kAck);  // a wave is open: nothing
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->m_FileName, left);
    EXPECT_EQ(Execute("[File Decimate half.wav 2]"), kAck);
    EXPECT_EQ(testing_support::SoxFrameCount(WavePath("half.wav"), dir.File("sox.txt")), 4800);
    EXPECT_EQ(Execute("[File Decimate ]"), kAck);  // nothing named: nothing written
    EXPECT_EQ(boxes.Count(), 0u);

    frame->CloseWaveFile(true);
    EXPECT_EQ(Execute("[File Merge a.wav b.wav]"), kAck);
    ASSERT_NE(RecordsOf(*frame).m_pWaveFile, nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->m_Format.NumChannels, 2);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->GetLength(), 9600u);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->m_bUnnamed, 1);
}

// The close that the exit asks for runs once the command has returned, from the window's queue:
// a macro's step that sent the command still has its window when its call comes back.
TEST_F(DdeFileCommandsTest, ExitApplicationClosesOnlyAfterItsAnswer) {
    MakeWindow();
    RecordsOf(*frame).m_Utilities.m_pMacro = new TMacro;
    TMacro* macro = RecordsOf(*frame).m_Utilities.m_pMacro;
    macro->m_bRunning = 1;
    // As a macro's Send line: the command, then the step goes on with its own window.
    EXPECT_EQ(Execute("[Exit Application]"), kAck);
    macro->m_bRunning = 0;  // the macro's step ends
    EXPECT_NE(frame->MainWindow(), nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pMacro, macro);
    Pump();
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pMacro, nullptr);  // the close has run
    EXPECT_EQ(frame->MainWindow(), nullptr);
}

TEST_F(DdeFileCommandsTest, ExitApplicationAsksWhatTheUsersCloseAsks) {
    MakeWindow();
    OpenMonoWave(0.5);
    RecordsOf(*frame).m_pWaveFile->MuteSegment(0, 100);
    boxes.QueueAnswer(platform::MessageBoxAnswer::Cancel);  // keep the changed wave
    EXPECT_EQ(Execute("[Exit Application]"), kAck);
    EXPECT_EQ(boxes.Count(), 0u);
    Pump();
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_NE(frame->MainWindow(), nullptr);
    EXPECT_NE(RecordsOf(*frame).m_pWaveFile, nullptr);
}

TEST_F(DdeFileCommandsTest, TheMainWindowAndTheToolWindowsAreShownHiddenAndArranged) {
    MakeWindow();
    platform::FrameWindow& window = *frame->MainWindow();
    window.show();
    frame->OnLeq();
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pLeqView, nullptr);
    QWidget* leq = RecordsOf(*frame).m_Utilities.m_pLeqView;
    leq->show();

    Answer answer = Command("[Hide Window]");
    EXPECT_EQ(answer.waitedMs, 0u);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(leq->isVisible());
    answer = Command("[Show Window]");
    EXPECT_EQ(answer.waitedMs, 0u);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(leq->isVisible());
    answer = Command("[Minimize Window]");
    EXPECT_EQ(answer.waitedMs, 500u);
    EXPECT_TRUE(window.isMinimized());
    EXPECT_TRUE(leq->isMinimized());
    EXPECT_EQ(Command("[Maximize Window]").waitedMs, 500u);
    EXPECT_TRUE(window.isMaximized());
    EXPECT_EQ(Command("[Restore Window]").waitedMs, 500u);
    EXPECT_FALSE(window.isMaximized());
    EXPECT_FALSE(window.isMinimized());

    // The Window menu's arrangements run from the window's queue after the answer.
    frame->OpenSpectrumView(0);
    frame->OpenPhaseView(0);
    const QList<QMdiSubWindow*> children = window.MdiArea()->subWindowList();
    ASSERT_EQ(children.size(), 2);
    for (QMdiSubWindow* child : children) child->setGeometry(0, 0, 800, 500);  // above the views' least sizes
    EXPECT_EQ(Command("[Tile Windows Vertical]").waitedMs, 500u);
    EXPECT_EQ(children[0]->geometry(), children[1]->geometry());
    Pump();
    EXPECT_NE(children[0]->geometry(), children[1]->geometry());
    EXPECT_EQ(children[0]->geometry().top(), children[1]->geometry().top());  // side by side
    EXPECT_EQ(Execute("[Tile Windows Horizontal]"), kAck);
    Pump();
    EXPECT_EQ(children[0]->geometry().left(), children[1]->geometry().left());  // one above the other
    EXPECT_EQ(Execute("[Cascade Windows]"), kAck);
    Pump();
    EXPECT_NE(children[0]->geometry().topLeft(), children[1]->geometry().topLeft());
}

TEST_F(DdeFileCommandsTest, DataLoggingIsSwitchedOnlyWhenThatChangesItAndItsFileNamedOnlyWhileOff) {
    DataLogSettings& logging = RecordsOf(*frame).m_DataLogSettings;
    EXPECT_EQ(Execute("[Set DataLogging File run1.txt]"), kAck);
    for (const DataLogChannelSettings& channel : logging.Channels)
        EXPECT_STREQ(channel.LogFileName, In(kLogFolder, "run1.txt").c_str());
    EXPECT_EQ(logging.FilenameFormat, 2);

    // The left channel logs; a row written after the first On survives the later ones, which
    // therefore did not reopen (and empty) the file.
    frame->SetupProcessingChain();
    logging.Channels[0].Enable = 1;
    std::filesystem::create_directories(Folder(kLogFolder));
    bool first = true;
    for (const char* text : {"[Enable DataLogging]", "[Logging On]", "[Enable Data"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Execute(text), kAck);
        EXPECT_EQ(logging.Enable, 1);
        ASSERT_TRUE(RecordsOf(*frame).m_DataLogRun[0].File.IsOpen());
        if (first) RecordsOf(*frame).m_DataLogRun[0].File.Write("row\n");
        first = false;
    }
    EXPECT_EQ(RecordsOf(*frame).m_DataLogRun[0].File.Path(), In(kLogFolder, "run1.txt"));
    EXPECT_EQ(ReadAll(In(kLogFolder, "run1.txt")), "row\n");
    logging.FilenameFormat = 0;
    EXPECT_EQ(Execute("[Set DataLogging File run2.txt]"), kAck);  // while logging: unchanged
    EXPECT_STREQ(logging.Channels[0].LogFileName, In(kLogFolder, "run1.txt").c_str());
    EXPECT_EQ(logging.FilenameFormat, 0);
    for (const char* text : {"[Logging Off]", "[Disable DataLogging]"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Execute(text), kAck);
        EXPECT_EQ(logging.Enable, 0);
    }
    // One Off wrote the stop line and closed the file.
    EXPECT_FALSE(RecordsOf(*frame).m_DataLogRun[0].File.IsOpen());
    const std::string logged = ReadAll(In(kLogFolder, "run1.txt"));
    EXPECT_EQ(logged.rfind("row\nLogging Stop Time: ", 0), 0u) << logged;
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 2);
}

}  // namespace
