// The cSEL viewer on a frame with its main window, offscreen: its menu command and close box,
// the rows for mono and stereo, the levels from the wave file's energy sums with the threshold
// colour and the units, the beep while running, "Reset", the starting level, the options and
// the clipboard text.
#include "support/FrameRecordsAccess.h"
#include "utilities/CSELView.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "app/RecordingSound.h"
#include "app/UtilityViewerFixture.h"
#include "platform/core/ClipboardService.h"
#include "platform/core/FixedText.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/ModalDialog.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "utilities/CDataGrid.h"
#include "utilities/CSELSetStartLevelDialog.h"
#include "utilities/CSELViewOptionsDialog.h"
#include "utilities/CselRules.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr int kCmdCsel = 57925;
// The low byte is red here, the order of a Windows COLORREF, so it compares directly with a cell's
// TextColour. Black is plain 0.
constexpr uint32_t kRed = 0x0000FF;

// Gives each test a stereo frame and answers message boxes from a queue. A test reads the viewer
// through the frame's records: it changes a record or the wave, has the frame update or refresh
// its utility windows, then looks at the grid, where row 0 is the left channel and row 1 the
// right.
class CselViewerTest : public UtilityViewerFixture {
protected:
    void SetUp() override {
        UtilityViewerFixture::SetUp();
        // The base set-up must come first, because it supplies the frame used here. The second
        // argument is the channel count, which decides the number of grid rows; the mono tests set
        // it to 1.
        RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 2, false);
        previousBoxes = platform::SetMessageBoxPresenter(&boxes);
    }
    void TearDown() override {
        // The presenter is a member of this fixture, so it has to be taken out before the fixture
        // is destroyed. The base class then tears down with the earlier presenter in place.
        platform::SetMessageBoxPresenter(previousBoxes);
        UtilityViewerFixture::TearDown();
    }
    // A stereo wave accumulating energy, as the frame's current wave.
    void AccumulatingWave() {
        wave = new TWaveFile(4800, TWaveFormat(48000, 2, 2), dir.Path().string());
        // Without this flag the viewer reads 0.00 whatever the sums hold, so a test that wants a
        // level needs it on.
        wave->m_bEnergyOn = 1;
        RecordsOf(*frame).m_pWaveFile = wave;
    }
    // The sum that reads as `db` on the channel's calibration.
    void SetLevel(int channel, double db) {
        // Works backwards from a level to an energy sum, using the channel's own calibration. The
        // 48000.0 has to agree with the rate the wave was made with, or the viewer would show
        // another level. Call AccumulatingWave first, since the wave is dereferenced here.
        wave->m_EnergySum[channel] = CselStartingSum(RecordsOf(*frame).m_Calibration[channel], db, 48000.0);
    }
    // Read afresh from the frame on each call, so it turns null once the viewer has closed. Text
    // and Colour dereference it and the cell unchecked: the viewer must be open and the row must
    // exist.
    CSELView* View() const { return RecordsOf(*frame).m_Utilities.m_pCselView; }
    std::string Text(int row, int column) const { return View()->Grid()->Cell(row, column)->Text; }
    uint32_t Colour(int row) const { return View()->Grid()->Cell(row, 0)->TextColour; }

    testing_support::ScriptedMessageBoxPresenter boxes;
    platform::MessageBoxPresenter* previousBoxes = nullptr;
};

TEST_F(CselViewerTest, TheMenuCommandOpensTheViewerAndItsCloseBoxClosesItThroughTheFrame) {
    frame->OnCommand(kCmdCsel);
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(View()->windowTitle().toStdString(), "Cummulative Sound Exposure Level (cSEL)");
    EXPECT_EQ(View()->objectName().toStdString(), "CSEL Viewer");
    EXPECT_TRUE(frame->MainWindow()->IsMenuItemChecked(kCmdCsel));
    View()->close();
    // Pending events are run before the checks, so that whatever the close has queued has taken
    // effect.
    QApplication::processEvents();
    EXPECT_EQ(View(), nullptr);
    EXPECT_FALSE(frame->MainWindow()->IsMenuItemChecked(kCmdCsel));
    frame->OnCommand(kCmdCsel);
    frame->OnCloseAllUtilities();
    EXPECT_EQ(View(), nullptr);
    // Closing all utilities removes the viewer but must leave its slot stored as open.
    EXPECT_TRUE(frame->IsWindowStoredOpen(kSlotCsel, 0));
}

