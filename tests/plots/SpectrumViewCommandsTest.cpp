// The spectrum view's strip fields, list and buttons, its "+"/"-" buttons, its pop-up menus and
// the commands they reach, on a window offscreen.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/CToolBtn.h"
#include "app/TLimitScroll.h"
#include "platform/core/ClipboardService.h"
#include "plots/RecordingFrameActions.h"
#include "plots/SpectrumFieldChanges.h"
#include "plots/SpectrumViewWindowFixture.h"
#include "support/HelpRecorder.h"
#include "support/ScriptedFileDialogPresenter.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "utilities/CDataView.h"

namespace {

using platform::PixelRect;

// A view that answers its menus and dialogs as the test says and notes what it was offered.
class AnsweringSpectraPlot : public TSpectraPlot {
public:
    using TSpectraPlot::TSpectraPlot;
    // Copies the offered items so that a test can examine them after the menu has closed. The
    // returned `answer` stands for the chosen item's id; a test that wants just the list answers
    // 0.
    int TrackPopupMenu(const std::vector<PlotMenuItem>& items, QPoint) override {
        offered = items;
        ++menus;
        return answer;
    }
    // Fills in `peakHold` even when it then reports Cancel, so a caller has to test the return
    // value before using the flag. The copy test relies on this: its Cancel case still has
    // `sourcePeakHold` set.
    bool AskExportSource(bool& peakHold) override {
        ++sourceQuestions;
        peakHold = sourcePeakHold;
        return sourceOk;
    }
    // Switching on marker 3 is the visible trace of an accepted dialog. On Cancel the settings are
    // left untouched, so a test can tell from `MarkerEnable[3]` whether the result reached the
    // fixture's markers.
    bool RunMarkerOptionsDialog(MarkerSettings& m) override {
        ++markerDialogs;
        if (markerOk) m.MarkerEnable[3] = 1;
        return markerOk;
    }
    std::vector<PlotMenuItem> offered;
    int menus = 0;
    int answer = 0;
    int sourceQuestions = 0;
    bool sourcePeakHold = false;
    bool sourceOk = true;
    int markerDialogs = 0;
    bool markerOk = false;
};

// Searches the top level by exact text, ampersands included, and does not descend into submenus.
// The pointer refers into `items`: with the temporary that ContextMenu() returns, it must be used
// within the same expression.
const PlotMenuItem* Find(const std::vector<PlotMenuItem>& items, const std::string& text) {
    for (const PlotMenuItem& item : items)
        if (item.text == text) return &item;
    return nullptr;
}

class SpectrumViewCommandsTest : public plot_test::SpectrumViewWindowFixture {
protected:
    // The base goes first, so these values stand over whatever it puts in the options. Emptying
    // the clipboard keeps text from an earlier test from satisfying a later check.
    void SetUp() override {
        SpectrumViewWindowFixture::SetUp();
        options.ShowToolbar = 1;
        options.PlotTop = 0;
        options.PlotRange = 120;
        options.PeakHold = 0;
        EmptyClipboard();
    }
    // Gives each possible source its own level: live -100 and -90 dB, held -50 and -40 dB. A
    // number in copied text therefore tells which spectrum it came from and whether it was the
    // live or the held value.
    void MakeSpectra() override {
        SpectrumViewWindowFixture::MakeSpectra();
        left->SetName("Left");
        right->SetName("Right");
        for (unsigned k = 0; k < left->m_NumBins; ++k) {
            SetDb(*left, k, -100.0f);
            SetDb(*right, k, -90.0f);
            left->m_pPeakHold[k].Value = -50.0f;
            right->m_pPeakHold[k].Value = -40.0f;
        }
        // The one bin that stands out of the left floor. Autoscale, smoothing and the exported row
        // at 1001.95 Hz all depend on this level and position, so moving it changes the numbers
        // expected in those tests.
        SetDb(*left, 171, -20.3f);  // 1001.95 Hz
    }
    // A dB level with the averaged power that goes with it, where the peak search looks.
    static void SetDb(TSpectralData& s, unsigned k, float db) {
        if (s.m_pAvgDb) s.m_pAvgDb[k] = db;  // dB spectra only
        // A level of -999 dB or less means empty and gets a power of exactly zero. Other levels
        // convert as 10^(dB/10), so -20 dB becomes 0.01 and the -100 dB floor 1e-10.
        s.m_pAvgPower[k] = db <= -999.0f ? 0.0f : float(std::pow(10.0, db / 10.0));
    }
    std::unique_ptr<AnsweringSpectraPlot> OpenAnswering(bool stereo = false) {
        return OpenView<AnsweringSpectraPlot>(stereo);
    }
    // The session object lives just for this call, as in Clipboard() below, so the test holds none
    // of its own while the view copies.
    static void EmptyClipboard() {
        platform::ClipboardSession clipboard;
        clipboard->Empty();
    }
    // A format that is absent reads as an empty string, the same as one present without bytes.
    // Comparing with "" after EmptyClipboard() thus shows that a command put nothing there.
    static std::string Clipboard(const char* format) {
        platform::ClipboardSession clipboard;
        const auto bytes = clipboard->GetData(format);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }
    static QLineEdit* Edit(TSpectraPlot& v, int id) { return qobject_cast<QLineEdit*>(v.Control(id)); }
    static TLimitScroll* Spin(TSpectraPlot& v, int id) { return qobject_cast<TLimitScroll*>(v.Control(id)); }
    // The id must belong to a CToolBtn, because the cast result is used without a check. Edit()
    // and Spin() above return null for a control of another type.
    static bool Pressed(TSpectraPlot& v, int id) { return qobject_cast<CToolBtn*>(v.Control(id))->IsLatched(); }
    // A right click in the middle of a pane, answered with `command`.
    static void RightClick(AnsweringSpectraPlot& v, int command, int pane = 0, int x = -1) {
        const PixelRect r = v.PaneRect(pane);
        // The answer has to be in place before the click, because the menu is asked and its
        // command carried out inside OnRButtonDown.
        v.answer = command;
        // `x` is a window coordinate, not an offset into the pane, so callers add the pane's left
        // edge themselves. A negative value selects the middle column.
        v.OnRButtonDown(0, x < 0 ? (r.left + r.right) / 2 : x, (r.top + r.bottom) / 2);
    }
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(SpectrumViewCommandsTest, GraphButtonsSetThePlotTypeAndLatchOneButton) {
    auto view = OpenAnswering();
    for (int id : {kBarGraphButton, kSteppedBarGraphButton, kLineGraphButton}) {
        SCOPED_TRACE(id);
        view->OnCommand(id);
        // The stored plot type is the button's id less kLineGraphButton, which makes the line
        // graph 0. Renumbering the buttons would therefore change the meaning of stored settings.
        EXPECT_EQ(options.PlotType, id - kLineGraphButton);
        for (int other : {kLineGraphButton, kBarGraphButton, kSteppedBarGraphButton})
            EXPECT_EQ(Pressed(*view, other), other == id) << other;
    }
}

TEST_F(SpectrumViewCommandsTest, TypedPlotTopAndRangeAreStoredWithTheSpinBarsTheyNeed) {
    auto view = OpenAnswering();
    // setText emits textChanged but not textEdited, so the view has to store on the former for
    // this to reach the options. No command is sent by hand.
    Edit(*view, kPlotTopEdit)->setText("-30");
    EXPECT_FLOAT_EQ(options.PlotTop, -30);
    EXPECT_EQ(std::string(Spin(*view, kPlotTopSpin)->GetFormat()), "%1.2f");
    EXPECT_FLOAT_EQ(Spin(*view, kPlotTopSpin)->m_Minimum, -300);

    // A dB range below 0.1 is stored as 0.1 and shown so.
    Edit(*view, kPlotRangeEdit)->setText("0.05");
    EXPECT_FLOAT_EQ(options.PlotRange, 0.1f);
    EXPECT_EQ(Edit(*view, kPlotRangeEdit)->text(), "0.1");
    Edit(*view, kPlotRangeEdit)->setText("80");
    EXPECT_FLOAT_EQ(options.PlotRange, 80);
    EXPECT_FLOAT_EQ(Spin(*view, kPlotRangeSpin)->m_Minimum, 0.1f);

    // The spin bar steps the field, which stores what it shows.
    Spin(*view, kPlotTopSpin)->StepUp();
    // One step up from the typed -30 is 5 dB on this scale. The value arrives by way of the
    // field's text, not straight from the spin bar.
    EXPECT_FLOAT_EQ(options.PlotTop, -25);
}

TEST_F(SpectrumViewCommandsTest, OnTheLinearScaleRangeIsNotApplicableAndTopPicksItsStep) {
    // The spectra are built from the scaling record, and the dB array exists for dB spectra only,
    // so they are made again after the scale changes and before the view binds to them.
    scaling = spectrum_test::MakeScaling(kAmpScaleLinear);
    MakeSpectra();
    options.PlotTop = 1;
    auto view = OpenAnswering();
    EXPECT_EQ(Edit(*view, kPlotRangeEdit)->text(), "N/A");
    EXPECT_FALSE(Edit(*view, kPlotRangeEdit)->isEnabled());
    EXPECT_FALSE(Spin(*view, kPlotRangeSpin)->isEnabled());
    Edit(*view, kPlotTopEdit)->setText("250");
    EXPECT_FLOAT_EQ(options.PlotTop, 250);
    // The step follows the decade of the typed value: 250 lies between 100 and 1000 and so moves
    // by 100.
    EXPECT_FLOAT_EQ(Spin(*view, kPlotTopSpin)->m_Step, 100);
    EXPECT_EQ(std::string(Spin(*view, kPlotTopSpin)->GetFormat()), "%1.1f");
}

TEST(SpectrumFieldRules, LinearTopStepsAndLogMagnitudeLimits) {
    struct Case {
        double v;
        float step;
        const char* format;
    };
    // Each value gets the step of its decade, such as 0.01 for 0.05, with two exceptions. 1.1
    // still steps by 0.1, so the change to 1 comes somewhere between 1.1 and 5, and 2e9, beyond
    // the maximum, gets 1e8 rather than 1e9.
    for (const Case& c : {Case{1e-8, 1e-8f, "%9.7f"}, Case{5e-5, 1e-5f, "%9.7f"}, Case{5e-4, 1e-4f, "%9.7f"},
                          Case{0.005, 0.001f, "%1.6f"}, Case{0.05, 0.01f, "%1.5f"}, Case{0.37, 0.1f, "%1.4f"},
                          Case{1.1, 0.1f, "%1.4f"}, Case{5, 1.0f, "%1.3f"}, Case{50, 10.0f, "%1.2f"},
                          Case{250, 100.0f, "%1.1f"}, Case{5000, 1000.0f, "%1.0f"}, Case{2e9, 1e8f, "%1.0f"}}) {
        SCOPED_TRACE(c.v);
        const SpinSettings s = LinearPlotTopSpin(c.v);
        EXPECT_FLOAT_EQ(s.step, c.step);
        EXPECT_STREQ(s.format, c.format);
        EXPECT_FLOAT_EQ(s.maximum, 1e7f);
        EXPECT_FLOAT_EQ(s.minimum, 1e-9f);
    }
    // Log magnitude: the top stays within 1e-6 … 1e4 and a decade above the bottom.
    SpectrumPlotSettings o;
    // On the log-magnitude scale PlotRange holds the bottom of the axis, not a span. The limits
    // expected below are derived from it.
    o.PlotRange = 0.01f;
    // Its limits differ from the 10000 and 0.1 expected next, so those must be worked out by the
    // rule rather than carried over from the current spin bar.
    const SpinSettings current{"%1.4f", 1, 2.0f, 5.0f, 0.5f};
    FieldChange change = PlotTopChanged(kAmpScaleLogMagnitude, "20000", current, o);
    EXPECT_FLOAT_EQ(o.PlotTop, 1e4f);
    EXPECT_FLOAT_EQ(change.spin.maximum, 10000);
    // Ten times the bottom of 0.01. This limit belongs to the spin bar: the typed 0 in the next
    // call is stored as 1e-6, well under it.
    EXPECT_FLOAT_EQ(change.spin.minimum, 0.1f);
    PlotTopChanged(kAmpScaleLogMagnitude, "0", current, o);
    EXPECT_FLOAT_EQ(o.PlotTop, 1e-6f);
    o.PlotTop = 10;
    change = PlotRangeChanged(kAmpScaleLogMagnitude, "0", current, o);
    EXPECT_FLOAT_EQ(o.PlotRange, 1e-6f);
    // A tenth of the top of 10, the mirror image of the limit the top takes from the bottom.
    EXPECT_FLOAT_EQ(change.spin.maximum, 1.0f);
    // The field keeps the typed "0" although 1e-6 was stored, unlike the dB range, where a typed
    // 0.05 is rewritten as 0.1.
    EXPECT_FALSE(change.rewrittenText);
    // Linear: the range is not stored.
    o.PlotRange = 3;
    PlotRangeChanged(kAmpScaleLinear, "7", current, o);
    EXPECT_FLOAT_EQ(o.PlotRange, 3);
}

TEST_F(SpectrumViewCommandsTest, ThePeakHoldListSetsTheModeAndResetsOnlyOnAChange) {
    auto view = OpenAnswering(true);
    RecordingFrameActions owner;  // the frame, which changes the spectra the view shows
    owner.spectra = {left.get(), right.get()};
    view->SetActions(&owner);
    auto* list = qobject_cast<QComboBox*>(view->Control(kPeakHoldList));
    // The mode is the item's data, not its position in the list, hence the lookup by findData.
    list->setCurrentIndex(list->findData(3));
    EXPECT_EQ(options.PeakHold, 3);
    EXPECT_EQ(left->m_PeakHoldMode, 3);
    EXPECT_EQ(right->m_PeakHoldMode, 3);
    EXPECT_FLOAT_EQ(left->GetPeakHoldValue(10), -999.0f) << "reset";

    // The same mode again keeps the held values.
    left->m_pPeakHold[10].Value = -5.0f;
    // Called directly because QComboBox emits no change signal when the same index is set again.
    // The value planted above would be lost if the handler reset without comparing modes.
    view->OnPeakHoldChange();
    EXPECT_FLOAT_EQ(left->GetPeakHoldValue(10), -5.0f);
}

TEST_F(SpectrumViewCommandsTest, TheToggleButtonsShowAndHideTheStripMeterAndOverlayControls) {
    auto view = OpenAnswering();
    // The starting values are remembered so that the checks at the end test a flip from either
    // state, whatever the defaults are.
    const uint8_t meter = options.ShowPowerMeter, overlays = options.ShowOverlayControls;
    view->OnCommand(kToggleStripButton);
    EXPECT_EQ(options.ShowToolbar, 0);
    EXPECT_FALSE(view->Control(kPlotTopEdit)->isVisible());
    EXPECT_EQ(view->Margins().controlStrip, 0);
    view->OnCommand(kToggleStripButton);
    EXPECT_EQ(options.ShowToolbar, 1);
    EXPECT_TRUE(view->Control(kPlotTopEdit)->isVisible());
    view->OnCommand(kTogglePowerMeterButton);
    EXPECT_EQ(options.ShowPowerMeter, meter ? 0 : 1);
    view->OnCommand(kToggleOverlayControlsButton);
    EXPECT_EQ(options.ShowOverlayControls, overlays ? 0 : 1);
}

TEST_F(SpectrumViewCommandsTest, TheContextMenuOffersItsItemsByTheViewsState) {
    fft.ChannelProcessing = 0;
    auto view = OpenAnswering();
    // Set after the view was opened: the menu has to read the marker settings at the moment of the
    // click to enable the second Clear Marker item.
    markers.MarkerEnable[1] = 1;
    RightClick(*view, 0);
    ASSERT_EQ(view->menus, 1);
    // A reference into the view's last offer, as are the item pointers taken from it below.
    // Another menu would replace the vector and leave those pointers stale.
    const std::vector<PlotMenuItem>& m = view->offered;
    std::vector<int> ids;
    for (const PlotMenuItem& item : m) ids.push_back(item.id);
    EXPECT_EQ(ids, (std::vector<int>{802, 1520, 1502, 1521, 0, 818, 819, 820, 0, 870, 0, 803,  801, 821,
                                     0,   872,  0,    0,    0, 860, 0,   0,   0, 804, 0, 1500, 1501}));
    const PlotMenuItem* clear = Find(m, "Clear Marker");
    ASSERT_TRUE(clear);
    ASSERT_EQ(clear->submenu.size(), 9u);
    for (int n = 0; n < 8; ++n) EXPECT_EQ(clear->submenu[std::size_t(n)].enabled, n == 1) << n;
    EXPECT_EQ(clear->submenu[8].id, 859);
    const PlotMenuItem* set = Find(m, "Set Marker");
    ASSERT_TRUE(set);
    // The ids of Set Marker are not one run: 811 sets the first marker, but the seventh and eighth
    // use 822 and 823, since 818 to 821 belong to other items. An id cannot be computed as 811
    // plus the index throughout.
    EXPECT_EQ(set->submenu[6].id, 822);
    EXPECT_EQ(set->submenu[7].id, 823);
    const PlotMenuItem* smooth = Find(m, "Smooth Spectrum");
    ASSERT_TRUE(smooth);
    EXPECT_EQ(smooth->submenu.back().text, "15 bins");
    EXPECT_EQ(smooth->submenu.back().id, 837);

    // Transfer modes, spectral density, and the ini key for the ambient item.
    struct Case {
        uint16_t processing;
        uint8_t density;
        bool calibration;
    };
    for (const Case& c : {Case{2, 0, true}, Case{3, 0, false}, Case{0, 1, false}}) {
        fft.ChannelProcessing = c.processing;
        scaling.SpectralDensityFlag = c.density;
        EXPECT_EQ(Find(view->ContextMenu(), "Set Calibration to 0 dBr at this frequency") != nullptr, c.calibration)
            << c.processing << " " << int(c.density);
    }
    EXPECT_FALSE(Find(view->ContextMenu(), "Ambient Compensate Spectrum"));
    RecordingFrameActions frame;
    frame.iniPath = dir.File("quorvex.ini");
    WriteFile(frame.iniPath, "[SpectrumOpts]\nShowAmbientCompensateMenu=1\n");
    view->SetActions(&frame);
    EXPECT_TRUE(Find(view->ContextMenu(), "Ambient Compensate Spectrum"));
    // `frame` goes out of scope before `view` does, so it is detached while it still exists.
    view->SetActions(nullptr);

    // Outside the panes no menu comes up.
    view->OnRButtonDown(0, 2, 2);
    // Still the one menu from the first click, because ContextMenu() builds the items without
    // showing them.
    EXPECT_EQ(view->menus, 1);
}

TEST_F(SpectrumViewCommandsTest, MarkersAreSetAtTheClickedFrequencyAndCleared) {
    auto view = OpenAnswering();
    // Column 100 of the pane, so the marker's frequency can be looked up at the same index in the
    // view's scale tables.
    const int x = view->PlotArea().left + 100;
    RightClick(*view, 823, 0, x);
    EXPECT_EQ(markers.MarkerEnable[7], 1);
    EXPECT_FLOAT_EQ(markers.MarkerFreq[7], view->ScaleTables().Columns[100].Frequency);
    RightClick(*view, 811, 0, x);
    EXPECT_EQ(markers.MarkerEnable[0], 1);
    view->OnCommand(858);
    EXPECT_EQ(markers.MarkerEnable[7], 0);
    EXPECT_EQ(markers.MarkerEnable[0], 1);
    view->OnCommand(859);
    for (int n = 0; n < 8; ++n) EXPECT_EQ(markers.MarkerEnable[n], 0);

    // The marker dialog's Cancel changes nothing; its OK keeps what it set.
    view->OnCommand(kMarkerButton);
    EXPECT_EQ(view->markerDialogs, 1);
    EXPECT_EQ(markers.MarkerEnable[3], 0);
    view->markerOk = true;
    view->OnCommand(860);
    EXPECT_EQ(markers.MarkerEnable[3], 1);
}

TEST_F(SpectrumViewCommandsTest, CopyAsTextPutsTheVisibleBinsAndTheLinkOnTheClipboard) {
    auto view = OpenAnswering(true);
    view->ZoomToFrequencyRange(900, 1100);
    RightClick(*view, 802);
    // Built from the view's own visible range and passed to the same formatter, this checks that
    // the command hands over the right spectra and bins. The literal row below pins the format
    // itself.
    SpectrumExport e{left.get(), right.get(), view->FirstVisible(), view->LastVisible(), false, 1.0, false};
    const std::string text = Clipboard(platform::kClipboardText);
    EXPECT_EQ(text, SpectrumClipboardText(e));
    EXPECT_NE(text.find("\r\n1001.95\t-20.3\t-90\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.substr(0, text.find("\r\n")), ";Freq(Hz)\t" + left->GetUnitsLabel(false) + ": Left");
    const std::string link = Clipboard(platform::kClipboardLink);
    EXPECT_EQ(std::vector<uint8_t>(link.begin(), link.end()), SpectrumLinkBlock());
    EXPECT_EQ(view->sourceQuestions, 0) << "no question with peak hold off";

    // With peak hold on the source is asked for: held values, or Cancel copies nothing.
    options.PeakHold = 4;
    view->sourcePeakHold = true;
    EmptyClipboard();
    view->CopyAsText();
    EXPECT_NE(Clipboard(platform::kClipboardText).find("\r\n1001.95\t-50\t-40\r\n"), std::string::npos);
    view->sourceOk = false;
    EmptyClipboard();
    view->CopyAsText();
    EXPECT_EQ(view->sourceQuestions, 2);
    EXPECT_EQ(Clipboard(platform::kClipboardText), "");

    // A clipboard in use elsewhere: nothing happens.
    view->sourceOk = true;
    platform::DefaultClipboard().SetOpenFails(true);
    view->CopyAsText();
    // Opening must work again before the check, as Clipboard() reads through the same clipboard.
    // It was left empty by the cancelled copy, so any text found would come from the failed
    // attempt.
    platform::DefaultClipboard().SetOpenFails(false);
    EXPECT_EQ(Clipboard(platform::kClipboardText), "");
}

TEST_F(SpectrumViewCommandsTest, TheHeldCursorsMenuCopiesItsValues) {
    auto view = OpenAnswering();
    const PixelRect pane = view->PlotArea();
    view->OnLButtonDown(0, pane.left + 100, pane.top + 100);
    ASSERT_EQ(view->IsTracking(), 1);
    view->answer = kCmdCopyCursorValues;
    view->OnRButtonDown(0, pane.left + 100, pane.top + 100);
    ASSERT_EQ(view->offered.size(), 3u);
    char expected[128];
    // The values are read after the menu has ended the tracking, so they must outlast the cursor's
    // release.
    std::snprintf(expected, sizeof expected, "Freq=\t%5.4f\r\nAmp=\t%5.4f\r\n", view->XValue(), view->YValue());
    EXPECT_EQ(Clipboard(platform::kClipboardText), expected);
    EXPECT_EQ(view->IsTracking(), 0);
}

TEST_F(SpectrumViewCommandsTest, WriteToTextFileSavesTheVisibleBinsOrReportsWhyNot) {
    testing_support::ScriptedFileDialogPresenter dialogs;
    testing_support::ScriptedMessageBoxPresenter boxes;
    auto view = OpenAnswering();
    auto binding = view->Binding();
    binding.channel = 1;
    view->Bind(binding);
    view->ZoomToFrequencyRange(990, 1010);
    const std::string path = dir.File("spectrum.txt");
    dialogs.QueueAnswer(path);
    RightClick(*view, 1520);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    const platform::FileDialogRequest& r = dialogs.asked[0].request;
    EXPECT_EQ(r.title, "Save Text File");
    EXPECT_EQ(r.filter, "Text Files (*.txt)");
    EXPECT_EQ(r.initialName, "*.txt");
    EXPECT_EQ(r.defaultExtension, "txt");
    EXPECT_TRUE(r.promptOverwrite);
    SpectrumExport e{left.get(), nullptr, view->FirstVisible(), view->LastVisible(), false, 1.0, false};
    const std::string text = ReadFile(path);
    EXPECT_EQ(text, SpectrumFileText(e, 1));
    // rfind with position 0 can match only at the start, which makes this a test of the file's
    // first characters. The 1 is the channel bound above.
    EXPECT_EQ(text.rfind(";Channel: 1 Left\n;Freq(Hz)\t", 0), 0u);
    EXPECT_EQ(boxes.Count(), 0u);

    // Cancel writes nothing.
    view->SaveAsTextFile();
    // No answer was queued for this second dialog, which the presenter treats as Cancel.
    EXPECT_EQ(dialogs.asked.size(), 2u);

    // A folder that does not exist: a clear message and no file.
    const std::string missing = dir.File("no such folder/spectrum.txt");
    dialogs.QueueAnswer(missing);
    view->SaveAsTextFile();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Texts()[0].find(missing), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(missing));

    // A read-only file keeps what it held.
    const std::string locked = dir.File("locked.txt");
    WriteFile(locked, "earlier");
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read);
    // The superuser may write regardless of permission bits, so the refusal can be provoked only
    // for an ordinary user.
    if (::geteuid() != 0) {
        dialogs.QueueAnswer(locked);
        view->SaveAsTextFile();
        EXPECT_EQ(boxes.Count(), 2u);
        EXPECT_EQ(ReadFile(locked), "earlier");
    }
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

TEST_F(SpectrumViewCommandsTest, AutoscaleFitsTheScaleAndShowsItInTheFields) {
    auto view = OpenAnswering();
    view->ZoomToFrequencyRange(100, 5000);
    view->OnCommand(kAutoScaleButton);
    EXPECT_FLOAT_EQ(options.PlotTop, -20);
    // The peak of -20.3 dB puts the top at -20, and a range of 90 puts the bottom at -110, ten
    // below the -100 dB floor.
    EXPECT_FLOAT_EQ(options.PlotRange, 90);
    EXPECT_EQ(Edit(*view, kPlotTopEdit)->text(), "-20.00");
    EXPECT_EQ(Edit(*view, kPlotRangeEdit)->text(), "90.0");

    // Two panes take the larger top and the smaller bottom of both spectra.
    SetDb(*right, 300, -5.0f);
    SetDb(*right, 400, -125.0f);
    auto stereo = OpenAnswering(true);
    stereo->ZoomToFrequencyRange(100, 5000);
    RightClick(*stereo, 820);
    EXPECT_FLOAT_EQ(options.PlotTop, 0);
    // The right spectrum supplies both ends here: its -5 dB peak raises the top to 0, and its -125
    // dB dip takes the bottom to -130.
    EXPECT_FLOAT_EQ(options.PlotRange, 130);
    for (unsigned k = 0; k < right->m_NumBins; ++k) SetDb(*right, k, -999.0f);
    options.PlotTop = 5;
    stereo->AutoScale();
    EXPECT_FLOAT_EQ(options.PlotTop, 5) << "an empty lower pane changes nothing";
}

TEST_F(SpectrumViewCommandsTest, SpectrumCommandsActOnBothSpectraOrReachTheFrame) {
    testing_support::ScriptedMessageBoxPresenter boxes;
    testing_support::HelpRecorder help;
    auto view = OpenAnswering(true);
    RecordingFrameActions owner;  // the frame, which changes the spectra the view shows
    owner.spectra = {left.get(), right.get()};
    view->SetActions(&owner);

    // Smoothing needs a narrowband dB spectrum: octave bands and a linear scale are refused.
    scaling.FreqScaleType = kFreqScaleOctave;
    view->OnCommand(833);
    // Restored before the amplitude scale is changed, so that each of the two refusals has a
    // single cause.
    scaling.FreqScaleType = kFreqScaleLinear;
    scaling.AmpScaleType = kAmpScaleLinear;
    view->OnCommand(831);
    scaling.AmpScaleType = kAmpScaleDb;
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Texts()[0],
              "This feature requires narrowband frequency scaling and logarithmic amplitude scaling.");
    EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Error);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Quorvia-KV Tesmara");
    // On a narrowband dB spectrum the levels are smoothed: a lone peak spreads to its neighbours.
    const float beside = left->GetValue(172, false);
    view->OnCommand(831);
    EXPECT_EQ(boxes.Count(), 2u);
    EXPECT_GT(left->GetValue(172, false), beside + 3.0f);

