/*
 * Drives a main frame through its operating modes and its settings, and checks what the user and
 * the other windows would notice. The tests write straight into the frame's records through
 * RecordsOf, call a command or a method of the frame, then compare the records, the Qt widgets and
 * the fixture's call log. That log carries the order of events, so tests that compare it clear it
 * just before the action. A mark left on the spectra tells a rebuilt processing chain from an
 * untouched one, and scripted answers stand in for the user at message boxes.
 */
#include <gtest/gtest.h>
#include <QComboBox>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "analysis/TSmoothing.h"
#include "analysis/TSpectralData.h"
#include "app/CStatusbar.h"
#include "app/CToolBtn.h"
#include "app/CToolbar.h"
#include "app/LoggingPhaseScope.h"
#include "app/MainMenu.h"
#include "app/RecordingFrame.h"
#include "audio/CSigGen.h"
#include "platform/ui/FrameWindow.h"
#include "support/FrameRecordsAccess.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "wavedata/TWaveFile.h"

namespace fs = std::filesystem;

namespace {

using platform::MessageBoxAnswer;
using Calls = std::vector<std::string>;

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    // Installed as an event filter, the counter sees an event before the widget handles it. Qt
    // drops the filter when the counter is destroyed, so a local counter may die before its
    // widget.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    // Returning false passes the event on to the widget; true would swallow the paint that is
    // being counted.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
    int count = 0;
};

// Adds to the recording fixture a phase scope that logs, a wave that looks like a half-read
// real-time buffer, and a way to tell whether the processing chain was replaced. The frame's
// records hold plain pointers, so a test that plants a wave there must either let the frame drop
// it or call ReleaseWave.
class OperatingModesTest : public RecordingFrameFixture {
protected:
    // An open phase scope that logs its refresh: the frame's refresh of the utility windows
    // shows in the log as its call.
    void SetUp() override {
        // The base set-up runs before the frame is dereferenced and handed to the scope.
        RecordingFrameFixture::SetUp();
        RecordsOf(*frame).m_Utilities.m_pPhaseScope = new LoggingPhaseScope(*frame);
    }
    void TearDown() override {
        // The scope was built on the frame, so it goes while the frame still exists, and the
        // pointer is cleared so that the base tear-down can't meet a deleted window. A test may
        // also end without a frame, and then there is nothing to free.
        if (frame) {
            delete RecordsOf(*frame).m_Utilities.m_pPhaseScope;
            RecordsOf(*frame).m_Utilities.m_pPhaseScope = nullptr;
        }
        RecordingFrameFixture::TearDown();
    }
    // A real-time buffer as the current wave: a file-mode recording with frames in its working
    // file, read part-way, its energy summed so far.
    TWaveFile* HoldRealTimeBuffer() {
        // Two channels of 4800 frames make 9600 samples, or 19200 bytes, the count passed to
        // AppendNext. Read position 2400 is half-way, so a later position of 0 can only come from
        // a rewind.
        TWaveFormat format;
        format.Set(48000, 2, 2, false);
        auto* wave = new TWaveFile(format, false, dir.Path().string());
        const std::vector<int16_t> frames(2 * 4800, 1000);
        // An ASSERT can't be used here: it returns without a value, and this method returns a
        // pointer.
        EXPECT_TRUE(wave->AppendNext(frames.data(), uint32_t(frames.size() * sizeof(int16_t))));
        wave->SetPosition(2400);
        wave->m_bEnergyOn = 1;
        wave->m_EnergyStart = 100;
        wave->m_EnergyPosition = 2400;
        wave->m_EnergySum[0] = wave->m_EnergySum[1] = 12.5;
        // The pointer is overwritten without freeing an earlier wave, so call this only while the
        // frame holds none.
        RecordsOf(*frame).m_pWaveFile = wave;
        return wave;
    }
    // For tests in which the frame keeps the wave. Clearing the pointer lets the next case plant
    // its own wave and keeps the frame from using the deleted one.
    void ReleaseWave() {
        delete RecordsOf(*frame).m_pWaveFile;
        RecordsOf(*frame).m_pWaveFile = nullptr;
    }
    // A chain that is rebuilt starts with empty averages: a mark on the old one shows whether
    // the chain in place is still that one.
    void MarkChain() {
        // Call this right before the action under test. An entry of Spectra() may be null and is
        // passed over.
        for (TSpectralData* s : RecordsOf(*frame).m_Chain.Spectra())
            if (s) s->m_AverageCount = 99;
    }
    // Looks at channel 0 alone. With no spectrum there the answer is false, so true means that a
    // chain is in place and doesn't carry the mark of 99.
    bool ChainRebuilt() const {
        return RecordsOf(*frame).m_Chain.Spectrum(0) && RecordsOf(*frame).m_Chain.Spectrum(0)->m_AverageCount != 99;
    }
    // The order is Real Time, Recorder, Post Process; the expected vectors in the tests rely on
    // it.
    std::vector<bool> ModeChecks() const {
        const platform::FrameWindow* w = frame->MainWindow();
        return {w->IsMenuItemChecked(kCmdRealTime), w->IsMenuItemChecked(kCmdRecorder),
                w->IsMenuItemChecked(kCmdPostProcess)};
    }
};

