// The reverberation-time window on a frame with its main window, offscreen: its toggle command
// and close query, loading and saving result files, the lists, the bars it paints, the menus,
// the decay start offset, the clipboard text and the printout's method box.
#include "support/FrameRecordsAccess.h"
#include "utilities/TReverb.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/RecordingFrame.h"
#include "app/WindowPlacementText.h"
#include "audio/PinkNoiseRecording.h"
#include "platform/core/ClipboardService.h"
#include "platform/core/FixedText.h"
#include "platform/core/ZeroedMemory.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/ResourceBitmaps.h"
#include "support/RunProgram.h"
#include "support/ScriptedFileDialogPresenter.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "utilities/CReverbOptionsDialog.h"
#include "utilities/ReverbFile.h"
#include "utilities/ReverbViewGeometry.h"
#include "utilities/UtilityWindowContext.h"

namespace {

// The frame takes this one command as a toggle: sent with no window open it creates one, sent
// again it closes that window. The same number names the menu item whose check mark is read.
constexpr int kCmdReverb = 57823;
// The boxes are compared with this text as whole strings, so it must agree to the character, the
// two spaces after the full stop included.
constexpr const char* kChanged = "Reverberation Data has changed.  Do you want to save it?";

// The nominal third-octave centres from 25 Hz to 20 kHz: 30 bands.
const std::vector<float> kCentres = {25,   31.5, 40,   50,   63,   80,   100,   125,   160,   200,
                                     250,  315,  400,  500,  630,  800,  1000,  1250,  1600,  2000,
                                     2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};

// A window that answers its menus with the command the test names, noting what it offered.
class AnsweringReverb : public TReverb {
public:
    using TReverb::TReverb;
    // Called where the window would put up its menu and wait for a choice. The list is emptied
    // first, so it holds the latest menu alone, in menu order; the answer goes back as the chosen
    // id without a look at whether it was offered.
    int TrackPopupMenu(const std::vector<ReverbMenuItem>& items, QPoint) override {
        offered.clear();
        for (const ReverbMenuItem& item : items) offered.push_back(item.id);
        return answer;
    }
    // Ids as the window listed them; a 0 among them stands between the groups of commands.
    std::vector<int> offered;
    // Stays in force until a test sets another, so a second right click repeats the last command
    // unless this is changed first.
    int answer = 0;
};

// Gives each test a shown main window, a folder for reverb files and scripted answers for the
// message and file dialogs, so nothing waits for a user.
class ReverbWindowTest : public RecordingFrameFixture {
protected:
    // The frame must have its main window before it can be sized and shown, and the events are run
    // so that the new size has taken effect before a child window is laid out in it. The folder is
    // made here because WriteBands writes into it directly.
    void SetUp() override {
        RecordingFrameFixture::SetUp();
        MakeWindow();
        frame->MainWindow()->resize(1280, 772);
        frame->MainWindow()->show();
        QApplication::processEvents();
        std::filesystem::create_directories(Folder());
        ReverbSettings& s = RecordsOf(*frame).m_ReverbSettings;
        s.SmoothingMethod = 0;  // the levels as they are, so the times fall on known slices
        s.ExtrapolationMethod = 1;
    }
    // The dialog script goes first, as the tests' scripts hold references to their own local
    // variables, which are gone by now. The changed flag is cleared so that closing finds nothing
    // to offer for saving, and the utilities close while the frame still exists.
    void TearDown() override {
        platform::SetModalDialogScript({});
        if (RecordsOf(*frame).m_Utilities.m_pReverb) RecordsOf(*frame).m_Utilities.m_pReverb->m_bDataChanged = 0;
        frame->OnCloseAllUtilities();
        RecordingFrameFixture::TearDown();
    }
    // A bare file name given to LoadFile or SaveFile is looked up here, so a test may write
    // "a.rvb" where WriteBands returned the full path.
    std::string Folder() const { return GetFolder(RecordsOf(*frame).m_DataPaths, kReverbFolder); }

