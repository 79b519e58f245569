// File › Decimate and File › Merge through the frame: when they are refused, the dialogs they
// ask and in which order, the files they give as sox, Python and numpy read them, the caption
// and progress while they run, Esc, and the messages of failures that leave no file or wave.
#include <fcntl.h>
#include <unistd.h>
#include <QProgressBar>

#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CStatusbar.h"
#include "app/CancelPollScript.h"
#include "app/MainMenu.h"
#include "app/WaveCommandFixture.h"
#include "platform/core/FixedText.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FrameWindow.h"
#include "support/FileSizeLimit.h"
#include "support/FrameRecordsAccess.h"
#include "support/ReferenceReaders.h"
#include "wavedata/CFileDecimateOptionsDlg.h"
#include "wavedata/WaveFileLayout.h"

namespace fs = std::filesystem;

namespace {

using platform::MessageBoxAnswer;
using platform::MessageBoxIcon;
using testing_support::ReadWaveWithPython;
using D = CFileDecimateOptionsDlg;

// Runs decimation and merging through the frame, either as menu commands with their dialogs or by
// calling DecimateFile and MergeFiles directly. Answers for message boxes, option dialogs and file
// dialogs are queued before a command starts, and the fixture's lists then show what was asked.
// Results are checked in the frame's records and, for written files, by reading them back with
// sox, Python or TWaveFile. Failures are forced with a file size limit and cancelling with a
// scripted poll. A merge needs the frame to have no open wave, so tests that merge repeatedly
// close or avoid one in between.
constexpr const char* kCloseFirst = "Please close the current wave file before you can merge two mono files.";
constexpr const char* kMergeIntro =
    "This option allows you to combine two single channel (mono) files into a stereo file.";
// Compared with the window title at each cancel poll; once the merge is over the title must be a
// different one.
constexpr const char* kMergingCaption = "Merging files... press <Esc> to cancel.";

// Checks with numpy that the stereo wave holds the first `frames` samples of each mono source.
const char* kNumpyMerged =
    "import sys, wave, numpy as np\n"
    "def read(p):\n"
    "    w = wave.open(p, 'rb')\n"
    "    return np.frombuffer(w.readframes(w.getnframes()), dtype='<i2').reshape(-1, w.getnchannels())\n"
    "m, l, r, n = read(sys.argv[1]), read(sys.argv[2]), read(sys.argv[3]), int(sys.argv[4])\n"
    "ok = m.shape == (n, 2) and np.array_equal(m[:, 0], l[:n, 0]) and np.array_equal(m[:, 1], r[:n, 0])\n"
    "sys.exit(0 if ok else 1)\n";
// The same for float files, read with scipy (Python's wave module reads integer PCM only).
const char* kScipyFloatMerged =
    "import sys, numpy as np\n"
    "from scipy.io import wavfile\n"
    "_, m = wavfile.read(sys.argv[1]); _, l = wavfile.read(sys.argv[2]); _, r = wavfile.read(sys.argv[3])\n"
    "ok = m.dtype == np.float32 and m.shape == (len(l), 2) and np.array_equal(m[:, 0], l) and np.array_equal(m[:, 1], "
    "r)\n"
    "sys.exit(0 if ok else 1)\n";

// Adds the helpers that build the sources and queue the answers for both commands. The queues have
// to be filled before OnCommand, because the dialogs are answered while the command runs.
class DecimateMergeCommandsTest : public WaveCommandFixture {
protected:
    // The current wave as the frame has it in Post Process mode, with the analyzer's format.
    TWaveFile* OpenWave(const TWaveFormat& format, uint32_t frames) {
        TWaveFile* wave = OpenChanged(WriteWave("source.wav", format, frames));
        // Cleared so that a later look at the flag shows what the command did; the decimation test
        // uses this to see that the open file stays unchanged.
        wave->m_bModified = 0;
        RecordsOf(*frame).m_FftSettings.Format = format;
        return wave;
    }
    // The decimation dialog answered: the ratio typed, the filter flag set, then OK.
    void AnswerDecimation(const std::string& ratio, bool lowPass) {
        // The answer runs later, when the command opens its dialog, so the ratio and the flag are
        // captured by value; this function's parameters no longer exist by then.
        dialogs.Queue([ratio, lowPass](QDialog& dialog) {
            platform::SetControlText(dialog, D::kRatioEdit, ratio);
            platform::SetControlChecked(dialog, D::kLowPassCheck, lowPass);
            // Press only makes the action for the button; the second pair of parentheses carries
            // it out on this dialog and passes on its result.
            return testing_support::ScriptedDialogs::Press(D::kOkButton)(dialog);
        });
    }
    std::string Mono(const std::string& name, uint32_t rate, unsigned bytes, uint32_t frames, bool isFloat = false) {
        return WriteWave(name, wavetest::Format(rate, 1, bytes, isFloat), frames);
    }
    // A mono 16-bit wave whose data chunk announces `frames` (a sparse file: nothing is written).
    std::string SparseMono(const std::string& name, uint32_t frames) {
        const std::string path = dir.File(name);
        // Two bytes per frame: the longest source used, 1,100,000,000 frames, announces
        // 2,200,000,000 bytes, which still fits in 32 bits. Merged to four bytes per frame, two
        // such sources would need 4,400,000,000 bytes, more than the 4,294,967,295 that 32 bits
        // can hold.
        const auto header = wavefile::BuildHeader(wavetest::Format(48000, 1, 2), frames * 2);
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, header.data(), header.size()), ssize_t(header.size()));
        // Extends the file to the length its header announces, so the source looks complete
        // without gigabytes being written. The frame count is widened to off_t before it is
        // doubled, which keeps the sum in the file offset type.
        EXPECT_EQ(::ftruncate(fd, off_t(header.size()) + off_t(frames) * 2), 0);
        ::close(fd);
        return path;
    }
    // Answers the merge's introduction with OK and its two file dialogs with the sources.
    void RunMerge(const std::string& left, const std::string& right) {
        // The answers go in the order the command asks: first the introduction, then the left
        // source, then the right one. Swapping the last two would swap the channels.
        boxes.QueueAnswer(MessageBoxAnswer::Ok);
        files.QueueAnswer(left);
        files.QueueAnswer(right);
        frame->OnCommand(kCmdFileMerge);
    }
};

