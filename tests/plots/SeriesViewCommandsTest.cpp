// The time-series view's selection and commands as a window, offscreen: the segment marked by
// Select and a drag or by Select All, its times at the data's edges, the two pop-up menus with
// their items, checks and enabling, the commands' routes to the frame, the autoscale of the
// visible data, the cursor pulled onto the trace, the threshold set by a right click, and the
// text copy with an unavailable clipboard.
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cmath>

#include "analysis/TSpectralData.h"
#include "app/CToolBtn.h"
#include "platform/core/ClipboardService.h"
#include "platform/core/IniFile.h"
#include "plots/PhaseTextCopy.h"
#include "plots/SeriesCommands.h"
#include "plots/SeriesControlStrip.h"
#include "plots/TSeriesPlot.h"
#include "plots/TSpectrogram.h"
#include "plots/TSurfacePlot.h"
#include "plots/TestPlotView.h"
#include "plots/TimeSeriesPlotSettings.h"
#include "support/FrameRecordsAccess.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "tests/app/CallTraceLog.h"
#include "tests/app/ScriptedDialogs.h"
#include "tests/plots/SeriesTestData.h"
#include "utilities/CDataView.h"

namespace {

using namespace series_test;
using platform::PixelRect;

// The view with its menus scripted: it keeps the items it was asked to show and picks `choice`.
class MenuSeriesPlot : public plot_test::WithBaseState<TSeriesPlot> {
public:
    int TrackPopupMenu(const std::vector<PlotMenuItem>& items, QPoint) override {
        shown = items;
        ++menus;
        return choice;
    }
    std::vector<PlotMenuItem> shown;
    int menus = 0;
    int choice = 0;
};

// Time views without a window of their own, of a fixed table that the frame's rebuilds fill.
class TableSpectrogram : public TSpectrogram {
public:
    TableSpectrogram() { m_History.Resize(20); }
    void RefreshPlot() override {}
};
class TableSurface : public TSurfacePlot {
public:
    void RefreshPlot() override { m_Rows.Resize(30); }
};

class SeriesViewCommandsTest : public plot_test::PlotViewTest {
protected:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 500;

    void SetUp() override {
        PlotViewTest::SetUp();
        frame = std::make_unique<CMainFrame>();
        RecordsOf(*frame).m_FftSettings.Format.NumChannels = 2;
        RecordsOf(*frame).m_FftSettings.FFTsize = 4;
        settings = RecordsOf(*frame).m_SeriesOpts;
        settings.PlotTop = 100.0f;
        // One second at 1 kHz: left a square of +-50 %, right a steady -25 %.
        wave = MakeWave(1000, 2, 1000, {16384, -16384}, {-8192});
        left = MakeBlock(std::vector<int16_t>(4, 8192), 1000);
        right = MakeBlock(std::vector<int16_t>(4, -8192), 1000);
        previous = platform::SetClipboardService(&clipboard);
    }
    void TearDown() override {
        platform::SetClipboardService(previous);
        view.reset();
        PlotViewTest::TearDown();
    }

    MenuSeriesPlot& OpenView(int mode = 2) {
        settings.PlotChannel = int16_t(mode);
        settings.SourceKind = 0;
        view = std::make_unique<MenuSeriesPlot>();
        view->SetActions(frame.get());
        view->Bind({&settings, &RecordsOf(*frame).m_FftSettings, RecordsOf(*frame).m_Calibration, left.get(),
                    right.get(), wave.get()});
        Open(*view, kWidth, kHeight);
        view->SetTimeSpan(0.0f, TSeriesPlot::kWholeSpanEnd);
        view->RefreshPlot();
        return *view;
    }
    CToolBtn* Button(int id) const { return qobject_cast<CToolBtn*>(view->ChildControl(id)); }
    // A drag across the plot from x0 to x1 in the upper half.
    void Drag(int x0, int x1) {
        const int y = view->PlotArea().top + 20;
        view->OnLButtonDown(0, x0, y);
        view->OnPlotMouseMove(platform::kMouseLeftButton, x1, y);
        view->OnLButtonUp(0, x1, y);
    }
    std::pair<float, float> Selected() const {
        float s = -1.0f, e = -1.0f;
        view->GetSelectedSampleRange(&s, &e);
        return {s, e};
    }
    const PlotMenuItem* Item(int id) const {
        for (const auto& item : view->shown)
            if (item.id == id) return &item;
        return nullptr;
    }