    // A file of 300 slices 10 ms apart of the 30 bands and the wideband; band i falls 20 dB in
    // 1.25 s + 10 ms × i, the wideband in 1.25 s.
    std::string WriteBands(const std::string& name, float lastTime = 2.99f, int slices = 300) {
        // The interval follows from lastTime and the count: 2.99 s over 299 gaps is 10 ms. The
        // fall is set per slice, not per second, so the decay times named above hold just for that
        // default spacing.
        std::vector<ReverbSlice> table(static_cast<size_t>(slices));
        for (int j = 0; j < slices; ++j) {
            ReverbSlice& s = table[size_t(j)];
            ClearReverbSlice(s);
            // A single slice has no gap to divide by, so it takes lastTime as it is.
            s.Time = slices > 1 ? float(j) * lastTime / float(slices - 1) : lastTime;
            for (int i = 0; i < 31; ++i) {
                // The entry after the 30 centres is the wideband, marked by a negative frequency
                // since it has no centre.
                s.Frequency[i] = i < 30 ? kCentres[size_t(i)] : -999.0f;
                const int steps = 125 + (i < 30 ? i : 0);
                // Subtracting from 0 keeps the first slice at plus zero; a negated product would
                // give minus zero, which prints as "-0.000000" and would upset the copied text.
                // Band 16 has 141 steps, so it is down 20 dB at slice 141, or 1.41 s.
                s.Level[i] = 0.0f - 20.0f * float(j) / float(steps);
            }
        }
        const std::string path = Folder() + "/" + name;
        EXPECT_EQ(WriteReverbFile(path, table.data(), slices, 31, 0), ReverbWriteResult::Ok);
        return path;
    }

    // Does by hand what the frame's command would do, so that the window is the answering kind. It
    // is entered in the frame's record, which is where the frame looks when it closes its
    // utilities.
    AnsweringReverb* OpenAnswering(int width = 1000, int height = 560) {
        auto* view = new AnsweringReverb(frame->UtilityContext(), RecordsOf(*frame).m_ReverbSettings);
        RecordsOf(*frame).m_Utilities.m_pReverb = view;
        view->CreatePlotWindow(*frame->MainWindow()->MdiArea(), TReverb::kTitle, {0, 0, 200, 200}, QIcon());
        QWidget* outer = view->Window()->OuterWindow();
        // The wanted size is that of the inner plot window. Adding the difference to the outer
        // size leaves room for the border and title: if these take 8 pixels of width, an inner
        // width of 1000 needs an outer one of 1008.
        outer->resize(outer->size() + QSize(width, height) - view->Window()->size());
        view->OnCreatePlot();
        view->Window()->InvalidateAll(true);
        view->Window()->UpdateNow();
        return view;
    }
    // The copy is a deep one, so later painting in the window leaves the picture as it was taken.
    static QImage Picture(TPlotBase& view) {
        view.UpdateWindow();
        return view.Window()->Image().copy();
    }
    // Turns Qt's pixel into the colour form that the settings use, so the two can be compared
    // directly.
    static uint32_t At(const QImage& image, int x, int y) { return platform::FromQRgb(image.pixel(x, y)); }
    // Gives an empty string when the clipboard holds no text. The session ends with the function,
    // so the next copy command finds the clipboard free.
    static std::string ClipboardText() {
        platform::ClipboardSession clipboard;
        const auto bytes = clipboard->GetData(platform::kClipboardText);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }

    // A test queues its answer before the step that raises the box; what was shown stays readable
    // until Clear.
    testing_support::ScriptedMessageBoxPresenter boxes;
    // Supplies the path a user would pick and keeps each request, with its title, filter and
    // whether it was for saving.
    testing_support::ScriptedFileDialogPresenter files;
};

TEST_F(ReverbWindowTest, TheMenuCommandOpensTheWindowAndClosesItWithItsPlacementRecorded) {
    frame->OnCommand(kCmdReverb);
    TReverb* view = RecordsOf(*frame).m_Utilities.m_pReverb;
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->Window(), nullptr);
    EXPECT_EQ(view->Window()->OuterWindow()->windowTitle().toStdString(), "Reverberation Time (RT-60)");
    EXPECT_TRUE(frame->MainWindow()->IsMenuItemChecked(kCmdReverb));
    EXPECT_EQ(view->m_ViewMode, 0);
    // Nothing measured yet: the view buttons, Save and Print are off, Start is on.
    for (int id : {TReverb::kReverbTimes, TReverb::kDecayPlot, TReverb::kSurfacePlot, TReverb::kSave, TReverb::kPrint})
        EXPECT_FALSE(view->Control(id)->isEnabled()) << id;
    EXPECT_TRUE(view->Control(TReverb::kStart)->isEnabled());
    EXPECT_TRUE(view->Control(TReverb::kProgress)->isHidden());
    // Moved to a spot of its own, so that the recorded placement can be told from a default one.
    view->Window()->OuterWindow()->move(120, 90);

