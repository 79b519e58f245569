// Edit › Filter through stand-in time views: when it is enabled, the disk-file warning, the
// frames a selection names, the views after a pass, and the frame's pass with its progress,
// caption, cancel and failure message.
#include <gtest/gtest.h>
#include <QProgressBar>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "analysis/WaveFilterPass.h"
#include "app/CStatusbar.h"
#include "app/CancelPollScript.h"
#include "app/TestFiles.h"
#include "app/WaveCommandFixture.h"
#include "platform/core/FixedText.h"
#include "platform/core/UserHooks.h"
#include "platform/core/ZeroedMemory.h"
#include "platform/ui/FrameWindow.h"
#include "support/FrameRecordsAccess.h"
#include "wavedata/CFilterDialog.h"

namespace {

using platform::MessageBoxAnswer;

constexpr int kFilter = 57797;
constexpr const char* kDiskFileWarning =
    "You are about to modify the disk file and have not selected the \"Make Backup\" file option.\r\r"
    "Do you want to continue?";
constexpr const char* kFilteringFailed =
    "Filtering failed: the wave file could not be read or written. The selection is unchanged.";
constexpr const char* kFilteringCaption = "Filtering in progress... press <Esc> to cancel.";

// These settings pass the dialog's Start checks as they stand: 99 taps lie between 39 and 9999,
// and 3000 Hz lies below half of 48 kHz. A test can therefore press Start without typing anything.
FilterSettings LowPass() {
    FilterSettings s;
    s.Type = kFilterLowPass;
    s.NumTaps = 99;
    s.LPCutoffHz = 3000;
    s.BPWidthHz = s.NWidthHz = 500;
    s.DoLeft = 1;
    s.DoRight = 1;
    return s;
}

class FilterCommandTest : public WaveCommandFixture {
protected:
    // The base SetUp has to run first, because the lines after it dereference the frame. The mode
    // is set to RAM so that no disk-file warning gets in the way; the warning test switches to
    // disk itself.
    void SetUp() override {
        WaveCommandFixture::SetUp();
        RecordsOf(*frame).m_FilterSettings = LowPass();
        RecordsOf(*frame).m_FileIo.WaveFileMode = kWaveFileInRam;
    }
    // A stereo 16-bit wave of `frames` frames at 48 kHz as the current wave, unchanged.
    TWaveFile* OpenWave(uint32_t frames) {
        // The path is kept in the fixture because FilteredReference opens the same file a second
        // time.
        path = WriteWave("current.wav", wavetest::Format(48000, 2, 2), frames);
        TWaveFile* wave = OpenChanged(path);
        // Cleared so that a flag found set later can only come from the command under test.
        wave->m_bModified = 0;
        return wave;
    }
    // The time-series view open and active, with the selection start … end seconds.
    void SelectInSeries(float start, float end) {
        // Times are seconds while the pass works in frames: at the 48 kHz of OpenWave, 0.5 to 1.5
        // s stands for frames 24000 to 72000.
        ActivateSeries();
        series.start = start;
        series.end = end;
    }
    // The current wave's file filtered over [start, end) by the pass itself, for comparison.
    std::vector<uint8_t> FilteredReference(uint32_t start, uint32_t end) {
        // The reference is a second wave object in memory mode, so filtering it is separate from
        // the current wave that the command will change. It uses the frame's settings of the
        // moment, so a test must finish changing them before calling this.
        TWaveFile reference(path, TWaveFile::kMemoryMode, false, temp);
        // A non-fatal check, because the fatal ASSERT forms of gtest compile only in functions
        // that return void.
        EXPECT_EQ(FilterWaveSegment(&reference, start, end, RecordsOf(*frame).m_FilterSettings, {}),
                  FilterPassResult::Filtered);
        return wavetest::AllFrames(reference);
    }

