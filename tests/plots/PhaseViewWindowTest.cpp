// The phase view as a window, offscreen: its visible range and zoom commands, the control
// strip's commands, the cursor answers, the menus, the text copy and the picture it paints.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "analysis/SpectrumTestSupport.h"
#include "app/CToolBtn.h"
#include "platform/core/ClipboardService.h"
#include "platform/ui/PlotWindow.h"
#include "plots/MarkerSettings.h"
#include "plots/PhasePlotSettings.h"
#include "plots/PhaseTextCopy.h"
#include "plots/RecordingDevice.h"
#include "plots/TPhasePlot.h"
#include "plots/TestPlotView.h"
#include "plots/TextLayoutCheck.h"
#include "support/HelpRecorder.h"
#include "utilities/CDataView.h"

namespace {

using platform::PixelRect;

constexpr int kWidth = 800;
constexpr int kHeight = 500;
constexpr double kBinHz = 48000.0 / 8192.0;

// A view that answers its menus with the command the test names and notes what it was offered.
class MenuAnsweringPhasePlot : public TPhasePlot {
public:
    int TrackPopupMenu(const std::vector<PlotMenuItem>& items, QPoint) override {
        offered = items;
        ++menus;
        return answer;
    }
    std::vector<PlotMenuItem> offered;
    int menus = 0;
    int answer = 0;
};

class PhaseViewWindowTest : public plot_test::PlotViewTest {
protected:
    void SetUp() override {
        PlotViewTest::SetUp();
        settings = PhasePlotSettings::Defaults();
        left = std::make_unique<TSpectralData>(fft, scaling, 0, false);
        right = std::make_unique<TSpectralData>(fft, scaling, 1, false);
        left->SetName("Left");
        right->SetName("Right");
        // A delay of 4 samples on the left, -2 on the right: linear phases of opposite slopes.
        SetDelay(*left, 4.0);
        SetDelay(*right, -2.0);
        EmptyClipboard();
    }

    static void EmptyClipboard() {
        platform::ClipboardSession clipboard;
        clipboard->Empty();
    }

    static void SetDelay(TSpectralData& s, double samples) {
        for (int k = 0; k < int(s.m_NumBins); ++k) {
            const double rad = -2.0 * M_PI * k * samples / 8192.0;
            s.m_pAvgComplex[2 * k] = float(std::cos(rad));
            s.m_pAvgComplex[2 * k + 1] = float(std::sin(rad));
        }
    }

    template <class View = MenuAnsweringPhasePlot>
    std::unique_ptr<View> OpenView(bool stereo = false) {
        auto view = std::make_unique<View>();
        view->Bind({left.get(), stereo ? right.get() : nullptr, 0, fft, scaling, &markers, &settings});
        view->SetTitle("Phase");
        Open(*view, kWidth, kHeight);
        return view;
    }

    static bool Grey(TPhasePlot& view, int id) {
        auto* button = qobject_cast<CToolBtn*>(view.Control(id));
        return button && button->IsGrey();
    }
    static bool ScrollBarShown(TPhasePlot& view) {
        QScrollBar* bar = view.Window()->ScrollBar();
        return bar && bar->isVisibleTo(view.Window());
    }
    // The visible bins start .. start + count.
    void ShowBins(TPhasePlot& view, int start, int count) {
        view.ZoomToFrequencyRange(float(start * kBinHz), float((start + count) * kBinHz));
        ASSERT_EQ(int(view.FirstVisible()), start);
        ASSERT_EQ(int(view.LastVisible()), start + count);
    }
    static std::string ClipboardText(const char* format) {
        platform::ClipboardSession clipboard;
        const auto bytes = clipboard->GetData(format);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }

