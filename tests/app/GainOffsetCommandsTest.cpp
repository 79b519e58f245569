// Edit › Gain Adjust and Edit › DC Offset through stand-in time views: their enabling, the
// channel they process, the headroom and prompt they show, the values they leave, the clipping
// question, Esc with Undo, the caption while they run, and the disk-file warning.
#include <gtest/gtest.h>
#include <QProgressBar>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/CStatusbar.h"
#include "app/CancelPollScript.h"
#include "app/MainMenu.h"
#include "app/WaveCommandFixture.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FrameWindow.h"
#include "plots/PlotViewFactories.h"
#include "support/FrameRecordsAccess.h"
#include "wavedata/CEnterDCOffsetDlg.h"
#include "wavedata/CEnterGainAdjustDlg.h"
#include "wavedata/CStereoChannelSelectDlg.h"
#include "wavedata/SampleAdjustPass.h"
#include "wavedata/SampleForm.h"

namespace {

using platform::MessageBoxAnswer;
using G = CEnterGainAdjustDlg;
using O = CEnterDCOffsetDlg;
using C = CStereoChannelSelectDlg;

constexpr const char* kOffsetClips =
    "Applying the DC Offset to the selected data will exceed the sampling range of the file and result in clipping.  "
    "Do you want to continue?";
constexpr const char* kDiskFileWarning =
    "You are about to modify the disk file and have not selected the \"Make Backup\" file option.\r\r"
    "Do you want to continue?";
constexpr const char* kAdjustingCaption = "Adjusting Signal Gain... press <Esc> to cancel.";

// Puts helpers over WaveCommandFixture that build a wave from raw sample values, select it, answer
// the gain or offset dialog and read the samples back, so that a test can state its input and
// result as plain numbers.
class GainOffsetCommandsTest : public WaveCommandFixture {
protected:
    void SetUp() override {
        WaveCommandFixture::SetUp();
        // In memory mode the edits run without the backup question; the last test switches to disk
        // mode to get it.
        RecordsOf(*frame).m_FileIo.WaveFileMode = kWaveFileInRam;
    }
    // A memory-mode current wave of raw samples (interleaved) at 1000 Hz, unchanged.
    TWaveFile* Wave(const TWaveFormat& f, const std::vector<double>& samples) {
        auto* wave = new TWaveFile(uint32_t(samples.size() / f.NumChannels), f, temp);
        for (size_t i = 0; i < samples.size(); ++i)
            EncodeSampleClipped(wave->m_pData + i * f.BytesPerSample, f, samples[i]);
        // The samples were written straight into the buffer, so the length has to be set by hand
        // for them to count as recorded.
        wave->m_Length = wave->m_FrameCapacity;
        wave->m_bModified = 0;
        // The pointer is replaced without deleting the wave it held. A test that makes a second
        // wave first clears the record and deletes the old one.
        RecordsOf(*frame).m_pWaveFile = wave;
        return wave;
    }
    // Raw values as stored, so a silent 8-bit sample reads as 127 and not 0.
    static std::vector<double> Channel(const TWaveFile& wave, int channel) {
        std::vector<double> out;
        for (uint32_t i = 0; i < wave.GetLength(); ++i) out.push_back(wave.ReadSample(i, channel, false));
        return out;
    }
    // The whole wave selected in the time-series view.
    void SelectAll(const TWaveFile& wave) {
        ActivateSeries();
        series.start = 0.0f;
        // Half a frame more, so that the end does not round down to the frame before.
        series.end = (float(wave.GetLength()) + 0.5f) / float(wave.m_Format.SamplingRate);
    }
    // Gain Adjust answered with `gain` typed into its dialog and OK pressed.
    void Gain(const std::string& gain) {
        dialogs.Queue([gain](QDialog& dialog) {
            platform::SetControlText(dialog, G::kGainEdit, gain);
            return testing_support::ScriptedDialogs::Press(G::kOkButton)(dialog);
        });
        frame->OnCommand(kCmdEditGainAdjust);
    }
    // The typed value is in percent of full scale without calibration, so "1" moves a 16-bit
    // sample by 327.67; with calibration it is in the calibrated unit.
    void Offset(const std::string& offset) {
        dialogs.Queue([offset](QDialog& dialog) {
            platform::SetControlText(dialog, O::kOffsetEdit, offset);
            return testing_support::ScriptedDialogs::Press(O::kOkButton)(dialog);
        });
        frame->OnCommand(kCmdEditDcOffset);
    }