// ---------------------------------------------------------------- decimation

TEST_F(DecimateMergeCommandsTest, DecimateNeedsAWaveOutsideRealTime) {
    // The menu item stays enabled without a wave; the refusal comes as a message when it is
    // chosen.
    EXPECT_TRUE(frame->IsCommandEnabled(kCmdFileDecimate));
    frame->OnCommand(kCmdFileDecimate);
    OpenWave(wavetest::Format(48000, 1, 2), 1000);
    // A wave is open now, so the second refusal is due to the operating mode alone, yet its text
    // is the same.
    RecordsOf(*frame).m_OperatingMode = kModeRealTime;
    frame->OnCommand(kCmdFileDecimate);
    ASSERT_EQ(boxes.Texts(), (std::vector<std::string>(2, "You must first open a wave file!")));
    EXPECT_EQ(boxes.Boxes()[0].icon, MessageBoxIcon::Information);
    // Both refusals come before the ratio dialog and before the file dialog.
    EXPECT_TRUE(dialogs.titles.empty());
    EXPECT_TRUE(files.asked.empty());
}

TEST_F(DecimateMergeCommandsTest, DecimateAsksRatioAndNameThenWritesTheFile) {
    OpenWave(wavetest::Format(44100, 2, 2), 10500);
    // A folder other than the one the dialog starts in, so that the change of the working folder
    // can be seen afterwards.
    const std::string target = dir.File("out/decimated.wav");
    fs::create_directories(dir.File("out"));
    // The defaults every time, whatever was chosen before.
    for (int run = 0; run < 2; ++run) {
        dialogs.Queue([](QDialog& dialog) {
            EXPECT_EQ(platform::GetControlText(dialog, D::kRatioEdit), "2");
            EXPECT_TRUE(platform::IsControlChecked(dialog, D::kLowPassCheck));
            EXPECT_EQ(platform::GetControlText(dialog, D::kOriginalRateText), "Original Sampling Rate: 44100");
            EXPECT_EQ(platform::GetControlText(dialog, D::kDecimatedRateText), "Decimated Sampling Rate: 22050");
            // Rejecting the dialog ends the command, which is why no file name has been asked for
            // after both runs.
            return int(QDialog::Rejected);
        });
        frame->OnCommand(kCmdFileDecimate);
    }
    EXPECT_TRUE(files.asked.empty());

    // Ratio 10 without the filter gives round numbers: 10500 frames become 1050, and 44100 Hz
    // becomes 4410 Hz.
    AnswerDecimation("10", false);
    files.QueueAnswer(target);
    frame->OnCommand(kCmdFileDecimate);
    ASSERT_EQ(files.asked.size(), 1u);
    const platform::FileDialogRequest& asked = files.asked[0].request;
    EXPECT_TRUE(files.asked[0].save);
    EXPECT_EQ(asked.title, "Save Decimated File");
    EXPECT_EQ(asked.filter, "Wave Files (*.wav)");
    EXPECT_EQ(asked.initialName, "*.wav");
    EXPECT_EQ(asked.defaultExtension, "wav");
    // The dialog starts in the wave folder as it was before the command; the folder of the chosen
    // file replaces it only afterwards.
    EXPECT_EQ(asked.initialFolder, waves);
    EXPECT_TRUE(asked.promptOverwrite);
    EXPECT_EQ(std::string(RecordsOf(*frame).m_WorkingDataPaths.Folders[kWaveFolder]), dir.File("out"));
    // Length, rate and channel count are read by sox, so the header is judged by a reader other
    // than the program's own.
    EXPECT_EQ(testing_support::SoxFrameCount(target, dir.File("sox.txt")), 1050);
    EXPECT_EQ(testing_support::SoxInfo(target, "-r", dir.Path().string()), "4410");
    EXPECT_EQ(testing_support::SoxInfo(target, "-c", dir.Path().string()), "2");
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_FALSE(RecordsOf(*frame).m_pWaveFile->m_bModified);  // the open file itself is not changed
}