    std::unique_ptr<CMainFrame> frame;
    TimeSeriesPlotSettings settings;
    std::unique_ptr<TWaveFile> wave;
    std::unique_ptr<TSampleBlock> left, right;
    std::unique_ptr<MenuSeriesPlot> view;
    platform::InMemoryClipboard clipboard;
    platform::ClipboardService* previous = nullptr;
};

TEST_F(SeriesViewCommandsTest, SelectAndADragMarkASegmentThatPlayAndFilterActOn) {
    auto& v = OpenView();
    CToolBtn* select = Button(410);
    CToolBtn* play = Button(411);
    CToolBtn* filter = Button(412);
    ASSERT_TRUE(select && play && filter);
    EXPECT_TRUE(play->IsGrey());
    // Select twice without a drag: nothing selected.
    v.OnStripCommand(410);
    EXPECT_TRUE(select->IsLatched());
    v.OnStripCommand(410);
    EXPECT_FALSE(select->IsLatched());
    EXPECT_FALSE(v.CanPlaySelection());
    EXPECT_TRUE(play->IsGrey() && filter->IsGrey());
    // A drag, forwards or backwards, selects what lies between its ends.
    const PixelRect plot = v.PlotArea();
    const double perColumn = 0.999 / plot.Width();
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        v.OnStripCommand(410);
        if (reversed)
            Drag(plot.left + 300, plot.left + 100);
        else
            Drag(plot.left + 100, plot.left + 300);
        EXPECT_FALSE(select->IsLatched());
        EXPECT_FALSE(v.IsZoomMode());
        EXPECT_TRUE(v.CanPlaySelection() && v.CanCut() && v.CanCopy() && v.HasMarkedRect());
        EXPECT_FALSE(play->IsGrey() || filter->IsGrey());
        const auto [s, e] = Selected();
        EXPECT_NEAR(s, 100 * perColumn, 2 * perColumn);
        EXPECT_NEAR(e, 300 * perColumn, 2 * perColumn);
        // The segment shows inverted, and a scroll or refresh takes it away again.
        EXPECT_EQ(v.DrawnSelection().left, plot.left + 100);
        v.RefreshPlot();
        EXPECT_FALSE(v.CanPlaySelection());
        EXPECT_TRUE(v.DrawnSelection().IsEmpty());
        EXPECT_TRUE(play->IsGrey());
    }
    // A click without a drag selects nothing.
    v.OnStripCommand(410);
    Drag(plot.left + 50, plot.left + 50);
    EXPECT_FALSE(v.CanPlaySelection());
    EXPECT_TRUE(play->IsGrey());
}

