// The "Data Logging Settings" sheet on a frame with its main window, offscreen, driven by its
// controls' ids with the message boxes answered by the test: the pages it shows, the checks of
// OK and of leaving a page, "&Defaults", the copy to all channels, the threshold choice, the
// question after OK and the command that opens it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "analysis/TSpectralData.h"
#include "app/MainMenu.h"
#include "app/RecordingFrame.h"
#include "app/ScriptedDialogs.h"
#include "automation/CDataLogChannelOptionsDlg.h"
#include "automation/CDataLogFileOptionsDlg.h"
#include "automation/CDataLoggingMainDlg.h"
#include "automation/DataLogItems.h"
#include "platform/core/FixedText.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/ModalDialog.h"
#include "support/FrameRecordsAccess.h"
#include "support/ScriptedMessageBoxPresenter.h"

namespace {

using Sheet = CDataLoggingMainDlg;
using ChannelPage = CDataLogChannelOptionsDlg;
using FilePage = CDataLogFileOptionsDlg;

// Runs the real sheet on a frame with a shown window. Results decides which channel pages exist,
// and RunSheet plays the user with a script. Values seen on the sheet are copied out to locals and
// checked after it has closed, while the frame's records show what OK wrote back.
class DataLoggingSheetTest : public RecordingFrameFixture {
protected:
    void SetUp() override {
        RecordingFrameFixture::SetUp();
        MakeWindow();
        frame->MainWindow()->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        // The chain is freed while the frame is still whole, before the base class tears it down.
        frame->FreeProcessingChain();
        RecordingFrameFixture::TearDown();
    }
    // Builds the results the sheet makes its channel pages from: Results(2) gives the file page
    // plus two channel pages, three in all. ChannelProcessing must suit the channel count, 0 for
    // mono and 2 for stereo, before the chain is set up.
    void Results(int channels) {
        RecordsOf(*frame).m_FftSettings.Format.Set(48000, uint16_t(channels), 2, false);
        RecordsOf(*frame).m_FftSettings.ChannelProcessing = channels == 1 ? 0 : 2;
        frame->SetupProcessingChain();
    }
    // Runs the sheet with `script` as the user; the sheet's pages made, as the user meets them.
    void RunSheet(std::function<int(Sheet&)> script) {
        // Queued before the command, because the sheet runs inside OnDataLoggingSetup. The scripts
        // may capture a test's locals by reference, since they have run by the time this method
        // returns. The cast is unchecked, so the sheet must be the dialog that takes this script.
        dialogs.Queue([script](QDialog& dialog) { return script(static_cast<Sheet&>(dialog)); });
        frame->OnDataLoggingSetup();
    }
    static void Check(QWidget& page, int id, bool on) { platform::SetControlChecked(page, id, on); }
    static void Text(QWidget& page, int id, const std::string& text) { platform::SetControlText(page, id, text); }
    static bool Enabled(QWidget& page, int id) { return platform::FindControl(&page, id)->isEnabled(); }
    // Finds the row by the item number stored in its data, not by its position, so the order of
    // the list does not matter. An item that is not in the list changes nothing and raises no
    // failure.
    static void CheckRowOf(ChannelPage& page, int item, bool on) {
        QTreeWidget* list = page.ItemList();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->data(0, Qt::UserRole).toInt() == item)
                list->topLevelItem(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }

    testing_support::ScriptedDialogs dialogs;
    testing_support::ScriptedMessageBoxPresenter boxes;
};

TEST_F(DataLoggingSheetTest, WithoutAnyResultOnlyTheFilePageIsShown) {
    frame->FreeProcessingChain();
    int pages = 0;
    RunSheet([&](Sheet& sheet) {
        pages = sheet.GetPageCount();
        return int(QDialog::Rejected);
    });
    // The sheet still opens after the message, with the file page alone.
    EXPECT_EQ(pages, 1);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "No channels are enabled yet!");
    EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Information);
}