    FftSettings fft = spectrum_test::MakeFft(48000, 8192);
    ScalingSettings scaling = spectrum_test::MakeScaling(kAmpScaleDb, kFreqScaleLinear);
    PhasePlotSettings settings;
    MarkerSettings markers;
    std::unique_ptr<TSpectralData> left;
    std::unique_ptr<TSpectralData> right;
};

TEST_F(PhaseViewWindowTest, AStartAboveTheStopShowsTheFullRangeWithFullSpanCommandsGreyed) {
    settings.StartFreq = 5000.0f;
    settings.StopFreq = 1000.0f;
    auto view = OpenView();
    EXPECT_EQ(view->FirstVisible(), left->GetFirstBin());
    EXPECT_EQ(view->LastVisible(), left->GetLastBin());
    EXPECT_EQ(settings.StartFreq, left->GetLowerFrequencyLimit());
    EXPECT_EQ(settings.StopFreq, left->GetUpperFrequencyLimit());
    EXPECT_FALSE(ScrollBarShown(*view));
    EXPECT_TRUE(Grey(*view, TPhasePlot::kZoom2xOut));
    EXPECT_TRUE(Grey(*view, TPhasePlot::kZoomFull));
    EXPECT_FALSE(Grey(*view, TPhasePlot::kZoomIn));
    EXPECT_FALSE(Grey(*view, TPhasePlot::kZoom2xIn));
    // Greyed, they do nothing.
    view->OnCommand(TPhasePlot::kZoomFull);
    EXPECT_EQ(view->LastVisible(), left->GetLastBin());

    // Zoomed, the scroll bar shows and every zoom command works; Full brings the range back.
    view->ZoomToFrequencyRange(1000.0f, 2000.0f);
    EXPECT_TRUE(ScrollBarShown(*view));
    EXPECT_FALSE(Grey(*view, TPhasePlot::kZoom2xOut));
    EXPECT_FALSE(Grey(*view, TPhasePlot::kZoomFull));
    EXPECT_NEAR(view->Columns().front().Frequency, 1000.0f, 0.01);
    EXPECT_NEAR(view->Columns().back().Frequency, 2000.0f, 0.01);
    view->OnCommand(TPhasePlot::kZoomFull);
    EXPECT_EQ(view->FirstVisible(), left->GetFirstBin());
    EXPECT_EQ(view->LastVisible(), left->GetLastBin());
    EXPECT_FALSE(ScrollBarShown(*view));
}

TEST_F(PhaseViewWindowTest, ZoomCommandsKeepAtLeastEightBins) {
    auto view = OpenView();
    struct Case {
        int id;
        int first, count;        // before
        int newFirst, newCount;  // after
    } cases[] = {
        {TPhasePlot::kZoom2xIn, 100, 8, 102, 4},  // a quarter of the span off each end
        {TPhasePlot::kZoom2xIn, 100, 7, 100, 7},  // too few bins: nothing
        {TPhasePlot::kZoom2xIn, 100, 400, 200, 200},
        {TPhasePlot::kZoom2xOut, 100, 400, 0, 600},  // first - 100 stops at the first bin
        {TPhasePlot::kZoom2xOut, 1000, 400, 900, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.id << " " << c.first << " " << c.count);
        ShowBins(*view, c.first, c.count);
        view->OnCommand(c.id);
        const int first = std::max(c.newFirst, int(left->GetFirstBin()));
        EXPECT_EQ(int(view->FirstVisible()), first);
        EXPECT_EQ(int(view->LastVisible()), c.newFirst + c.newCount);
        EXPECT_NEAR(settings.StartFreq, left->BinToFrequency(unsigned(first)), 1e-3);
    }

    // A zoom box: its edges' columns become the range, unless fewer than 8 bins lie between.
    ShowBins(*view, 100, 400);
    const int top = view->PlotArea().top;
    const int plotLeft = view->PlotArea().left;
    auto columnOfBin = [&](int bin) {
        int c = 0;
        while (view->Columns()[std::size_t(c)].Bin < bin) ++c;
        return c;
    };
    const int from = columnOfBin(150);
    view->OnCommand(TPhasePlot::kZoomIn);
    EXPECT_EQ(view->IsZoomMode(), 1);
    view->ZoomToRect(PixelRect{plotLeft + from, top, plotLeft + columnOfBin(157), top + 10});  // 7 bins
    EXPECT_EQ(int(view->FirstVisible()), 100);
    EXPECT_EQ(view->IsZoomMode(), 1);
    const int to = columnOfBin(160);
    view->ZoomToRect(PixelRect{plotLeft + to, top, plotLeft + from, top + 10});  // 10 bins, drawn leftwards
    EXPECT_EQ(int(view->FirstVisible()), 150);
    EXPECT_EQ(int(view->LastVisible()), 160);
    EXPECT_EQ(settings.StartFreq, view->Columns().front().Frequency);
    EXPECT_NEAR(settings.StartFreq, 150 * kBinHz, kBinHz / 2);
    EXPECT_EQ(view->IsZoomMode(), 0);
}

TEST_F(PhaseViewWindowTest, ScrollingByAPageMovesAQuarterOfTheSpanAndTheDraggedThumbWaits) {
    auto view = OpenView();
    ShowBins(*view, 400, 200);
    const int first = int(left->GetFirstBin());
    struct Case {
        int code, position, newFirst;
    } cases[] = {
        {platform::kScrollPageRight, 0, 450},
        {platform::kScrollPageLeft, 0, 400},
        {platform::kScrollLineRight, 0, 401},
        {platform::kScrollLineLeft, 0, 400},
        {platform::kScrollThumbTrack, 900, 400},  // ignored until let go
        {platform::kScrollThumbPosition, 900 - first, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        view->OnHScroll(c.code, c.position);
        EXPECT_EQ(int(view->FirstVisible()), c.newFirst);
        EXPECT_EQ(int(view->LastVisible()), c.newFirst + 200);
        EXPECT_NEAR(settings.StartFreq, c.newFirst * kBinHz, 1e-3);
    }
}

TEST_F(PhaseViewWindowTest, ModesAboveTwoShowOnePaneEvenWithASecondSpectrum) {
    for (uint16_t mode : {uint16_t(0), uint16_t(2), uint16_t(3), uint16_t(8)}) {
        SCOPED_TRACE(mode);
        fft.ChannelProcessing = mode;
        auto view = OpenView(true);
        EXPECT_EQ(view->PaneCount(), mode > 2 ? 1 : 2);
        EXPECT_EQ(view->Binding().secondSpectrum != nullptr, mode <= 2);
    }
}

TEST_F(PhaseViewWindowTest, TheStripIsShownAndHiddenByItsToggleAndPlotTopRebuildsTheLabels) {
    auto view = OpenView();
    QWidget* toggle = view->Control(TPhasePlot::kToggleStrip);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(qobject_cast<QPushButton*>(toggle)->text(), "-");
    EXPECT_EQ(toggle->geometry(), QRect(4, 34, 10, 10));
    auto* edit = qobject_cast<QLineEdit*>(view->Control(TPhasePlot::kPlotTopEdit));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "180.0");
    EXPECT_EQ(edit->geometry(), QRect(224, 5, 56, 20));
    EXPECT_EQ(view->Control(TPhasePlot::kZoomFull)->geometry(), QRect(92, 1, 28, 28));
    EXPECT_EQ(view->Control(TPhasePlot::kOptions)->geometry(), QRect(136, 1, 28, 28));

    view->OnCommand(TPhasePlot::kToggleStrip);
    EXPECT_EQ(settings.ShowToolbar, 0);
    EXPECT_EQ(view->Margins().top, 20);
    EXPECT_EQ(view->Margins().controlStrip, 0);
    EXPECT_FALSE(edit->isVisibleTo(view->Window()));
    EXPECT_EQ(qobject_cast<QPushButton*>(toggle)->text(), "+");
    EXPECT_EQ(toggle->geometry(), QRect(4, 4, 10, 10));
    view->OnCommand(TPhasePlot::kToggleStrip);
    EXPECT_EQ(settings.ShowToolbar, 1);
    EXPECT_TRUE(edit->isVisibleTo(view->Window()));

    // Labels every 45 degrees from 180 down; a new Plot Top moves them.
    ASSERT_FALSE(view->PhaseLabels().empty());
    EXPECT_EQ(view->PhaseLabels().front().Text, "180.0");
    EXPECT_EQ(view->PhaseLabels().back().Text, "-180.0");
    EXPECT_EQ(view->PhaseLabels().size(), 9u);
    edit->setText("90");
    EXPECT_EQ(settings.PlotTop, 90.0f);
    EXPECT_EQ(view->PhaseLabels().front().Text, "90.0");
    EXPECT_EQ(view->PhaseLabels().back().Text, "-270.0");
}

// At the smallest size the view allows, with one pane and two, with and without the strip,
// every label, title, caption and control stands apart inside the window, and each pane keeps
// room for a trace.
TEST_F(PhaseViewWindowTest, AtItsSmallestSizeTheTextsStandApart) {
    struct Case {
        bool stereo;
        int strip;
    };
    for (const Case c : {Case{false, 1}, Case{true, 1}, Case{true, 0}}) {
        SCOPED_TRACE(testing::Message() << "stereo " << c.stereo << ", strip " << c.strip);
        settings.ShowToolbar = uint8_t(c.strip);
        auto view = OpenView(c.stereo);
        plot_test::ShrinkToLeast(*view);
        plot_test::ExpectLayoutApart(*view);
        for (int pane = 0; pane < view->PaneCount(); ++pane) {
            EXPECT_GE(view->PaneRect(pane).Width(), 200);
            EXPECT_GE(view->PaneRect(pane).Height(), 2 * (view->ReadoutFontHeight() + 1));  // a label at each end
        }
    }
}

TEST_F(PhaseViewWindowTest, PullCursorToTraceReadsAndSnapsOntoTheTrace) {
    auto view = OpenView();
    ShowBins(*view, 100, 400);
    const PixelRect pane = view->PlotArea();
    const int x = pane.left + 200;
    const int bin = view->Columns()[200].Bin;
    const double phase = left->GetPhase(bin);

    settings.GrabCursorFlag = 0;
    view->answer = TPhasePlot::kPullCursorToTrace;
    view->OnRButtonDown(0, x, pane.top + 10);
    ASSERT_EQ(view->menus, 1);
    const std::vector<int> ids = [&] {
        std::vector<int> v;
        for (const PlotMenuItem& item : view->offered) v.push_back(item.id);
        return v;
    }();
    EXPECT_EQ(ids, (std::vector<int>{802, 1502, 1521, 0, 870, 0, 804, 0, 1500, 1501}));
    EXPECT_FALSE(view->offered[4].checked);
    EXPECT_EQ(settings.GrabCursorFlag, 1);

    // The y readout shows the trace's phase wherever the cursor is; the cursor moves onto it.
    EXPECT_NEAR(view->GetYValueAt(x, pane.top + 5), phase, 1e-4);
    QPoint point(x, pane.top + 5);
    view->SnapCursorToTrace(point);
    EXPECT_EQ(point.y(), RowOfPhase(PhaseAxis{180, 360}, pane, phase));
    EXPECT_NEAR(view->GetXValueAt(x, 0), view->Columns()[200].Frequency, 1e-6);
    // Without it, the readout is the scale's value at the row.
    settings.GrabCursorFlag = 0;
    EXPECT_NEAR(view->GetYValueAt(x, pane.bottom - 1), -180.0 + 360.0 / pane.Height(), 1e-4);
    EXPECT_EQ(view->GetYValueAt(pane.left - 5, pane.top - 20), 0.0);  // outside the panes: 0

    // The menu shows the option checked; a second choice turns it off.
    settings.GrabCursorFlag = 1;
    view->OnRButtonDown(0, x, pane.top + 10);
    EXPECT_TRUE(view->offered[4].checked);
    EXPECT_EQ(settings.GrabCursorFlag, 0);
    // A click outside the panes offers no menu.
    view->OnRButtonDown(0, 3, 3);
    EXPECT_EQ(view->menus, 2);
}

TEST_F(PhaseViewWindowTest, CopyAsTextListsTheVisibleBinsButTheLastWithTheLink) {
    auto view = OpenView(true);
    ShowBins(*view, 200, 10);
    view->answer = TPhasePlot::kCopyAsText;
    view->OnRButtonDown(0, view->UpperPaneRect().left + 50, view->UpperPaneRect().top + 50);
    const std::string text = ClipboardText(platform::kClipboardText);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), 11u);  // the heading and bins 200 ... 209
    EXPECT_EQ(lines[0], ";Freq(Hz)\tPhase (deg) Left");
    char expected[96];
    std::snprintf(expected, sizeof expected, "%g\t%g\t%g", double(left->BinToFrequency(200)),
                  double(left->GetPhase(200)), double(right->GetPhase(200)));
    EXPECT_EQ(lines[1], expected);
    std::snprintf(expected, sizeof expected, "%g\t", double(left->BinToFrequency(209)));
    EXPECT_EQ(lines[10].rfind(expected, 0), 0u);
    const std::string link = ClipboardText(platform::kClipboardLink);
    ASSERT_EQ(link.size(), 128u);
    EXPECT_EQ(link.substr(0, 20), std::string("Quorvex\0Data\0Phase\0\0", 20));

    // A clipboard in use elsewhere: nothing is copied and nothing is said.
    EmptyClipboard();
    platform::DefaultClipboard().SetOpenFails(true);
    view->CopyAsText();
    platform::DefaultClipboard().SetOpenFails(false);
    EXPECT_EQ(ClipboardText(platform::kClipboardText), "");
}