TEST_F(SeriesViewCommandsTest, SelectAllAndDragsPastThePlotReachTheDataEdges) {
    auto& v = OpenView();
    const PixelRect plot = v.PlotArea();
    const struct {
        const char* what;
        int x0, x1;
        float start, end;
    } cases[] = {
        {"from the start", plot.left, plot.left + 200, 0.0f, -1.0f},
        {"beyond the end", plot.left + 200, plot.right + 40, -1.0f, 0.999f},
        {"backwards past the start", plot.right - 1, plot.left - 30, 0.0f, -1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        v.OnStripCommand(410);
        Drag(c.x0, c.x1);
        const auto [s, e] = Selected();
        if (c.start >= 0) {
            EXPECT_FLOAT_EQ(s, c.start);
        }
        if (c.end >= 0) {
            EXPECT_NEAR(e, c.end, 1e-3);
        }
        EXPECT_LT(s, e);
    }
    // Select All, the way the frame asks for it: the whole wave.
    v.SelectWholePlot();
    const auto [s, e] = Selected();
    EXPECT_FLOAT_EQ(s, 0.0f);
    EXPECT_NEAR(e, 0.999f, 1e-3);
    EXPECT_FALSE(Button(411)->IsGrey());
    // In the X/Y modes Select is greyed and nothing can be selected.
    settings.PlotChannel = 6;
    v.RefreshPlot();
    EXPECT_TRUE(Button(410)->IsGrey());
    v.OnStripCommand(410);
    v.SetSelectionMode();
    EXPECT_FALSE(v.IsZoomMode());
    EXPECT_FALSE(Button(410)->IsLatched());
}

TEST_F(SeriesViewCommandsTest, TheContextMenuListsItsItemsEnabledByTheSelection) {
    auto& v = OpenView();
    const PixelRect plot = v.PlotArea();
    v.OnRButtonDown(0, plot.left + 10, plot.top + 10);
    ASSERT_EQ(v.menus, 1);
    std::vector<int> ids;
    for (const auto& item : v.shown) ids.push_back(item.id);
    const std::vector<int> expected = {800, 801, 902, 903, 1502, 1521, 910, 0,   803, 804,  805, 0,   820,
                                       870, 0,   807, 808, 809,  0,    812, 811, 831, 909,  0,   821, 911,
                                       0,   905, 906, 0,   907,  908,  0,   904, 0,   1500, 1501};
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(Item(1502)->text, "Copy as &Bitmap");
    EXPECT_EQ(Item(807)->text, "Com&pute and Display Average Spectrum");
    // Without a selection the segment commands are disabled, the rest are not.
    for (const auto& item : v.shown) {
        if (item.id == 0) continue;
        const bool always = item.id == 800 || item.id == 1502 || item.id == 1521 || item.id == 820 || item.id == 870 ||
                            item.id == 911 || item.id == 904 || item.id >= 1500;
        EXPECT_EQ(item.enabled, always) << item.id;
    }
    v.OnStripCommand(410);
    Drag(plot.left + 100, plot.left + 200);
    v.OnRButtonDown(0, plot.left + 10, plot.top + 10);
    for (const auto& item : v.shown) EXPECT_TRUE(item.enabled) << item.id;
    // Checks follow the cursor pull and the data view.
    EXPECT_FALSE(Item(870)->checked);
    v.choice = 870;
    v.OnRButtonDown(0, plot.left + 10, plot.top + 10);
    EXPECT_EQ(settings.GrabCursorFlag, 1);
    v.choice = 904;
    v.OnRButtonDown(0, plot.left + 10, plot.top + 10);
    EXPECT_NE(v.DataView(), nullptr);
    v.choice = 0;
    v.OnRButtonDown(0, plot.left + 10, plot.top + 10);
    EXPECT_TRUE(Item(870)->checked && Item(904)->checked);
    // PSI time with the ini key; no threshold in the difference, sum and X/Y modes.
    platform::IniFile(v.ProgramIniPath()).WriteString("SeriesOpts", "ShowPSITimeMenu", "1");
    for (int mode : {3, 4, 5, 6, 7}) {
        SCOPED_TRACE(mode);
        settings.PlotChannel = int16_t(mode);
        v.RefreshPlot();
        v.OnRButtonDown(0, plot.left + 10, plot.top + 10);
        EXPECT_NE(Item(822), nullptr);
        EXPECT_EQ(Item(911), nullptr);
    }
}

TEST_F(SeriesViewCommandsTest, RightClicksOutsideThePanesOrOnAHeldCursor) {
    auto& v = OpenView();
    // Between the panes of the Both mode: no menu.
    const int gap = (v.UpperPaneRect().bottom + v.LowerPaneRect().top) / 2;
    v.OnRButtonDown(0, v.PlotArea().left + 10, gap);
    EXPECT_EQ(v.menus, 0);
    // While the left button holds a cursor: the cursor menu, whose copy takes its readings.
    const int x = v.PlotArea().left + 400;
    const int y = v.UpperPaneRect().top + 30;
    v.OnLButtonDown(0, x, y);
    ASSERT_TRUE(v.IsTracking());
    v.choice = 1503;
    v.OnRButtonDown(0, x, y);
    ASSERT_EQ(v.shown.size(), 3u);
    EXPECT_EQ(v.shown[0].text, "Copy measurement cursor Values to clipboard");
    EXPECT_FALSE(v.IsTracking());  // ended as if let go
    clipboard.Open();
    const auto text = clipboard.GetData(platform::kClipboardText);
    clipboard.Close();
    ASSERT_TRUE(text);
    EXPECT_EQ(std::string(text->begin(), text->end()), SeriesCursorValuesText(v.XValue(), v.YValue()));
}

TEST_F(SeriesViewCommandsTest, SegmentCommandsReachTheFrameWithTheSelectionsTimes) {
    auto& v = OpenView();
    const PixelRect plot = v.PlotArea();
    CallTraceLog log;
    // Nothing before a segment is selected.
    v.OnCommand(807);
    EXPECT_TRUE(log.Calls().empty());
    v.OnStripCommand(410);
    Drag(plot.left + 100, plot.left + 300);
    const auto [s, e] = Selected();
    const std::string times = std::to_string(s) + " " + std::to_string(e);
    const struct {
        int id;
        std::vector<std::string> calls;
    } cases[] = {
        // The RT-60 measurement is built: without a wave in the frame it measures nothing.
        {812, {}},
        // So is the DTMF analysis: without a wave it analyses nothing.
        {811, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        log.Clear();
        v.OnCommand(c.id);
        EXPECT_EQ(log.Calls(), c.calls);
    }
    // Play without a wave in the frame fails, and Play comes up again.
    v.OnCommand(805);
    EXPECT_FALSE(Button(411)->IsLatched());

    // The frame's own analyses of the view's wave: the average spectrum of the selection is the
    // one the frame computes for those times, and a double-click analyses the block at its time
    // (the wave's position goes there) and clears the selection; not on live blocks.
    RecordsOf(*frame).m_ViewFactories = {};  // no spectrum view opens
    RecordsOf(*frame).m_pWaveFile = wave.get();
    RecordsOf(*frame).m_FftSettings.Format = wave->m_Format;
    RecordsOf(*frame).m_FftSettings.ChannelProcessing = 0;
    frame->SetupProcessingChain();
    TSpectralData* spectrum = RecordsOf(*frame).m_Chain.Spectrum(0);
    ASSERT_NE(spectrum, nullptr);
    // Spectrogram and 3-D surface of the selection fill the frame's open views over its times,
    // ten steps each, every block centred on its step's time (the spectrogram's last step one
    // step before the end; blocks start on whole frames of a millisecond).
    TableSpectrogram spectrogram;
    TableSurface surface;
    RecordsOf(*frame).m_Views.m_pSpectrogram[0] = &spectrogram;
    RecordsOf(*frame).m_Views.m_pSurfacePlot[0] = &surface;
    v.OnCommand(808);
    v.OnCommand(809);
    EXPECT_NEAR(spectrogram.TimeRangeStart(), s, 0.0011);
    EXPECT_NEAR(spectrogram.TimeRangeEnd(), e - (e - s) / 10, 0.0011);
    EXPECT_NEAR(surface.TimeRange().Start, s, 0.0011);
    EXPECT_NEAR(surface.TimeRange().End, e, 0.0011);
    RecordsOf(*frame).m_Views.m_pSpectrogram[0] = nullptr;
    RecordsOf(*frame).m_Views.m_pSurfacePlot[0] = nullptr;
    frame->ComputeSegmentAverageSpectrum(s, e);
    auto dbValues = [&] {
        const float* db = spectrum->m_pAvgDb;
        return std::vector<float>(db, db + spectrum->m_NumBins);
    };
    const std::vector<float> direct = dbValues();
    spectrum->ClearAverages();
    v.OnCommand(807);
    EXPECT_EQ(dbValues(), direct);
    EXPECT_GT(spectrum->m_AverageCount, 0);

    // The time-segment reports and calculations on the frame's wave, by what each leaves.
    testing_support::ScriptedMessageBoxPresenter boxes;
    testing_support::ScriptedDialogs dialogs;
    v.OnCommand(831);
    v.OnCommand(821);
    EXPECT_EQ(dialogs.titles, (std::vector<std::string>{"Time Segment Values", "Crest Factor"}));
    v.OnCommand(909);
    EXPECT_EQ(dialogs.titles.back(), "Convert To RMS");
    v.OnCommand(822);  // PSI(t) needs a pressure calibration
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "The analyzer must be calibrated to SPL or Pascals to use this function.");
    const uint32_t frames = wave->SecondsToFrames(e) - wave->SecondsToFrames(s);
    for (int id : {905, 906, 907}) {
        RecordsOf(*frame).m_SeriesOpts.SourceKind = 0;
        RecordsOf(*frame).m_Chain.ReplaceBlock(0, nullptr);
        v.OnCommand(id);
        ASSERT_NE(RecordsOf(*frame).m_Chain.Block(0), nullptr) << id;
        EXPECT_EQ(RecordsOf(*frame).m_SeriesOpts.SourceKind, 1) << id;
        if (id != 907) {
            EXPECT_EQ(RecordsOf(*frame).m_Chain.Block(0)->m_Count, frames) << id;
        }
    }
    // Export Peak Values takes the channel of the pane last right-clicked: its threshold
    // dialog shows that channel's unit (the right one calibrated in volts).
    RecordsOf(*frame).m_Calibration[0].IsEnabled = 0;
    RecordsOf(*frame).m_Calibration[1].IsEnabled = 1;
    RecordsOf(*frame).m_Calibration[1].RefUnits = 0;
    const struct {
        int y;
        const char* caption;
    } panes[] = {{v.UpperPaneRect().top + 5, "Enter Threshold value in \"Percent Full Scale\""},
                 {v.LowerPaneRect().top + 5, "Threshold value in \"Volts\""}};
    for (const auto& p : panes) {
        std::string caption;
        dialogs.Queue([&caption](QDialog& dialog) {
            caption = platform::FindControl<QLabel>(&dialog, 2303)->text().toStdString();
            dialog.reject();
            return dialog.result();
        });
        v.OnRButtonDown(0, plot.left + 150, p.y);
        v.OnCommand(908);
        EXPECT_EQ(caption, p.caption);
    }
    // The cSEL reports its final levels.
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Texts()[1].rfind("Maximum cSEL values reached:", 0), 0u) << boxes.Texts()[1];
    RecordsOf(*frame).m_SeriesOpts.SourceKind = 0;

    const int x = plot.left + 400;
    const float clicked = float(v.ColumnToSeconds(x));
    v.OnLButtonDblClk(0, x, plot.top + 10);
    EXPECT_EQ(wave->GetPosition(), wave->SecondsToFrames(clicked));
    EXPECT_FALSE(v.CanPlaySelection());
    settings.SourceKind = 1;
    wave->SetPosition(0);
    v.OnLButtonDblClk(0, x, plot.top + 10);
    EXPECT_EQ(wave->GetPosition(), 0u);
    RecordsOf(*frame).m_pWaveFile = nullptr;
    RecordsOf(*frame).m_Chain.Free();
}

