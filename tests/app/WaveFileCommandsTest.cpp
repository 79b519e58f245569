// The File menu's commands on the current wave: closing with its save prompt, opening, saving,
// deleting, and the recent-file list with its menu items.
#include <gtest/gtest.h>
#include <QAction>
#include <QMenu>
#include <filesystem>
#include <string>

#include "app/MainMenu.h"
#include "app/TestFiles.h"
#include "app/WaveCommandFixture.h"
#include "platform/ui/FrameWindow.h"
#include "support/FrameRecordsAccess.h"
#include "wavedata/CEditMetadataDialog.h"

namespace fs = std::filesystem;

namespace {

using platform::MessageBoxAnswer;
using platform::MessageBoxButtons;
using platform::MessageBoxIcon;

// The question for a wave without a file name. Tests compare it whole, so the wording and the line
// breaks must match the frame's.
constexpr const char* kUnnamedQuestion = "The wave file has changed.\r\rDo you want to save the file before closing?";

// The same question with the path in brackets, asked when the wave has a file to go back to.
std::string NamedQuestion(const std::string& path) {
    return "The wave file (" + path + ") has changed.\r\rDo you want to save the file before closing?";
}
// The failure messages of a save, with the reason the file could not be made where there is one.
std::string CloseSaveFailed(const std::string& path, const std::string& reason = "") {
    // Used when the save belongs to a close. The reason follows after a blank line and is left out
    // altogether when empty.
    return "Failure saving wave file " + path +
           ".  Please check that the wave file path is valid and is not write protected" +
           (reason.empty() ? "" : "\r\r" + reason);
}
// Differs from the closing message only by the colon after "file", so a test can tell which of the
// two paths through the program reported the failure.
std::string SaveAsFailed(const std::string& path, const std::string& reason = "") {
    return "Failure saving wave file: " + path +
           ".  Please check that the wave file path is valid and is not write protected" +
           (reason.empty() ? "" : "\r\r" + reason);
}

class WaveFileCommandsTest : public WaveCommandFixture {
protected:
    // A path below a "folder" that is a regular file: no one can create it, root included.
    std::string Unwritable(const std::string& name) {
        // Writes the blocking file anew on each call, so several unwritable names can be made in
        // one test.
        WriteAll(dir.File("plain"), "not a folder");
        return dir.File("plain/" + name);
    }
    // Why a save there fails.
    std::string UnwritableReason() const {
        // Holds for names made by Unwritable, which puts the regular file there. The last words
        // are the system's own text for a path that runs through something other than a folder.
        return "No file can be made beside it in " + dir.File("plain") + ": Not a directory.";
    }
};

// ---------------------------------------------------------------- closing

TEST_F(WaveFileCommandsTest, RealTimeDropsAChangedWaveWithoutAQuestionAndForgetsItsName) {
    RecordsOf(*frame).m_OperatingMode = kModeRealTime;
    OpenChanged(WriteWave("a.wav", wavetest::Format(48000, 1, 2), 1000));
    // The caller asks to keep the name, yet in Real Time mode it is forgotten all the same, and
    // the changes go without a question.
    EXPECT_TRUE(frame->CloseWaveFile(false));
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, nullptr);
    EXPECT_EQ(Remembered(), "");
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(WaveFileCommandsTest, UnchangedWaveGoesAndItsNameStaysUnlessForgotten) {
    const std::string path = WriteWave("a.wav", wavetest::Format(48000, 1, 2), 1000);
    // The same file is opened twice, so the argument of CloseWaveFile is the only thing that
    // differs between the passes.
    for (bool forget : {false, true}) {
        // OpenChanged hands over a changed wave; clearing the flag is what lets it close without a
        // question.
        OpenChanged(path)->m_bModified = 0;
        EXPECT_TRUE(frame->CloseWaveFile(forget));
        EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, nullptr);
        EXPECT_EQ(Remembered(), forget ? "" : path) << forget;
    }
    EXPECT_EQ(boxes.Count(), 0u);
    // Closing with nothing open counts as success, so a caller can close first without testing for
    // a wave.
    EXPECT_TRUE(frame->CloseWaveFile(true)) << "no wave at all";
}