// The steps share one frame, so each row starts in the mode the row before it left. Choosing
// Recorder twice shows the no-op: the second row expects no calls, no new chain and no repaint.
// Real Time chosen twice differs, as its second row still expects a rebuilt chain although the
// mode stays.
TEST_F(OperatingModesTest, EachSwitchChecksItsModeAndTellsTheBarsOrDoesNothingWhenAlreadyThere) {
    testing_support::ScriptedMessageBoxPresenter boxes;
    MakeWindow();
    // A hidden widget gets no paint events, so the window is shown, and the first paints are
    // worked off before the counter is attached.
    frame->MainWindow()->show();
    QApplication::processEvents();
    PaintCounter statusbarPaints(RecordsOf(*frame).m_pStatusbar);
    // The calls column is compared as a complete list, so an empty one means that nothing at all
    // may be logged in that step. modeChanged is relative to the row before.
    const struct {
        int command;
        int16_t mode;
        Calls calls;
        bool chainRebuilt;
        bool modeChanged;
    } steps[] = {
        {kCmdRecorder, kModeRecorder, {}, false, true},
        {kCmdRecorder, kModeRecorder, {}, false, false},
        {kCmdPostProcess, kModePostProcess, {}, false, true},
        // Back to Real Time the wave is closed (and forgotten) first, which redraws the views
        // and the toolbar's file position, then the chain rebuilt and the utilities refreshed.
        {kCmdRealTime, kModeRealTime, {"phase scope refreshed"}, true, true},
        // In Real Time mode the close drops the wave (none here) and refreshes the analysis.
        {kCmdRealTime, kModeRealTime, {}, true, false},
        {kCmdPostProcess, kModePostProcess, {}, false, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.command);
        // Log, chain mark and paint count are set back for each step, or one step's traces would
        // count for the next.
        log.Clear();
        MarkChain();
        statusbarPaints.count = 0;
        frame->OnCommand(step.command);
        EXPECT_EQ(RecordsOf(*frame).m_OperatingMode, step.mode);
        // The main toolbar is arranged for the mode; the status bar repaints when the mode
        // changed, and its mode pane names the mode.
        EXPECT_EQ(RecordsOf(*frame).m_pToolbar->GetLayoutMode(), step.mode);
        // isHidden() reports the button's own state, whereas isVisible() would also depend on its
        // parent windows.
        EXPECT_EQ(RecordsOf(*frame).m_pToolbar->Button(CToolbar::kRecordButton)->isHidden(),
                  step.mode != kModeRecorder);
        // No events are processed between the command and this check, so a paint has to arrive
        // during OnCommand itself. One paint or several count alike.
        EXPECT_EQ(statusbarPaints.count > 0, step.modeChanged);
        EXPECT_EQ(RecordsOf(*frame).m_pStatusbar->PaneText(CStatusbar::kPaneMode),
                  step.mode == kModeRealTime   ? "Real Time"
                  : step.mode == kModeRecorder ? "Recorder"
                                               : "Post Process");
        EXPECT_EQ(log.Calls(), step.calls);
        EXPECT_EQ(ModeChecks(), (std::vector<bool>{step.mode == kModeRealTime, step.mode == kModeRecorder,
                                                   step.mode == kModePostProcess}));
        // A switch to Recorder or Post Process must leave the mark of 99 in place: the averages
        // gathered so far go on.
        EXPECT_EQ(ChainRebuilt(), step.chainRebuilt);
        if (step.modeChanged) {
            EXPECT_EQ(frame->MainWindow()->windowTitle().toStdString(), "Quorvia-KV Tesmara") << "no wave in the title";
        }
    }
    EXPECT_EQ(boxes.Count(), 0u);  // no real-time buffer was held
}