TEST_F(DecimateMergeCommandsTest, DecimatedFileCarriesTheCalibrationsWhenTheyAreIncluded) {
    OpenWave(wavetest::Format(48000, 2, 2), 20000);
    // Only the right channel is calibrated, so the value found on the right in the file must come
    // from index 1 and not from the left channel.
    RecordsOf(*frame).m_Calibration[0].IsEnabled = 0;
    RecordsOf(*frame).m_Calibration[1].IsEnabled = 1;
    RecordsOf(*frame).m_Calibration[1].CalRatio = 3.5f;
    for (int include : {1, 0}) {
        SCOPED_TRACE(include);
        RecordsOf(*frame).m_FileIo.IncludeCalibrationData = uint8_t(include);
        const std::string target = dir.File("calibrated" + std::to_string(include) + ".wav");
        // Called directly with its target and ratio, so neither dialog needs an answer.
        frame->DecimateFile(target, 2, true);
        TWaveFile read(target, TWaveFile::kMemoryMode, false, temp);
        ASSERT_FALSE(read.m_bError);
        // The loop value is also the expected flag: 1 when the calibrations are written, 0 when
        // they are left out.
        EXPECT_EQ(int32_t(read.m_Calibration.Right.IsEnabled), include);
        // 3.5 has an exact binary form, so it can be compared without a tolerance. Without the
        // calibrations the ratio reads back as 0.
        EXPECT_EQ(float(read.m_Calibration.Right.CalRatio), include ? 3.5f : 0.0f);
    }
}

TEST_F(DecimateMergeCommandsTest, DecimateFileWithoutAWaveOrWithABadRatioDoesNothing) {
    // No wave is open yet, so the ratio of 4 cannot be what stops this call.
    frame->DecimateFile(dir.File("none.wav"), 4, true);
    OpenWave(wavetest::Format(48000, 1, 2), 20000);
    // 0 and 1 lie below the accepted ratios and 51 above them. The routine turns them down
    // silently, unlike a failed write, which is reported.
    for (int ratio : {0, 1, 51}) frame->DecimateFile(dir.File("none.wav"), ratio, true);
    EXPECT_FALSE(fs::exists(dir.File("none.wav")));
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(DecimateMergeCommandsTest, FailedDecimationIsReportedAndLeavesNoFile) {
    // The window is needed here because the progress bar and the caption are checked after the
    // failure.
    ASSERT_TRUE(frame->CreateFrameWindow());
    // 480000 mono frames halved are 240000 frames of two bytes, 480000 bytes in all. That is far
    // above the limit of 100000 set below, so the write fails partway.
    OpenWave(wavetest::Format(48000, 1, 2), 480000);
    const std::string target = dir.File("full.wav");
    {
        // The limit lives only in this block, so it is gone before the checks; the source was
        // written before it began.
        testing_support::FileSizeLimit full(100000);
        frame->DecimateFile(target, 2, true);
    }
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].icon, MessageBoxIcon::Error);
    EXPECT_NE(boxes.Texts()[0].find(target), std::string::npos) << boxes.Texts()[0];
    // The part written before the failure must be removed, since a truncated file under the chosen
    // name could pass for a result.
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(TempHoldsAWave());
    // The failure path has to hide the progress bar and take back the caption just as a finished
    // run does.
    EXPECT_FALSE(RecordsOf(*frame).m_pStatusbar->ProgressControl()->isVisibleTo(frame->MainWindow()));
    EXPECT_EQ(frame->MainWindow()->windowTitle().toStdString().find("Decimating"), std::string::npos);
    frame->OnClose();
}