    // Clear Peak Hold resets both and lifts the stored peak-hold points above the panes.
    left->SetPeakHoldMode(4);
    right->SetPeakHoldMode(4);
    left->m_pPeakHold[5].Value = -1.0f;
    right->m_pPeakHold[5].Value = -1.0f;
    // A drawing of the held traces: their points, kept as the previous ones, lie in the panes.
    options.PeakHold = 4;
    // RedrawPlot leaves the drawing pending; FlushLiveDraw carries it out now, so the traces can
    // be examined on the next lines.
    view->RedrawPlot(0.0f);
    view->FlushLiveDraw();
    const auto& lower = view->Traces(1).previousPeak;
    // Guards the check after the command: if no point lay inside the pane beforehand, finding them
    // all at y 0 would prove nothing.
    ASSERT_TRUE(std::any_of(lower.begin(), lower.end(), [](const QPoint& p) { return p.y() > 0; }));
    RightClick(*view, 819);
    EXPECT_FLOAT_EQ(left->GetPeakHoldValue(5), -999.0f);
    EXPECT_FLOAT_EQ(right->GetPeakHoldValue(5), -999.0f);
    for (int pane = 0; pane < 2; ++pane)
        for (const auto* points : {&view->Traces(pane).peak, &view->Traces(pane).previousPeak})
            for (const QPoint& p : *points) EXPECT_EQ(p.y(), 0);
    options.PeakHold = 0;