    // The tests put each element into the m_Views slot with the same index. The frame receives
    // only addresses; the objects themselves live in the fixture.
    StandInSpectrogram spectrogram[2];
    StandInSurface surface[2];
    StandInSpectrumView spectrum;
    std::string path;
};

// ---------------------------------------------------------------- enabling

TEST_F(FilterCommandTest, EnabledOnlyForATimeViewWithASelection) {
    // 4800 frames last 0.1 s, so the selections used below, up to 0.05 s, lie inside the wave.
    OpenWave(4800);
    // All the views are open at once and only the active one changes from case to case, so the
    // answer has to follow the active view and not merely which views exist.
    RecordsOf(*frame).m_Views.m_pSeriesPlot = &series;
    RecordsOf(*frame).m_Views.m_pSpectrogram[1] = &spectrogram[1];
    RecordsOf(*frame).m_Views.m_pSurfacePlot[0] = &surface[0];
    RecordsOf(*frame).m_Views.m_pSpectraPlot[0] = &spectrum;
    spectrogram[1].start = 0.01f;
    spectrogram[1].end = 0.02f;
    struct Case {
        const char* name;
        TPlotBase* active;
        float seriesEnd;  // the time-series view's selection is 0 … seriesEnd
        bool enabled;
    };
    // Two rows pull in opposite directions: the spectrogram enables the command while the time
    // series has no selection, and the surface and spectrum refuse it while the time series has
    // one of 0 to 0.05 s.
    const Case cases[] = {
        {"no view", nullptr, 0.05f, false},
        {"time series, selection", &series, 0.05f, true},
        {"time series, none", &series, 0.0f, false},
        {"spectrogram, selection", &spectrogram[1], 0.0f, true},
        {"surface, none", &surface[0], 0.05f, false},
        {"spectrum, though the time series has one", &spectrum, 0.05f, false},
    };
    for (const Case& c : cases) {
        ActivatePlot(*frame, c.active);
        series.end = c.seriesEnd;
        EXPECT_EQ(frame->IsCommandEnabled(kFilter), c.enabled) << c.name;
        EXPECT_EQ(frame->OnUpdateSelectionCommand(), c.enabled) << c.name;
    }
    // A disabled command does nothing, not even ask.
    ActivatePlot(*frame, &surface[0]);
    // The last case left the time series with a selection of 0 to 0.05 s, so a handler that fell
    // back on it instead of the active surface would open the dialog here.
    frame->OnCommand(kFilter);
    EXPECT_TRUE(dialogs.titles.empty());
}

// ---------------------------------------------------------------- the command

TEST_F(FilterCommandTest, NoAtTheDiskFileWarningShowsNoDialogAndChangesNothing) {
    TWaveFile* wave = OpenWave(96000);
    const std::vector<uint8_t> before = wavetest::AllFrames(*wave);
    SelectInSeries(0.5f, 1.5f);
    // The warning needs both settings together, disk mode and no backup. Turning the backup on
    // further down is enough to silence it, although the mode stays on disk.
    RecordsOf(*frame).m_FileIo.WaveFileMode = kWaveFileOnDisk;
    RecordsOf(*frame).m_FileIo.MakeBackup = 0;
    // Answers are queued before the command because the box is asked and answered inside
    // OnCommand.
    boxes.QueueAnswer(MessageBoxAnswer::No);
    frame->OnCommand(kFilter);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Texts()[0], kDiskFileWarning);
    EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Warning);
    EXPECT_EQ(boxes.Boxes()[0].buttons, platform::MessageBoxButtons::YesNo);
    EXPECT_TRUE(dialogs.titles.empty());
    EXPECT_EQ(wavetest::AllFrames(*wave), before);
    EXPECT_FALSE(wave->m_bModified);

    // Yes goes on to the dialog; with a backup nobody is asked.
    boxes.QueueAnswer(MessageBoxAnswer::Yes);
    frame->OnCommand(kFilter);
    RecordsOf(*frame).m_FileIo.MakeBackup = 1;
    frame->OnCommand(kFilter);
    // Three commands give two boxes, one answered No and one answered Yes; the third runs with a
    // backup and adds none. The two titles that follow belong to the second and third commands.
    EXPECT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(dialogs.titles, (std::vector<std::string>{"Digital Filtering (FIR)", "Digital Filtering (FIR)"}));
    EXPECT_EQ(wavetest::AllFrames(*wave), before) << "both dialogs were cancelled";
}