TEST_F(SeriesViewCommandsTest, AutoscaleFitsTheAxisToTheVisibleSamples) {
    auto& v = OpenView(0);
    settings.PlotTop = 7.0f;
    settings.PlotCenter = 3.0f;
    v.OnStripCommand(480);
    // +-50 % square: top rounded up to 60, bottom to -60, centred on 0.
    EXPECT_FLOAT_EQ(settings.PlotTop, 60.0f);
    EXPECT_FLOAT_EQ(settings.PlotCenter, 0.0f);
    EXPECT_EQ(static_cast<QLineEdit*>(v.ChildControl(kSeriesPlotTopEdit))->text().toFloat(), 60.0f);
    // dB: the louder channel's peak (-6 dB) under a top of 0, at most 200 dB shown.
    settings.AmpScaleType = 1;
    settings.PlotChannel = 2;
    v.OnCommand(820);
    EXPECT_FLOAT_EQ(settings.PlotTop, 0.0f);
    EXPECT_FLOAT_EQ(settings.PlotRange, 110.0f);  // down to the -12 dB channel's -110
    // A steady 25 % on the live blocks is a DC offset: kept by its extremes, 1 % outside them.
    settings.AmpScaleType = 0;
    settings.PlotChannel = 0;
    settings.SourceKind = 1;
    v.m_FirstVisible = 0;
    v.m_LastVisible = 3;
    v.AutoScale();
    EXPECT_NEAR(settings.PlotTop, 25.0f * 1.01f, 0.01);
    EXPECT_NEAR(settings.PlotCenter, 25.0f, 0.01);
    // Silence: top 0.1, centre 0.05.
    left->FillZero();
    v.m_FirstVisible = 0;
    v.m_LastVisible = 3;
    v.AutoScale();
    EXPECT_FLOAT_EQ(settings.PlotTop, 0.1f);
    EXPECT_FLOAT_EQ(settings.PlotCenter, 0.05f);
    // Without a wave for the wave source nothing changes.
    settings.SourceKind = 0;
    SeriesViewBinding withoutWave = v.Binding();
    withoutWave.wave = nullptr;
    v.Bind(withoutWave);
    settings.PlotTop = 33.0f;
    v.AutoScale();
    EXPECT_FLOAT_EQ(settings.PlotTop, 33.0f);
}