    frame->OnCommand(kCmdReverb);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pReverb, nullptr);
    EXPECT_FALSE(frame->MainWindow()->IsMenuItemChecked(kCmdReverb));
    EXPECT_TRUE(FixedText(RecordsOf(*frame).m_WindowPlacements[PlacementIndex(kSlotReverb, 0)].Text).find("{120,90,") !=
                std::string::npos);
    frame->OnCommand(kCmdReverb);
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pReverb, nullptr);
    // The position can have come from the recorded placement alone, since this is a new window
    // object.
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pReverb->Window()->OuterWindow()->pos(), QPoint(120, 90));
}

TEST_F(ReverbWindowTest, ChangedDataIsOfferedForSavingBeforeTheWindowCloses) {
    frame->OnReverberationTime();
    TReverb* view = RecordsOf(*frame).m_Utilities.m_pReverb;
    ASSERT_TRUE(view->LoadFile(WriteBands("a.rvb").c_str()));
    EXPECT_EQ(view->m_bDataChanged, 0);  // a load is not a change
    // Set by hand in place of a measurement, which is what would leave unsaved data behind.
    view->m_bDataChanged = 1;

    boxes.QueueAnswer(platform::MessageBoxAnswer::Cancel);
    frame->OnReverberationTime();
    // Cancel must leave the very same window, not a reopened one, hence the comparison of
    // pointers.
    ASSERT_EQ(RecordsOf(*frame).m_Utilities.m_pReverb, view);
    ASSERT_EQ(boxes.Texts(), std::vector<std::string>{kChanged});
    EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Warning);
    EXPECT_EQ(boxes.Boxes()[0].buttons, platform::MessageBoxButtons::YesNoCancel);
    // The frame's close asks the same and stays open on Cancel.
    boxes.QueueAnswer(platform::MessageBoxAnswer::Cancel);
    EXPECT_FALSE(frame->QueryCloseUtility(kSlotReverb));

    // Yes saves under the name the user gives, then the window goes.
    boxes.QueueAnswer(platform::MessageBoxAnswer::Yes);
    files.QueueAnswer(Folder() + "/saved.rvb");
    frame->OnReverberationTime();
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pReverb, nullptr);
    // Each slice takes 376 bytes, that is 94 floats: frequency, level and smoothed level for 31
    // bands, and the time. With the 16 bytes of header, 300 slices make 112816 bytes.
    EXPECT_EQ(std::filesystem::file_size(Folder() + "/saved.rvb"), 16u + 376u * 300);
    // One request in all: the two cancelled closes before it must not have reached the file
    // dialog.
    ASSERT_EQ(files.asked.size(), 1u);
    EXPECT_TRUE(files.asked[0].save);
    EXPECT_EQ(files.asked[0].request.title, "Save Reverb File");
    EXPECT_EQ(files.asked[0].request.filter, "Reverb Files (*.rvb)");

    // No discards, and PromptToSave off asks nothing.
    frame->OnReverberationTime();
    RecordsOf(*frame).m_Utilities.m_pReverb->LoadFile("a.rvb");
    RecordsOf(*frame).m_Utilities.m_pReverb->m_bDataChanged = 1;
    boxes.Clear();
    boxes.QueueAnswer(platform::MessageBoxAnswer::No);
    EXPECT_TRUE(RecordsOf(*frame).m_Utilities.m_pReverb->QueryClose());
    // Answering No lets the window close and also drops the name of the file the data came from.
    EXPECT_TRUE(RecordsOf(*frame).m_Utilities.m_pReverb->m_FileName.empty());
    RecordsOf(*frame).m_Utilities.m_pReverb->m_bDataChanged = 1;
    RecordsOf(*frame).m_ReverbSettings.PromptToSave = 0;
    frame->OnReverberationTime();
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pReverb, nullptr);
    // The one box is from the No above; the close with PromptToSave off added none, although the
    // data was again marked as changed.
    EXPECT_EQ(boxes.Count(), 1u);
}