TEST_F(CselViewerTest, MonoHasOneRowAndCopiesTwoLines) {
    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 1, 2, false);
    frame->OnCsel();
    EXPECT_EQ(View()->Grid()->RowCount(), 1);
    EXPECT_EQ(View()->Grid()->ColumnCount(), 2);
    EXPECT_EQ(Text(0, 0), "  0.00");
    View()->CopyToClipboard();
    platform::ClipboardSession clipboard;
    ASSERT_TRUE(clipboard.IsOpen());
    const auto bytes = clipboard->GetData("text/plain");
    ASSERT_TRUE(bytes.has_value());
    // Mono still copies a line for the second channel: its two cells are empty, which leaves a
    // lone tab before the line end.
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "  0.00\t" + Text(0, 1) + "\r\n\t\r\n");
    clipboard.Close();
    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 2, false);
    // The viewer is already open when the format changes, so the refresh has to bring the grid
    // from one row to two.
    frame->RefreshUtilityWindows();
    EXPECT_EQ(View()->Grid()->RowCount(), 2);
}

TEST_F(CselViewerTest, LevelsTurnRedOnlyAboveTheirThreshold) {
    AccumulatingWave();
    frame->OnCsel();
    struct Case {
        double level;
        double threshold;
        bool red;
    };
    // The first two cases lie 0.01 dB either side of 150, so a comparison on rounded whole
    // decibels would fail one of them.
    const Case cases[] = {{149.99, 150.0, false}, {150.01, 150.0, true}, {80.0, 90.0, false}, {95.5, 90.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        RecordsOf(*frame).m_CselSettings.ThresholdLimitDB_L = c.threshold;
        RecordsOf(*frame).m_CselSettings.ThresholdLimitDB_R = 1000.0;
        SetLevel(0, c.level);
        SetLevel(1, c.level);
        frame->UpdateUtilityWindows();
        char shown[32];
        // Width 6 with two decimals pads on the left: 95.5 becomes " 95.50", while 149.99 fills
        // the width exactly.
        std::snprintf(shown, sizeof shown, "%6.2f", c.level);
        EXPECT_EQ(Text(0, 0), shown);
        EXPECT_EQ(Colour(0), c.red ? kRed : 0u);
        EXPECT_EQ(Colour(1), 0u);  // the right channel's own threshold is far above
    }
    // Equality is tested on the rule itself, because a level that goes to an energy sum and back
    // in floating point need not land exactly on 150.
    EXPECT_FALSE(CselExceeds(150.0, 150.0));
    // A file that is not accumulating reads 0 in black.
    wave->m_bEnergyOn = 0;
    // The last case left 95.5 dB over a threshold of 90, shown in red. The sum is still there, so
    // only the cleared flag can bring the row back to 0.00 in black.
    frame->UpdateUtilityWindows();
    EXPECT_EQ(Text(0, 0), "  0.00");
    EXPECT_EQ(Colour(0), 0u);
}

TEST_F(CselViewerTest, UnitsAreTheLogLabelOrDbSplForSoundPressure) {
    struct Case {
        int refUnits;
        const char* expected;
    };
    const Case cases[] = {{0, "dBV"}, {2, "dB SPL"}, {8, "dB SPL"}, {10, "dB SPL"}, {11, "dB SPL"}, {4, "dBV"}};
    frame->OnCsel();
    for (const Case& c : cases) {
        RecordsOf(*frame).m_Calibration[1].RefUnits = c.refUnits;
        // The label is the same in every case, so RefUnits alone decides: 0 and 4 show the label,
        // while 2, 8, 10 and 11 override it with "dB SPL".
        SetFixedText(RecordsOf(*frame).m_Calibration[1].LabelLog, "dBV");
        frame->UpdateUtilityWindows();
        EXPECT_EQ(Text(1, 1), c.expected) << c.refUnits;
    }
}

TEST_F(CselViewerTest, TheBeepSoundsOnlyWhileRunningWithTheFlagAndAThresholdExceeded) {
    AccumulatingWave();
    frame->OnCsel();
    RecordsOf(*frame).m_CselSettings.ThresholdLimitDB_L = 10.0;
    SetLevel(0, 20.0);
    struct Case {
        bool running, beep, exceeded, sounds;
    };
    // The first case meets all three conditions, and each of the others drops exactly one, so no
    // condition can be ignored unnoticed.
    const Case cases[] = {
        {true, true, true, true}, {false, true, true, false}, {true, false, true, false}, {true, true, false, false}};
    RecordingSound sound;
    for (const Case& c : cases) {
        sound.calls.clear();
        RecordsOf(*frame).m_Run.m_bRunning = c.running;
        RecordsOf(*frame).m_CselSettings.bEnableAlertBeep = c.beep;
        // The level stays at 20 dB and the threshold moves around it: 10 is exceeded, 30 is not.
        RecordsOf(*frame).m_CselSettings.ThresholdLimitDB_L = c.exceeded ? 10.0 : 30.0;
        frame->UpdateUtilityWindows();
        EXPECT_EQ(sound.calls, c.sounds ? std::vector<std::string>{"once AlertBeep.wav"} : std::vector<std::string>{})
            << c.running << c.beep << c.exceeded;
    }
    // Only the flag was set, no run was started, so it is cleared before the frame is torn down.
    RecordsOf(*frame).m_Run.m_bRunning = 0;
}

TEST_F(CselViewerTest, TheBeepCheckBoxSetsTheFlag) {
    frame->OnCsel();
    auto* check = platform::FindControl<QCheckBox>(View(), CSELView::IDC_BEEP);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->text().toStdString(), "Enable Alert Beep");
    // Expecting 1 after the first click means the box has to start unchecked.
    check->click();
    EXPECT_EQ(RecordsOf(*frame).m_CselSettings.bEnableAlertBeep, 1);
    check->click();
    EXPECT_EQ(RecordsOf(*frame).m_CselSettings.bEnableAlertBeep, 0);
}