TEST_F(WaveFileCommandsTest, NamedChangedWaveAsksWithItsName) {
    const std::string path = WriteWave("named.wav", wavetest::Format(48000, 1, 2), 1000);

    // Cancel: nothing changes and the caller stops.
    TWaveFile* wave = OpenChanged(path);
    boxes.QueueAnswer(MessageBoxAnswer::Cancel);
    // False tells the caller to stop. The wave pointer being the same shows that it was not closed
    // and opened again.
    EXPECT_FALSE(frame->CloseWaveFile(true));
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, wave);
    ASSERT_EQ(boxes.Count(), 1u);
    const auto box = boxes.Boxes()[0];
    EXPECT_EQ(box.text, NamedQuestion(path));
    EXPECT_EQ(box.caption, "Quorvia-KV Tesmara");
    EXPECT_EQ(box.icon, MessageBoxIcon::Question);
    EXPECT_EQ(box.buttons, MessageBoxButtons::YesNoCancel);

    // No: the wave goes unsaved; the name stays for a caller that keeps it.
    const std::string before = ReadAll(path);
    // The wave kept by the Cancel is edited, so that a save made by mistake would change the file
    // and fail the comparison below.
    wave->MuteSegment(0, 500);
    boxes.QueueAnswer(MessageBoxAnswer::No);
    // With false the name survives even though the changes are thrown away; the argument concerns
    // the remembered name and not the data.
    EXPECT_TRUE(frame->CloseWaveFile(false));
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, nullptr);
    EXPECT_EQ(Remembered(), path);
    EXPECT_EQ(ReadAll(path), before);

    // Yes: saved with the frame's calibration, and put in the file history.
    wave = OpenChanged(path);
    wave->MuteSegment(0, 500);
    // The calibration goes into the file only with this option on. Two different ratios show that
    // channel 0 becomes Left and channel 1 becomes Right.
    RecordsOf(*frame).m_FileIo.IncludeCalibrationData = 1;
    RecordsOf(*frame).m_Calibration[0].IsEnabled = 1;
    RecordsOf(*frame).m_Calibration[0].CalRatio = 3.0f;
    RecordsOf(*frame).m_Calibration[1].CalRatio = 5.0f;
    boxes.QueueAnswer(MessageBoxAnswer::Yes);
    EXPECT_TRUE(frame->CloseWaveFile(true));
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, nullptr);
    EXPECT_EQ(Remembered(), "");
    EXPECT_EQ(History(1), path);
    TWaveFile saved(path, TWaveFile::kMemoryMode, false, temp);
    ASSERT_FALSE(saved.m_bError);
    // Frame 100 lies inside the muted 0 to 500, so a zero here shows that the edit reached the
    // file.
    EXPECT_EQ(saved.ReadSample(100, 0, false), 0.0f);
    ASSERT_TRUE(saved.m_bHasCalibration);
    EXPECT_EQ(+saved.m_Calibration.Left.CalRatio, 3.0f);
    EXPECT_EQ(+saved.m_Calibration.Right.CalRatio, 5.0f);
}