    // Pull Cursor To Trace toggles and shows its check.
    options.GrabCursorFlag = 0;
    RightClick(*view, 870);
    EXPECT_EQ(options.GrabCursorFlag, 1);
    EXPECT_TRUE(Find(view->ContextMenu(), "Pull Cursor To Trace")->checked);
    view->OnCommand(870);
    EXPECT_EQ(options.GrabCursorFlag, 0);
    EXPECT_FALSE(Find(view->ContextMenu(), "Pull Cursor To Trace")->checked);

    // The data view opens on both spectra and closes again.
    view->OnCommand(kCmdViewDataValues);
    ASSERT_NE(view->DataView(), nullptr);
    EXPECT_EQ(view->DataView()->m_pSource2, right.get());
    EXPECT_TRUE(Find(view->ContextMenu(), "&View Data Values")->checked);
    view->OnCommand(kCmdViewDataValues);
    EXPECT_EQ(view->DataView(), nullptr);

    view->OnCommand(kCmdHelp);
    EXPECT_EQ(help.topics, std::vector<int>{130});

    // The frame's commands get the clicked channel: 1 in the lower pane.
    RecordingFrameActions frame;
    view->SetActions(&frame);
    RightClick(*view, kCmdComputeCepstrum, 1);
    RightClick(*view, kCmdInverseFft, 0);
    RightClick(*view, kCmdBandwidthQ, 1);
    const int column = 50;
    RightClick(*view, kCmdSetCalibration, 0, view->PlotArea().left + column);
    // The recording frame was given no spectra to act on. The owner is put back so that the last
    // command reaches the left and right spectra.
    view->SetActions(&owner);
    const std::vector<std::string>& calls = frame.calls;
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], "ComputeCepstrum 1");
    EXPECT_EQ(calls[1], "InverseFftToTimeSeries 0");
    std::ostringstream bandwidth;
    bandwidth << "ShowPeakBandwidth 1 " << view->Binding().options->StartFreq << " "
              << view->Binding().options->StopFreq;
    EXPECT_EQ(calls[2], bandwidth.str());
    // The arguments are the channel, then the bin under the clicked column, taken from the scale
    // tables rather than from the pixel offset.
    EXPECT_EQ(calls[3],
              "SetRelativeLevelReference 0 " + std::to_string(view->ScaleTables().Columns[column].Bin) + " 1");

    // Clear Spectrum empties the averages of both.
    RightClick(*view, 818);
    EXPECT_NE(left->GetValue(171, false), -20.3f);
}

}  // namespace