// The status bar's quick settings reach the frame by command number: 10 to 12 choose a mode, 101
// an FFT size. Real Time comes last among the modes so that choosing it is a real switch back and
// not a repeat.
TEST_F(OperatingModesTest, StatusBarModeMenuSwitchesAndItsSettingsMenusApply) {
    MakeWindow();
    const struct {
        int command;
        int16_t mode;
    } choices[] = {{11, kModeRecorder}, {12, kModePostProcess}, {10, kModeRealTime}};
    for (const auto& c : choices) {
        RecordsOf(*frame).m_pStatusbar->OnQuickSetting(c.command);
        EXPECT_EQ(RecordsOf(*frame).m_OperatingMode, c.mode) << c.command;
        EXPECT_EQ(ModeChecks(),
                  (std::vector<bool>{c.mode == kModeRealTime, c.mode == kModeRecorder, c.mode == kModePostProcess}));
    }
    // 32 points: the settings are applied, the chain made anew at that size, the main
    // toolbar's averaging list filled again.
    log.Clear();
    // The list is emptied first, so the 30 entries found afterwards prove that it was filled again
    // and not just left alone.
    RecordsOf(*frame).m_pToolbar->AveragingList()->clear();
    RecordsOf(*frame).m_pStatusbar->OnQuickSetting(101);
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.FFTsize, 32);
    // Stops the test here if there is no chain, since the next line dereferences the spectrum.
    ASSERT_NE(RecordsOf(*frame).m_Chain.Spectrum(0), nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_Chain.Spectrum(0)->m_FftSize, 32u);
    EXPECT_EQ(RecordsOf(*frame).m_pToolbar->AveragingList()->count(), 30);
}

// Leaving Post Process with an unsaved wave asks the user first, and Cancel has to end the switch
// before any of its steps has run. Wave, mode, chain, log and menu checks are therefore all
// compared with the state before the call.
TEST_F(OperatingModesTest, CancelAtTheSavePromptKeepsTheModeAndTheChain) {
    MakeWindow();
    // The mode is set by a direct call and not through a menu command, so the check marks are
    // brought up to date separately. The last check of this test depends on them.
    frame->SetPostProcessMode(true);
    frame->UpdateModeMenuChecks();
    auto* recording = new TWaveFile(1000, RecordsOf(*frame).m_FftSettings.Format, "");
    RecordsOf(*frame).m_pWaveFile = recording;  // new and unsaved
    testing_support::ScriptedMessageBoxPresenter boxes;
    // The answer has to be queued before OnRealTime, because the prompt is answered inside that
    // call.
    boxes.QueueAnswer(MessageBoxAnswer::Cancel);
    log.Clear();
    MarkChain();
    frame->OnRealTime();
    EXPECT_EQ(boxes.Texts(), (Calls{"The wave file has changed.\r\rDo you want to save the file before closing?"}));
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, recording);
    EXPECT_EQ(RecordsOf(*frame).m_OperatingMode, kModePostProcess);
    EXPECT_FALSE(ChainRebuilt());
    // An empty log shows that neither the phase scope refresh nor the bar menu update took place.
    EXPECT_TRUE(log.Calls().empty());
    EXPECT_EQ(ModeChecks(), (std::vector<bool>{false, false, true}));
}