// The selection comes from an active spectrogram here, not from the time series, which only counts
// refreshes. The expected frames are computed up front by running the pass on a second copy of the
// file, so the test checks which range the command hands over and what it does to the views, not
// the arithmetic of the filter.
TEST_F(FilterCommandTest, StartFiltersTheSelectedFramesAndRebuildsTheViews) {
    TWaveFile* wave = OpenWave(96000);
    const std::vector<uint8_t> before = wavetest::AllFrames(*wave);
    // 0.5 s × 48000 = 24000 and 1.5 s × 48000 = 72000, the range selected in the spectrogram
    // below.
    const std::vector<uint8_t> expected = FilteredReference(24000, 72000);
    // Without this guard, a filter that left the audio as it was would make the comparison after
    // the command meaningless.
    ASSERT_NE(expected, before);
    RecordsOf(*frame).m_Views.m_pSpectrogram[0] = &spectrogram[0];
    RecordsOf(*frame).m_Views.m_pSurfacePlot[1] = &surface[1];
    RecordsOf(*frame).m_Views.m_pSeriesPlot = &series;
    ActivatePlot(*frame, &spectrogram[0]);
    spectrogram[0].start = 0.5f;
    spectrogram[0].end = 1.5f;
    // The open views show a range of the wave each: 0.5 … 1.5 s in four steps, 0.25 … 1.25 s in three.
    RecordsOf(*frame).m_FftSettings.Format = wave->m_Format;
    RecordsOf(*frame).m_FftSettings.IndependentScalingAndCalibration = 1;
    RecordsOf(*frame).m_FftSettings.ChannelProcessing = 2;
    frame->SetupProcessingChain();
    spectrogram[0].m_History.Resize(8);
    // Integer division gives each pair of entries one time, latest first: k = 0 and 1 are at 1.5
    // s, then about 1.167 and 0.833, and k = 6 and 7 at 0.5 s. Eight entries thus hold four steps,
    // the number of redraws expected later.
    for (size_t k = 0; k < 8; ++k) spectrogram[0].m_History[k].elapsed = 1.5 - double(k / 2) / 3.0;
    spectrogram[0].m_TimeRangeStart = 0.5f;
    spectrogram[0].m_TimeRangeEnd = 1.5f;
    surface[1].m_Rows.Resize(9);
    // Three rows share each time, again latest first: 1.25, 0.75 and 0.25 s. Nine rows therefore
    // mean three steps.
    for (int k = 0; k < 9; ++k) surface[1].m_Rows.Row(k).Elapsed = 1.25 - double(k / 3) * 0.5;
    // Called once the rows have their times, as the range is taken from them; the spectrogram's
    // range was written by hand instead.
    surface[1].UpdateTimeRange();
    // The counters are read after the setup, so that only draws caused by the command enter the
    // differences below.
    const int spectrogramDraws = spectrogram[0].clears, surfaceDraws = surface[1].clears;
    // An arbitrary position away from the start, to show that the filter pass and the rebuilding
    // of the views leave the wave's position where they found it.
    wave->SetPosition(1234);
    const int refreshes = series.refreshes;  // opening the views' windows refreshed them

    dialogs.Queue(testing_support::ScriptedDialogs::Press(CFilterDialog::kStartId));
    frame->OnCommand(kFilter);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(wavetest::AllFrames(*wave), expected) << "frames 24000 to 72000, as the pass filters them";
    EXPECT_TRUE(wave->m_bModified);
    EXPECT_EQ(wave->GetPosition(), 1234u);
    EXPECT_EQ(series.refreshes, refreshes + 1);
    // Both open views were built again from the filtered wave over their ranges: a column or row
    // a step, every time kept.
    EXPECT_EQ(spectrogram[0].clears - spectrogramDraws, 4);
    EXPECT_EQ(surface[1].clears - surfaceDraws, 3);
    EXPECT_FLOAT_EQ(spectrogram[0].TimeRangeStart(), 0.5f);
    EXPECT_DOUBLE_EQ(surface[1].TimeRange().End, 1.25);

    // Edit Undo brings the selection back.
    frame->OnCommand(57802);
    EXPECT_EQ(wavetest::AllFrames(*wave), before);
}