TEST_F(PhaseViewWindowTest, TheHeldCursorsMenuCopiesItsValuesAndEndsTheMeasurement) {
    auto view = OpenView();
    const PixelRect pane = view->PlotArea();
    view->OnLButtonDown(0, pane.left + 100, pane.top + 100);
    ASSERT_EQ(view->IsTracking(), 1);
    view->answer = TPhasePlot::kCopyCursorValues;
    view->OnRButtonDown(0, pane.left + 100, pane.top + 100);
    ASSERT_EQ(view->offered.size(), 3u);
    EXPECT_EQ(view->offered[0].id, 1503);
    EXPECT_EQ(ClipboardText(platform::kClipboardText), CursorValuesText(view->XValue(), view->YValue()));
    EXPECT_EQ(view->IsTracking(), 0);
}

TEST_F(PhaseViewWindowTest, DataValuesOpenAndCloseFromTheMenuAndHelpShowsItsTopic) {
    auto view = OpenView(true);
    view->OnCommand(TPhasePlot::kViewDataValues);
    ASSERT_NE(view->DataView(), nullptr);
    EXPECT_EQ(view->DataView()->m_pSource1, left.get());
    EXPECT_EQ(view->DataView()->m_pSource2, right.get());
    view->answer = 0;
    view->OnRButtonDown(0, view->UpperPaneRect().left + 5, view->UpperPaneRect().top + 5);
    EXPECT_TRUE(view->offered[6].checked);
    view->OnCommand(TPhasePlot::kViewDataValues);
    EXPECT_EQ(view->DataView(), nullptr);
    view->OnCommand(TPhasePlot::kViewDataValues);
    EXPECT_EQ(view->OnDataViewClosed(), 1);
    EXPECT_EQ(view->DataView(), nullptr);

    // Help opens the view's topic.
    testing_support::HelpRecorder help;
    view->OnCommand(TPhasePlot::kHelp);
    EXPECT_EQ(help.topics, std::vector<int>{100});
}