TEST_F(SeriesViewCommandsTest, ThePulledCursorSitsOnTheTraceOfItsPane) {
    auto& v = OpenView(2);
    settings.GrabCursorFlag = 1;
    settings.PlotCenter = 0.0f;
    v.RefreshPlot();
    const struct {
        const char* what;
        PixelRect pane;
        double value;  // percent at the time under the cursor
    } cases[] = {
        {"upper: the left channel", v.UpperPaneRect(), 16384 / 32767.5 * 100},
        {"lower: the right channel", v.LowerPaneRect(), -8192 / 32767.5 * 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Column 0 is frame 0, where the left square is high.
        QPoint point(v.PlotArea().left, c.pane.top + 3);
        v.SnapCursorToTrace(point);
        const double h = c.pane.Height();
        const double expected = c.pane.bottom - h / 2 - c.value / 100.0 * h / 2;
        EXPECT_NEAR(point.y(), expected, 1.0);
    }
    settings.GrabCursorFlag = 0;
    QPoint free(v.PlotArea().left, v.UpperPaneRect().top + 3);
    v.SnapCursorToTrace(free);
    EXPECT_EQ(free.y(), v.UpperPaneRect().top + 3);
}

TEST_F(SeriesViewCommandsTest, ARightClickSetsTheTriggerThresholdOfItsChannel) {
    auto& v = OpenView(2);
    RecordsOf(*frame).m_Calibration[1].IsEnabled = 1;
    RecordsOf(*frame).m_Calibration[1].RefUnits = 0;
    RecordsOf(*frame).m_Calibration[1].CalRatio = 2.0f;  // volts
    settings.PlotTop = 1.0f;
    settings.PlotCenter = 0.0f;
    v.RefreshPlot();
    const PixelRect upper = v.UpperPaneRect();
    const PixelRect lower = v.LowerPaneRect();
    const struct {
        const char* what;
        QPoint at;
        int channel;
    } cases[] = {
        {"upper pane: left, percent", {upper.left + 10, upper.top + upper.Height() / 4}, 0},
        {"lower pane: right, volts", {lower.left + 10, lower.top + lower.Height() / 4}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordsOf(*frame).m_Trigger = TriggerSettings{};
        v.choice = 911;
        v.OnRButtonDown(0, c.at.x(), c.at.y());
        const double level = std::fabs(v.GetYValueAt(c.at.x(), c.at.y()));  // about 0.5
        EXPECT_EQ(RecordsOf(*frame).m_Trigger.Enable, 1);
        EXPECT_EQ(RecordsOf(*frame).m_Trigger.Channel, c.channel);
        // Percent read as it is; 0.5 V of 2 V is 25 %.
        EXPECT_NEAR(RecordsOf(*frame).m_Trigger.Threshold, c.channel == 0 ? level : level * 100 / 2.0, 0.01);
    }
}

TEST_F(SeriesViewCommandsTest, CopyAsTextPutsTheSelectionAndItsLinkOnTheClipboard) {
    auto& v = OpenView(2);
    const PixelRect plot = v.PlotArea();
    v.OnStripCommand(410);
    Drag(plot.left + 100, plot.left + 110);
    const auto [s, e] = Selected();
    const auto first = uint32_t(1000.0f * s);
    const auto last = uint32_t(1000.0f * e);
    ASSERT_GT(last, first);
    v.OnCommand(903);
    clipboard.Open();
    const auto text = clipboard.GetData(platform::kClipboardText);
    const auto link = clipboard.GetData(platform::kClipboardLink);
    clipboard.Close();
    ASSERT_TRUE(text && link);
    const std::string copied(text->begin(), text->end());
    EXPECT_EQ(std::count(copied.begin(), copied.end(), '\n'), long(last - first));
    EXPECT_EQ(std::count(copied.begin(), copied.end(), '\t'), 2 * long(last - first));
    EXPECT_EQ(*link, DataLinkBlock("Time Series"));
    // A clipboard held elsewhere: nothing changes and nothing is reported.
    clipboard.Open();
    clipboard.Empty();
    clipboard.Close();
    clipboard.SetOpenFails(true);
    v.OnCommand(903);
    clipboard.SetOpenFails(false);
    clipboard.Open();
    EXPECT_FALSE(clipboard.HasData(platform::kClipboardText));
    clipboard.Close();
}

}  // namespace
