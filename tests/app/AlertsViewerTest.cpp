// The alerts on a frame with its main window, offscreen: the viewer's toggle command, its grid
// text and colours as the alarm comes and goes, the beep box and the looping sound, the digital
// output word of both channels, and the settings sheet's checks, defaults and copy.
#include "support/FrameRecordsAccess.h"
#include "utilities/CAlertsView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <string>
#include <vector>

#include "app/RecordingFrame.h"
#include "app/RecordingSound.h"
#include "app/ScriptedDialogs.h"
#include "platform/core/LoopingSound.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/ModalDialog.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "utilities/CAlertsChannelOptionsDlg.h"
#include "utilities/CAlertsMainDlg.h"
#include "utilities/CDataGrid.h"
#include "utilities/TAlertEngine.h"

namespace {

// The tests work through the frame's own entry points and then read back its records and grid
// cells. Results builds the processing chain, the alert records are filled in, the viewer is
// opened, the run flag is set, and CheckAlerts plays one block per channel. UpdateUtilityWindows
// then brings the outcome to the rows. Sounds and message boxes are recorded, and a modal sheet is
// answered by a callback that must be queued before the click that opens it.
constexpr int kCmdAlerts = 57928;

class AlertsViewerTest : public RecordingFrameFixture {
protected:
    // The menu check marks and the viewer both hang on the main window, so it is made and shown
    // before a test body runs, and the pending events are handled first.
    void SetUp() override {
        RecordingFrameFixture::SetUp();
        MakeWindow();
        frame->MainWindow()->show();
        QApplication::processEvents();
    }
    // A test may end with the viewer open and the chain built. The viewers are closed before the
    // chain whose results they show is freed, and both before the base fixture takes the frame
    // down.
    void TearDown() override {
        frame->OnCloseAllUtilities();
        frame->FreeProcessingChain();
        RecordingFrameFixture::TearDown();
    }
    // Results for one channel (mono) or both.
    void Results(int channels) {
        // The channel count and the processing mode have to agree, and both are set before the
        // chain is built from them: one channel goes with mode 0, two with mode 2.
        RecordsOf(*frame).m_FftSettings.Format.Set(48000, uint16_t(channels), 2, false);
        RecordsOf(*frame).m_FftSettings.ChannelProcessing = channels == 1 ? 0 : 2;
        frame->SetupProcessingChain();
    }
    // An alarm source that always gives 0 (the Leq reading without its viewer) over −10.
    void AlwaysExceeds(int channel, int line) {
        // The reference writes straight into the frame's record. With a threshold duration of 0 a
        // single CheckAlerts call is enough to raise the alarm, so no test has to wait or feed
        // several blocks.
        AlertChannelSettings& a = RecordsOf(*frame).m_AlertSettings[channel];
        a.Enable = 1;
        a.AlertType = 30;
        a.AlertThresholdLevel = -10.0f;
        a.AlertThresholdDurationSec = 0.0f;
        a.DigitalOutput = line;
    }
    // The row is the channel number and column 0 is the only column. The viewer is looked up at
    // each call and must be open, since its pointer is null while it is closed.
    const DataGridCell& Cell(int row) const {
        return *RecordsOf(*frame).m_Utilities.m_pAlertsView->Grid()->Cell(row, 0);
    }

    // These three members are constructed before SetUp runs and outlive TearDown, so they are in
    // place for the whole life of the window and its viewer.
    RecordingSound sound;
    testing_support::ScriptedDialogs dialogs;
    testing_support::ScriptedMessageBoxPresenter boxes;
};

TEST_F(AlertsViewerTest, TheMenuCommandTogglesTheViewerWithOneRowPerResult) {
    for (int channels : {1, 2}) {
        Results(channels);
        frame->OnCommand(kCmdAlerts);
        ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pAlertsView, nullptr);
        CAlertsView& view = *RecordsOf(*frame).m_Utilities.m_pAlertsView;
        EXPECT_EQ(view.windowTitle().toStdString(), "Alerts");
        EXPECT_EQ(view.Grid()->RowCount(), channels);
        EXPECT_EQ(view.Grid()->ColumnCount(), 1);
        EXPECT_STREQ(Cell(0).Text, "Alerts disabled");
        EXPECT_EQ(view.SettingsButton()->text().toStdString(), "Settings...");
        EXPECT_EQ(view.BeepBox()->text().toStdString(), "Enable Alert Beep");
        EXPECT_TRUE(frame->MainWindow()->IsMenuItemChecked(kCmdAlerts));
        // The same command closes the viewer again. The reference taken above is not used after
        // this, because the frame's pointer is null from here on.
        frame->OnCommand(kCmdAlerts);
        EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pAlertsView, nullptr);
        EXPECT_FALSE(frame->MainWindow()->IsMenuItemChecked(kCmdAlerts));
        // The mono chain is freed before the next pass builds the stereo one.
        frame->FreeProcessingChain();
    }
}