TEST_F(PhaseViewWindowTest, PaintsTheTraceOfEachPaneOnItsBackgroundWithMarkersAndGrid) {
    markers.MarkerEnable[0] = 1;
    markers.MarkerFreq[0] = 3000.0f;
    markers.LabelType[0] = 1;
    settings.StartFreq = 0.0f;
    settings.StopFreq = 6000.0f;
    auto view = OpenView(true);
    const QImage picture = Picture(*view);
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        const PixelRect pane = view->PaneRect(p);
        const TSpectralData& s = p == 0 ? *left : *right;
        // Each run's point lies on the trace: at a column where the bin changes, the trace's
        // colour at the height of the previous bin's phase (within the line's one pixel).
        int onTrace = 0, checked = 0;
        for (int c = 10; c < pane.Width() - 10; c += 37) {
            if (view->Columns()[std::size_t(c)].Bin == view->Columns()[std::size_t(c - 1)].Bin) continue;
            const int y = pane.bottom - PhaseHeight(PhaseAxis{180, 360},
                                                    s.GetPhase(view->Columns()[std::size_t(c - 1)].Bin), pane.Height());
            ++checked;
            bool found = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) found |= At(picture, pane.left + c + dx, y + dy) == settings.LineColor;
            onTrace += found;
        }
        EXPECT_GT(checked, 5);
        EXPECT_EQ(onTrace, checked);
        // The background shows between the grid lines, and the marker's label stands in its own
        // colour above its arrow at 3 kHz (the middle column).
        EXPECT_EQ(At(picture, pane.left + 3, pane.top + 3), settings.BackgroundColor);
        int markerInk = 0;
        const int x = pane.left + view->FrequencyToColumn(3000.0f);
        for (int y = pane.top; y < pane.bottom; ++y) markerInk += At(picture, x, y) == settings.MarkerColor;
        EXPECT_GT(markerInk, 10);
    }
    // The horizontal grid at -180 ... 180 in 45 degree steps, at the top of the upper pane.
    const PixelRect upper = view->UpperPaneRect();
    EXPECT_EQ(At(picture, upper.left + 7, upper.top + view->PhaseLabels()[1].Position), settings.GridColor);
}