// ---------------------------------------------------------------- merge

TEST_F(DecimateMergeCommandsTest, MergeGivesAnUnnamedStereoWaveThatNumpyFindsBothSourcesIn) {
    const std::string left = Mono("left.wav", 48000, 2, 100000);
    // The right source is shorter on purpose: the merged wave ends with the shorter one, at 70000
    // frames, and the last 30000 of the left source are dropped.
    const std::string right = WriteWave("right.wav", wavetest::Format(48000, 1, 2), 70000);
    // Both storage modes must give the same samples, so the whole path from merging to saving runs
    // once in memory and once on disk.
    for (int mode : {kWaveFileInRam, kWaveFileOnDisk}) {
        SCOPED_TRACE(mode);
        RecordsOf(*frame).m_FileIo.WaveFileMode = mode;
        RunMerge(left, right);
        ASSERT_NE(RecordsOf(*frame).m_pWaveFile, nullptr);
        TWaveFile& merged = *RecordsOf(*frame).m_pWaveFile;
        EXPECT_EQ(merged.m_Mode, mode);
        wavetest::ExpectFormat(merged, wavetest::Format(48000, 2, 2));
        EXPECT_EQ(merged.GetLength(), 70000u);  // four blocks of 16384 and 4464 frames
        EXPECT_TRUE(merged.m_bUnnamed);
        EXPECT_TRUE(merged.m_bModified);
        EXPECT_EQ(merged.GetPosition(), 0u);
        // The analyzer's format follows the merged wave and is now stereo, though both sources
        // were mono.
        EXPECT_EQ(RecordsOf(*frame).m_FftSettings.Format.NumChannels, 2);
        const std::string saved = dir.File("merged" + std::to_string(mode) + ".wav");
        files.QueueAnswer(saved);
        frame->OnCommand(kCmdFileSaveAs);
        // The saved file is compared with both sources sample by sample, left in column 0 and
        // right in column 1, so swapped channels would fail.
        EXPECT_EQ(testing_support::RunPython(kNumpyMerged, {saved, left, right, "70000"}), 0);
        // Without closing, the second run's merge would be refused because a wave is open.
        frame->OnCommand(kCmdFileClose);
        ASSERT_EQ(RecordsOf(*frame).m_pWaveFile, nullptr);
    }
    // One introduction per run and nothing else: neither saving nor closing brought up a message.
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>(2, kMergeIntro)));
    // Each run adds three requests, left source, right source and save, so the first two entries
    // are the first run's sources.
    ASSERT_GE(files.asked.size(), 2u);
    EXPECT_EQ(files.asked[0].request.title, "Select Source for Left Channel");
    EXPECT_EQ(files.asked[1].request.title, "Select Source for Right Channel");
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(files.asked[i].save);
        EXPECT_EQ(files.asked[i].request.initialName, "*.wav");
        EXPECT_EQ(files.asked[i].request.filter, "Wave Files (*.wav)");
        EXPECT_EQ(files.asked[i].request.initialFolder, waves);
    }
}