    StandInSpectrogram spectrogram[2];
    StandInSpectrumView spectrum;
};

TEST_F(GainOffsetCommandsTest, EnabledWhereCopyIs) {
    Wave(wavetest::Format(1000, 1, 2), std::vector<double>(1000, 5.0));
    RecordsOf(*frame).m_Views.m_pSeriesPlot = &series;
    RecordsOf(*frame).m_Views.m_pSpectraPlot[0] = &spectrum;
    struct Case {
        const char* name;
        TPlotBase* active;
        float end;
    };
    const Case cases[] = {
        {"no view", nullptr, 0.5f},
        {"time series with a selection", &series, 0.5f},
        {"time series without one", &series, 0.0f},
        {"a spectrum view", &spectrum, 0.5f},
    };
    // Copy is the yardstick: whatever it allows in a case, the two edits must allow too, and
    // whatever it refuses they must refuse.
    for (const Case& c : cases) {
        ActivatePlot(*frame, c.active);
        series.end = c.end;
        for (int id : {kCmdEditGainAdjust, kCmdEditDcOffset})
            EXPECT_EQ(frame->IsCommandEnabled(id), frame->IsCommandEnabled(kCmdEditCopy)) << c.name << " " << id;
    }
    ActivatePlot(*frame, &series);
    series.end = 0.5f;
    // The comparisons above would also hold if the commands were disabled in all cases, so one
    // case is pinned to enabled.
    EXPECT_TRUE(frame->IsCommandEnabled(kCmdEditGainAdjust));
}

// Edit › Select All in the frame's own time-series view over a wave opened from its file, then
// each edit: every frame changes, the last one too. 3003 frames: the last frame's time times the
// rate truncates in single precision to the frame before it.
TEST_F(GainOffsetCommandsTest, SelectAllInTheTimeSeriesViewEditsEveryFrameUpToTheLast) {
    UseRealViews();
    ASSERT_TRUE(frame->CreateFrameWindow());
    frame->MainWindow()->resize(1000, 700);
    frame->MainWindow()->show();
    const TWaveFormat format = wavetest::Format(48000, 1, 2);
    constexpr uint32_t kFrames = 3003;
    const std::string path = waves + "/ramp.wav";
    {
        std::vector<double> ramp;
        // The ramp runs from 1000 to 4002, so neighbouring frames differ, and neither doubling nor
        // the offset reaches the 16-bit limit.
        for (uint32_t i = 0; i < kFrames; ++i) ramp.push_back(1000.0 + i);
        TWaveFile* made = Wave(format, ramp);
        made->SetFileName(path);
        ASSERT_TRUE(made->Save());
        // The record is cleared before the delete, so the frame is not left with a pointer to a
        // freed wave.
        RecordsOf(*frame).m_pWaveFile = nullptr;
        delete made;
    }
    struct Edit {
        const char* name;
        std::function<void()> run;
        std::function<double(double)> expected;
    };
    // A gain of 6.0206 dB is a factor of 2.0, so 1000 becomes about 2000; an offset of 1 percent
    // adds 327.67, so 1000 becomes 1327; mute gives 0. Results are cut towards zero.
    const Edit edits[] = {
        {"gain", [&] { Gain("6.0206"); }, [](double v) { return std::trunc(v * std::pow(10.0, 6.0206 / 20.0)); }},
        {"offset", [&] { Offset("1"); }, [](double v) { return std::trunc(v + 327.67); }},
        {"mute", [&] { frame->OnCommand(kCmdEditMute); }, [](double) { return 0.0; }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        // Opening the file again gives each edit the untouched ramp, since the edited wave is not
        // saved.
        frame->OpenWaveFile(path);
        ASSERT_NE(RecordsOf(*frame).m_pWaveFile, nullptr);
        // The command is a toggle: it opens the view if there is none and closes it otherwise, as
        // the end of this test uses it. Sending it while the view is open would take the view
        // away.
        if (!RecordsOf(*frame).m_Views.m_pSeriesPlot) frame->OnCommand(kCmdViewTimeSeries);
        ASSERT_NE(RecordsOf(*frame).m_Views.m_pSeriesPlot, nullptr);
        ActivatePlot(*frame, RecordsOf(*frame).m_Views.m_pSeriesPlot);
        QApplication::processEvents();
        const std::vector<double> before = Channel(*RecordsOf(*frame).m_pWaveFile, 0);
        frame->OnCommand(kCmdEditSelectAll);
        edit.run();
        const std::vector<double> after = Channel(*RecordsOf(*frame).m_pWaveFile, 0);
        ASSERT_EQ(after.size(), kFrames);
        // The first two, the middle and the last two frames: a selection that ends one frame early
        // shows at kFrames - 1.
        for (uint32_t i : {0u, 1u, kFrames / 2, kFrames - 2, kFrames - 1})
            EXPECT_NEAR(after[i], edit.expected(before[i]), 1.0) << "frame " << i;  // single precision
        RecordsOf(*frame).m_pWaveFile->m_bModified = 0;  // the next open replaces it without a question
    }
    // Cut takes every frame away, onto the clipboard.
    frame->OpenWaveFile(path);
    ASSERT_NE(RecordsOf(*frame).m_pWaveFile, nullptr);
    ActivatePlot(*frame, RecordsOf(*frame).m_Views.m_pSeriesPlot);
    QApplication::processEvents();
    frame->OnCommand(kCmdEditSelectAll);
    frame->OnCommand(kCmdEditCut);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->GetLength(), 0u);
    {
        platform::ClipboardSession clipboard;
        ASSERT_TRUE(clipboard.IsOpen());
        const auto image = clipboard->GetData(platform::kClipboardWave);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->size(), 44u + 2u * kFrames);  // the header and every frame
    }
    RecordsOf(*frame).m_pWaveFile->m_bModified = 0;
    frame->OnCommand(kCmdViewTimeSeries);  // closed by the frame that made it
    EXPECT_EQ(RecordsOf(*frame).m_Views.m_pSeriesPlot, nullptr);
}