TEST_F(WaveFileCommandsTest, UnnamedChangedWaveAsksForANameWhenItIsToBeSaved) {
    // Cancel at the question.
    TWaveFile* wave = NewRecording();
    boxes.QueueAnswer(MessageBoxAnswer::Cancel);
    EXPECT_FALSE(frame->CloseWaveFile(true));
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, wave);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kUnnamedQuestion});
    // The question comes first: a Cancel there must end the close before any file dialog is shown.
    EXPECT_TRUE(files.asked.empty());

    // Yes, then a cancelled "Save Wave File" dialog: the wave stays open and changed, the
    // caller stops.
    boxes.QueueAnswer(MessageBoxAnswer::Yes);
    EXPECT_FALSE(frame->CloseWaveFile(true));
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, wave);
    // Both flags have to survive, since the next attempt below depends on being asked for a name
    // again.
    EXPECT_TRUE(wave->m_bModified);
    EXPECT_TRUE(wave->m_bUnnamed);
    ASSERT_EQ(files.asked.size(), 1u);
    const auto& request = files.asked[0].request;
    EXPECT_TRUE(files.asked[0].save);
    EXPECT_EQ(request.title, "Save Wave File");
    EXPECT_EQ(request.filter, "Wave Files (*.wav)");
    EXPECT_EQ(request.defaultExtension, "wav");
    EXPECT_EQ(request.initialFolder, waves);
    EXPECT_TRUE(request.promptOverwrite);

    // Yes and a name: saved there, the name remembered for a caller that keeps it.
    const std::string path = dir.File("takes/new.wav");
    fs::create_directories(dir.File("takes"));
    boxes.QueueAnswer(MessageBoxAnswer::Yes);
    files.QueueAnswer(path);
    // This closes the wave that the two attempts above left open.
    EXPECT_TRUE(frame->CloseWaveFile(false));
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, nullptr);
    EXPECT_EQ(Remembered(), path);
    // A successful save also moves the working wave folder to the one the file went into.
    EXPECT_EQ(GetFolder(RecordsOf(*frame).m_WorkingDataPaths, kWaveFolder), dir.File("takes"));
    EXPECT_EQ(History(1), path);
    TWaveFile saved(path, TWaveFile::kMemoryMode, false, temp);
    EXPECT_FALSE(saved.m_bError);
    EXPECT_EQ(saved.m_Length, 4800u);

    // No: dropped, and the name forgotten whatever the caller asked.
    NewRecording();
    boxes.QueueAnswer(MessageBoxAnswer::No);
    // Unlike a named wave, for which false keeps the name after a No, an unnamed one leaves
    // nothing to remember.
    EXPECT_TRUE(frame->CloseWaveFile(false));
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, nullptr);
    EXPECT_EQ(Remembered(), "");
}

TEST_F(WaveFileCommandsTest, MetadataIsAskedBeforeTheNameWhenTheOptionSaysSo) {
    NewRecording();
    // The option is set after the recording is made, so it takes effect at the save and not when
    // the wave is created.
    RecordsOf(*frame).m_FileIo.PromptMetadataOnSave = 1;
    boxes.QueueAnswer(MessageBoxAnswer::Yes);
    // Neither dialog has an answer queued. The cancelled metadata dialog does not end the close,
    // as the name is still asked for; the cancelled name dialog does.
    EXPECT_FALSE(frame->CloseWaveFile(true));  // the name dialog is cancelled
    EXPECT_EQ(dialogs.titles, std::vector<std::string>{"Edit Metadata"});
    EXPECT_EQ(files.asked.size(), 1u);
}

// A save that fails keeps the wave open, changed and named as before, and the caller stops.
TEST_F(WaveFileCommandsTest, FailedSavesKeepTheEdits) {
    const std::string target = Unwritable("new.wav");

    // Closing an unnamed wave.
    TWaveFile* wave = NewRecording();
    // A recognisable earlier name, so that a failed save that had already replaced the remembered
    // name would be noticed.
    SetFixedText(RecordsOf(*frame).m_OpenFileName, "earlier.wav");
    boxes.QueueAnswer(MessageBoxAnswer::Yes);
    files.QueueAnswer(target);
    EXPECT_FALSE(frame->CloseWaveFile(true));
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, wave);
    EXPECT_TRUE(wave->m_bModified);
    EXPECT_TRUE(wave->m_bUnnamed);
    EXPECT_EQ(Remembered(), "earlier.wav");
    EXPECT_EQ(History(1), "");
    // The question first, then the error. The count is asserted because the second box is indexed
    // right after it.
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Boxes()[1].text, CloseSaveFailed(target, UnwritableReason()));
    EXPECT_EQ(boxes.Boxes()[1].icon, MessageBoxIcon::Error);
    // ... so a close that would end the program stops, and the wave can still be saved.
    boxes.Clear();
    const std::string good = dir.File("good.wav");
    boxes.QueueAnswer(MessageBoxAnswer::Yes);
    files.QueueAnswer(good);
    // The same wave as in the failed attempt, now with a usable name. Its full length in the file
    // shows that nothing was lost by the failure.
    EXPECT_TRUE(frame->CloseWaveFile(false));
    TWaveFile rescued(good, TWaveFile::kMemoryMode, false, temp);
    EXPECT_EQ(rescued.m_Length, 4800u);

    // Closing a named wave whose file cannot be written.
    wave = NewRecording();
    // The name alone turns the recording into a named wave, so the close saves straight to it and
    // needs no file answer.
    wave->SetFileName(target);
    boxes.Clear();
    boxes.QueueAnswer(MessageBoxAnswer::Yes);
    EXPECT_FALSE(frame->CloseWaveFile(true));
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, wave);
    EXPECT_TRUE(wave->m_bModified);
    EXPECT_EQ(boxes.Texts().back(), CloseSaveFailed(target, UnwritableReason()));

    // Save of the named wave: the Save As message, and it stays changed.
    boxes.Clear();
    // Save asks nothing first, so the failure is the only box. It is worded like the one from Save
    // As, with the colon.
    frame->OnFileSave();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{SaveAsFailed(target, UnwritableReason())});
    EXPECT_TRUE(wave->m_bModified);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, wave);

    // Save As of it to another unwritable name: the message with the colon, the old name kept.
    boxes.Clear();
    const std::string other = Unwritable("other.wav");
    files.QueueAnswer(other);
    frame->OnFileSaveAs();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{SaveAsFailed(other, UnwritableReason())});
    // The refused name must not stick to the wave, or the next plain Save would go to the wrong
    // file.
    EXPECT_EQ(wave->m_FileName, target);
    EXPECT_TRUE(wave->m_bModified);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, wave);
}