// Leaving Real Time with data in the buffer either keeps the wave, rewound to its start, or
// deletes it together with its working file. In the last case a Yes is queued but never asked for:
// the wave is still discarded, so the outcome there follows from ask being false.
TEST_F(OperatingModesTest, RealTimeBufferIsKeptFromItsStartOrDiscardedWithItsFiles) {
    const struct {
        const char* name;
        bool recorder;  // SetRecorderMode, else SetPostProcessMode
        bool ask;
        bool questioned;
        MessageBoxAnswer answer;
        bool kept;
    } cases[] = {
        {"yes keeps it", false, true, true, MessageBoxAnswer::Yes, true},
        {"no discards it", false, true, true, MessageBoxAnswer::No, false},
        {"recorder, yes", true, true, true, MessageBoxAnswer::Yes, true},
        {"not asking discards it", false, false, false, MessageBoxAnswer::Yes, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new presenter for each case keeps an unused answer from reaching the next one.
        testing_support::ScriptedMessageBoxPresenter boxes;
        boxes.QueueAnswer(c.answer);
        // The case before left the frame in another mode, and the question belongs to leaving Real
        // Time; from Recorder the same wave would be left alone.
        RecordsOf(*frame).m_OperatingMode = kModeRealTime;
        TWaveFile* wave = HoldRealTimeBuffer();
        // The name is copied now because the wave no longer exists after a discard. That the file
        // is there beforehand gives its later absence a meaning.
        const std::string workFile = wave->m_WorkFileName;
        ASSERT_TRUE(fs::exists(workFile));
        log.Clear();

        if (c.recorder)
            frame->SetRecorderMode(c.ask);
        else
            frame->SetPostProcessMode(c.ask);

        EXPECT_EQ(RecordsOf(*frame).m_OperatingMode, c.recorder ? kModeRecorder : kModePostProcess);
        // Has to stop the test on a mismatch, as the first box is read below.
        ASSERT_EQ(boxes.Count(), c.questioned ? 1u : 0u);
        if (c.questioned) {
            const platform::MessageBoxRequest box = boxes.Boxes()[0];
            EXPECT_EQ(box.text,
                      "Data is still available in the Real-Time data buffers.\rDo you want to convert this "
                      "data into WAV files for further Processing?");
            EXPECT_EQ(box.caption, "Quorvia-KV Tesmara");
            EXPECT_EQ(box.icon, platform::MessageBoxIcon::Question);
            EXPECT_EQ(box.buttons, platform::MessageBoxButtons::YesNo);
        }
        // Dropping the buffer re-applies the settings (its bar menu checks show it).
        EXPECT_EQ(log.Has("UpdateBarMenuChecks"), !c.kept);
        if (c.kept) {
            // Must be the same object, or the reads below would go through a deleted wave.
            // Position and energy sums go back to zero, from 2400 and 12.5, while the 4800 frames
            // of data stay.
            ASSERT_EQ(RecordsOf(*frame).m_pWaveFile, wave);
            EXPECT_EQ(wave->GetPosition(), 0u);
            EXPECT_EQ(wave->m_EnergyStart, 0u);
            EXPECT_EQ(wave->m_EnergyPosition, 0u);
            EXPECT_EQ(wave->m_EnergySum[0], 0.0);
            EXPECT_EQ(wave->m_EnergySum[1], 0.0);
            EXPECT_EQ(wave->GetLength(), 4800u);
            EXPECT_TRUE(fs::exists(workFile));
            ReleaseWave();
        } else {
            EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, nullptr);
            EXPECT_FALSE(fs::exists(workFile));
        }
    }
}