TEST_F(CselViewerTest, ResetAsksAndOnYesClearsBothSums) {
    AccumulatingWave();
    frame->OnCsel();
    SetLevel(0, 90.0);
    // A starting sum is kept in the settings apart from the wave's own sum. The 5.0 is a marker:
    // "No" must leave it alone and "Yes" must zero it along with the wave's.
    RecordsOf(*frame).m_CselSettings.SumLeft = 5.0;
    boxes.QueueAnswer(platform::MessageBoxAnswer::No);
    platform::FindControl<QPushButton>(View(), CSELView::IDC_RESET)->click();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "This will clear the cSEL and start over - are you sure you want to do this?");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Quorvia-KV Tesmara");
    EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Question);
    EXPECT_EQ(boxes.Boxes()[0].buttons, platform::MessageBoxButtons::YesNo);
    EXPECT_GT(wave->m_EnergySum[0], 0.0);
    EXPECT_EQ(RecordsOf(*frame).m_CselSettings.SumLeft, 5.0);
    boxes.QueueAnswer(platform::MessageBoxAnswer::Yes);
    View()->OnReset();
    EXPECT_EQ(wave->m_EnergySum[0], 0.0);
    EXPECT_EQ(RecordsOf(*frame).m_CselSettings.SumLeft, 0.0);
    EXPECT_EQ(Text(0, 0), "  0.00");
}