TEST_F(AlertsViewerTest, NothingIsCheckedWhileTheViewerIsClosedAndOpeningOrClosingEndsEveryAlarm) {
    Results(1);
    AlwaysExceeds(0, 1);
    RecordsOf(*frame).m_Run.m_bRunning = 1;
    // The run is on and the source exceeds its threshold, so the closed viewer is the only thing
    // left to hold the alarm back.
    frame->CheckAlerts(0);
    EXPECT_FALSE(RecordsOf(*frame).m_AlertSettings[0].AlarmActive);
    frame->OnAlerts();
    frame->CheckAlerts(0);
    EXPECT_TRUE(RecordsOf(*frame).m_AlertSettings[0].AlarmActive);
    EXPECT_EQ(RecordsOf(*frame).m_AlertOutputWord, 1);
    // Closing the viewer both ends the alarm and clears the output word, with no further block
    // needed.
    frame->OnAlerts();
    EXPECT_FALSE(RecordsOf(*frame).m_AlertSettings[0].AlarmActive);
    EXPECT_EQ(RecordsOf(*frame).m_AlertOutputWord, 0);
    RecordsOf(*frame).m_Run.m_bRunning = 0;
}

TEST_F(AlertsViewerTest, TheRowShowsTheAlarmMessageInRedAndTheQuietMessageInBlack) {
    Results(2);
    AlwaysExceeds(0, 1);
    RecordsOf(*frame).m_AlertSettings[1].Enable = 1;
    RecordsOf(*frame).m_AlertSettings[1].AlertType = 13;  // no value: never exceeded
    frame->OnAlerts();
    RecordsOf(*frame).m_Run.m_bRunning = 1;
    // An enabled channel shows its quiet message as soon as the viewer opens, before any block has
    // been checked.
    EXPECT_STREQ(Cell(0).Text, "Signal is below threshold");
    for (int c = 0; c < 2; ++c) frame->CheckAlerts(c);
    frame->UpdateUtilityWindows();
    EXPECT_STREQ(Cell(0).Text, "ALERT - signal exceeds threshold!");
    // Colours keep red in the low byte, so 0x0000FF is red and not blue.
    EXPECT_EQ(Cell(0).TextColour, 0x0000FFu);
    EXPECT_STREQ(Cell(1).Text, "Signal is below threshold");
    EXPECT_EQ(Cell(1).TextColour, 0x000000u);
    // The list is compared whole: one start, with nothing after it. The quiet second channel,
    // checked after the first, must not stop the sound that the first one needs.
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"stop", "play AlertBeep.wav"}));
    // StopAlarms rewrites the row itself; the cell is read next without another
    // UpdateUtilityWindows.
    frame->StopAlarms();
    EXPECT_STREQ(Cell(0).Text, "Signal is below threshold");
    EXPECT_EQ(Cell(0).TextColour, 0x000000u);
    RecordsOf(*frame).m_Run.m_bRunning = 0;
}