TEST_F(WaveFileCommandsTest, ACancelledCloseStopsTheOpenOfAnotherFile) {
    const std::string other = WriteWave("other.wav", wavetest::Format(48000, 1, 2), 1000);
    TWaveFile* wave = NewRecording();
    boxes.QueueAnswer(MessageBoxAnswer::Cancel);
    // The open has to close the current wave first; when that is cancelled it gives up, leaving
    // the wave in place and the history empty.
    frame->OpenWaveFile(other);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, wave);
    EXPECT_EQ(History(1), "");
}

// ---------------------------------------------------------------- the commands by mode

TEST_F(WaveFileCommandsTest, PathsOfOneOrTwoCharactersAreIgnored) {
    TWaveFile* wave = NewRecording();
    // The wave here is changed, yet no box appears, so the length test comes before the prompt to
    // save. Three characters would be the shortest path that gets further.
    for (const char* path : {"", "a", "ab"}) {
        frame->OpenWaveFile(path);
        EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, wave) << path;
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(WaveFileCommandsTest, OpenMakesTheChosenFileCurrentInPostProcessAndRecorderMode) {
    const std::string path = WriteWave("takes/run1.wav", wavetest::Format(44100, 2, 2), 2000);
    // On the second pass the file is already open and unchanged, so it is replaced without a
    // question.
    for (int16_t mode : {kModePostProcess, kModeRecorder}) {
        RecordsOf(*frame).m_OperatingMode = mode;
        // The record of dialogs is emptied so that the count of one below holds for each pass.
        files.asked.clear();
        files.QueueAnswer(path);
        frame->OnFileOpen();
        ASSERT_EQ(files.asked.size(), 1u);
        EXPECT_FALSE(files.asked[0].save);
        EXPECT_EQ(files.asked[0].request.title, "Open Wave File");
        ASSERT_NE(RecordsOf(*frame).m_pWaveFile, nullptr) << mode;
        EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->m_FileName, path);
        // Opening a file must not switch the mode by itself.
        EXPECT_EQ(RecordsOf(*frame).m_OperatingMode, mode);
        EXPECT_EQ(Remembered(), path);
        // The analysis settings take over the file's sampling rate, here 44100.
        EXPECT_EQ(RecordsOf(*frame).m_FftSettings.Format.SamplingRate, 44100u);
        EXPECT_EQ(GetFolder(RecordsOf(*frame).m_WorkingDataPaths, kWaveFolder), dir.File("takes"));
        EXPECT_EQ(History(1), path);
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

// A good file open, then one that cannot be opened: the good one stays open and unchanged, and
// one box names the refused file and says why.
TEST_F(WaveFileCommandsTest, AFileThatCannotBeOpenedLeavesTheCurrentWaveWithOneBox) {
    RecordsOf(*frame).m_OperatingMode = kModePostProcess;
    const std::string good = WriteWave("good.wav", wavetest::Format(48000, 2, 2), 4800);
    const char random[] = "\x13\x9a\x00\xfe garbage of no kind \x7f\x01";
    // The length is passed because the bytes contain a zero, at which a plain conversion to a
    // string would stop; the 1 taken off is the literal's own terminator.
    WriteAll(dir.File("random.wav"), std::string(random, sizeof random - 1));
    WriteAll(dir.File("text.wav"), "RIFF and a line of text that is no wave\n");
    // A folder that carries the wave extension, so only looking at the file system can tell it
    // from a file.
    std::filesystem::create_directories(dir.File("folder.wav"));
    struct Case {
        std::string path;
        std::string why;  // the start of the one box
    } cases[] = {
        {dir.File("random.wav"), "TWaveFile - the file is not a RIFF file"},
        {dir.File("text.wav"), "TWaveFile - "},
        {dir.File("folder.wav"), "TWaveFile - the name is a folder, not a wave file"},
        {dir.File("missing.wav"), "Failure opening file: " + dir.File("missing.wav")},
    };
    frame->OpenWaveFile(good);
    TWaveFile* wave = RecordsOf(*frame).m_pWaveFile;
    ASSERT_NE(wave, nullptr);
    ASSERT_EQ(wave->GetLength(), 4800u);
    // One sample from the second channel, compared after each refusal to show that the wave still
    // reads as before.
    const float sample = wave->ReadSample(1000, 1, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        boxes.Clear();
        frame->OpenWaveFile(c.path);
        // Exactly one box: the failure must not be reported once by the wave object and again by
        // the frame.
        ASSERT_EQ(boxes.Count(), 1u);
        const std::string text = boxes.Texts()[0];
        // rfind with position 0 matches only at the very start, so this asks whether the text
        // begins with the expected reason.
        EXPECT_EQ(text.rfind(c.why, 0), 0u) << text;
        EXPECT_NE(text.find(c.path), std::string::npos) << text;
        EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, wave);
        EXPECT_EQ(wave->GetLength(), 4800u);
        EXPECT_EQ(wave->ReadSample(1000, 1, false), sample);
        EXPECT_EQ(Remembered(), good);
        // A refused file must not enter the history; the good one still heads it.
        EXPECT_EQ(History(1), good);
    }
}

// A file that ends before its data chunk does opens with the frames it has, and a warning says
// how many its header claims and how many were found.
TEST_F(WaveFileCommandsTest, AShortFileOpensWithAWarningGivingTheFramesFound) {
    RecordsOf(*frame).m_OperatingMode = kModePostProcess;
    const std::string path = WriteWave("cut.wav", wavetest::Format(48000, 1, 2), 1440000);
    // Keeps the 44 bytes before the frames and 24960 frames of 2 bytes, 49964 bytes in all, while
    // the header goes on claiming 1440000 frames.
    std::filesystem::resize_file(path, 44 + 24960 * 2);
    for (int mode : {kWaveFileInRam, kWaveFileOnDisk}) {
        SCOPED_TRACE(mode);
        RecordsOf(*frame).m_FileIo.WaveFileMode = mode;
        boxes.Clear();
        frame->OpenWaveFile(path);
        ASSERT_NE(RecordsOf(*frame).m_pWaveFile, nullptr);
        // The length is that of the frames present in both modes, so later commands never reach
        // for frames the file does not have.
        EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->GetLength(), 24960u);
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{path + " is damaged: its header claims 1440000 frames, 24960 "
                                                                 "were found; the rest is not opened"});
        // Closed so that the next mode opens the file afresh instead of replacing a wave that is
        // already there.
        frame->CloseWaveFile(true);
    }
}