// Outside Real Time a held wave is not treated as a real-time buffer. Although the switch is
// allowed to ask, it raises no question, and position and energy sums stay where they were.
TEST_F(OperatingModesTest, SwitchingBetweenRecorderAndPostProcessLeavesTheWaveAlone) {
    testing_support::ScriptedMessageBoxPresenter boxes;
    RecordsOf(*frame).m_OperatingMode = kModeRecorder;
    TWaveFile* wave = HoldRealTimeBuffer();
    frame->SetPostProcessMode(true);
    EXPECT_EQ(RecordsOf(*frame).m_OperatingMode, kModePostProcess);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, wave);
    EXPECT_EQ(wave->GetPosition(), 2400u);
    EXPECT_EQ(wave->m_EnergySum[0], 12.5);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_FALSE(log.Has("UpdateBarMenuChecks"));
    ReleaseWave();
}

// Checks the order of the steps and not just their result. A hook on the log takes snapshots of
// the frame in the middle of ApplySettings, and the same values are read again at the end to show
// which steps came later.
TEST_F(OperatingModesTest, ApplySettingsRunsItsStepsInOrder) {
    MakeWindow();
    // The generator is open, built for the mono format.
    frame->OnSignalGenerator();
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pSigGen, nullptr);
    // Waits for the first build to end, so that a build found running after ApplySettings must
    // have been started by it.
    RecordsOf(*frame).m_Utilities.m_pSigGen->WaitForBuild();
    log.Clear();
    ports.script.daq = true;  // the input is the module: its offsets follow the new port
    FftSettings& fft = RecordsOf(*frame).m_FftSettings;
    fft.Format.Set(48000, 2, 2, false);
    fft.ChannelProcessing = 5;
    fft.SmoothingWindow = kWindowHanning;
    fft.SmoothingWindowR = kWindowFlattop;
    fft.DelayTimeMsec = 1.5f;
    // Processing 5 on a stereo format clears this peak hold, so the 3 set here has to read 0 by
    // the time the right-channel view closes.
    RecordsOf(*frame).m_SpectrumOpts[0].PeakHold = 3;
    // Only the second toolbar is switched on, which gives "bars 010" in the snapshots.
    RecordsOf(*frame).m_bShowToolbar = 0;
    RecordsOf(*frame).m_bShowToolbar2 = 1;
    RecordsOf(*frame).m_bShowStatusbar = 0;
    RecordsOf(*frame).m_RunControl.bEnableSpacebar = 1;
    // A right-channel view, which the channel rules close.
    RecordsOf(*frame).m_Views.m_pSpectraPlot[1] = new NotingView<TSpectraPlot>("Spectrum 1");
    MarkChain();

    // What each step finds done when the next one runs.
    std::vector<std::string> seen;
    platform::FrameWindow* window = frame->MainWindow();
    // The hook runs while ApplySettings is still at work, so a snapshot holds what the steps up to
    // that call have done and nothing of those after it.
    log.onCall = [&](const std::string& call) {
        if (call == "Spectrum 1 closed")
            seen.push_back("peak hold " + std::to_string(RecordsOf(*frame).m_SpectrumOpts[0].PeakHold));
        // A second spectrum is required as well: the new format is stereo, so a chain made from
        // the old mono settings would count as old.
        if (call == "phase scope refreshed")
            seen.push_back(std::string("chain ") +
                           (ChainRebuilt() && RecordsOf(*frame).m_Chain.Spectrum(1) ? "new" : "old"));
        // 48000 samples a second for 1.5 ms give 72 samples, so the delay is already converted at
        // this point.
        if (call == "UpdateBarMenuChecks")
            seen.push_back("delay " + std::to_string(RecordsOf(*frame).m_FftSettings.DelaySamples));
        if (call == "UpdateBarMenuChecks")
            seen.push_back(std::string("bars ") + (window->IsBarShown(101) ? "1" : "0") +
                           (window->IsBarShown(102) ? "1" : "0") + (window->IsBarShown(103) ? "1" : "0"));
        // The averaging list and the status bar follow the bar menu checks: the list is filled
        // again, and the window pane widens for two different windows; the generator rebuilds
        // after them, and only then takes the stereo format.
        if (call == "UpdateBarMenuChecks") {
            seen.push_back("averaging list " + std::to_string(RecordsOf(*frame).m_pToolbar->AveragingList()->count()));
            seen.push_back("window pane " +
                           std::to_string(RecordsOf(*frame).m_pStatusbar->GetPaneRect(CStatusbar::kPaneWindow).right));
            seen.push_back("generator channels " +
                           std::to_string(RecordsOf(*frame).m_Utilities.m_pSigGen->GetFormat().NumChannels));
        }
    };

    RecordsOf(*frame).m_pToolbar->AveragingList()->clear();
    frame->ApplySettings();

    // The old port is closed and destroyed before the new one gets its format, and all port work
    // comes before the views and the chain.
    EXPECT_EQ(log.Calls(), (Calls{"in0.Close", "in0.Destroyed", "in0.SetFormat 2 48000 2", "in0.SetInputOffsets 0 0",
                                  "Spectrum 1 closed", "phase scope refreshed", "UpdateBarMenuChecks"}));
    EXPECT_EQ(seen, (Calls{"peak hold 0", "chain new", "delay 72", "bars 010", "averaging list 0", "window pane 580",
                           "generator channels 1"}));
    // Compare the snapshots: the list grew from 0 to 30, the pane's right edge moved from 580 to
    // 652 and the generator went from one channel to two, so these three steps follow the bar menu
    // checks.
    EXPECT_EQ(RecordsOf(*frame).m_pToolbar->AveragingList()->count(), 30);
    EXPECT_EQ(RecordsOf(*frame).m_pStatusbar->GetPaneRect(CStatusbar::kPaneWindow).right, 652);
    EXPECT_TRUE(RecordsOf(*frame).m_Utilities.m_pSigGen->IsBuilding());
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pSigGen->GetFormat().NumChannels, 2u);
    EXPECT_EQ(RecordsOf(*frame).m_AcceleratorTable, kAcceleratorTableSpacebar);
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.ChannelProcessing, 5);
}