TEST_F(DataLoggingSheetTest, PagesAreNamedAfterTheResultsAndTheFilePageComesFirst) {
    Results(2);
    std::vector<std::string> captions;
    int active = -1, rows = 0, helpLeft = 0, defaultsLeft = 0, columnWidth = 0;
    RunSheet([&](Sheet& sheet) {
        for (int i = 0; i < sheet.GetPageCount(); ++i) captions.push_back(sheet.GetPageCaption(i));
        active = sheet.GetActiveIndex();
        rows = sheet.ChannelPage(0)->ItemList()->topLevelItemCount();
        columnWidth = sheet.ChannelPage(0)->ItemList()->columnWidth(0);
        helpLeft = platform::FindControl(&sheet, Sheet::kHelpId)->geometry().left();
        defaultsLeft = platform::FindControl(&sheet, Sheet::kDefaultsId)->geometry().left();
        return int(QDialog::Rejected);
    });
    ASSERT_EQ(captions.size(), 3u);
    EXPECT_EQ(captions[0], "File Options");
    EXPECT_EQ(captions[1], std::string(FixedText(frame->GetChannelSpectralData(0)->m_Name)));
    EXPECT_EQ(captions[2], std::string(FixedText(frame->GetChannelSpectralData(1)->m_Name)));
    // The sheet opens on the file page, and the later tests count on it when they use that page
    // without activating it.
    EXPECT_EQ(active, 0);
    EXPECT_EQ(rows, kDataLogItems);
    EXPECT_EQ(columnWidth, 280);
    EXPECT_EQ(helpLeft, 10);
    EXPECT_EQ(defaultsLeft, 100);
}

TEST_F(DataLoggingSheetTest, OkRefusesWhatIsWrongOnItsPage) {
    Results(2);
    // Each case breaks one rule. The page index is the sheet's own: the file page is 0, so
    // ChannelPage(0) is page 1 and ChannelPage(1) is page 2.
    struct Case {
        const char* name;
        std::function<void(Sheet&)> enter;
        int page;  // the page left active
        const char* message;
    } cases[] = {
        {"a short left name",
         [](Sheet& s) {
             platform::SelectDropListData(*s.FilePage(), FilePage::kFormatList, 2);
             // Three characters are refused with the same message as a missing name, whereas the
             // four of "run1" are accepted in a later test. Format 2 is chosen because it is the
             // one that uses typed names.
             Text(*s.FilePage(), FilePage::kLeftNameEdit, "abc");
             Text(*s.FilePage(), FilePage::kRightNameEdit, "right");
         },
         0, "You must enter a data logging filename for the left channel."},
        {"equal names",
         [](Sheet& s) {
             platform::SelectDropListData(*s.FilePage(), FilePage::kFormatList, 2);
             // The names differ only in case and must still count as equal.
             Text(*s.FilePage(), FilePage::kLeftNameEdit, "run1");
             Text(*s.FilePage(), FilePage::kRightNameEdit, "RUN1");
         },
         0, "You cannot specify the same filename for both channels."},
        {"an interval of 0.05 s",
         [](Sheet& s) {
             // The interval is checked only while the interval radio is on, so both radios are set
             // explicitly before 0.05, just under the 0.1 limit, is typed.
             Check(*s.ChannelPage(1), ChannelPage::kIntervalRadio, true);
             Check(*s.ChannelPage(1), ChannelPage::kEveryUpdateRadio, false);
             Text(*s.ChannelPage(1), ChannelPage::kIntervalEdit, "0.05");
         },
         2, "The Logging Update Interval must be between 0.1 and 3600 seconds"},
        {"an enabled channel without items",
         [](Sheet& s) {
             Check(*s.ChannelPage(0), ChannelPage::kEnableBox, true);
             // Unticking item 1 alone must leave nothing selected, so this relies on it being the
             // only item ticked in the frame's starting record.
             CheckRowOf(*s.ChannelPage(0), 1, false);
         },
         1, "You must select at least one data item."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.Clear();
        int active = -1;
        // The cases share one frame, so a refused sheet must not write its entries back. Otherwise
        // the equal names of the second case would still be there to stop the third on the file
        // page.
        RunSheet([&](Sheet& sheet) {
            c.enter(sheet);
            sheet.OkButton()->click();
            active = sheet.GetActiveIndex();
            return sheet.result();
        });
        EXPECT_EQ(active, c.page);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, c.message);
        EXPECT_EQ(boxes.Boxes()[0].caption, "Quorvia-KV Tesmara");
        EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Error);
    }
    // Leaving a channel page checks it too, and it keeps the focus.
    boxes.Clear();
    int active = -1;
    RunSheet([&](Sheet& sheet) {
        sheet.SetActivePage(1);
        Check(*sheet.ChannelPage(0), ChannelPage::kIntervalRadio, true);
        Check(*sheet.ChannelPage(0), ChannelPage::kEveryUpdateRadio, false);
        Text(*sheet.ChannelPage(0), ChannelPage::kIntervalEdit, "5000");
        // With 5000 over the limit of 3600 the move is refused: page 1 stays active and exactly
        // one message appears.
        sheet.SetActivePage(0);
        active = sheet.GetActiveIndex();
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(active, 1);
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(RecordsOf(*frame).m_DataLogSettings.Channels[0].IntervalFlag, 0);  // Cancel kept the frame's
}

TEST_F(DataLoggingSheetTest, OkTakesTheCopyAndAsksToEnableLoggingWhenItWasOff) {
    Results(1);  // mono: the right name is not checked
    // A recognisable value, so that the 0.05 typed below would show up if it were read.
    RecordsOf(*frame).m_DataLogSettings.Channels[0].IntervalSecs = 2.5f;
    RecordsOf(*frame).m_DataLogSettings.Channels[0].ThresholdType = 0;  // a type the list does not offer
    // Meant for the question that follows a successful OK while logging is off.
    boxes.QueueAnswer(platform::MessageBoxAnswer::Yes);
    int typeShown = 0;
    RunSheet([&](Sheet& sheet) {
        platform::SelectDropListData(*sheet.FilePage(), FilePage::kFormatList, 2);
        Text(*sheet.FilePage(), FilePage::kLeftNameEdit, "run1");
        Text(*sheet.FilePage(), FilePage::kRightNameEdit, "");
        ChannelPage& page = *sheet.ChannelPage(0);
        typeShown = platform::GetDropListSelection(page, ChannelPage::kThresholdTypeList);
        Check(page, ChannelPage::kEnableBox, true);
        Text(page, ChannelPage::kIntervalEdit, "0.05");  // not read: every update is logged
        CheckRowOf(page, 6, true);
        sheet.OkButton()->click();
        return sheet.result();
    });
    // With no matching entry the list has no selection, and OK then writes that -1 back as the
    // type.
    EXPECT_EQ(typeShown, -1);
    const DataLogSettings& d = RecordsOf(*frame).m_DataLogSettings;
    EXPECT_EQ(d.FilenameFormat, 2);
    EXPECT_STREQ(d.Channels[0].LogFileName, "run1");
    EXPECT_EQ(d.Channels[0].Enable, 1);
    // Item 1 was ticked from the start and item 6 was ticked in the script. A sum of 2 means both
    // are on.
    EXPECT_EQ(d.Channels[0].Items[1] + d.Channels[0].Items[6], 2);
    EXPECT_EQ(d.Channels[0].IntervalFlag, 0);
    EXPECT_FLOAT_EQ(d.Channels[0].IntervalSecs, 2.5f);
    EXPECT_EQ(d.Channels[0].ThresholdType, -1);  // matches no item: the threshold never passes
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Enable Data Logging?");
    EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Question);
    EXPECT_EQ(boxes.Boxes()[0].buttons, platform::MessageBoxButtons::YesNo);
    // Logging was off before the sheet, so this 1 comes from answering "Yes".
    EXPECT_EQ(d.Enable, 1);
}