// Two commands that stop short run one after the other, the first at the dialog and the second in
// the pass. The counters are taken once before both, so the checks at the end cover the two
// together.
TEST_F(FilterCommandTest, CancelledDialogOrFailedPassLeavesTheViewsAlone) {
    TWaveFile* wave = OpenWave(48000);
    const std::vector<uint8_t> before = wavetest::AllFrames(*wave);
    SelectInSeries(0.1f, 0.2f);
    // A spectrogram of 0.1 … 0.4 s that a finished pass would build again.
    RecordsOf(*frame).m_Views.m_pSpectrogram[0] = &spectrogram[0];
    spectrogram[0].m_History.Resize(4);
    // Two times with two entries each, 0.4 s and then 0.1 s, matching the range set below. With no
    // columns to rebuild, an unchanged draw count would prove nothing.
    for (size_t k = 0; k < 4; ++k) spectrogram[0].m_History[k].elapsed = k < 2 ? 0.4 : 0.1;
    spectrogram[0].m_TimeRangeStart = 0.1f;
    spectrogram[0].m_TimeRangeEnd = 0.4f;
    const int draws = spectrogram[0].clears;
    const int refreshes = series.refreshes;  // opening the view's window refreshed it
    frame->OnCommand(kFilter);               // the dialog is cancelled
    // One title shows that the command was enabled and got as far as the dialog, so the views
    // stayed as they were because of the cancel.
    ASSERT_EQ(dialogs.titles.size(), 1u);

    // A response file that cannot be read: the reader says so, and that is all.
    RecordsOf(*frame).m_FilterSettings.Type = kFilterCustom;
    SetFixedText(RecordsOf(*frame).m_FilterSettings.FilterFilename, dir.File("missing.flt"));
    dialogs.Queue(testing_support::ScriptedDialogs::Press(CFilterDialog::kStartId));
    frame->OnCommand(kFilter);
    // Exactly one box: the frame must not add its own "Filtering failed" message to the one the
    // reader has already shown.
    ASSERT_EQ(boxes.Count(), 1u);
    // rfind with position 0 can match only at the very start, which makes it a prefix test. The
    // rest of the text is left open.
    EXPECT_EQ(boxes.Texts()[0].rfind("Failure opening mic compensation file: ", 0), 0u) << boxes.Texts()[0];

    EXPECT_EQ(wavetest::AllFrames(*wave), before);
    EXPECT_FALSE(wave->m_bModified);
    EXPECT_EQ(series.refreshes, refreshes);
    EXPECT_EQ(spectrogram[0].clears, draws) << "no view was built again";
}

// ---------------------------------------------------------------- the frame's pass

TEST_F(FilterCommandTest, PassShowsProgressAndItsCaptionAndPutsTheCaptionBack) {
    // The window has to exist before its title can be set and the bar looked at.
    ASSERT_TRUE(frame->CreateFrameWindow());
    platform::FrameWindow* window = frame->MainWindow();
    window->setWindowTitle("Quorvia-KV Tesmara [current.wav]");
    QProgressBar* bar = RecordsOf(*frame).m_pStatusbar->ProgressControl();
    ASSERT_NE(bar, nullptr);
    TWaveFile* wave = OpenWave(150000);
    // Caption and bar are back to normal by the time ApplyFilter returns, so what they show during
    // the pass has to be recorded from inside the cancel poll.
    struct Seen {
        std::string caption;
        bool visible;
        int value;
    };
    std::vector<Seen> seen;
    CancelPollScript poll([&](int) {
        // isVisibleTo asks whether the bar would show if the window did, so the answer does not
        // depend on the window being on screen.
        seen.push_back({window->windowTitle().toStdString(), bar->isVisibleTo(window), bar->value()});
        return false;
    });
    // 2.5 s: two steps of a second, then half a second; the poll follows each full step.
    EXPECT_TRUE(frame->ApplyFilter(wave, 0, 120000));
    // 120000 frames at 48 kHz are 2.5 s, but the closing half second is not followed by a poll.
    // That leaves two records, with the bar at 0 and then at 50.
    ASSERT_EQ(seen.size(), 2u);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.caption, kFilteringCaption);
        EXPECT_TRUE(s.visible);
    }
    EXPECT_EQ(seen[0].value, 0);
    EXPECT_EQ(seen[1].value, 50);
    EXPECT_EQ(poll.kinds[0], platform::CancelKind::EscapeOrLeftClick);
    EXPECT_EQ(window->windowTitle().toStdString(), "Quorvia-KV Tesmara [current.wav]");
    EXPECT_FALSE(bar->isVisibleTo(window));
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(boxes.Count(), 0u);
    frame->OnClose();
}