TEST_F(PhaseViewWindowTest, OnAMonochromePrinterTheScaledViewIsDrawnInBlackWithoutTheStrip) {
    markers.MarkerEnable[0] = 1;
    markers.MarkerFreq[0] = 3000.0f;
    markers.LabelType[0] = 1;
    settings.LineColor = 0xC08000;
    settings.GridColor = 0x00C000;
    auto view = OpenView();
    plot_test::RecordingDevice device(4500, 6000, 600);
    platform::Canvas dc(device, false);
    PrintOptions options;
    options.MarginLeft = options.MarginRight = options.MarginTop = options.MarginBottom = 0.5f;
    view->PrintPlot(dc, options, false, 0);
    for (const char* text : {"Left", "Phase (degrees)", "Frequency (Hz)", "180.0", "-180.0", "3000.00 Hz"})
        EXPECT_NE(device.Find(text), nullptr) << text;
    EXPECT_EQ(device.Find("Plot Top"), nullptr);  // the strip stays on the screen
    // The trace and the marker in black, the grid in mid grey: nothing in the screen's colours.
    bool trace = false;
    for (const auto& stroke : device.strokes) {
        const QRgb colour = stroke.pen.color().rgb() & 0xFFFFFF;
        EXPECT_TRUE(colour == 0x000000 || colour == 0x808080) << std::hex << colour;
        trace |= stroke.points.size() > 100;
    }
    EXPECT_TRUE(trace);
    // The screen layout is back once the page is done.
    EXPECT_EQ(view->IsPrinting(), 0);
    EXPECT_EQ(view->ReadoutFontHeight(), 15);
}