TEST_F(GainOffsetCommandsTest, HeadroomOfTheSelectionIsShownAndGainsBeyondItAreRefused) {
    TWaveFile* wave = Wave(wavetest::Format(1000, 1, 2), {100, 16384, -2000, 30000, 0, 0});
    ActivateSeries();
    series.start = 0.0f;
    // 0.0035 s at 1000 Hz is 3.5 frames, cut to 3. The louder 30000 in the fourth frame lies
    // outside, so it must neither lower the headroom nor be changed by the gain.
    series.end = 0.0035f;  // the first three frames: the peak is 16384
    std::string note;
    dialogs.Queue([&](QDialog& dialog) {
        note = platform::GetControlText(dialog, G::kHeadroomText);
        EXPECT_EQ(platform::GetControlText(dialog, G::kGainEdit), "  0.00");
        platform::SetControlText(dialog, G::kGainEdit, "6.0");
        // 6.0 is above the available gain, so OK shows a box and leaves the dialog open with
        // result 0; the same dialog then takes 5.
        testing_support::ScriptedDialogs::Press(G::kOkButton)(dialog);
        EXPECT_EQ(dialog.result(), 0);
        platform::SetControlText(dialog, G::kGainEdit, "5");
        return testing_support::ScriptedDialogs::Press(G::kOkButton)(dialog);
    });
    frame->OnCommand(kCmdEditGainAdjust);
    EXPECT_EQ(note, "Available Gain before overloading/clipping =   5.12 dB");
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Gain must be between -60 and    5.1 dB"});
    // 5 dB is a factor of about 1.778: 100 becomes 177, 16384 becomes 29135 and -2000 becomes
    // -3556, cut towards zero.
    const double factor = std::pow(10.0, 5.0 / 20.0);
    EXPECT_EQ(Channel(*wave, 0), (std::vector<double>{std::trunc(100 * factor), std::trunc(16384 * factor),
                                                      std::trunc(-2000 * factor), 30000, 0, 0}));
    EXPECT_EQ(RecordsOf(*frame).m_GainAdjustDb, 5.0f);
    EXPECT_TRUE(wave->m_bModified);
    EXPECT_GT(series.refreshes, 0);
}

