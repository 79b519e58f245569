// The remembered wave name opened as the source of Post Process analysis: the failures the user
// is told about, the calibration question, the channel layout, and files the user may only read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QLabel>
#include <filesystem>
#include <string>

#include "analysis/CQueryCalibrationDlg.h"
#include "app/TestFiles.h"
#include "app/WaveCommandFixture.h"
#include "support/FrameRecordsAccess.h"
#include "support/RunUnprivileged.h"

namespace fs = std::filesystem;

namespace {

using platform::MessageBoxAnswer;
using platform::MessageBoxIcon;

// Builds the text expected when a wave file is found but rejected. It is compared byte for byte,
// so the \r breaks, the double spaces and the spelling must stay exactly as the program shows
// them.
std::string BadWaveMessage(const std::string& path) {
    return "Failure opening wave file:\r\r " + path +
           ". \r\r1) Please check that the file is valid and not write protected.  \r\r2) Check that the \\Wave and "
           "\\Temp paths in the <File><Set Paths> dialog box are valid and not write proteced.";
}

// Each test prepares the frame's records, calls Open, then compares the records, the message boxes
// and the dialogs with what the user should see.
class PostProcessFileTest : public WaveCommandFixture {
protected:
    // Puts the name where the frame looks for the remembered file and returns the frame's own
    // result. True does not mean that a wave is open: an empty name also gives true and leaves
    // m_pWaveFile null, so tests check the pointer as well.
    bool Open(const std::string& name) {
        SetFixedText(RecordsOf(*frame).m_OpenFileName, name);
        return frame->OpenWaveFileForPostProcessing();
    }
};

TEST_F(PostProcessFileTest, FilesThatCannotBeOpenedOrReadAreReportedAndLeaveNoWave) {
    ActivateSeries();
    series.m_FirstVisible = 10;
    series.m_LastVisible = 20;
    // The span 10 to 20 is remembered and the visible span then zeroed, so the 10 and 20 checked
    // at the end can only come from the remembered span.
    series.RememberWaveSpan();
    series.m_FirstVisible = series.m_LastVisible = 0;

    const std::string missing = dir.File("missing.wav");
    EXPECT_FALSE(Open(missing));
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, nullptr);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "Failure opening file: " + missing);
    EXPECT_EQ(boxes.Boxes()[0].icon, MessageBoxIcon::Warning);
    EXPECT_EQ(Remembered(), missing) << "a file that is away now may be there at the next start";

    // A damaged file: the wave file's own reason, then how to look for the fault.
    boxes.Clear();
    const std::string damaged = dir.File("damaged.wav");
    // The length is given because the header holds zero bytes; without it the string would end
    // after "RIFF\x04". The twelve bytes are a RIFF tag, a size of 4 that covers just the form
    // tag, and the form WAVX where a wave file has WAVE.
    WriteAll(damaged, std::string("RIFF\x04\x00\x00\x00WAVX", 12));
    // Set to the value an open wave leaves here, so that the 1 expected below shows the failed
    // open put it back.
    RecordsOf(*frame).m_SeriesOpts.SourceKind = 0;
    EXPECT_FALSE(Open(damaged));
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, nullptr);
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_NE(boxes.Texts()[0].find(damaged), std::string::npos);
    EXPECT_EQ(boxes.Texts()[1], BadWaveMessage(damaged));
    EXPECT_EQ(boxes.Boxes()[1].icon, MessageBoxIcon::Error);
    // Unlike the missing file, whose name is kept, a damaged file is forgotten and will not be
    // tried again from the remembered name.
    EXPECT_EQ(Remembered(), "");
    // The view shows the live blocks again, over the span it had before the wave.
    EXPECT_EQ(RecordsOf(*frame).m_SeriesOpts.SourceKind, 1);
    EXPECT_EQ(series.Binding().wave, nullptr);
    EXPECT_EQ(series.FirstVisible(), 10u);
    EXPECT_EQ(series.LastVisible(), 20u);
    EXPECT_GT(series.clears, 0);
}

TEST_F(PostProcessFileTest, NamesWithoutAFolderAreLookedUpInTheWaveFolder) {
    // The file lies in the waves folder but is opened by its bare name. Both the remembered name
    // and the wave's own name must come out as the full path.
    const std::string path = WriteWave("waves/take.wav", wavetest::Format(48000, 1, 2), 100);
    EXPECT_TRUE(Open("take.wav"));
    ASSERT_NE(RecordsOf(*frame).m_pWaveFile, nullptr);
    EXPECT_EQ(Remembered(), path);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->m_FileName, path);
}

