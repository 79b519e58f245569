// The Edit menu's commands on the current wave through stand-in time views: when they are
// enabled, which frames a selection names, the disk-file warning, undo, the pastes, the
// metadata text, Select All and the selection saved as a new file; and Python's wave module
// reading what Copy and Save selection write.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTest>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/TestFiles.h"
#include "app/WaveCommandFixture.h"
#include "platform/ui/FrameWindow.h"
#include "support/FrameRecordsAccess.h"
#include "support/RunProgram.h"
#include "wavedata/CEditMetadataDialog.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/WaveFileLayout.h"

namespace fs = std::filesystem;

namespace {

using platform::MessageBoxAnswer;

// Each test passes these command numbers straight to OnCommand and IsCommandEnabled, so they have
// to stay equal to the ids the frame dispatches on.
constexpr int kUndo = 57802, kCut = 57793, kCopy = 57794, kPasteInsert = 57795, kPasteOver = 57796, kMute = 57803,
              kSelectAll = 57806, kMetadata = 57923, kSaveSelection = 910;

// Compared as a whole with the box the frame shows, line breaks included, so a change of wording
// in the program has to be made here too.
constexpr const char* kDiskFileWarning =
    "You are about to modify the disk file and have not selected the \"Make Backup\" file option.\r\r"
    "Do you want to continue?";

// Python's wave module: the raw frames into argv[2], "channels rate width frames" into argv[3].
constexpr const char* kPythonRead =
    "import sys, wave\n"
    "w = wave.open(sys.argv[1], 'rb')\n"
    "open(sys.argv[2], 'wb').write(w.readframes(w.getnframes()))\n"
    "open(sys.argv[3], 'w').write('%d %d %d %d' % (w.getnchannels(), w.getframerate(), w.getsampwidth(), "
    "w.getnframes()))\n";

// Picks one sample out of interleaved little-endian 16-bit frames. Frame 111, channel 1 of 2 gives
// (111 * 2 + 1) * 2 = 446, so bytes 446 and 447 are joined; the last cast brings the sign back, FF
// FF becoming -1. at() throws if the buffer is too short.
int16_t Sample16(const std::vector<uint8_t>& frames, size_t frame, unsigned channels, unsigned channel) {
    const size_t at = (frame * channels + channel) * 2;
    return int16_t(uint16_t(frames.at(at)) | uint16_t(frames.at(at + 1)) << 8);
}

class WaveEditCommandsTest : public WaveCommandFixture {
protected:
    // The current wave: a named memory-mode wave of deterministic frames.
    TWaveFile* OpenWave(const TWaveFormat& format, uint32_t frames) {
        // The changed flag is cleared after opening, so that a test finding it set later knows the
        // command under test did it, and closing an untouched wave asks nothing.
        TWaveFile* wave = OpenChanged(WriteWave("current.wav", format, frames));
        wave->m_bModified = 0;
        return wave;
    }
    // A clipboard holding a wave of `frames` frames of `format`, as Copy leaves it.
    std::vector<uint8_t> PutWaveOnClipboard(const TWaveFormat& format, uint32_t frames, uint32_t seed = 7) {
        // The frames are handed back so that a test can compare them byte for byte with what a
        // paste put into the wave.
        std::vector<uint8_t> data = wavetest::Frames(format, frames, seed);
        auto image = wavefile::BuildWaveImage(format, data.data(), frames);
        // The session is a local and is gone on return, before the command under test opens the
        // clipboard for itself.
        platform::ClipboardSession clipboard;
        EXPECT_TRUE(clipboard.IsOpen());
        clipboard->Empty();
        clipboard->SetData(platform::kClipboardWave, image);
        return data;
    }
    // The clipboard's wave: its format and frames.
    bool ClipboardWave(TWaveFormat* format, std::vector<uint8_t>* frames) {
        // Returns false both when the clipboard has no wave and when its image does not parse; the
        // caller's frames are left untouched in either case.
        platform::ClipboardSession clipboard;
        auto image = clipboard->GetData(platform::kClipboardWave);
        if (!image) return false;
        size_t offset = 0;
        uint32_t count = 0;
        std::string error;
        if (!wavefile::ParseWaveImage(*image, format, &offset, &count, &error)) return false;
        // The parser counts in frames, the copy in bytes: 48000 frames of 16-bit mono make 96000
        // bytes.
        const size_t bytes = size_t(count) * wavetest::Block(*format);
        // Only the bytes from the data offset on are taken, so the header before the frames and
        // whatever follows them stay out of the comparison.
        frames->assign(image->begin() + long(offset), image->begin() + long(offset + bytes));
        return true;
    }
    // What Python's wave module reads from the file: its frames, and "channels rate width frames".
    std::string ReadWithPython(const std::string& path, std::vector<uint8_t>* frames) {
        // Python answers through two files, one for the raw frames and one for the numbers,
        // because binary frames and text are compared in different ways.
        const std::string raw = dir.File("py.raw"), info = dir.File("py.txt");
        // With -c, Python sets sys.argv[0] to "-c" itself, so the three paths arrive as argv[1] to
        // argv[3], the places the script reads them from.
        EXPECT_EQ(testing_support::RunProgram({QUORVEX_PYTHON3, "-c", kPythonRead, path, raw, info}), 0);
        *frames = wavetest::ReadBytes(raw);
        // The script writes no line end, so the result can be compared directly with a text such
        // as "2 8000 2 1000".
        return ReadAll(info);
    }