TEST_F(DataLoggingSheetTest, DefaultsAndCopyChangeTheRecordsTheyMust) {
    Results(2);
    DataLogSettings& d = RecordsOf(*frame).m_DataLogSettings;
    d.Enable = 1;  // on: no question after OK
    SetFixedText(d.Channels[0].LogFileName, "left-name");
    SetFixedText(d.Channels[1].LogFileName, "right-name");
    d.Channels[0].Enable = 1;
    // These left-channel values all differ from what Defaults sets: interval 3.0 against 1.0, type
    // 24 against 1, level -20 against 50. A field that Defaults missed on the right channel would
    // therefore keep the copied value and fail below.
    d.Channels[0].IntervalFlag = 1;
    d.Channels[0].IntervalSecs = 3.0f;
    d.Channels[0].bApplyThreshold = 1;
    d.Channels[0].ThresholdType = 24;
    d.Channels[0].ThresholdLevel = -20.0f;
    d.Channels[0].Items[5] = 1;
    bool thresholdEditOn = false, intervalEditOn = false;
    RunSheet([&](Sheet& sheet) {
        ChannelPage& left = *sheet.ChannelPage(0);
        thresholdEditOn = Enabled(left, ChannelPage::kThresholdEdit);
        intervalEditOn = Enabled(left, ChannelPage::kIntervalEdit);
        // The copy must come before Defaults. Afterwards, of the right-channel fields checked,
        // Enable is the one that still carries a copied value; the file name is not copied at all.
        platform::FindControl<QPushButton>(&left, ChannelPage::kCopyToAllButton)->click();
        // Defaults works on the active page, so the right channel's page has to be in front.
        sheet.SetActivePage(2);
        sheet.OnDefaults();  // the right channel only
        sheet.OkButton()->click();
        return sheet.result();
    });
    EXPECT_TRUE(thresholdEditOn);
    EXPECT_TRUE(intervalEditOn);
    EXPECT_EQ(boxes.Count(), 0u);
    // The left channel keeps its own values, which shows that Defaults stayed on one page.
    EXPECT_EQ(d.Channels[0].ThresholdType, 24);
    EXPECT_EQ(d.Channels[0].Items[5], 1);
    EXPECT_STREQ(d.Channels[0].LogFileName, "left-name");
    const DataLogChannelSettings& right = d.Channels[1];
    EXPECT_EQ(right.Enable, 1);  // copied, and kept by Defaults
    EXPECT_STREQ(right.LogFileName, "right-name");
    // Defaults leaves item 0 as the only one on, so the copied item 5 must be off again.
    for (int i = 0; i < kDataLogItems; ++i) EXPECT_EQ(right.Items[i], i == 0 ? 1 : 0) << i;
    EXPECT_EQ(right.IntervalFlag, 0);
    EXPECT_FLOAT_EQ(right.IntervalSecs, 1.0f);
    EXPECT_EQ(right.bApplyThreshold, 0);
    EXPECT_EQ(right.ThresholdType, 1);
    EXPECT_FLOAT_EQ(right.ThresholdLevel, 50.0f);

    // Defaults on the file page: overwrite, both format options, the first format, the viewer.
    d.OverwriteFlag = 0;
    // Set away from the defaults, so that each check after OK shows a real change.
    d.FilenameFormat = 2;
    SetFixedText(d.LogViewerProgram, "gedit");
    RunSheet([&](Sheet& sheet) {
        sheet.OnDefaults();
        // Defaults puts the format back to 0, which takes no typed names, so the edit is disabled
        // at once, before OK.
        EXPECT_FALSE(Enabled(*sheet.FilePage(), FilePage::kLeftNameEdit));
        sheet.OkButton()->click();
        return sheet.result();
    });
    EXPECT_EQ(d.OverwriteFlag, 1);
    EXPECT_EQ(d.FilenameFormat, 0);
    EXPECT_STREQ(d.LogViewerProgram, "Notepad.exe");
    EXPECT_EQ(d.Enable, 1);
}