TEST_F(PostProcessFileTest, RealTimeModeOpensNothingAndAnEmptyNameIsNoFailure) {
    const std::string path = WriteWave("a.wav", wavetest::Format(48000, 1, 2), 100);
    // The file is a good one, so the refusal comes from the operating mode alone, and it shows no
    // message box.
    RecordsOf(*frame).m_OperatingMode = kModeRealTime;
    EXPECT_FALSE(Open(path));
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, nullptr);
    RecordsOf(*frame).m_OperatingMode = kModePostProcess;
    EXPECT_TRUE(Open(""));
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, nullptr);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(PostProcessFileTest, FileWithoutCalibrationAsksOnceWhileCalibrationIsOn) {
    const std::string path = WriteWave("plain.wav", wavetest::Format(48000, 1, 2), 100);
    struct Case {
        int32_t leftEnabled;
        int pressed;  // 0: the dialog is closed another way
        bool asked;
        int32_t enabledAfter;
    };
    // With the left channel on, the question is asked, and only the disable button turns
    // calibration off; closing the dialog another way counts as continuing. In the last row the
    // left channel is off and the right one on: for this mono wave nothing is asked.
    const Case cases[] = {
        {1, CQueryCalibrationDlg::kDisableId, true, 0},
        {1, CQueryCalibrationDlg::kContinueId, true, 1},
        {1, 0, true, 1},
        {0, 0, false, 0},
    };
    for (const Case& c : cases) {
        // Closes the wave of the case before, since a wave that is still open is not asked about
        // again, as the end of the loop checks.
        frame->CloseWaveFile(true);
        RecordsOf(*frame).m_Calibration[0].IsEnabled = c.leftEnabled;
        RecordsOf(*frame).m_Calibration[1].IsEnabled = 1;
        dialogs.titles.clear();
        std::string text;
        dialogs.Queue([&](QDialog& dialog) {
            text = platform::FindControl<QLabel>(&dialog, CQueryCalibrationDlg::kTextId)->text().toStdString();
            if (c.pressed) return testing_support::ScriptedDialogs::Press(c.pressed)(dialog);
            dialog.reject();
            return dialog.result();
        });
        EXPECT_TRUE(Open(path));
        EXPECT_EQ(dialogs.titles.size(), c.asked ? 1u : 0u) << c.pressed;
        if (c.asked) {
            EXPECT_EQ(dialogs.titles[0], "Calibration Warning");
            EXPECT_EQ(text, "The wave file does not contain calibration data. What do you want to do?");
        }
        // The unary plus hands the macro a temporary value. The macro takes its arguments by
        // reference, which cannot be bound to a packed field.
        EXPECT_EQ(+RecordsOf(*frame).m_Calibration[0].IsEnabled, c.enabledAfter) << c.pressed;
        // The answer applies to both channels: disabling clears the right one too. When nothing
        // was asked, the right channel keeps the 1 it was given.
        EXPECT_EQ(+RecordsOf(*frame).m_Calibration[1].IsEnabled, c.leftEnabled ? c.enabledAfter : 1) << c.pressed;
        // Asked once: the same wave opened again asks nothing.
        dialogs.titles.clear();
        EXPECT_TRUE(frame->OpenWaveFileForPostProcessing());
        EXPECT_TRUE(dialogs.titles.empty());
    }
}

TEST_F(PostProcessFileTest, CalibrationStoredInTheFileBecomesTheAnalyzers) {
    // Reference levels of 0.625 and 1.0 measured at a quarter of full scale: ratios 2.5 and 4.
    // The stored ratios are stale; the analyzer derives them again.
    CalibrationBlock block = wavetest::SampleCalibration();
    block.Left.RefLevel = 0.625f;
    block.Right.RefLevel = 1.0f;
    // 9 differs from both derived ratios, so a ratio copied from the file instead of worked out
    // again would fail the checks below.
    block.Left.CalRatio = block.Right.CalRatio = 9.0f;
    block.Left.DAQVoltageRange = 2.5f;
    const std::string path = WriteWave("cal.wav", wavetest::Format(48000, 2, 2), 100, &block);
    // Switched off first, so the 1 expected after opening must come from the file's calibration.
    RecordsOf(*frame).m_Calibration[0].IsEnabled = 0;
    EXPECT_TRUE(Open(path));
    EXPECT_TRUE(dialogs.titles.empty());
    EXPECT_EQ(std::string(RecordsOf(*frame).m_Calibration[0].ChannelName), "Mic A");
    EXPECT_EQ(std::string(RecordsOf(*frame).m_Calibration[1].ChannelName), "Mic B");
    EXPECT_EQ(+RecordsOf(*frame).m_Calibration[0].IsEnabled, 1);
    EXPECT_EQ(RecordsOf(*frame).m_Device.DaqInput.DAQ_InputGain, 4);
    EXPECT_FLOAT_EQ(+RecordsOf(*frame).m_Calibration[0].CalRatio, 2.5f);
    EXPECT_FLOAT_EQ(+RecordsOf(*frame).m_Calibration[1].CalRatio, 4.0f);
    // The wave's own scale factors must take the derived ratios as well, or samples would be
    // scaled by the stale 9.
    EXPECT_FLOAT_EQ(RecordsOf(*frame).m_pWaveFile->m_Scale[0], 2.5f);
    EXPECT_FLOAT_EQ(RecordsOf(*frame).m_pWaveFile->m_Scale[1], 4.0f);
}