TEST_F(WaveFileCommandsTest, OpenAsksAboutAChangedWaveBeforeTheDialog) {
    TWaveFile* wave = NewRecording();
    boxes.QueueAnswer(MessageBoxAnswer::Cancel);
    frame->OnFileOpen();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kUnnamedQuestion});
    // The user is not made to choose a file first and then asked about the old wave; a Cancel ends
    // the command before the dialog.
    EXPECT_TRUE(files.asked.empty());
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, wave);
}

TEST_F(WaveFileCommandsTest, CloseAndNewDropTheWaveAfterThePrompt) {
    using Command = void (CMainFrame::*)();
    // Close and New are run through a member pointer because they must behave alike: ask, then
    // leave no wave.
    for (Command command : {&CMainFrame::OnFileClose, &CMainFrame::OnFileNew}) {
        NewRecording();
        // Emptied per command, so each one has to ask exactly once.
        boxes.Clear();
        boxes.QueueAnswer(MessageBoxAnswer::No);
        (frame.get()->*command)();
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kUnnamedQuestion});
        EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, nullptr);
    }
}

TEST_F(WaveFileCommandsTest, SaveWritesOnlyAChangedWaveAndNamesAnUnnamedOne) {
    const std::string path = WriteWave("named.wav", wavetest::Format(48000, 1, 2), 1000);

    TWaveFile* wave = OpenChanged(path);
    wave->m_bModified = 0;
    // The file is removed as a probe: if it is there after a save, the save wrote it.
    fs::remove(path);
    frame->OnFileSave();
    EXPECT_FALSE(fs::exists(path)) << "an unchanged wave is not written";

    // The edit marks the wave as changed, which is what makes the next Save write the file again.
    wave->MuteSegment(0, 10);
    frame->OnFileSave();
    EXPECT_TRUE(fs::exists(path));
    EXPECT_FALSE(wave->m_bModified);
    EXPECT_EQ(History(1), path);

    // An unnamed wave goes through Save As.
    frame->CloseWaveFile(true);
    NewRecording();
    const std::string named = dir.File("named2.wav");
    files.QueueAnswer(named);
    frame->OnFileSave();
    ASSERT_EQ(files.asked.size(), 1u);
    EXPECT_EQ(files.asked[0].request.title, "Save Wave File");
    EXPECT_FALSE(RecordsOf(*frame).m_pWaveFile->m_bUnnamed);
    EXPECT_FALSE(RecordsOf(*frame).m_pWaveFile->m_bModified);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->m_FileName, named);
    EXPECT_TRUE(fs::exists(named));
    EXPECT_EQ(History(1), named);
    // Neither saving in place nor naming the new wave may bring up a message box.
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(WaveFileCommandsTest, DeleteRefusesTheOpenFileAndAsksBeforeDeletingAnother) {
    const std::string open = WriteWave("open.wav", wavetest::Format(48000, 1, 2), 100);
    const std::string other = WriteWave("other.wav", wavetest::Format(48000, 1, 2), 100);
    OpenChanged(open);

    // The open file, by another spelling of its path.
    files.QueueAnswer(dir.File("./open.wav"));
    frame->OnFileDelete();
    EXPECT_EQ(files.asked.at(0).request.title, "Delete Wave Files");
    EXPECT_FALSE(files.asked.at(0).save);
    EXPECT_EQ(boxes.Texts(),
              std::vector<std::string>{"The selected file: " + dir.File("./open.wav") +
                                       " is currently in use.  Please close the file before deleting it"});
    EXPECT_EQ(boxes.Boxes()[0].icon, MessageBoxIcon::Warning);
    EXPECT_TRUE(fs::exists(open));

    // Another file: No keeps it, Yes deletes it.
    boxes.Clear();
    files.QueueAnswer(other);
    boxes.QueueAnswer(MessageBoxAnswer::No);
    frame->OnFileDelete();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Are you sure you want to delete: " + other});
    EXPECT_EQ(boxes.Boxes()[0].buttons, MessageBoxButtons::YesNo);
    // The file is tested after the No, before the same name is chosen again for the Yes.
    EXPECT_TRUE(fs::exists(other));
    files.QueueAnswer(other);
    boxes.QueueAnswer(MessageBoxAnswer::Yes);
    frame->OnFileDelete();
    EXPECT_FALSE(fs::exists(other));

    // A deletion that fails is reported.
    boxes.Clear();
    // The file went with the deletion above, so removing it again fails and gives a second box
    // after the question.
    files.QueueAnswer(other);
    boxes.QueueAnswer(MessageBoxAnswer::Yes);
    frame->OnFileDelete();
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Texts()[1], "Failure deleting wave file: " + other);
    EXPECT_EQ(boxes.Boxes()[1].icon, MessageBoxIcon::Warning);

    // While an acquisition runs, Delete does nothing at all.
    files.asked.clear();
    // The test is the first thing Delete does: not even the file dialog opens.
    RecordsOf(*frame).m_Run.m_bRunning = 1;
    frame->OnFileDelete();
    EXPECT_TRUE(files.asked.empty());
    // Reset so that the frame is not closed down as if an acquisition were still going on.
    RecordsOf(*frame).m_Run.m_bRunning = 0;
}