TEST_F(DecimateMergeCommandsTest, SourcesThatCannotBeMergedGiveTheirWarningAndNoWave) {
    const std::string mono = Mono("mono.wav", 48000, 2, 1000);
    struct Case {
        const char* name;
        std::string left, right;
        std::string warning;
    };
    const std::string missing = dir.File("missing.wav");
    // Apart from the missing files and the long pair, the two sources of a row differ in one
    // property, so the warning shows which check spoke. The float and integer sources both have
    // four bytes per sample, which means that comparing sizes alone would not tell them apart.
    const Case cases[] = {
        {"a stereo source", mono, WriteWave("stereo.wav", wavetest::Format(48000, 2, 2), 1000),
         "Error: Input files must both be mono format"},
        {"44100 against 48000", Mono("44k.wav", 44100, 2, 1000), mono,
         "Error: Input files must have the same sampling rate"},
        {"8 against 16 bits", Mono("8bit.wav", 48000, 1, 1000), mono,
         "Error: Input files must have the same sampling precision"},
        {"float against 32-bit integers", Mono("float.wav", 48000, 4, 1000, true), Mono("int32.wav", 48000, 4, 1000),
         "Error: Input files must have the same sampling precision"},
        {"a missing right source", mono, missing, "Failure opening input file: " + missing + "\n"},
        {"a missing left source", missing, mono, "Failure opening input file: " + missing + "\n"},
        {"too long for one wave file", SparseMono("long-a.wav", 1100000000), SparseMono("long-b.wav", 1100000000),
         "Error: Input files are too long: their stereo wave would be larger than one wave file can hold (4 GB of "
         "samples)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each row, because the whole list is compared with that row's single warning.
        boxes.Clear();
        // Bypasses the command, so no introduction is mixed in with the warnings.
        frame->MergeFiles(c.left, c.right);
        ASSERT_EQ(boxes.Texts(), std::vector<std::string>{c.warning});
        EXPECT_EQ(boxes.Boxes()[0].icon, MessageBoxIcon::Warning);
        EXPECT_EQ(boxes.Boxes()[0].caption, "Quorvia-KV Tesmara");
        // Also a condition for the next row: with a wave left open, MergeFiles would not get as
        // far as checking the sources.
        EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, nullptr);
    }
    EXPECT_FALSE(TempHoldsAWave());
}

TEST_F(DecimateMergeCommandsTest, MergeIsRefusedBeforeAnyDialogWhileAWaveIsOpen) {
    OpenWave(wavetest::Format(48000, 1, 2), 1000);
    frame->OnCommand(kCmdFileMerge);
    // The refusal is the only message, so the introduction was not shown either.
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kCloseFirst});
    EXPECT_EQ(boxes.Boxes()[0].icon, MessageBoxIcon::Information);
    EXPECT_TRUE(files.asked.empty());
    // The routine itself leaves an open wave alone.
    TWaveFile* open = RecordsOf(*frame).m_pWaveFile;
    frame->MergeFiles(Mono("a.wav", 48000, 2, 10), Mono("b.wav", 48000, 2, 10));
    // The same object must still be current, neither replaced nor closed by the call.
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, open);
}

TEST_F(DecimateMergeCommandsTest, CancelInTheIntroductionOrEitherFileDialogLeavesNoWave) {
    const std::string a = Mono("a.wav", 48000, 2, 100);
    // The three rounds stop one step later each time: at the introduction, at the left source, at
    // the right source.
    boxes.QueueAnswer(MessageBoxAnswer::Cancel);
    frame->OnCommand(kCmdFileMerge);
    EXPECT_TRUE(files.asked.empty());
    boxes.QueueAnswer(MessageBoxAnswer::Ok);
    frame->OnCommand(kCmdFileMerge);  // the left source's dialog cancelled
    // The list of requests is not emptied between the rounds, so it grows from 0 to 1 and then,
    // with two more dialogs, to 3.
    EXPECT_EQ(files.asked.size(), 1u);
    boxes.QueueAnswer(MessageBoxAnswer::Ok);
    files.QueueAnswer(a);
    frame->OnCommand(kCmdFileMerge);  // the right one's
    EXPECT_EQ(files.asked.size(), 3u);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, nullptr);
    EXPECT_EQ(std::string(RecordsOf(*frame).m_WorkingDataPaths.Folders[kWaveFolder]), waves);
}