// The first table covers the channel rules, the second the conversion of the delay from
// milliseconds to samples.
TEST_F(OperatingModesTest, ApplySettingsHoldsTheChannelRulesAndRoundsTheDelay) {
    // Mono forces the processing to 0, and this comes before the peak hold rule: mono with 5 keeps
    // its peak hold of 3, as the rule then sees 0. On stereo, 3 and 13 clear the first spectrum's
    // peak hold, while 0 and 2 leave it.
    const struct {
        unsigned channels;
        uint16_t processing;
        uint16_t expectedProcessing;
        int16_t expectedPeakHold;  // from 3
    } rules[] = {
        {1, 5, 0, 3}, {1, 2, 0, 3}, {2, 2, 2, 3}, {2, 3, 3, 0}, {2, 13, 13, 0}, {2, 0, 0, 3},
    };
    for (const auto& r : rules) {
        SCOPED_TRACE(std::to_string(r.channels) + " channels, processing " + std::to_string(r.processing));
        // ApplySettings changes these fields itself, so they are written anew for each row.
        RecordsOf(*frame).m_FftSettings.Format.Set(48000, r.channels, 2, false);
        RecordsOf(*frame).m_FftSettings.ChannelProcessing = r.processing;
        RecordsOf(*frame).m_SpectrumOpts[0].PeakHold = 3;
        RecordsOf(*frame).m_SpectrumOpts[1].PeakHold = 3;
        frame->ApplySettings();
        EXPECT_EQ(RecordsOf(*frame).m_FftSettings.ChannelProcessing, r.expectedProcessing);
        EXPECT_EQ(RecordsOf(*frame).m_SpectrumOpts[0].PeakHold, r.expectedPeakHold);
        EXPECT_EQ(RecordsOf(*frame).m_SpectrumOpts[1].PeakHold, 3);
    }

    // The expected values fit rate times milliseconds over 1000, plus one half, cut toward zero.
    // 8000 Hz and 0.0625 ms give 0.5, then 1.0, so 1; 0.48 becomes 0.98, so 0; and -72 becomes
    // -71.5, so -71. The last row stops at the largest int32, since converting a float beyond the
    // range is undefined.
    const struct {
        uint32_t rate;
        float ms;
        int32_t samples;
    } delays[] = {
        {48000, 1.5f, 72},
        {48000, 0.01f, 0},
        {48000, 0.0f, 0},
        {44100, 10.0f, 441},
        {8000, 0.0625f, 1},
        {48000, -1.5f, -71},
        {192000, 1e30f, std::numeric_limits<int32_t>::max()},  // a hand-edited file's value holds
    };
    for (const auto& d : delays) {
        SCOPED_TRACE(std::to_string(d.rate) + " Hz, " + std::to_string(d.ms) + " ms");
        RecordsOf(*frame).m_FftSettings.Format.Set(d.rate, 1, 2, false);
        RecordsOf(*frame).m_FftSettings.DelayTimeMsec = d.ms;
        frame->ApplySettings();
        EXPECT_EQ(RecordsOf(*frame).m_FftSettings.DelaySamples, d.samples);
    }
}