// ---------------------------------------------------------------- recent files

TEST_F(WaveFileCommandsTest, HistoryKeepsFourNewestFirstAndAKnownFileInItsPlace) {
    std::vector<std::string> paths;
    // Added in the order d, c, b, a, so that the list, newest first, reads a, b, c, d.
    for (const char* name : {"d.wav", "c.wav", "b.wav", "a.wav"}) {
        paths.push_back(WriteWave(name, wavetest::Format(48000, 1, 2), 10));
        frame->AddToFileHistory(paths.back());
    }
    const std::string a = paths[3], b = paths[2], c = paths[1], d = paths[0];
    auto history = [this] { return std::vector<std::string>{History(1), History(2), History(3), History(4)}; };
    EXPECT_EQ(history(), (std::vector<std::string>{a, b, c, d}));

    frame->AddToFileHistory(c);
    // Neither call may move c to the front or list it twice, so the two spellings have to be
    // recognised as one file.
    frame->AddToFileHistory(dir.File("./c.wav"));  // the same file by another spelling
    EXPECT_EQ(history(), (std::vector<std::string>{a, b, c, d}));

    const std::string e = dir.File("e.wav");
    // A fifth file pushes out the oldest, d. It was never written to disk, so adding a name does
    // not depend on the file being there.
    frame->AddToFileHistory(e);
    EXPECT_EQ(history(), (std::vector<std::string>{e, a, b, c}));
    // An empty name is ignored and does not take up a place.
    frame->AddToFileHistory("");
    EXPECT_EQ(History(1), e);
}