TEST_F(ReverbWindowTest, ThirtyBandsAndTheWidebandShowAsBarsOfTheirTimes) {
    // The height is picked to give the plot an even number of rows, so that half of it is a whole
    // pixel row; the assertion on p.Height() guards this.
    AnsweringReverb* view = OpenAnswering(1000, 503);
    ASSERT_TRUE(view->LoadFile(WriteBands("bands.rvb").c_str()));
    EXPECT_EQ(view->m_ViewMode, 1);
    EXPECT_EQ(view->m_Data.m_BandCount, 31);
    EXPECT_EQ(view->m_FileName, Folder() + "/bands.rvb");
    EXPECT_EQ(view->Window()->OuterWindow()->windowTitle().toStdString(),
              "Reverberation Time (RT-60) - " + Folder() + "/bands.rvb");
    // The load sets the span from the last slice, 2.99 s rounded to 3 s. A test that wants another
    // axis must therefore set it after loading.
    EXPECT_FLOAT_EQ(RecordsOf(*frame).m_ReverbSettings.DisplayedDecayTime, 3.0f);
    const std::vector<std::string> labels = view->BarLabels();
    ASSERT_EQ(labels.size(), 31u);
    EXPECT_EQ(labels[30], "Wide");
    EXPECT_EQ(labels[16], "   1.0k");
    EXPECT_EQ(labels[15], "800");
    EXPECT_EQ(labels[0], "25");

    // RT-20 of the wideband is 1.25 s: on a 2.5 s axis its bar fills half the plot.
    ReverbSettings& s = RecordsOf(*frame).m_ReverbSettings;
    // Index 1 picks RT[1], the RT-20, both for the bars and for the copied text.
    s.DisplayedRTTime = 1;
    s.DisplayedDecayTime = 2.5f;
    view->RefreshPlot();
    EXPECT_NEAR(view->m_Data.m_Results[30].RT[1], 1.25f, 1e-5);
    const platform::PixelRect p = view->PlotArea();
    ASSERT_EQ(p.Height() % 2, 0);
    const QImage image = Picture(*view);
    const platform::PixelRect bar = reverb_view::BarRect(p, 30, 31, 1.25f, 2.5f);
    EXPECT_EQ(bar.top, p.bottom - p.Height() / 2);
    const int x = (bar.left + bar.right) / 2;
    // The plot's bottom is exclusive, so its last painted row is bottom - 1.
    EXPECT_EQ(At(image, x, p.bottom - 1), s.BarColor);
    EXPECT_EQ(At(image, x, bar.top + 1), s.BarColor);
    // Rows top + 1 and top - 2 are read, which leaves the rows right at the bar's edge out of the
    // comparison.
    EXPECT_EQ(At(image, x, bar.top - 2), s.BackgroundColor);
    EXPECT_EQ(At(image, bar.left - 1, p.bottom - 10), s.BackgroundColor);  // the gap between bars
    // The time grid: 4 divisions of the 2.5 s axis in the grid colour.
    EXPECT_EQ(At(image, bar.left - 1, reverb_view::GridRowY(p, 2, 4)), s.GridColor);

    // The decay time list offers every tenth up to 3.9 s, and its choice is the views' span.
    auto* list = qobject_cast<QComboBox*>(view->Control(TReverb::kDecayTimeList));
    ASSERT_NE(list, nullptr);
    // The list runs nine tenths past the maximum decay time: 3 s gives 0.1 to 3.9, or 39 entries,
    // and 10 s gives 0.1 to 10.9, or 109.
    EXPECT_EQ(list->count(), 39);
    EXPECT_EQ(list->currentText().toStdString(), "2.5 seconds");
    // Changing the index makes the combo box emit its signal, so the window's own handler writes
    // the setting, as it would for a user.
    list->setCurrentIndex(list->findText("0.5 seconds"));
    EXPECT_FLOAT_EQ(s.DisplayedDecayTime, 0.5f);
    auto* kinds = qobject_cast<QComboBox*>(view->Control(TReverb::kKindOrBandList));
    EXPECT_EQ(kinds->count(), 6);
    kinds->setCurrentIndex(5);
    EXPECT_EQ(s.DisplayedRTTime, 5);

    // With the maximum decay time of 10 s there are 109 spans.
    view->m_Data.m_MaxDecayTime = 10.0f;
    // The limit is set directly in the data, so the refresh is what must fill the list anew; the
    // pointer taken earlier still names the same control.
    view->RefreshPlot();
    EXPECT_EQ(list->count(), 109);
    EXPECT_EQ(list->itemText(108).toStdString(), "10.9 seconds");
}