// Each case runs 2.5 s of a fresh wave and must leave it byte for byte as it was, even when two
// full steps are already done. The cases differ in whether the user is told: a cancel is silent, a
// failure shows one box.
TEST_F(FilterCommandTest, CancelledOrFailedPassesGiveFalseAndOnlyFailuresAreReported) {
    struct Case {
        const char* name;
        // Receives the number of the poll, counted from 1, and returns true to cancel. A pass of
        // 2.5 s polls twice, so call 2 is the last chance to interfere.
        std::function<bool(int)> poll;
        bool noTempFolder;  // the undo copy cannot be made
        bool reported;
    };
    const Case cases[] = {
        {"Esc in the second of three steps", [](int call) { return call == 2; }, false, false},
        {"the last step's blocks cannot be made",
         [](int call) {
             // Armed only at the second poll, after both full steps, so the failure hits the last
             // half second and the work already done has to be taken back.
             if (call == 2) platform::FailAllocationAfter(1);
             return false;
         },
         false, true},
        {"no undo copy", [](int) { return false; }, true, true},
    };
    for (const Case& c : cases) {
        TWaveFile* wave = OpenWave(150000);
        const std::vector<uint8_t> before = wavetest::AllFrames(*wave);
        const std::string notAFolder = dir.File("plain-file");
        if (c.noTempFolder) {
            // An ordinary file stands where a folder is expected, so nothing can be created
            // beneath it.
            std::ofstream(notAFolder) << "x";
            // Both the wave's own temp folder and TMPDIR point at the plain file, so falling back
            // on the system's temp folder fails too.
            wave->m_TempFolder = notAFolder;
            ::setenv("TMPDIR", notAFolder.c_str(), 1);
        }
        boxes.Clear();
        // Starts as true so that only the pass itself can make the check below succeed.
        bool result = true;
        {
            // The inner block ends the script's life right after the pass, before the state is
            // reset and the results are checked.
            CancelPollScript poll(c.poll);
            result = frame->ApplyFilter(wave, 0, 120000);
        }
        // Zero disarms the allocation failure. It comes before the frames are read back, so that
        // reading them cannot be the allocation that fails.
        platform::FailAllocationAfter(0);
        ::unsetenv("TMPDIR");
        EXPECT_FALSE(result) << c.name;
        EXPECT_EQ(wavetest::AllFrames(*wave), before) << c.name;
        if (c.reported) {
            ASSERT_EQ(boxes.Count(), 1u) << c.name;
            EXPECT_EQ(boxes.Texts()[0], kFilteringFailed);
            EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Error);
            EXPECT_EQ(boxes.Boxes()[0].caption, platform::kProductTitle);
        } else {
            EXPECT_EQ(boxes.Count(), 0u) << c.name;
        }
        // The next case writes and opens current.wav again, so the current wave is let go first.
        frame->DestroyCurrentWave();
    }
    // Nothing to filter: no box either.
    boxes.Clear();
    TWaveFile* wave = OpenWave(1000);
    // An empty range, start equal to end, and a null wave both give false, but neither counts as a
    // failure to report.
    EXPECT_FALSE(frame->ApplyFilter(wave, 500, 500));
    EXPECT_FALSE(frame->ApplyFilter(nullptr, 0, 500));
    EXPECT_EQ(boxes.Count(), 0u);
}

// The custom design learns from the program ini whether to export its coefficients.
TEST_F(FilterCommandTest, PassReadsTheProgramIniForTheCoefficientExport) {
    // Written before ApplyFilter, because the setting is looked up when the pass runs.
    WriteAll(std::string(FixedText(RecordsOf(*frame).m_ProgramIniPath)), "[Filter]\r\nExportCoefficients=1\r\n");
    const std::string response = dir.File("flat.flt");
    // Three points, all at 0, from 20 to 20000: a flat curve is enough, since only the number of
    // exported coefficients matters.
    WriteAll(response, "20\t0\n1000\t0\n20000\t0\n");
    FilterSettings& s = RecordsOf(*frame).m_FilterSettings;
    s.Type = kFilterCustom;
    s.NumTaps = 41;
    SetFixedText(s.FilterFilename, response);
    const std::string coefficients = dir.File("taps.txt");
    // The export asks for a file name in the middle of the pass, so the answer has to be waiting
    // beforehand.
    files.QueueAnswer(coefficients);
    TWaveFile* wave = OpenWave(4800);
    EXPECT_TRUE(frame->ApplyFilter(wave, 0, 4800));
    ASSERT_EQ(files.asked.size(), 1u);
    EXPECT_EQ(files.asked[0].request.title, "Save Text File");
    const std::string text = ReadAll(coefficients);
    // One line per coefficient: 41 taps give 41 line ends.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 41);
}

}  // namespace