TEST_F(DataLoggingSheetTest, TheFormatDecidesWhatTheFilePageCanEdit) {
    struct Case {
        int format;
        // The choice of append or overwrite is open in formats 0 and 2, and the names only in
        // format 2. Format 1 leaves neither to the user.
        bool radios, names;
    } cases[] = {{0, true, false}, {1, false, false}, {2, true, true}};
    for (const Case& c : cases) {
        bool radios = false, names = false, overwrite = false;
        RunSheet([&](Sheet& sheet) {
            FilePage& page = *sheet.FilePage();
            // Append is chosen first, so if overwrite reads as checked afterwards, the format must
            // have forced it.
            Check(page, FilePage::kAppendRadio, true);
            Check(page, FilePage::kOverwriteRadio, false);
            // As the user picks it: the list tells the page.
            platform::FindControl<QComboBox>(&page, FilePage::kFormatList)->setCurrentIndex(c.format);
            radios = Enabled(page, FilePage::kAppendRadio);
            names = Enabled(page, FilePage::kRightPickButton);
            overwrite = platform::IsControlChecked(page, FilePage::kOverwriteRadio);
            return int(QDialog::Rejected);
        });
        EXPECT_EQ(radios, c.radios) << c.format;
        EXPECT_EQ(names, c.names) << c.format;
        EXPECT_EQ(overwrite, !c.radios) << c.format;  // format 1 always overwrites
    }
}

TEST_F(DataLoggingSheetTest, TheSetupCommandStopsLoggingThatRuns) {
    Results(1);
    DataLogSettings& d = RecordsOf(*frame).m_DataLogSettings;
    d.Enable = 1;
    d.Channels[0].Enable = 1;
    // Points the log folder at the test's own directory, so the file opened by StartDataLogging is
    // created there.
    SetFolder(RecordsOf(*frame).m_WorkingDataPaths, kLogFolder, dir.Path().string());
    frame->StartDataLogging();
    ASSERT_TRUE(RecordsOf(*frame).m_DataLogRun[0].File.IsOpen());
    // The sheet is cancelled, so the log file must be closed by the command itself and not by
    // anything OK does.
    dialogs.Queue([](QDialog&) { return int(QDialog::Rejected); });
    frame->OnCommand(kCmdDataLoggingSetup);
    EXPECT_EQ(dialogs.titles, std::vector<std::string>{"Data Logging Settings"});
    EXPECT_FALSE(RecordsOf(*frame).m_DataLogRun[0].File.IsOpen());
    // Stopping closes the file but leaves the setting on.
    EXPECT_EQ(d.Enable, 1);
}

}  // namespace