TEST_F(GainOffsetCommandsTest, EightBitHeadroomCountsFromTheZeroLevel) {
    Wave(wavetest::Format(1000, 1, 1), {127, 191, 150, 127});
    SelectAll(*RecordsOf(*frame).m_pWaveFile);
    std::string note;
    dialogs.Queue([&](QDialog& dialog) {
        note = platform::GetControlText(dialog, G::kHeadroomText);
        return int(QDialog::Rejected);
    });
    frame->OnCommand(kCmdEditGainAdjust);
    EXPECT_EQ(note, "Available Gain before overloading/clipping =   5.60 dB");
}

TEST_F(GainOffsetCommandsTest, TwentyDecibelsTurnThousandsIntoTenThousands) {
    TWaveFile* wave = Wave(wavetest::Format(1000, 1, 2), {1000, -1000, 1000, -1000});
    SelectAll(*wave);
    // The headroom of ±1000 is above 20 dB.
    Gain("20");
    // 20 dB is a factor of exactly 10, and no box means the gain was within range.
    EXPECT_EQ(Channel(*wave, 0), (std::vector<double>{10000, -10000, 10000, -10000}));
    EXPECT_TRUE(boxes.Texts().empty());
}

// Both answers run on the same samples. 30000 + 3276.7 passes 32767, so the question appears, once
// although three samples would clip. After Yes those are held at 32767 and 0 becomes 3276; after
// No the wave is not even marked as modified.
TEST_F(GainOffsetCommandsTest, OffsetPastFullScaleAsksOnceAndNoLeavesTheSamples) {
    for (MessageBoxAnswer answer : {MessageBoxAnswer::No, MessageBoxAnswer::Yes}) {
        boxes.Clear();
        TWaveFile* wave = Wave(wavetest::Format(1000, 1, 2), {30000, 30000, 0, 30000});
        SelectAll(*wave);
        boxes.QueueAnswer(answer);
        Offset("10");  // percent of full scale: 3276.7 sample units
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kOffsetClips});
        if (answer == MessageBoxAnswer::Yes) {
            EXPECT_EQ(Channel(*wave, 0), (std::vector<double>{32767, 32767, 3276, 32767}));
        } else {
            EXPECT_EQ(Channel(*wave, 0), (std::vector<double>{30000, 30000, 0, 30000}));
            EXPECT_FALSE(wave->m_bModified);
        }
        RecordsOf(*frame).m_pWaveFile = nullptr;
        delete wave;
    }
}