TEST_F(ReverbWindowTest, TheDecayViewsMenuSetsAndClearsTheDecayStartOffset) {
    AnsweringReverb* view = OpenAnswering();
    ASSERT_TRUE(view->LoadFile(WriteBands("decay.rvb").c_str()));
    ReverbSettings& s = RecordsOf(*frame).m_ReverbSettings;
    // Set after the load, which would have put its own 3 s here, and before the click, whose time
    // is worked out from this axis.
    s.DisplayedDecayTime = 1.0f;
    view->OnDecayPlot();
    EXPECT_EQ(view->m_ViewMode, 2);
    const platform::PixelRect p = view->PlotArea();
    const int column = p.left + p.Width() / 4;  // 0.25 s on a 1 s axis
    view->answer = TReverb::kSetDecayStart;
    view->OnRButtonDown(0, column, p.top + 20);
    EXPECT_EQ(view->offered, (std::vector<int>{801, 802, 0, 810, 804, 805}));
    // A quarter of the way along 1000 ms gives 250, stored in milliseconds.
    EXPECT_EQ(s.StartTimeOffsetMsec, 250);
    auto* edit = qobject_cast<QLineEdit*>(view->Control(TReverb::kOffsetEdit));
    EXPECT_EQ(edit->text().toStdString(), "250");
    // DecayStart counts slices: 0.25 s at 10 ms each, plus a half to round, is 25.5, cut to slice
    // 25.
    EXPECT_EQ(view->DecayStart(), int(0.25 / 0.01 + 0.5));

    // The clear item appears with an offset; it clears it and opens the options.
    int dialogs = 0;
    // Counts the options dialog apart from others and rejects each dialog, so that no setting
    // changes through it.
    platform::SetModalDialogScript([&](QDialog& d) {
        dialogs += qobject_cast<CReverbOptionsDialog*>(&d) != nullptr;
        return int(QDialog::Rejected);
    });
    view->answer = TReverb::kClearDecayStart;
    view->OnRButtonDown(0, column, p.top + 20);
    EXPECT_EQ(view->offered, (std::vector<int>{801, 802, 0, 810, 811, 804, 805}));
    EXPECT_EQ(s.StartTimeOffsetMsec, 0);
    EXPECT_EQ(dialogs, 1);
    // Offsets out of range, set or typed, become 0.
    view->SetStartOffset(1500);
    EXPECT_EQ(s.StartTimeOffsetMsec, 0);
    edit->setText("1200");
    EXPECT_EQ(s.StartTimeOffsetMsec, 0);
    // Typed text takes effect at once, without Enter or leaving the field. 40 ms is 4 slices, and
    // the offset stays set for the menu below.
    edit->setText("40");
    EXPECT_EQ(s.StartTimeOffsetMsec, 40);
    EXPECT_EQ(view->DecayStart(), 4);
    // In view 1 there is no set item.
    view->OnReverbTimes();
    // With the earlier answer still in place this click would clear the offset. Item 811 is
    // offered because 40 ms is still set, while 810 needs the decay plot.
    view->answer = 0;
    view->OnRButtonDown(0, column, p.top + 20);
    EXPECT_EQ(view->offered, (std::vector<int>{801, 802, 0, 811, 804, 805}));
}

TEST_F(ReverbWindowTest, DoubleClicksOpenTheOptionsOutsideThePlotAndABandsDecayOnABar) {
    AnsweringReverb* view = OpenAnswering();
    ASSERT_TRUE(view->LoadFile(WriteBands("click.rvb").c_str()));
    int dialogs = 0;
    platform::SetModalDialogScript([&](QDialog&) {
        ++dialogs;
        return int(QDialog::Rejected);
    });
    // The point lies 5 pixels from the window's left side, outside the plot.
    view->OnLButtonDblClk(0, 5, 300);
    EXPECT_EQ(dialogs, 1);
    const platform::PixelRect p = view->PlotArea();
    const int w = reverb_view::BarWidth(p, 31);
    // The middle of bar 16, five rows above the base, so that the click falls inside the bar
    // whatever its height. Index 16 is the 1000 Hz centre.
    view->OnLButtonDblClk(0, p.left + 16 * w + w / 2, p.bottom - 5);
    EXPECT_EQ(view->m_ViewMode, 2);
    EXPECT_EQ(RecordsOf(*frame).m_ReverbSettings.DisplayedDecayBand, 16);
    auto* bands = qobject_cast<QComboBox*>(view->Control(TReverb::kKindOrBandList));
    EXPECT_EQ(bands->currentText().toStdString(), "1000 Hz");
    EXPECT_EQ(bands->itemText(30).toStdString(), "Wideband");
}