TEST_F(AlertsViewerTest, BothChannelsInAlarmSetTheirLinesAndMonoNeverChecksTheRightChannel) {
    Results(2);
    AlwaysExceeds(0, 1);
    AlwaysExceeds(1, 3);
    frame->OnAlerts();
    RecordsOf(*frame).m_Run.m_bRunning = 1;
    frame->CheckAlerts(0);
    frame->CheckAlerts(1);
    EXPECT_EQ(RecordsOf(*frame).m_AlertOutputWord, 5);
    frame->CheckAlerts(0);  // a new block starts the word anew
    EXPECT_EQ(RecordsOf(*frame).m_AlertOutputWord, 1);
    frame->OnAlerts();
    frame->FreeProcessingChain();

    Results(1);
    frame->OnAlerts();
    frame->CheckAlerts(0);
    // The right channel's record is still enabled from the stereo part and would add 4 to the
    // word. In mono its check must do nothing, so the word stays 1.
    frame->CheckAlerts(1);
    EXPECT_EQ(RecordsOf(*frame).m_AlertOutputWord, 1);
    EXPECT_FALSE(RecordsOf(*frame).m_AlertSettings[1].AlarmActive);
    RecordsOf(*frame).m_Run.m_bRunning = 0;
}

TEST_F(AlertsViewerTest, TheBeepBoxSetsEveryEnabledChannelAndStopsOrStartsTheSound) {
    Results(2);
    AlwaysExceeds(0, 0);
    // Both beeps are switched off before the viewer opens, since the box takes its first state
    // from the records.
    RecordsOf(*frame).m_AlertSettings[0].EnableBeep = 0;
    RecordsOf(*frame).m_AlertSettings[1].EnableBeep = 0;
    frame->OnAlerts();
    QCheckBox& box = *RecordsOf(*frame).m_Utilities.m_pAlertsView->BeepBox();
    EXPECT_FALSE(box.isChecked());
    RecordsOf(*frame).m_Run.m_bRunning = 1;
    frame->CheckAlerts(0);
    // Calls recorded while opening the viewer and raising the alarm are dropped, so that the list
    // holds just what the click causes. The alarm is already active here, which is why ticking the
    // box starts the sound at once.
    sound.calls.clear();
    box.click();
    EXPECT_EQ(RecordsOf(*frame).m_AlertSettings[0].EnableBeep, 1);
    EXPECT_EQ(RecordsOf(*frame).m_AlertSettings[1].EnableBeep, 0);  // its alerts are off
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"play AlertBeep.wav"}));
    box.click();
    EXPECT_EQ(sound.calls.back(), "stop");
    RecordsOf(*frame).m_Run.m_bRunning = 0;
    sound.calls.clear();
    box.click();  // checked while stopped: nothing starts
    EXPECT_TRUE(sound.calls.empty());
}