TEST_F(PhaseViewWindowTest, ALiveRedrawFollowsTheUpdateInterval) {
    settings.IntervalFlag = 1;
    settings.IntervalSecs = 0.5f;
    auto view = OpenView();
    SetDelay(*left, 40.0);
    const QImage before = Picture(*view);
    view->RedrawPlot(0.2f);  // within the interval of the last update (0): not drawn
    EXPECT_EQ(Differing(Picture(*view), before), 0);
    view->RedrawPlot(0.6f);
    const QImage after = Picture(*view);
    EXPECT_GT(Differing(after, before), 100);
    EXPECT_EQ(view->LastRedrawTime(), 0.6f);
    view->RedrawPlot(0.1f);  // time ran backwards: a new run starts over from 0
    EXPECT_EQ(view->LastRedrawTime(), 0.0f);
}

TEST_F(PhaseViewWindowTest, ManyBlocksBetweenTwoTurnsOfTheEventLoopArePaintedOnce) {
    for (bool stereo : {false, true}) {
        SCOPED_TRACE(stereo);
        auto view = OpenView<plot_test::LiveDrawCounting<MenuAnsweringPhasePlot>>(stereo);
        view->ShowLogo(false);
        plot_test::PaintCount count(*view);
        const int draws = view->liveDraws;
        for (int block = 0; block < 100; ++block) {
            SetDelay(*left, 0.5 * block);
            SetDelay(*right, -0.25 * block);
            view->RedrawPlot(0.01f * float(block + 1));
        }
        // The newest data, drawn once, as a full repaint draws it.
        ExpectOneLiveDrawAsAFullRepaint(*view, count, draws);
    }
}

// The phase view paints its live drawing: run by the frame pacer, the repaint is left to the
// event loop (one paint with the other views' drawing), and carried out at once only when the
// picture is asked for now.
class PaintsInsideLiveDraw : public MenuAnsweringPhasePlot {
public:
    using MenuAnsweringPhasePlot::MenuAnsweringPhasePlot;
    void DrawLive() override {
        const int before = count ? count->paints : 0;
        MenuAnsweringPhasePlot::DrawLive();
        if (count) paintsInside += count->paints - before;
        ++liveDraws;
    }
    plot_test::PaintCount* count = nullptr;
    int paintsInside = 0;
    int liveDraws = 0;
};

TEST_F(PhaseViewWindowTest, APacedLiveDrawingLeavesItsRepaintToTheEventLoop) {
    auto view = OpenView<PaintsInsideLiveDraw>(false);
    view->ShowLogo(false);
    plot_test::PaintCount count(*view);
    view->count = &count;
    SetDelay(*left, 0.5);
    view->RedrawPlot(0.01f);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->liveDraws == 1 && count.paints == 1; }, 20000));
    EXPECT_EQ(view->paintsInside, 0);

    SetDelay(*left, 1.5);
    view->RedrawPlot(0.02f);
    view->UpdateWindow();
    EXPECT_EQ(view->liveDraws, 2);
    EXPECT_EQ(view->paintsInside, 1);
    view->count = nullptr;
}

}  // namespace