    // One of each per channel, indexed like the frame's own arrays of spectrogram and surface
    // views.
    StandInSpectrogram spectrogram[2];
    StandInSurface surface[2];
    StandInSpectrumView spectrum;
};

// ---------------------------------------------------------------- enabling

TEST_F(WaveEditCommandsTest, EnablingFollowsTheActiveViewAndItsSelection) {
    OpenWave(wavetest::Format(48000, 1, 2), 48000);
    // Only channel 1 gets a spectrogram and only channel 0 a surface, so the table below covers
    // views of both channels.
    RecordsOf(*frame).m_Views.m_pSeriesPlot = &series;
    RecordsOf(*frame).m_Views.m_pSpectrogram[1] = &spectrogram[1];
    RecordsOf(*frame).m_Views.m_pSurfacePlot[0] = &surface[0];
    RecordsOf(*frame).m_Views.m_pSpectraPlot[0] = &spectrum;
    PutWaveOnClipboard(wavetest::Format(48000, 1, 2), 10);
    // This selection stays in place for all the cases. It lets the spectrogram row expect Copy
    // while the time series has nothing selected, which shows that the active view's own selection
    // is the one that counts.
    spectrogram[1].start = 0.1f;
    spectrogram[1].end = 0.2f;

    // The flag cut also stands for Mute and paste for both pastes, since the loop expects each
    // pair to be enabled together.
    struct Case {
        const char* name;
        TPlotBase* active;
        // Applies to the time series in each row, even where another view is active. The surface
        // row sets it and still expects no Copy: a selection in an inactive view must not enable
        // anything.
        bool selected;  // the time-series view has a selection
        bool cut, copy, paste, selectAll;
    };
    // Cut, Mute and the pastes are expected for the time series alone. The spectrogram allows Copy
    // and Select All, the surface without a selection just Select All, and the spectrum, which is
    // no time view, none of these.
    const Case cases[] = {
        {"no view", nullptr, true, false, false, false, false},
        {"time series, selection", &series, true, true, true, true, true},
        {"time series, none", &series, false, false, false, true, true},
        {"spectrogram, selection", &spectrogram[1], false, true, true, false, true},
        {"surface, none", &surface[0], true, false, false, false, true},
        {"spectrum", &spectrum, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        ActivatePlot(*frame, c.active);
        series.start = 0.0f;
        // No selection is expressed as start equal to end, here both zero, rather than by a
        // separate flag.
        series.end = c.selected ? 0.5f : 0.0f;
        EXPECT_EQ(frame->IsCommandEnabled(kCut), c.cut) << c.name;
        EXPECT_EQ(frame->IsCommandEnabled(kMute), c.cut) << c.name;
        EXPECT_EQ(frame->IsCommandEnabled(kCopy), c.copy) << c.name;
        EXPECT_EQ(frame->IsCommandEnabled(kPasteInsert), c.paste) << c.name;
        EXPECT_EQ(frame->IsCommandEnabled(kPasteOver), c.paste) << c.name;
        EXPECT_EQ(frame->IsCommandEnabled(kSelectAll), c.selectAll) << c.name;
    }

    // Paste needs the wave on the clipboard, and a clipboard that can be opened.
    ActivatePlot(*frame, &series);
    // The time series is active here, so the clipboard is the one condition that differs between
    // the checks that follow.
    ClearClipboard();
    EXPECT_FALSE(frame->IsCommandEnabled(kPasteInsert));
    PutWaveOnClipboard(wavetest::Format(48000, 1, 2), 10);
    // The wave is still on the clipboard; only opening fails. This separates a clipboard that is
    // busy from one that holds no wave.
    platform::DefaultClipboard().SetOpenFails(true);
    EXPECT_FALSE(frame->IsCommandEnabled(kPasteInsert));
    // The default clipboard is a shared object, so the failure has to be switched off again before
    // anything else uses it. The same content then enables Paste once more.
    platform::DefaultClipboard().SetOpenFails(false);
    EXPECT_TRUE(frame->IsCommandEnabled(kPasteInsert));

    // Metadata: a wave outside Real Time mode, whatever the view.
    EXPECT_TRUE(frame->IsCommandEnabled(kMetadata));
    // The wave stays open while the mode changes, so the mode alone must disable the command.
    RecordsOf(*frame).m_OperatingMode = kModeRealTime;
    EXPECT_FALSE(frame->IsCommandEnabled(kMetadata));
    // Back in a mode that allows metadata, so that the last check can fail for one reason only,
    // the closed wave.
    RecordsOf(*frame).m_OperatingMode = kModeRecorder;
    frame->CloseWaveFile(true);
    EXPECT_FALSE(frame->IsCommandEnabled(kMetadata));
}

TEST_F(WaveEditCommandsTest, UndoNeedsAPlotViewAWaveAndAnUnusedUndoCopy) {
    TWaveFile* wave = OpenWave(wavetest::Format(48000, 1, 2), 48000);
    // Kept in full because undo is judged by every byte of the wave, not just by its length.
    const std::vector<uint8_t> before = wavetest::AllFrames(*wave);
    ActivateSeries();
    series.start = 0.25f;
    series.end = 0.5f;
    // The selection covers frames 0.25 * 48000 = 12000 up to 24000; cutting these 12000 leaves
    // 36000 of 48000.
    frame->OnCommand(kCut);
    EXPECT_EQ(wave->m_Length, 36000u);
    EXPECT_TRUE(frame->IsCommandEnabled(kUndo));

    RecordsOf(*frame).m_Views.m_pSpectraPlot[0] = &spectrum;
    // Undo is not tied to time views: the spectrum, for which Cut and Paste are disabled, still
    // allows it.
    ActivatePlot(*frame, &spectrum);  // any plot view
    EXPECT_TRUE(frame->IsCommandEnabled(kUndo));
    ActivatePlot(*frame, nullptr);
    EXPECT_FALSE(frame->IsCommandEnabled(kUndo));
    // OnCommand reaches the handler although the command is disabled, so the handler has to test
    // for a plot view itself and must not rely on the menu's state.
    frame->OnCommand(kUndo);
    EXPECT_EQ(wave->m_Length, 36000u) << "Undo does nothing without a plot view";

    ActivatePlot(*frame, &series);
    // The count is taken just before the undo and only an increase is asked for, so the test does
    // not depend on how many redraws one undo makes.
    const int refreshes = series.refreshes;
    frame->OnCommand(kUndo);
    EXPECT_EQ(wavetest::AllFrames(*wave), before);
    EXPECT_GT(series.refreshes, refreshes);
    // The undo copy serves once: after the wave is restored, a second Undo has nothing to go back
    // to.
    EXPECT_FALSE(frame->IsCommandEnabled(kUndo)) << "the undo copy is used";

    frame->CloseWaveFile(true);
    // The time series is still active here, so it is the missing wave that keeps the command
    // disabled.
    EXPECT_FALSE(frame->IsCommandEnabled(kUndo));
}

// A menu item greyed when its menu last opened does not keep its key from running the command.
TEST_F(WaveEditCommandsTest, CtrlZUndoesThoughTheMenuShowedUndoGreyed) {
    // Key presses sent by QTest run a shortcut only in an active window, hence a real, shown and
    // activated window instead of direct calls to OnCommand.
    ASSERT_TRUE(frame->CreateFrameWindow());
    platform::FrameWindow* window = frame->MainWindow();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    TWaveFile* wave = OpenWave(wavetest::Format(48000, 1, 2), 48000);
    ActivateSeries();
    // Brings the menu's greying up to date while there is nothing to undo. This is the stale state
    // that the rest of the test relies on.
    window->UpdateMenuStates();
    EXPECT_FALSE(window->IsMenuItemEnabled(kUndo));

    series.start = 0.25f;
    series.end = 0.5f;
    QTest::keyClick(window, Qt::Key_Delete, Qt::ShiftModifier);  // Cut
    EXPECT_EQ(wave->m_Length, 36000u);
    // Confirms the precondition: the cut made an undo copy, yet the item is still greyed. Without
    // this the key press below would prove nothing.
    EXPECT_FALSE(window->IsMenuItemEnabled(kUndo)) << "the menu has not been opened since";
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    // All 48000 frames are back, so Ctrl+Z ran the command in spite of the greyed item.
    EXPECT_EQ(wave->m_Length, 48000u);
    // The views belong to the fixture, not to the frame, so they are taken out before the frame
    // closes down.
    DetachViews();
    frame->OnClose();
}

// ---------------------------------------------------------------- ranges and the disk-file warning

TEST_F(WaveEditCommandsTest, HalfASecondToOneAndAHalfNamesFrames24000To72000) {
    const TWaveFormat format = wavetest::Format(48000, 1, 2);
    TWaveFile* wave = OpenWave(format, 96000);
    const std::vector<uint8_t> frames = wavetest::AllFrames(*wave);
    ActivateSeries();
    // At 48000 frames a second, 0.5 s is frame 24000 and 1.5 s is frame 72000. The start belongs
    // to the selection and the end does not, so it holds 48000 frames.
    series.start = 0.5f;
    series.end = 1.5f;

    // Copy has to come before Mute, which zeroes the very range that the clipboard is compared
    // with.
    frame->OnCommand(kCopy);
    TWaveFormat copied;
    std::vector<uint8_t> clip;
    ASSERT_TRUE(ClipboardWave(&copied, &clip));
    // A 16-bit mono frame takes 2 bytes, so the frame numbers are doubled: bytes 48000 up to
    // 144000.
    EXPECT_EQ(clip, std::vector<uint8_t>(frames.begin() + 24000 * 2, frames.begin() + 72000 * 2));

    frame->OnCommand(kMute);
    // The four reads sit on both sides of each edge, so a range that is off by one frame at either
    // end fails. They need frames 23999 and 72000 to be nonzero in the generated wave.
    EXPECT_NE(wave->ReadSample(23999, 0, false), 0.0f);
    EXPECT_EQ(wave->ReadSample(24000, 0, false), 0.0f);
    EXPECT_EQ(wave->ReadSample(71999, 0, false), 0.0f);
    EXPECT_NE(wave->ReadSample(72000, 0, false), 0.0f);
    EXPECT_TRUE(wave->m_bModified);
}

// The four commands that change the wave must ask before they touch anything, so a No leaves
// frames, changed flag and undo copy as they were.
TEST_F(WaveEditCommandsTest, NoAtTheDiskFileWarningChangesNothing) {
    const TWaveFormat format = wavetest::Format(48000, 1, 2);
    TWaveFile* wave = OpenWave(format, 4800);
    const std::vector<uint8_t> before = wavetest::AllFrames(*wave);
    ActivateSeries();
    // Frames 480 to 960 of the 4800, a selection of 480 frames.
    series.start = 0.01f;
    series.end = 0.02f;
    PutWaveOnClipboard(format, 100);
    // Both settings are needed for the question. They are set after the wave was opened, so the
    // commands go by the current settings and not by how this wave came in.
    RecordsOf(*frame).m_FileIo.WaveFileMode = kWaveFileOnDisk;
    RecordsOf(*frame).m_FileIo.MakeBackup = 0;

    for (int command : {kCut, kMute, kPasteInsert, kPasteOver}) {
        boxes.Clear();
        // One answer per command, with the earlier boxes cleared first, so the count of one below
        // holds for each command on its own.
        boxes.QueueAnswer(MessageBoxAnswer::No);
        frame->OnCommand(command);
        ASSERT_EQ(boxes.Count(), 1u) << command;
        EXPECT_EQ(boxes.Texts()[0], kDiskFileWarning);
        EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Warning);
        EXPECT_EQ(wavetest::AllFrames(*wave), before) << command;
        EXPECT_FALSE(wave->m_bModified) << command;
        // No undo copy may exist after a No, so the question has to come before the copy is made.
        EXPECT_FALSE(wave->m_bCanUndo) << command;
    }
    // Yes edits; with a backup, or in memory mode, nobody is asked.
    boxes.Clear();
    boxes.QueueAnswer(MessageBoxAnswer::Yes);
    frame->OnCommand(kMute);
    EXPECT_TRUE(wave->m_bModified);
    // The two ways round the warning: on disk with a backup, and in memory without one. No answer
    // is queued, and the count after the loop still shows only the box from the Yes above.
    for (auto [mode, backup] : {std::pair{kWaveFileOnDisk, 1}, std::pair{kWaveFileInRam, 0}}) {
        RecordsOf(*frame).m_FileIo.WaveFileMode = mode;
        RecordsOf(*frame).m_FileIo.MakeBackup = uint8_t(backup);
        frame->OnCommand(kCut);
    }
    EXPECT_EQ(boxes.Count(), 1u);
    // Each of the two cuts takes 480 frames, leaving 4800 - 960 = 3840.
    EXPECT_EQ(wave->m_Length, 4800u - 2 * 480u);
}

// ---------------------------------------------------------------- pastes

TEST_F(WaveEditCommandsTest, PastesGoInAtTheWavesPosition) {
    const TWaveFormat format = wavetest::Format(48000, 2, 2);
    TWaveFile* wave = OpenWave(format, 1000);
    const std::vector<uint8_t> before = wavetest::AllFrames(*wave);
    const std::vector<uint8_t> clip = PutWaveOnClipboard(format, 100);
    ActivateSeries();
    // Bytes in one frame, 2 channels of 2 bytes = 4, so frame 480 begins at byte 1920.
    const uint32_t block = wavetest::Block(format);

    // The paste goes in at the wave's own position; no selection is set on the view in this test.
    wave->Seek(480);  // 0.01 s
    frame->OnCommand(kPasteInsert);
    std::vector<uint8_t> after = wavetest::AllFrames(*wave);
    // Stops the test if the length is wrong, because the iterators below would otherwise run past
    // the end of the data.
    ASSERT_EQ(wave->m_Length, 1100u);
    EXPECT_EQ(std::vector<uint8_t>(after.begin() + 480 * block, after.begin() + 580 * block), clip);
    // The old frames from 480 on have to follow the inserted 100 without a gap, now starting at
    // frame 580.
    EXPECT_EQ(std::vector<uint8_t>(after.begin() + 580 * block, after.end()),
              std::vector<uint8_t>(before.begin() + 480 * block, before.end()));
    frame->OnCommand(kUndo);
    EXPECT_EQ(wavetest::AllFrames(*wave), before);

    // Sought again so that the second paste starts from a known place, whatever the insert and its
    // undo did to the position.
    wave->Seek(480);
    frame->OnCommand(kPasteOver);
    after = wavetest::AllFrames(*wave);
    // Pasting over replaces frames 480 to 580 and keeps the length at 1000, where the insert made
    // it 1100.
    ASSERT_EQ(wave->m_Length, 1000u);
    EXPECT_EQ(std::vector<uint8_t>(after.begin() + 480 * block, after.begin() + 580 * block), clip);
    frame->OnCommand(kUndo);
    EXPECT_EQ(wavetest::AllFrames(*wave), before);
}

// With no wave open, a paste turns the clipboard's image into a new, unnamed wave and takes its
// format and calibration into the frame's settings. Both file modes must give the same result and
// leave no temporary file.
TEST_F(WaveEditCommandsTest, PasteWithoutAWaveMakesTheClipboardsWaveCurrent) {
    CalibrationBlock calibration = wavetest::SampleCalibration();
    calibration.Left.RefLevel = 0.625f;  // at a quarter of full scale: ratio 2.5
    const TWaveFormat format = wavetest::Format(22050, 2, 2);
    const std::string source = WriteWave("source.wav", format, 3000, &calibration);
    const std::vector<uint8_t> sourceFrames = wavetest::AllFrames(TWaveFile(source, 0, false, temp));
    ActivateSeries();

    for (int32_t mode : {kWaveFileInRam, kWaveFileOnDisk}) {
        SCOPED_TRACE(mode);
        RecordsOf(*frame).m_FileIo.WaveFileMode = mode;
        // Cleared on each pass, otherwise the calibration from the memory pass would satisfy the
        // checks of the disk pass.
        RecordsOf(*frame).m_Calibration[0] = {};
        {
            platform::ClipboardSession clipboard;
            clipboard->Empty();
            // The whole file goes on the clipboard as it is, with the calibration it was written
            // with; PutWaveOnClipboard gives its image none.
            clipboard->SetData(platform::kClipboardWave, wavetest::ReadBytes(source));
        }
        frame->OnCommand(kPasteInsert);
        TWaveFile* wave = RecordsOf(*frame).m_pWaveFile;
        ASSERT_NE(wave, nullptr);
        // Unnamed and changed together make the close below ask the question and then want a file
        // name.
        EXPECT_TRUE(wave->m_bUnnamed);
        EXPECT_TRUE(wave->m_bModified);
        EXPECT_EQ(wave->GetPosition(), 0u);
        EXPECT_EQ(wavetest::AllFrames(*wave), sourceFrames);
        EXPECT_EQ(RecordsOf(*frame).m_FftSettings.Format.SamplingRate, 22050u);
        EXPECT_EQ(std::string(RecordsOf(*frame).m_Calibration[0].ChannelName), "Mic A");
        // Expects 0.625 / 0.25 = 2.5. The unary plus turns the field into a temporary value, since
        // the macro takes its arguments by reference.
        EXPECT_FLOAT_EQ(+RecordsOf(*frame).m_Calibration[0].CalRatio, 2.5f);
        EXPECT_EQ(series.Binding().wave, wave);

        // Closing it asks the unnamed question; saved, it leaves no temporary file behind.
        const std::string saved = dir.File("pasted" + std::to_string(mode) + ".wav");
        boxes.Clear();
        boxes.QueueAnswer(MessageBoxAnswer::Yes);
        files.QueueAnswer(saved);
        EXPECT_TRUE(frame->CloseWaveFile(true));
        EXPECT_EQ(boxes.Texts().at(0), "The wave file has changed.\r\rDo you want to save the file before closing?");
        // The reading wave object is a temporary and is gone at the end of this statement, so it
        // cannot leave anything in the temporary folder for the next check to find.
        EXPECT_EQ(wavetest::AllFrames(TWaveFile(saved, 0, false, temp)), sourceFrames);
        EXPECT_TRUE(wavetest::FolderEntries(temp).empty());
    }

    // A clipboard wave without calibration leaves the channel's calibration as it was.
    RecordsOf(*frame).m_Calibration[0].CalRatio = 7.0f;
    PutWaveOnClipboard(format, 50);
    // Paste over also makes a new wave when none is open; there is nothing to lay it over.
    frame->OnCommand(kPasteOver);
    ASSERT_NE(RecordsOf(*frame).m_pWaveFile, nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->m_Length, 50u);
    EXPECT_FLOAT_EQ(+RecordsOf(*frame).m_Calibration[0].CalRatio, 7.0f);
    EXPECT_EQ(std::string(RecordsOf(*frame).m_Calibration[0].ChannelName), "Mic A");
    boxes.QueueAnswer(MessageBoxAnswer::No);
    frame->CloseWaveFile(true);
    EXPECT_TRUE(wavetest::FolderEntries(temp).empty());
}

// ---------------------------------------------------------------- metadata

TEST_F(WaveEditCommandsTest, MetadataOkMarksTheWaveChangedEvenWithTheSameText) {
    TWaveFile* wave = OpenWave(wavetest::Format(48000, 1, 2), 100);
    std::strcpy(wave->m_Metadata, "Take 1\r\nHall B");
    // Both flags start cleared, so that their being set after OK comes from the dialog and not
    // from the way the wave was opened.
    wave->m_bHasMetadata = 0;
    RecordsOf(*frame).m_FileIo.IncludeMetadata = 0;

    // Cancel changes nothing.
    frame->OnCommand(kMetadata);
    EXPECT_EQ(dialogs.titles, std::vector<std::string>{"Edit Metadata"});
    EXPECT_FALSE(wave->m_bModified);
    EXPECT_FALSE(RecordsOf(*frame).m_FileIo.IncludeMetadata);

    // OK with the text as it was.
    std::string shown;
    // The text is read while the dialog is open, then OK is pressed through the same script. The
    // capture by reference works because the dialog runs inside the OnCommand call below.
    dialogs.Queue([&](QDialog& dialog) {
        shown = platform::FindControl<QPlainTextEdit>(&dialog, CEditMetadataDialog::kTextEditId)
                    ->toPlainText()
                    .toStdString();
        return testing_support::ScriptedDialogs::Press(CEditMetadataDialog::kOkId)(dialog);
    });
    frame->OnCommand(kMetadata);
    // The wave stores CR LF line ends and the edit control shows plain LF. OK has to convert them
    // back, as the unchanged stored text shows.
    EXPECT_EQ(shown, "Take 1\nHall B");
    EXPECT_TRUE(wave->m_bModified);
    EXPECT_TRUE(wave->m_bHasMetadata);
    EXPECT_TRUE(RecordsOf(*frame).m_FileIo.IncludeMetadata);
    EXPECT_STREQ(wave->m_Metadata, "Take 1\r\nHall B");

    // A new text and the check box.
    dialogs.Queue([](QDialog& dialog) {
        platform::FindControl<QPlainTextEdit>(&dialog, CEditMetadataDialog::kTextEditId)->setPlainText("Größe\nok");
        platform::FindControl<QCheckBox>(&dialog, CEditMetadataDialog::kPromptCheckId)->setChecked(true);
        return testing_support::ScriptedDialogs::Press(CEditMetadataDialog::kOkId)(dialog);
    });
    frame->OnCommand(kMetadata);
    // The expected text is UTF-8. The literal is split because a hex escape takes all the hex
    // digits that follow, and the letter e would be read as part of it.
    EXPECT_STREQ(wave->m_Metadata,
                 "Gr\xC3\xB6\xC3\x9F"
                 "e\r\nok");
    EXPECT_TRUE(RecordsOf(*frame).m_FileIo.PromptMetadataOnSave);

    // Saved and read back.
    frame->OnFileSave();
    // A second object reads the file, so the text and the flag checked here come from the disk and
    // not from the wave in memory.
    TWaveFile saved(wave->m_FileName, 0, false, temp);
    EXPECT_TRUE(saved.m_bHasMetadata);
    EXPECT_STREQ(saved.m_Metadata,
                 "Gr\xC3\xB6\xC3\x9F"
                 "e\r\nok");
}

// ---------------------------------------------------------------- Select All

TEST_F(WaveEditCommandsTest, SelectAllSelectsTheWholeVisibleRangeOfTheChannelsTimeViews) {
    OpenWave(wavetest::Format(48000, 2, 2), 4800);
    RecordsOf(*frame).m_Views.m_pSeriesPlot = &series;
    for (int c = 0; c < 2; ++c) {
        RecordsOf(*frame).m_Views.m_pSpectrogram[c] = &spectrogram[c];
        RecordsOf(*frame).m_Views.m_pSurfacePlot[c] = &surface[c];
    }
    // The active view decides the channel: channel 1 here, so its spectrogram and surface are
    // selected together with the time series.
    ActivatePlot(*frame, &spectrogram[1]);
    // A generic lambda, because the three views are of different types that share these members.
    // Zoom mode is switched on so that Select All has to leave it.
    const auto zoomingOver = [](auto& view) {
        view.m_PlotArea = {72, 50, 700, 400};
        view.m_bZoomMode = 1;
    };
    zoomingOver(series);
    zoomingOver(spectrogram[1]);
    zoomingOver(surface[1]);
    frame->OnCommand(kSelectAll);
    // Expects the old selection cleared once and one drag over the full plot area, from 72 to 700.
    // The ASSERT leaves only this lambda, so the remaining views are still looked at.
    auto expectWholeRangeSelected = [](const auto& view, const char* name) {
        EXPECT_EQ(view.clears, 1) << name;
        EXPECT_TRUE(view.selectionMode) << name;
        EXPECT_FALSE(view.IsZoomMode()) << name;
        ASSERT_EQ(view.zoomed.size(), 1u) << name;
        EXPECT_EQ(view.zoomed[0].left, 72) << name;
        EXPECT_EQ(view.zoomed[0].right, 700) << name;
        EXPECT_EQ(view.zoomed[0].bottom, 400) << name;
        // This is the end of the view's visible range and not of the wave, which lasts 4800 /
        // 48000 = 0.1 s.
        EXPECT_EQ(view.end, 1.0f) << name;
    };
    expectWholeRangeSelected(series, "time series");
    expectWholeRangeSelected(spectrogram[1], "spectrogram");
    expectWholeRangeSelected(surface[1], "surface");
    EXPECT_TRUE(surface[0].zoomed.empty()) << "the other channel's views are left alone";
    EXPECT_TRUE(spectrogram[0].zoomed.empty());
}

// ---------------------------------------------------------------- live blocks, saved selections

// While the time-series view shows the live blocks of a stereo acquisition, Save selection
// writes both channels and Copy only the first; Python's wave module reads both files.
TEST_F(WaveEditCommandsTest, LiveStereoBlocksSaveBothChannelsAndCopyOnlyTheFirst) {
    // Without an interpreter the test fails at once here, instead of later with a failed run that
    // is harder to read.
    ASSERT_STRNE(QUORVEX_PYTHON3, "");
    const TWaveFormat format = wavetest::Format(8000, 2, 2);
    RecordsOf(*frame).m_FftSettings.Format = format;
    // Matches the 2048 samples that the loop below writes into each channel's block.
    RecordsOf(*frame).m_FftSettings.FFTsize = 2048;
    RecordsOf(*frame).m_FftSettings.DecimationRatio = 1;
    RecordsOf(*frame).m_FftSettings.ChannelProcessing = 2;
    // Activating the view makes the main window, which builds the chain; the blocks are filled
    // after that.
    ActivateSeries();
    frame->SetupProcessingChain();
    ASSERT_NE(RecordsOf(*frame).m_Chain.Block(0), nullptr);
    ASSERT_NE(RecordsOf(*frame).m_Chain.Block(1), nullptr);
    for (int c = 0; c < 2; ++c)
        for (uint32_t i = 0; i < 2048; ++i) {
            // The channels carry the same ramp with opposite signs, so swapped or doubled channels
            // show up. Sample 500 is 3500 in channel 0 and -3500 in channel 1; the remainder keeps
            // values within 16 bits.
            const int16_t value = int16_t((c == 0 ? 1 : -1) * int(i * 7 % 30000));
            std::memcpy(RecordsOf(*frame).m_Chain.Block(c)->GetSamplePointer(i), &value, 2);
        }
    // The open wave has frames of its own, so the ramp values expected below can only have come
    // from the live blocks.
    OpenWave(format, 8000);
    // This flag makes Save selection and Copy take their frames from the blocks instead of the
    // open wave.
    RecordsOf(*frame).m_Run.m_bLiveBlocksShown = 1;
    series.start = 0.0625f;  // frames 500 to 1500
    series.end = 0.1875f;
    // Counts from the start of the selection: i = 111 is block sample 611, with the value 611 * 7
    // = 4277.
    auto expected = [&](uint32_t i, int c) { return int16_t((c == 0 ? 1 : -1) * int((500 + i) * 7 % 30000)); };

    const std::string path = dir.File("selection.wav");
    files.QueueAnswer(path);
    frame->OnCommand(kSaveSelection);
    EXPECT_EQ(files.asked.at(0).request.title, "Save Wave File");
    EXPECT_EQ(boxes.Count(), 0u);
    std::vector<uint8_t> read;
    EXPECT_EQ(ReadWithPython(path, &read), "2 8000 2 1000");
    ASSERT_EQ(read.size(), 4000u);
    // Steps of 111 give ten frames and end exactly on 999, so the first and last frames of the
    // selection are both compared.
    for (uint32_t i = 0; i < 1000; i += 111) {
        EXPECT_EQ(Sample16(read, i, 2, 0), expected(i, 0)) << i;
        EXPECT_EQ(Sample16(read, i, 2, 1), expected(i, 1)) << i;
    }

    frame->OnCommand(kCopy);
    TWaveFormat copied;
    std::vector<uint8_t> clip;
    ASSERT_TRUE(ClipboardWave(&copied, &clip));
    const std::string image = dir.File("clipboard.wav");
    {
        platform::ClipboardSession clipboard;
        // The clipboard image is written out unchanged, so Python judges the very bytes another
        // program would be given.
        wavetest::WriteBytes(image, *clipboard->GetData(platform::kClipboardWave));
    }
    EXPECT_EQ(ReadWithPython(image, &read), "2 8000 2 1000");
    EXPECT_EQ(read, clip);
    for (uint32_t i = 0; i < 1000; i += 111) {
        EXPECT_EQ(Sample16(read, i, 2, 0), expected(i, 0)) << i;
        // The copy keeps the stereo format, and its second channel is all zeros instead of being
        // dropped.
        EXPECT_EQ(Sample16(read, i, 2, 1), 0) << i;
    }
}

TEST_F(WaveEditCommandsTest, SavedSelectionOfTheWaveCarriesTheCalibrationAndIsNotOpened) {
    ASSERT_STRNE(QUORVEX_PYTHON3, "");
    const TWaveFormat format = wavetest::Format(44100, 1, 2);
    TWaveFile* wave = OpenWave(format, 44100);
    const std::vector<uint8_t> frames = wavetest::AllFrames(*wave);
    ActivateSeries();
    series.start = 0.5f;
    series.end = 0.75f;
    RecordsOf(*frame).m_FileIo.IncludeCalibrationData = 1;
    // Only the right channel's ratio is compared after the save; the left one is followed through
    // its name.
    RecordsOf(*frame).m_Calibration[0].CalRatio = 0.0f;  // no ratio: normalised as 2.0
    RecordsOf(*frame).m_Calibration[1].CalRatio = 3.0f;
    std::strcpy(RecordsOf(*frame).m_Calibration[0].ChannelName, "Probe");

    const std::string path = dir.File("part.wav");
    files.QueueAnswer(path);
    frame->OnCommand(kSaveSelection);
    // The wave that was current stays so: saving a selection writes a separate file and does not
    // switch to it.
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, wave);
    EXPECT_EQ(History(1), "") << "the new file is neither opened nor remembered";
    std::vector<uint8_t> read;
    // The selection in frames, 0.5 * 44100 and 0.75 * 44100, which makes 11025 frames in the file.
    const uint32_t start = 22050, end = 33075;
    EXPECT_EQ(ReadWithPython(path, &read), "1 44100 2 " + std::to_string(end - start));
    EXPECT_EQ(read, std::vector<uint8_t>(frames.begin() + start * 2, frames.begin() + end * 2));
    TWaveFile saved(path, 0, false, temp);
    ASSERT_TRUE(saved.m_bHasCalibration);
    EXPECT_EQ(std::string(saved.m_Calibration.Left.ChannelName), "Probe");
    EXPECT_FLOAT_EQ(+saved.m_Calibration.Right.CalRatio, 3.0f);

    // Cancelled name: nothing written; an unwritable one: the failure message.
    files.QueueAnswer("");
    frame->OnCommand(kSaveSelection);
    // A regular file stands where the path needs a folder, so the save fails whatever rights the
    // user running the test has.
    WriteAll(dir.File("plain"), "x");
    const std::string bad = dir.File("plain/part.wav");
    files.QueueAnswer(bad);
    frame->OnCommand(kSaveSelection);
    // The list holds every box since the test began, so this also shows that the good save and the
    // cancelled one were silent.
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Failure saving wave file " + bad +
                                                      ".  Please check that the wave file path is valid and is not "
                                                      "write protected"});
}

}  // namespace