TEST_F(AlertsViewerTest, TheSheetRefusesBadDurationsOnTheirPageAndOkTakesTheCopy) {
    Results(2);
    frame->OnAlerts();
    struct Case {
        int page;
        const char* duration;
        const char* alarmDuration;
        const char* message;
    };
    // Each row has one bad value and one good one. NaN compares false with any number, so a plain
    // "less than 1" test would let it pass; the last row makes sure it is refused.
    const Case cases[] = {
        {1, "2.0", "0.5", "The Alarm Duration must be at least 1 second"},
        {0, "-0.1", "4.0", "The Threshold Duration cannot be a negative value."},
        {1, "2.0", "nan", "The Alarm Duration must be at least 1 second"},
    };
    for (const Case& c : cases) {
        boxes.Clear();
        // No case uses page -2, so the comparison below fails if the callback never ran.
        int activeAfterOk = -2;
        // The callback stands in for the user while the sheet is open. It may capture locals by
        // reference because the click below runs it within the same pass of the loop.
        dialogs.Queue([&](QDialog& dialog) {
            auto& sheet = static_cast<CAlertsMainDlg&>(dialog);
            CAlertsChannelOptionsDlg& page = *sheet.ChannelPage(c.page);
            platform::SetControlText(page, CAlertsChannelOptionsDlg::kDurationEdit, c.duration);
            platform::SetControlText(page, CAlertsChannelOptionsDlg::kAlarmDurationEdit, c.alarmDuration);
            sheet.OkButton()->click();
            // The refused OK must bring the faulty page to the front, so the active index is read
            // before the sheet is given up as rejected.
            activeAfterOk = sheet.GetActiveIndex();
            return int(QDialog::Rejected);
        });
        RecordsOf(*frame).m_Utilities.m_pAlertsView->SettingsButton()->click();
        EXPECT_EQ(activeAfterOk, c.page) << c.message;
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, c.message);
        EXPECT_EQ(boxes.Boxes()[0].caption, "Quorvia-KV Tesmara");
        EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Error);
    }

    dialogs.Queue([](QDialog& dialog) {
        auto& sheet = static_cast<CAlertsMainDlg&>(dialog);
        CAlertsChannelOptionsDlg& page = *sheet.ChannelPage(0);
        platform::SetControlChecked(page, CAlertsChannelOptionsDlg::kEnableBox, true);
        platform::SelectDropListData(page, CAlertsChannelOptionsDlg::kConditionList, 24);
        platform::SetControlText(page, CAlertsChannelOptionsDlg::kThresholdEdit, "-12.5");
        // A threshold duration of 0 is accepted, as only negative values are refused.
        platform::SetControlText(page, CAlertsChannelOptionsDlg::kDurationEdit, "0.0");
        platform::SetControlText(page, CAlertsChannelOptionsDlg::kAlarmDurationEdit, "7.5");
        platform::SelectDropListData(page, CAlertsChannelOptionsDlg::kOutputLineList, 2);
        platform::SetControlText(page, CAlertsChannelOptionsDlg::kMessageOnEdit, "Too loud");
        platform::FindControl<QPushButton>(&page, CAlertsChannelOptionsDlg::kCopyToAllButton)->click();
        // The copy reaches the other page's controls at once, while the sheet is still open and
        // before OK has stored anything.
        EXPECT_EQ(platform::GetControlText(*sheet.ChannelPage(1), CAlertsChannelOptionsDlg::kMessageOnEdit),
                  "Too loud");
        sheet.OkButton()->click();
        return sheet.result();
    });
    RecordsOf(*frame).m_Utilities.m_pAlertsView->SettingsButton()->click();
    for (int c = 0; c < 2; ++c) {
        const AlertChannelSettings& a = RecordsOf(*frame).m_AlertSettings[c];
        EXPECT_EQ(a.Enable, 1);
        EXPECT_EQ(a.AlertType, 24);
        // The values typed in, -12.5 and 7.5, are exact in binary, so the floats can be compared
        // for equality.
        EXPECT_EQ(a.AlertThresholdLevel, -12.5f);
        EXPECT_EQ(a.AlertThresholdDurationSec, 0.0f);
        EXPECT_EQ(a.AlarmDurationSec, 7.5f);
        EXPECT_EQ(a.DigitalOutput, 2);
        EXPECT_STREQ(a.MessageOn, "Too loud");
        EXPECT_STREQ(a.MessageOff, "Signal is below threshold");
    }
    // The second row read "Alerts disabled" when the viewer opened. It changes through OK alone,
    // without a call to UpdateUtilityWindows.
    EXPECT_STREQ(Cell(1).Text, "Signal is below threshold");

    // Defaults reset only the active page's record, and its page shows them.
    dialogs.Queue([](QDialog& dialog) {
        auto& sheet = static_cast<CAlertsMainDlg&>(dialog);
        // OnDefaults works on the active page, so the page is chosen first.
        sheet.SetActivePage(1);
        sheet.OnDefaults();
        EXPECT_EQ(platform::GetControlText(*sheet.ChannelPage(1), CAlertsChannelOptionsDlg::kThresholdEdit), "50.0000");
        EXPECT_EQ(platform::GetControlText(*sheet.ChannelPage(1), CAlertsChannelOptionsDlg::kDurationEdit), "2.0");
        sheet.OkButton()->click();
        return sheet.result();
    });
    RecordsOf(*frame).m_Utilities.m_pAlertsView->SettingsButton()->click();
    EXPECT_EQ(RecordsOf(*frame).m_AlertSettings[0].AlertType, 24);
    AlertChannelSettings defaults;
    TAlertEngine::SetDefaults(defaults);
    // The whole record is compared, so a field that the reset missed would show up here too.
    EXPECT_EQ(RecordsOf(*frame).m_AlertSettings[1], defaults);
    EXPECT_STREQ(Cell(1).Text, "Alerts disabled");
}

TEST_F(AlertsViewerTest, WithoutAnyResultTheSheetIsNotShown) {
    frame->FreeProcessingChain();
    // The call is made directly, as no viewer is open to offer its button. No answer is queued
    // either, since the sheet must not appear.
    frame->EditAlertSettings();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "No channels are enabled yet!");
    EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Information);
}

}  // namespace