TEST_F(ReverbWindowTest, CopyAsTextGivesOneLinePerBandOrSlice) {
    AnsweringReverb* view = OpenAnswering();
    ASSERT_TRUE(view->LoadFile(WriteBands("copy.rvb", 2.99f, 300).c_str()));
    RecordsOf(*frame).m_ReverbSettings.DisplayedRTTime = 1;
    view->CopyAsText();
    std::string text = ClipboardText();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 31);
    // Searching backwards from position 0 can match just there, so this tests the start of the
    // text. Band 0 falls 20 dB in 125 slices of 10 ms, which is 1.25 s.
    EXPECT_EQ(text.rfind("25.000000\t1.250000\r\n", 0), 0u);
    EXPECT_NE(text.find("\r\nWideband\t1.250000\r\n"), std::string::npos);

    view->OnDecayPlot();
    RecordsOf(*frame).m_ReverbSettings.DisplayedDecayBand = 30;
    view->CopyAsText();
    text = ClipboardText();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 300);
    // The second slice of the wideband is down 20 / 125 = 0.16 dB at 10 ms.
    EXPECT_EQ(text.rfind("0.000000\t0.000000\r\n0.010000\t-0.160000\r\n", 0), 0u) << text.substr(0, 200);
    view->OnSurfacePlot();
    view->CopyAsText();
    text = ClipboardText();
    // A line holds the time and 31 levels, 32 fields of nine characters, each ending in a tab, the
    // last one too. In the first slice they are all zero, hence the equal widths.
    EXPECT_EQ(text.substr(0, text.find("\r\n")).size(), std::string("0.000000\t").size() * 32);
}