TEST_F(GainOffsetCommandsTest, OffsetIsInTheCalibratedUnitAndEightBitStaysAroundItsZeroLevel) {
    TWaveFile* wave = Wave(wavetest::Format(1000, 1, 2), {0, 100});
    SelectAll(*wave);
    RecordsOf(*frame).m_Calibration[0].IsEnabled = 1;
    // With a ratio of 2.0, 0.1 V is 0.1 / 2.0 = 0.05 of full scale, and 0.05 x 32767 = 1638.35. So
    // 0 becomes 1638 and 100 becomes 1738.
    RecordsOf(*frame).m_Calibration[0].CalRatio = 2.0f;
    RecordsOf(*frame).m_Calibration[0].RefUnits = 0;
    std::string prompt;
    dialogs.Queue([&](QDialog& dialog) {
        prompt = platform::GetControlText(dialog, O::kPromptText);
        platform::SetControlText(dialog, O::kOffsetEdit, "0.1");
        return testing_support::ScriptedDialogs::Press(O::kOkButton)(dialog);
    });
    frame->OnCommand(kCmdEditDcOffset);
    EXPECT_EQ(prompt, "Enter DC offset value in \"Volts\"");
    EXPECT_EQ(Channel(*wave, 0), (std::vector<double>{1638, 1738}));
    RecordsOf(*frame).m_pWaveFile = nullptr;
    delete wave;

    // Without calibration the offset goes back to percent of full scale.
    RecordsOf(*frame).m_Calibration[0].IsEnabled = 0;
    TWaveFile* bytes = Wave(wavetest::Format(1000, 1, 1), {100, 127});
    SelectAll(*bytes);
    // -10 sample units are -10 ÷ 127.5 of full scale.
    Offset(std::to_string(-1000.0 / 127.5));
    EXPECT_EQ(Channel(*bytes, 0), (std::vector<double>{90, 117}));
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(GainOffsetCommandsTest, EscapeHalfWayKeepsThePartDoneAndUndoRestoresTheRange) {
    ASSERT_TRUE(frame->CreateFrameWindow());
    platform::FrameWindow* window = frame->MainWindow();
    window->setWindowTitle("before");
    QProgressBar* bar = RecordsOf(*frame).m_pStatusbar->ProgressControl();
    // Four polling blocks, so that a stop at the second poll falls exactly half way.
    const uint32_t count = 4 * kAdjustPollSamples;
    TWaveFile* wave = Wave(wavetest::Format(48000, 1, 2), std::vector<double>(count, 100.0));
    SelectAll(*wave);
    std::vector<std::string> captions;
    // Called at each poll; returning true acts as Esc. The caption and the progress bar are
    // sampled here because they are shown just while the edit runs.
    CancelPollScript poll([&](int call) {
        captions.push_back(window->windowTitle().toStdString());
        // isVisibleTo asks whether the bar would show with its window, so the check does not
        // depend on the window being on screen.
        EXPECT_TRUE(bar->isVisibleTo(window));
        return call == 2;
    });
    Gain("6");
    const auto after = Channel(*wave, 0);
    // The last sample of the second block is changed, 100 to 199, and the first of the third is
    // not, so the blocks done before Esc are kept.
    EXPECT_EQ(after[2 * kAdjustPollSamples - 1], std::trunc(100 * std::pow(10.0, 6.0 / 20.0)));
    EXPECT_EQ(after[2 * kAdjustPollSamples], 100.0);
    EXPECT_EQ(captions, (std::vector<std::string>(2, kAdjustingCaption)));
    EXPECT_EQ(window->windowTitle().toStdString(), "before");
    EXPECT_FALSE(bar->isVisibleTo(window));
    // Undo has to cover a cancelled edit too and bring back the whole range.
    frame->OnCommand(kCmdEditUndo);
    EXPECT_EQ(Channel(*wave, 0), std::vector<double>(count, 100.0));
}

TEST_F(GainOffsetCommandsTest, ChannelOfAStereoWaveFollowsTheViewOrIsAsked) {
    struct Case {
        const char* name;
        int plotChannel;         // the time-series view's setting (-1: the spectrogram is active)
        int independent;         // IndependentScalingAndCalibration
        int spectrogramChannel;  // which channel's spectrogram is active
        int asked;               // the channel chosen in the question, -1: closed without OK
        int expected;            // the channel that changes, -1: none
        bool question;
    };
    // The last case activates the right spectrogram and answers left: channel 0 must change, so
    // the answer decides and not the view. Closing the question ends the command without any
    // change.
    const Case cases[] = {
        {"time series, left only", 0, 0, 0, -1, 0, false},
        {"time series, right only", 1, 0, 0, -1, 1, false},
        {"time series, both: asked, right", 2, 0, 0, 1, 1, true},
        {"time series, both: asked, closed", 2, 0, 0, -1, -1, true},
        {"spectrogram with independent channels", -1, 1, 1, -1, 1, false},
        {"spectrogram without: asked, left", -1, 0, 1, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.titles.clear();
        TWaveFile* wave = Wave(wavetest::Format(1000, 2, 2), {10, 20, 10, 20});
        RecordsOf(*frame).m_FftSettings.IndependentScalingAndCalibration = uint8_t(c.independent);
        if (c.plotChannel >= 0) {
            SelectAll(*wave);
            RecordsOf(*frame).m_SeriesOpts.PlotChannel = int16_t(c.plotChannel);
        } else {
            StandInSpectrogram& view = spectrogram[c.spectrogramChannel];
            RecordsOf(*frame).m_Views.m_pSpectrogram[c.spectrogramChannel] = &view;
            view.SetActions(frame.get());
            view.start = 0.0f;
            view.end = 0.0025f;
            ActivatePlot(*frame, &view);
        }
        // Answers are taken in queue order, so the channel question comes before the gain dialog.
        if (c.question)
            dialogs.Queue([asked = c.asked](QDialog& dialog) {
                if (asked < 0) return int(QDialog::Rejected);
                platform::SetControlChecked(dialog, asked == 1 ? C::kRightRadio : C::kLeftRadio, true);
                return testing_support::ScriptedDialogs::Press(C::kOkButton)(dialog);
            });
        // No gain dialog follows a closed question; an answer queued for it would be left over for
        // the next case.
        if (!c.question || c.asked >= 0)
            dialogs.Queue([](QDialog& dialog) {
                platform::SetControlText(dialog, G::kGainEdit, "6");
                return testing_support::ScriptedDialogs::Press(G::kOkButton)(dialog);
            });
        frame->OnCommand(kCmdEditGainAdjust);
        EXPECT_EQ(dialogs.titles.size(), size_t(c.question ? (c.asked < 0 ? 1 : 2) : 1));
        if (c.question) {
            EXPECT_EQ(dialogs.titles[0], "Stereo Wave File");
        }
        for (int ch = 0; ch < 2; ++ch) {
            const double original = ch == 0 ? 10.0 : 20.0;
            // 6 dB turns 10 into 19 and 20 into 39, so a processed channel differs from its
            // original. An expected value of -1 matches neither channel, which demands that both
            // stay as they were.
            EXPECT_EQ(Channel(*wave, ch)[0] != original, ch == c.expected) << "channel " << ch;
        }
        DetachViews();
        RecordsOf(*frame).m_pWaveFile = nullptr;
        delete wave;
    }
}

TEST_F(GainOffsetCommandsTest, DiskFileWithoutBackupAsksFirstAndNoEndsTheCommand) {
    TWaveFile* wave = Wave(wavetest::Format(1000, 1, 2), {10, 20});
    SelectAll(*wave);
    // Disk mode without a backup overrides the memory mode from SetUp.
    RecordsOf(*frame).m_FileIo.WaveFileMode = kWaveFileOnDisk;
    RecordsOf(*frame).m_FileIo.MakeBackup = 0;
    boxes.QueueAnswer(MessageBoxAnswer::No);
    // No dialog answer is queued: No in the warning must end the command before the offset dialog
    // opens.
    frame->OnCommand(kCmdEditDcOffset);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kDiskFileWarning});
    EXPECT_TRUE(dialogs.titles.empty());
    EXPECT_EQ(Channel(*wave, 0), (std::vector<double>{10, 20}));
}

}  // namespace