TEST_F(PostProcessFileTest, ChannelProcessingFollowsTheFilesChannels) {
    struct Case {
        unsigned channels;
        uint16_t before;
        uint16_t after;
        int16_t plotChannel;  // -1: unchanged
    };
    // A mono wave sets the processing to 0, whether it was 2 or already 0. A stereo wave raises 0
    // to 2 and moves the plot channel to 2 with it, but leaves a setting of 3 and its plot channel
    // alone.
    const Case cases[] = {{1, 2, 0, -1}, {1, 0, 0, -1}, {2, 0, 2, 2}, {2, 3, 3, -1}};
    // These files carry no calibration, so with the left channel on each open would stop at the
    // calibration question.
    RecordsOf(*frame).m_Calibration[0].IsEnabled = 0;
    for (const Case& c : cases) {
        const std::string path =
            WriteWave("ch" + std::to_string(c.channels) + ".wav", wavetest::Format(32000, c.channels, 2), 100);
        frame->CloseWaveFile(true);
        RecordsOf(*frame).m_FftSettings.ChannelProcessing = c.before;
        RecordsOf(*frame).m_SeriesOpts.PlotChannel = 0;
        EXPECT_TRUE(Open(path));
        EXPECT_EQ(RecordsOf(*frame).m_FftSettings.ChannelProcessing, c.after) << c.channels << " " << c.before;
        EXPECT_EQ(RecordsOf(*frame).m_SeriesOpts.PlotChannel, c.plotChannel < 0 ? 0 : c.plotChannel);
        EXPECT_EQ(RecordsOf(*frame).m_FftSettings.Format.NumChannels, c.channels);
        EXPECT_EQ(RecordsOf(*frame).m_FftSettings.Format.SamplingRate, 32000u);
    }
}

TEST_F(PostProcessFileTest, TheTimeSeriesViewShowsTheWholeWave) {
    ActivateSeries();
    const std::string path = WriteWave("a.wav", wavetest::Format(48000, 1, 2), 100);
    // Starts from the live blocks, so the 0 expected below shows that opening the wave switched
    // the view's source.
    RecordsOf(*frame).m_SeriesOpts.SourceKind = 1;
    EXPECT_TRUE(Open(path));
    EXPECT_EQ(series.Binding().wave, RecordsOf(*frame).m_pWaveFile);
    EXPECT_EQ(RecordsOf(*frame).m_SeriesOpts.SourceKind, 0);
    EXPECT_GT(series.refreshes, 0);
}

// A file the user may only read is analysed through a copy; saving it in place fails with the
// message and keeps the edits.
TEST_F(PostProcessFileTest, ReadOnlyFileOpensAndItsFailedSaveKeepsTheEdits) {
    const std::string path = WriteWave("shared/readonly.wav", wavetest::Format(48000, 1, 2), 1000);
    const std::string before = ReadAll(path);
    // Other users can enter the folders and read the file but write to neither. The temp folder is
    // opened to everyone, because the working copy has to be made there.
    fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(dir.File("shared"), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(temp, fs::perms::all);
    RecordsOf(*frame).m_FileIo.WaveFileMode = kWaveFileOnDisk;
    RecordsOf(*frame).m_FileIo.MakeBackup = 0;
    RecordsOf(*frame).m_Calibration[0].IsEnabled = 0;
    SetFixedText(RecordsOf(*frame).m_OpenFileName, path);

    // The steps report by number: 1 the wave did not open, 2 it opened with an error or without
    // its 1000 frames, 3 the save gave other messages than the one expected, 4 the edit was lost,
    // 0 all held.
    const int status = testing_support::RunUnprivileged([&] {
        if (!frame->OpenWaveFileForPostProcessing() || !RecordsOf(*frame).m_pWaveFile) return 1;
        TWaveFile* wave = RecordsOf(*frame).m_pWaveFile;
        if (wave->m_bError || wave->m_Length != 1000) return 2;
        // Makes the edit that the failed save must not lose. Sample 50, read back afterwards, lies
        // inside the muted stretch.
        wave->MuteSegment(0, 100);
        boxes.Clear();
        frame->OnFileSave();
        if (boxes.Texts() !=
            std::vector<std::string>{"Failure saving wave file: " + path +
                                     ".  Please check that the wave file path is valid and is not write protected\r\r"
                                     "It may not be written: Permission denied. The file there is unchanged."})
            return 3;
        // After the failed save the same wave object must still be open, still be marked as
        // modified and still read zero in the muted part.
        if (!wave->m_bModified || RecordsOf(*frame).m_pWaveFile != wave || wave->ReadSample(50, 0, false) != 0.0f)
            return 4;
        return 0;
    });
    EXPECT_EQ(status, 0);
    // The edit lives only in the open wave; the file on disk must hold the same bytes as before
    // the save.
    EXPECT_EQ(ReadAll(path), before);
}

}  // namespace