TEST_F(WaveFileCommandsTest, RecentFilesFollowExitInTheFileMenuAndOpenTheirEntry) {
    const std::string first = WriteWave("first.wav", wavetest::Format(48000, 1, 2), 100);
    const std::string second = WriteWave("second & more.wav", wavetest::Format(22050, 1, 2), 100);
    frame->AddToFileHistory(first);
    frame->AddToFileHistory(second);
    // The window is made after the history is filled, so its menu has to pick up entries that
    // already exist.
    ASSERT_TRUE(frame->CreateFrameWindow());
    platform::FrameWindow* window = frame->MainWindow();

    std::vector<std::string> after;
    bool exitSeen = false;
    QList<QAction*> items = window->Popup(0)->actions();
    for (int i = 0; i < items.size(); ++i) {
        // Exit is found by the command id stored in the action and not by its text.
        if (items[i]->data().toInt() == kCmdAppExit) {
            exitSeen = true;
            // The separator must come right after Exit; everything from i + 2 on is then taken as
            // the recent files.
            ASSERT_TRUE(i + 1 < items.size() && items[i + 1]->isSeparator());
            for (int j = i + 2; j < items.size(); ++j) after.push_back(items[j]->text().toStdString());
        }
    }
    EXPECT_TRUE(exitSeen);
    // The newest comes first. The & in the file name is doubled because Qt takes a single one in a
    // menu text as the mark of a shortcut letter.
    EXPECT_EQ(after, (std::vector<std::string>{"1. " + dir.File("second && more.wav"), "2. " + first}));
    EXPECT_TRUE(window->IsMenuItemEnabled(57868));

    // Entry 2 opens its file; it then leads the list and the menu.
    frame->OnCommand(57869);
    ASSERT_NE(RecordsOf(*frame).m_pWaveFile, nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->m_FileName, first);
    EXPECT_EQ(History(1), second) << "a file in the list keeps its place";
    // An empty entry does nothing.
    TWaveFile* wave = RecordsOf(*frame).m_pWaveFile;
    // The id of entry 4, while the list holds two files; the command has to leave the open wave
    // alone.
    frame->OnCommand(57871);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, wave);
    // Unused places get no menu item at all, not even a greyed one: entry 3 has no action.
    EXPECT_EQ(window->MenuActions(57870).size(), 0u);
    frame->OnClose();
}

}  // namespace