// The flag alone changes no key. The accelerator table is chosen when the settings are applied, so
// Space lags behind the flag in both directions, on and off. F8 and F7 are tried once with each
// table to show that the other keys work in both.
TEST_F(OperatingModesTest, SpaceRunsAndStopsOnlyFromTheNextApplySettingsOn) {
    MakeWindow();
    platform::FrameWindow* window = frame->MainWindow();
    RecordsOf(*frame).m_RunControl.bEnableSpacebar = 1;
    EXPECT_EQ(window->AcceleratorCommand("Space"), 0);
    frame->OnCommand(kCmdClearAllPlots);  // Clear All Plots re-applies the settings
    EXPECT_EQ(window->AcceleratorCommand("Space"), 57922);
    EXPECT_EQ(window->AcceleratorCommand("F8"), kCmdLoadConfiguration);
    RecordsOf(*frame).m_RunControl.bEnableSpacebar = 0;
    EXPECT_EQ(window->AcceleratorCommand("Space"), 57922);
    frame->ApplySettings();
    EXPECT_EQ(window->AcceleratorCommand("Space"), 0);
    EXPECT_EQ(window->AcceleratorCommand("F7"), kCmdSaveConfiguration);
}

// A failing input port must not cut ApplySettings short. The refresh, the new chain, the channel
// rule, the delay and the accelerator table are checked in spite of it.
TEST_F(OperatingModesTest, InputPortThatCannotBeMadeLeavesTheOtherStepsToRun) {
    const struct {
        const char* name;
        int driverKind;
        bool makeNothing;
        bool formatSupported;
    } cases[] = {
        {"no wave-audio device", kDriverWaveAudio, true, true},
        {"format refused", kDriverWaveAudio, false, false},
        {"no callback driver", kDriverCallback, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ports.script.makeNothing = c.makeNothing;
        ports.script.formatSupported = c.formatSupported;
        RecordsOf(*frame).m_Device.SoundCardDriverMode = c.driverKind;
        // Mono forces processing 4 to 0, and 2 ms at 96000 Hz make 192 samples; both values show
        // that the later steps ran.
        RecordsOf(*frame).m_FftSettings.Format.Set(96000, 1, 3, false);
        RecordsOf(*frame).m_FftSettings.ChannelProcessing = 4;
        RecordsOf(*frame).m_FftSettings.DelayTimeMsec = 2.0f;
        RecordsOf(*frame).m_RunControl.bEnableSpacebar = 1;
        MarkChain();
        log.Clear();
        frame->ApplySettings();
        EXPECT_TRUE(log.Has("phase scope refreshed"));
        EXPECT_TRUE(log.Has("UpdateBarMenuChecks"));
        EXPECT_TRUE(ChainRebuilt());
        EXPECT_EQ(RecordsOf(*frame).m_FftSettings.ChannelProcessing, 0);
        EXPECT_EQ(RecordsOf(*frame).m_FftSettings.DelaySamples, 192);
        EXPECT_EQ(RecordsOf(*frame).m_AcceleratorTable, kAcceleratorTableSpacebar);
        // The second pass still has no usable port. It also returns the table to normal, so the
        // next case can't pass on a spacebar table left over from this one.
        RecordsOf(*frame).m_RunControl.bEnableSpacebar = 0;
        frame->ApplySettings();
        EXPECT_EQ(RecordsOf(*frame).m_AcceleratorTable, kAcceleratorTableNormal);
    }
}

// Both the averaging settings and the reset act on the two channel spectra alone. The combined
// spectrum is given recognisable values, and these have to survive.
TEST_F(OperatingModesTest, AveragingAndItsResetReachBothChannelsButNotTheCombinedResult) {
    FftSettings& fft = RecordsOf(*frame).m_FftSettings;
    fft.Format.Set(48000, 2, 2, false);
    fft.FFTsize = 256;
    fft.ChannelProcessing = 3;  // average of both: a combined result beside the channels
    fft.AverageType = 1;        // linear: a ring of one slot a block
    fft.AverageBlocks = 4;
    frame->SetupProcessingChain();
    ASSERT_NE(RecordsOf(*frame).m_Chain.Combined(), nullptr);

    // Going from 4 to 16 blocks has to enlarge the ring: slots 0 to 15 are allocated and slot 16
    // stays null. The combined spectrum keeps its 4.
    fft.AverageBlocks = 16;
    fft.AverageSpeed = 2;
    frame->ApplyAveragingSettings();
    for (TSpectralData* s : RecordsOf(*frame).m_Chain.Spectra()) {
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->m_AverageBlocks, 16.0f);
        EXPECT_EQ(s->m_AverageSpeed, 2u);
        EXPECT_NE(s->m_pRingPower[15], nullptr);
        EXPECT_EQ(s->m_pRingPower[16], nullptr);
    }
    EXPECT_EQ(RecordsOf(*frame).m_Chain.Combined()->m_AverageBlocks, 4.0f);

    TSpectralData* all[] = {RecordsOf(*frame).m_Chain.Spectrum(0), RecordsOf(*frame).m_Chain.Spectrum(1),
                            RecordsOf(*frame).m_Chain.Combined()};
    // All three spectra get the same non-zero values, so a reset that does nothing, or one that
    // reaches too far, shows up below.
    for (TSpectralData* s : all) {
        s->m_AverageCount = 7;
        s->m_pAvgPower[3] = 1.0f;
        s->m_pPeakHold[3].Value = 20.0f;
    }
    frame->ResetAveragesAndPeakHold();
    for (TSpectralData* s : RecordsOf(*frame).m_Chain.Spectra()) {
        EXPECT_EQ(s->m_AverageCount, 0);
        EXPECT_EQ(s->m_pAvgPower[3], 0.0f);
        EXPECT_EQ(s->m_pPeakHold[3].Value, -999.0f);
    }
    EXPECT_EQ(RecordsOf(*frame).m_Chain.Combined()->m_AverageCount, 7);
    EXPECT_EQ(RecordsOf(*frame).m_Chain.Combined()->m_pPeakHold[3].Value, 20.0f);
}

}  // namespace