TEST_F(DecimateMergeCommandsTest, FloatSourcesFromSoxMergeSampleForSampleIntoAFloatWave) {
    const std::string left = dir.File("sox-left.wav"), right = dir.File("sox-right.wav");
    // Different tones for the two sides, so that swapped or doubled channels cannot pass the
    // comparison.
    for (const auto& [path, tone] : {std::pair{left, "440"}, std::pair{right, "1000"}})
        ASSERT_EQ(testing_support::RunProgram({QUORVEX_SOX, "-n", "-r", "48000", "-c", "1", "-b", "32", "-e",
                                               "floating-point", path, "synth", "0.5", "sine", tone, "vol", "0.7"}),
                  0);
    frame->MergeFiles(left, right);
    ASSERT_NE(RecordsOf(*frame).m_pWaveFile, nullptr);
    wavetest::ExpectFormat(*RecordsOf(*frame).m_pWaveFile, wavetest::Format(48000, 2, 4, true));
    // Half a second at 48000 Hz is 24000 frames.
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->GetLength(), 24000u);
    const std::string saved = dir.File("float-merged.wav");
    RecordsOf(*frame).m_pWaveFile->SetFileName(saved);
    // Saved through the wave itself, which needs a name first because a merged wave has none.
    ASSERT_TRUE(RecordsOf(*frame).m_pWaveFile->Save());
    EXPECT_EQ(testing_support::SoxInfo(saved, "-e", dir.Path().string()), "Floating Point PCM");
    // The sources are compared for equality without a tolerance, so any rescaling or detour
    // through integers that altered a sample would fail.
    EXPECT_EQ(testing_support::RunPython(kScipyFloatMerged, {saved, left, right}), 0);
}

TEST_F(DecimateMergeCommandsTest, EscAfterTwoBlocksKeepsThemAsTheCurrentWave) {
    ASSERT_TRUE(frame->CreateFrameWindow());
    platform::FrameWindow* window = frame->MainWindow();
    QProgressBar* bar = RecordsOf(*frame).m_pStatusbar->ProgressControl();
    // 100000 frames make six full blocks of 16384 and a rest of 1696, so stopping after the second
    // block leaves most of the sources unread.
    const std::string left = Mono("a.wav", 48000, 2, 100000), right = Mono("b.wav", 48000, 2, 100000);
    std::vector<std::string> captions;
    // Stands in for the Esc key: the function gets the number of the poll, and returning true at
    // the second one cancels. The caption and the bar are looked at here because they show only
    // while the merge runs.
    CancelPollScript poll([&](int call) {
        captions.push_back(window->windowTitle().toStdString());
        EXPECT_TRUE(bar->isVisibleTo(window));
        return call == 2;
    });
    frame->MergeFiles(left, right);
    ASSERT_NE(RecordsOf(*frame).m_pWaveFile, nullptr);
    // Two blocks of 16384 frames. The block finished before the cancelling poll is kept.
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->GetLength(), 32768u);
    EXPECT_TRUE(RecordsOf(*frame).m_pWaveFile->m_bUnnamed);
    EXPECT_TRUE(RecordsOf(*frame).m_pWaveFile->m_bModified);
    EXPECT_EQ(captions, (std::vector<std::string>(2, kMergingCaption)));
    // Exactly two polls, so the merge stopped at once, and both asked for Esc alone.
    EXPECT_EQ(poll.kinds, (std::vector<platform::CancelKind>(2, platform::CancelKind::EscapeOnly)));
    EXPECT_FALSE(bar->isVisibleTo(window));
    EXPECT_NE(window->windowTitle().toStdString(), kMergingCaption);
    // Cancelling is not treated as an error, so no message appears.
    EXPECT_TRUE(boxes.Texts().empty());
    // The partial wave counts as changed, so the mark is taken off before the window is closed.
    RecordsOf(*frame).m_pWaveFile->m_bModified = 0;
    frame->OnClose();
}

TEST_F(DecimateMergeCommandsTest, FullDiskInFileModeIsReportedAndLeavesNoWaveNorTemporary) {
    // In this mode the merged samples go to a file in the temporary folder, which is where the
    // size limit takes effect.
    RecordsOf(*frame).m_FileIo.WaveFileMode = kWaveFileOnDisk;
    // Each source holds 400000 bytes of samples, more than the limit below, so both must be
    // written before it starts. The merged wave would need 800000 bytes and cannot be finished
    // under 300000.
    const std::string left = Mono("a.wav", 48000, 2, 200000), right = Mono("b.wav", 48000, 2, 200000);
    {
        testing_support::FileSizeLimit full(300000);
        frame->MergeFiles(left, right);
    }
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].icon, MessageBoxIcon::Error);
    // The message names the place of the temporary file, since the user chose no target name in a
    // merge.
    EXPECT_NE(boxes.Texts()[0].find(temp), std::string::npos) << boxes.Texts()[0];
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, nullptr);
    // The unfinished temporary file has to go along with the wave.
    EXPECT_FALSE(TempHoldsAWave());
}

}  // namespace