TEST_F(ReverbWindowTest, FilesLoadWithTheirOwnTimingAndDamagedOnesLeaveNothing) {
    frame->OnReverberationTime();
    TReverb* view = RecordsOf(*frame).m_Utilities.m_pReverb;
    ReverbSettings& s = RecordsOf(*frame).m_ReverbSettings;
    struct Row {
        float last;
        float seconds;
    };
    // The last slice's time is rounded to whole seconds and is at least one: 10.4 gives 10, 10.6
    // gives 11, and 0.3 gives 1 where rounding alone would give 0.
    for (const Row& r : {Row{10.4f, 10.0f}, Row{10.6f, 11.0f}, Row{0.3f, 1.0f}}) {
        SCOPED_TRACE(r.last);
        ASSERT_TRUE(view->LoadFile(WriteBands("t.rvb", r.last, 100).c_str()));
        EXPECT_FLOAT_EQ(view->m_Data.m_MaxDecayTime, r.seconds);
        EXPECT_FLOAT_EQ(s.DisplayedDecayTime, r.seconds);
        // 100 slices have 99 gaps between them.
        EXPECT_FLOAT_EQ(view->m_Data.m_SliceInterval, r.last / 99.0f);
    }
    // One slice: no interval of its own (the live run's is kept), and nothing read past it.
    ASSERT_TRUE(view->LoadFile(WriteBands("one.rvb", 0.0f, 1).c_str()));
    // The value is 409 samples at 48 kHz, about 8.5 ms; dividing by the number of gaps would here
    // be a division by zero.
    EXPECT_FLOAT_EQ(view->m_Data.m_SliceInterval, 409.0f / 48000.0f);
    EXPECT_FLOAT_EQ(s.DisplayedDecayTime, 1.0f);

    // The older form, written by Python, brings no offset.
    s.StartTimeOffsetMsec = 300;
    const std::string old = Folder() + "/old.rvb";
    // The header is three integers, the second and third being 2 bands and 3 slices. Each slice
    // still has room for 31 bands, the unused ones zero, and slice j holds -3 × j dB, so slice 2
    // reads -6.
    ASSERT_EQ(testing_support::RunProgram(
                  {QUORVEX_PYTHON3, "-c",
                   "import struct,sys\n"
                   "f=open(sys.argv[1],'wb'); f.write(struct.pack('<iii',13211,2,3))\n"
                   "for j in range(3): f.write(struct.pack('<94f',*([1000.0,-999.0]+[0.0]*29+[-3.0*j,-3.0*j]+[0.0]*29"
                   "+[0.0]*31+[0.5*j])))\n",
                   old}),
              0);
    ASSERT_TRUE(view->LoadFile("old.rvb"));
    EXPECT_EQ(s.StartTimeOffsetMsec, 0);
    EXPECT_EQ(view->m_Data.m_BandCount, 2);
    EXPECT_FLOAT_EQ(view->m_Data.m_Slices[2].SmoothedLevel[0], -6.0f);

    // A damaged file is told with its path and leaves no data and view 0.
    const std::string cut = Folder() + "/cut.rvb";
    std::filesystem::copy_file(WriteBands("whole.rvb"), cut);
    // A whole file has 16 + 376 × 300 bytes, so this cuts the last four: the header still promises
    // 300 slices but the last one is incomplete.
    std::filesystem::resize_file(cut, 12 + 376 * 300);
    boxes.Clear();
    // Data from the earlier load is present at this point, so the zero counts below show that a
    // failed read discards the old data as well.
    EXPECT_FALSE(view->LoadFile("cut.rvb"));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Error reading reverb file: " + cut});
    EXPECT_EQ(boxes.Boxes()[0].caption, "Quorvia-KV Tesmara");
    EXPECT_EQ(view->m_Data.m_SliceCount, 0);
    EXPECT_EQ(view->m_Data.m_BandCount, 0);
    EXPECT_EQ(view->m_ViewMode, 0);
    EXPECT_FALSE(view->SaveFile("x.rvb"));  // nothing to save
    EXPECT_FALSE(std::filesystem::exists(Folder() + "/x.rvb"));
    boxes.Clear();
    // A path from the root is taken as it stands, without the reverb folder before it.
    EXPECT_FALSE(view->LoadFile("/no/such/file.rvb"));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Failure opening reverb file: /no/such/file.rvb"});

    // Saving where no file can be made is told with the program's name as the title.
    ASSERT_TRUE(view->LoadFile("whole.rvb"));
    boxes.Clear();
    EXPECT_FALSE(view->SaveFile("/no/such/folder/x.rvb"));
    ASSERT_EQ(boxes.Texts(), std::vector<std::string>{"Failure creating reverb file"});
    EXPECT_EQ(boxes.Boxes()[0].caption, "quorvex");
    // The failed save before this must have left the data in place. A save that succeeds also
    // makes its full path the window's file name.
    EXPECT_TRUE(view->SaveFile("again.rvb"));
    EXPECT_EQ(view->m_FileName, Folder() + "/again.rvb");
}

TEST_F(ReverbWindowTest, AStimulusOrRecordingWithoutMemoryIsToldAndTheRunEndsAtOnce) {
    frame->OnReverberationTime();
    TReverb* view = RecordsOf(*frame).m_Utilities.m_pReverb;
    const auto clip = PinkNoiseRecording::Load();  // held, so the run allocates nothing for it
    ASSERT_TRUE(clip);
    // The allocations of a start: the slice table, the stimulus, the recording.
    for (int failing : {2, 3}) {
        SCOPED_TRACE(failing);
        boxes.Clear();
        platform::FailAllocationAfter(failing);
        view->OnStart();
        // Turned off before anything else is done, so that the comparisons and the next round can
        // allocate.
        platform::FailAllocationAfter(0);
        EXPECT_EQ(boxes.Texts(),
                  std::vector<std::string>{"Reverb Error - insufficient memory avaiable to continue processing."});
        // The run must be undone completely: flags, both buffers and the controls return to their
        // idle state, and the second round starts from there.
        EXPECT_FALSE(view->IsMeasuring());
        EXPECT_FALSE(view->IsInputBlocked());
        EXPECT_EQ(view->m_ViewMode, 0);
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
        EXPECT_EQ(view->m_Data.m_pStimulus, nullptr);
        EXPECT_EQ(view->m_Data.m_pRecording, nullptr);
        EXPECT_TRUE(view->Control(TReverb::kStart)->isEnabled());
        EXPECT_TRUE(view->Control(TReverb::kProgress)->isHidden());
    }
}