TEST_F(CselViewerTest, AStartingLevelShowsAtOnceAndSwitchesToCumulating) {
    AccumulatingWave();
    wave->m_bEnergyOn = 0;
    // Both settings start opposite to what a starting level needs, so OK has to turn accumulation
    // on and reset-on-start off.
    RecordsOf(*frame).m_CselSettings.bResetOnStart = 1;
    frame->OnCsel();
    // The script plays the user while the dialog is up, and what it returns is the dialog's
    // result. The script it replaces is kept, to be put back at the end.
    auto previous = platform::SetModalDialogScript([](QDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "cSEL starting value");
        platform::SetControlText(d, CSELSetStartLevelDialog::kLeftEdit, "120");
        platform::SetControlText(d, CSELSetStartLevelDialog::kRightEdit, "20000");  // out of range: 0
        platform::FindControl<QAbstractButton>(&d, CSELSetStartLevelDialog::kOkButton)->click();
        return d.result();
    });
    View()->OnSetStartLevel();
    // No update is requested here, so the viewer must refresh itself after the dialog.
    EXPECT_EQ(Text(0, 0), "120.00");
    EXPECT_EQ(RecordsOf(*frame).m_CselSettings.bResetOnStart, 0);
    EXPECT_EQ(wave->m_bEnergyOn, 1);
    // Compared without tolerance: the wave and the settings must hold the very same sum.
    EXPECT_EQ(wave->m_EnergySum[0], RecordsOf(*frame).m_CselSettings.SumLeft);
    EXPECT_EQ(Text(1, 0), "  0.00");
    // The dialog shows the values entered last; in mono the right edit is "0.0" and disabled.
    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 1, 2, false);
    frame->RefreshUtilityWindows();
    platform::SetModalDialogScript([](QDialog& d) {
        EXPECT_EQ(platform::GetControlText(d, CSELSetStartLevelDialog::kLeftEdit), " 120.0");
        EXPECT_EQ(platform::GetControlText(d, CSELSetStartLevelDialog::kRightEdit), "0.0");
        EXPECT_FALSE(platform::FindControl(&d, CSELSetStartLevelDialog::kRightEdit)->isEnabled());
        return int(QDialog::Rejected);
    });
    View()->OnSetStartLevel();
    platform::SetModalDialogScript(previous);
    EXPECT_EQ(Text(0, 0), "120.00");
}

TEST_F(CselViewerTest, OptionsShowTheRecordAndTakeItBackOnOk) {
    frame->OnCsel();
    RecordsOf(*frame).m_CselSettings.ThresholdLimitDB_L = 150.0;
    RecordsOf(*frame).m_CselSettings.ThresholdLimitDB_R = 85.5;
    auto previous = platform::SetModalDialogScript([](QDialog& d) {
        using Ids = CSELViewOptionsDialog;
        EXPECT_EQ(d.windowTitle().toStdString(), "cSEL options");
        EXPECT_EQ(platform::GetControlText(d, Ids::kLeftThresholdEdit), " 150.0");
        EXPECT_EQ(platform::GetControlText(d, Ids::kRightThresholdEdit), "  85.5");
        EXPECT_TRUE(platform::IsControlChecked(d, Ids::kCumulateRadio));
        EXPECT_EQ(platform::GetControlText(d, Ids::kResetEachRunRadio), "Reset cSEL value each time analyer runs");
        EXPECT_EQ(platform::GetControlText(d, Ids::kCumulateRadio), "Cumulate cSEL until Reset button is pressed");
        EXPECT_EQ(platform::GetControlText(d, Ids::kBeepCheck), "Beep if threshold exceeded");
        // Out of range, and read back below as 100.0 rather than as the earlier 150.0. The -9999
        // is accepted as typed.
        platform::SetControlText(d, Ids::kLeftThresholdEdit, "20000");
        platform::SetControlText(d, Ids::kRightThresholdEdit, "-9999");
        platform::SetControlChecked(d, Ids::kResetEachRunRadio, true);
        platform::SetControlChecked(d, Ids::kBeepCheck, true);
        platform::FindControl<QAbstractButton>(&d, Ids::kOkButton)->click();
        return d.result();
    });
    platform::FindControl<QPushButton>(View(), CSELView::IDC_OPTIONS)->click();
    EXPECT_EQ(RecordsOf(*frame).m_CselSettings.ThresholdLimitDB_L, 100.0);
    EXPECT_EQ(RecordsOf(*frame).m_CselSettings.ThresholdLimitDB_R, -9999.0);
    EXPECT_EQ(RecordsOf(*frame).m_CselSettings.bResetOnStart, 1);
    EXPECT_EQ(RecordsOf(*frame).m_CselSettings.bEnableAlertBeep, 1);
    // The dialog and the open viewer show the same flag, so OK must also tick the viewer's own
    // box.
    EXPECT_TRUE(platform::FindControl<QCheckBox>(View(), CSELView::IDC_BEEP)->isChecked());
    // Cancel keeps the record.
    platform::SetModalDialogScript([](QDialog& d) {
        // Typed and then cancelled, so the 12 must not reach the record.
        platform::SetControlText(d, CSELViewOptionsDialog::kLeftThresholdEdit, "12");
        return int(QDialog::Rejected);
    });
    View()->OnOptions();
    platform::SetModalDialogScript(previous);
    EXPECT_EQ(RecordsOf(*frame).m_CselSettings.ThresholdLimitDB_L, 100.0);
}

}  // namespace