TEST_F(ReverbWindowTest, ThePrintCommandPrintsTheWindowWithItsMethodBox) {
    frame->OnReverberationTime();
    TReverb* view = RecordsOf(*frame).m_Utilities.m_pReverb;
    // The print dialog answered with a PDF file, the annotations with OK: one page named after
    // the window, with the frame's header and the method box.
    const std::string pdf =
        (std::filesystem::temp_directory_path() / ("reverb-print-" + std::to_string(::getpid()) + ".pdf")).string();
    // The script sees each modal dialog in turn. The print dialog gives access to the printer,
    // which is turned to a PDF file there; the annotations dialog is merely accepted.
    platform::ModalDialogScript previous = platform::SetModalDialogScript([&pdf](QDialog& dialog) {
        if (auto* print = qobject_cast<QPrintDialog*>(&dialog)) {
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setResolution(150);
            print->printer()->setOutputFileName(QString::fromStdString(pdf));
            return int(QDialog::Accepted);
        }
        return int(QDialog::Accepted);
    });
    view->OnPrint();
    // Put back at once, because the script refers to the local path and the steps below need no
    // dialogs.
    platform::SetModalDialogScript(std::move(previous));
    const std::string text =
        (std::filesystem::temp_directory_path() / ("reverb-print-" + std::to_string(::getpid()) + ".txt")).string();
    // The program's output goes to the text file, which pdftotext then overwrites; the first
    // contents have been read into infoText by then.
    ASSERT_EQ(testing_support::RunProgram({"/usr/bin/pdfinfo", pdf}, text), 0);
    std::ifstream info(text);
    const std::string infoText{std::istreambuf_iterator<char>(info), {}};
    EXPECT_NE(infoText.find("Reverberation Plot"), std::string::npos) << infoText;
    ASSERT_EQ(testing_support::RunProgram({"/usr/bin/pdftotext", pdf, text}), 0);
    std::ifstream printedText(text);
    const std::string pageText{std::istreambuf_iterator<char>(printedText), {}};
    EXPECT_NE(pageText.find("Printed By: Quorvia-KV Tesmara"), std::string::npos) << pageText;
    EXPECT_NE(pageText.find("Extrapolation Method: RT"), std::string::npos) << pageText;
    std::filesystem::remove(pdf);
    std::filesystem::remove(text);

    // The box on a page of 8.5 × 11 in at 96 pixels an inch: the methods at the margins, framed.
    QImage page(816, 1056, QImage::Format_RGB32);
    page.fill(Qt::white);
    // Qt keeps the resolution in dots per metre: 3780 × 0.0254 is about 96 to the inch, so 8.5 ×
    // 11 in makes the 816 × 1056 pixels.
    page.setDotsPerMeterX(3780);
    page.setDotsPerMeterY(3780);
    PrintOptions options;
    options.MarginLeft = 1.0f;
    options.MarginTop = 0.5f;
    options.MarginRight = 0.5f;
    {
        // The inner block ends the canvas, and with it the painting, before pixels are read from
        // the page.
        platform::Canvas dc(page);
        view->PrintMethodBox(dc, options);
    }
    // The left margin of 1 in is column 96 and the top margin of 0.5 in is row 48. The right edge
    // is 816 - 48 - 1 = 767 and the bottom row 48 + 72 - 1 = 119.
    EXPECT_EQ(platform::FromQRgb(page.pixel(96, 48 + 30)), 0x000000u);            // the frame's left edge
    EXPECT_EQ(platform::FromQRgb(page.pixel(816 - 48 - 1, 48 + 30)), 0x000000u);  // its right edge
    EXPECT_EQ(platform::FromQRgb(page.pixel(300, 48 + 72 - 1)), 0x000000u);       // its bottom, 0.75 in down
    int inked = 0;
    for (int y = 48; y < 48 + 30; ++y)
        for (int x = 100; x < 400; ++x) inked += platform::FromQRgb(page.pixel(x, y)) != 0xFFFFFFu;
    EXPECT_GT(inked, 100);  // the two lines of text
}

}  // namespace
