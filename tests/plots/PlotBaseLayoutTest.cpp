// The plot base's layout, scroll bar and painting: panes and margins, the scroll bar's
// actions, the pane frames, the control strip and the watermark, on a test view drawn
// offscreen.
#include <gtest/gtest.h>
#include <QMdiArea>
#include <QScrollBar>
#include <QTest>
#include <optional>
#include <string>
#include <vector>

#include "app/CToolBtn.h"
#include "app/CToolbar2.h"
#include "app/TestFiles.h"
#include "platform/core/FixedText.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/ResourceBitmaps.h"
#include "plots/TestPlotView.h"
#include "support/FrameRecordsAccess.h"
#include "support/TestPalette.h"

namespace {

using platform::PixelRect;
using plot_test::TestPlotView;

class PlotBaseLayoutTest : public plot_test::PlotViewTest {};

TEST_F(PlotBaseLayoutTest, TwoPanesShareThePlotHeightAndTheLowerEndsAtThePlotBottom) {
    TestPlotView view;
    Open(view, 400, 50 + 301 + 30);
    EXPECT_EQ(view.PlotArea(), (PixelRect{20, 50, 380, 351}));
    EXPECT_EQ(view.UpperPaneRect(), (PixelRect{20, 50, 380, 191}));
    EXPECT_EQ(view.LowerPaneRect(), (PixelRect{20, 210, 380, 351}));
    EXPECT_EQ(view.LowerPaneRect().top, view.PlotArea().bottom - 141);
    EXPECT_EQ(view.GetPaneRectAt(100, 100), view.UpperPaneRect());
    EXPECT_EQ(view.GetPaneRectAt(100, 300), view.LowerPaneRect());
    EXPECT_EQ(view.GetPaneRectAt(100, 200), PixelRect{});  // in the gap

    // One pane: the plot area, wherever the point is; the lower pane keeps what it had.
    view.SetPaneLayout(1);
    view.SetPaneLayout(3);
    EXPECT_EQ(view.PaneCount(), 1);
    view.RefreshPlot();
    EXPECT_EQ(view.UpperPaneRect(), view.PlotArea());
    EXPECT_EQ(view.LowerPaneRect(), (PixelRect{20, 210, 380, 351}));
    EXPECT_EQ(view.GetPaneRectAt(1, 1), view.PlotArea());

    // The scroll bar takes its 12 pixels from the bottom of the plot.
    view.ShowPlotScrollBar();
    EXPECT_EQ(view.PlotArea().bottom, 351 - 12);
    ASSERT_NE(view.Window()->ScrollBar(), nullptr);
    EXPECT_TRUE(view.Window()->ScrollBar()->isVisible());
    EXPECT_EQ(view.Window()->ScrollBar()->geometry(), QRect(20, 339, 360, 12));
    view.HidePlotScrollBar();
    EXPECT_EQ(view.PlotArea().bottom, 351);
    EXPECT_FALSE(view.Window()->ScrollBar()->isVisible());
}

TEST_F(PlotBaseLayoutTest, AWindowSmallerThanItsMarginsKeepsItsPlotArea) {
    TestPlotView view;
    Open(view, 400, 300);
    const PixelRect plot = view.PlotArea();
    const PixelRect upper = view.UpperPaneRect();
    QWidget* outer = view.Window()->OuterWindow();
    const QSize frame = outer->size() - view.Window()->size();
    for (const QSize client : {QSize(40, 300), QSize(39, 300), QSize(400, 80), QSize(30, 20)}) {
        outer->resize(frame + client);
        ASSERT_EQ(view.Window()->size(), client);
        EXPECT_EQ(view.PlotArea(), plot) << client.width() << " x " << client.height();
        EXPECT_EQ(view.UpperPaneRect(), upper);
    }
    // Too low for the scroll bar as well: nothing is turned inside out.
    view.m_bScrollBarShown = 1;
    outer->resize(frame + QSize(400, 90));
    EXPECT_EQ(view.PlotArea(), plot);
    outer->resize(frame + QSize(400, 93));
    EXPECT_EQ(view.PlotArea(), (PixelRect{20, 50, 380, 51}));
}

// A view that asks for a smallest client area of its own.
class LeastSizeView : public TestPlotView {
public:
    platform::ScreenSize MinimumClientSize() const override { return least; }
    platform::ScreenSize least;
};

// The smallest client area a view asks for holds when its window is resized before it is first
// shown and after, and the window's minimum is that size and its frame also when the view asks
// while minimised (its client then not laid out to the frame); a zero extent leaves that
// direction free.
TEST_F(PlotBaseLayoutTest, TheLeastClientSizeHoldsBeforeAndAfterTheWindowIsShown) {
    QMdiArea hidden;
    hidden.resize(1000, 800);
    LeastSizeView view;
    view.least = {300, 200};
    ASSERT_TRUE(view.CreatePlotWindow(hidden, "Test View", {10, 10, 110, 90}, QIcon()));
    view.OnCreatePlot();
    platform::PlotWindow* window = view.Window();
    QWidget* outer = window->OuterWindow();
    outer->resize(50, 40);
    const QSize heldBeforeShown = outer->size();
    hidden.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hidden));
    QCoreApplication::processEvents();
    EXPECT_EQ(window->size(), QSize(300, 200));
    // Held at the client size and the frame round it before any layout had measured the frame.
    const QSize frame = outer->size() - window->size();
    EXPECT_EQ(heldBeforeShown, QSize(300, 200) + frame);

    outer->resize(60, 50);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->size(), QSize(300, 200));
    EXPECT_EQ(outer->size(), QSize(300, 200) + frame);
    outer->resize(frame + QSize(420, 260));
    QCoreApplication::processEvents();
    EXPECT_EQ(window->size(), QSize(420, 260));

    outer->showMinimized();
    QCoreApplication::processEvents();
    view.least = {320, 210};
    view.RefreshPlot();
    EXPECT_EQ(outer->minimumSize(), QSize(320, 210) + frame);
    outer->showNormal();
    outer->resize(60, 50);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->size(), QSize(320, 210));

    view.least = {0, 200};
    view.RefreshPlot();
    outer->resize(frame + QSize(120, 30));
    QCoreApplication::processEvents();
    EXPECT_EQ(window->size(), QSize(120, 200));
    view.DestroyPlotWindow();
}

// A view that keeps the visible range the scroll bar gives it, within 0 .. 200.
class ScrollingView : public TestPlotView {
public:
    void ResetVisibleRange() override {}
    void UpdateScrollLimit() override { m_ScrollLimit = 200; }
};

TEST_F(PlotBaseLayoutTest, ScrollBarMovesByLinesAndQuarterSpansAndFollowsTheThumbOnlyWhenReleased) {
    ScrollingView view;
    Open(view, 500, 300);
    view.m_FirstVisible = 0;
    view.m_LastVisible = 40;
    view.ShowPlotScrollBar();
    QScrollBar* bar = view.Window()->ScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->objectName(), "201");
    EXPECT_EQ(bar->maximum(), 200);
    // The bar's own steps play no part: the view sets the position.
    bar->setSingleStep(5);
    bar->setPageStep(37);

    struct Step {
        QAbstractSlider::SliderAction action;
        uint32_t first;
    };
    const std::vector<Step> steps = {
        {QAbstractSlider::SliderSingleStepAdd, 1}, {QAbstractSlider::SliderSingleStepAdd, 2},
        {QAbstractSlider::SliderPageStepAdd, 12},  {QAbstractSlider::SliderSingleStepSub, 11},
        {QAbstractSlider::SliderPageStepSub, 1},   {QAbstractSlider::SliderPageStepSub, 0},
        {QAbstractSlider::SliderSingleStepSub, 0},
    };
    for (const Step& step : steps) {
        bar->triggerAction(step.action);
        EXPECT_EQ(view.FirstVisible(), step.first) << step.action;
        EXPECT_EQ(view.LastVisible(), step.first + 40);
        EXPECT_EQ(bar->value(), int(step.first));
    }

    // Dragging the thumb moves nothing until it is let go.
    bar->setSliderDown(true);
    bar->setSliderPosition(90);
    bar->setSliderPosition(120);
    EXPECT_EQ(view.FirstVisible(), 0u);
    bar->setSliderDown(false);
    EXPECT_EQ(view.FirstVisible(), 120u);
    EXPECT_EQ(view.LastVisible(), 160u);
    EXPECT_EQ(bar->value(), 120);

    // A click on the real right arrow is a line to the right.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 3, bar->height() / 2));
    EXPECT_EQ(view.FirstVisible(), 121u);
}

TEST_F(PlotBaseLayoutTest, TheCloseBoxActivationAndRefreshesReachTheFrameAndTheWindowStays) {
    // The frame's main window and bars show what its notices did.
    CMainFrame frame;
    ASSERT_TRUE(frame.CreateFrameWindow());
    TestPlotView view;
    view.SetActions(&frame);
    TestPlotView other;
    other.SetActions(&frame);
    Open(view, 400, 300);
    Open(other, 400, 300);
    QMdiSubWindow* sub = view.Window()->SubWindow();
    CToolBtn* trigger = RecordsOf(frame).m_pToolbar2->Button(404);
    ASSERT_NE(trigger, nullptr);
    ASSERT_FALSE(trigger->IsLatched());

    // Activation: the frame brings its bars up to date (the trigger button shows the setting).
    RecordsOf(frame).m_Trigger.Enable = 1;
    area->setActiveSubWindow(sub);
    EXPECT_TRUE(trigger->IsLatched());
    // A refresh puts the frame's title back; so does the close box's notice. The window stays:
    // it is no view of the frame's.
    frame.MainWindow()->setWindowTitle(QStringLiteral("changed"));
    view.RefreshPlot();
    EXPECT_EQ(frame.MainWindow()->windowTitle(), QStringLiteral("Quorvia-KV Tesmara"));
    frame.MainWindow()->setWindowTitle(QStringLiteral("changed"));
    EXPECT_FALSE(sub->close());
    EXPECT_TRUE(sub->isVisible());
    EXPECT_EQ(frame.MainWindow()->windowTitle(), QStringLiteral("Quorvia-KV Tesmara"));

    // A window that goes while its view is in its own close handler is deleted afterwards.
    struct ClosingView : TestPlotView {
        void OnClose() override { DestroyPlotWindow(); }
    };
    ClosingView third;
    Open(third, 300, 200);
    QPointer<QMdiSubWindow> thirdSub = third.Window()->SubWindow();
    EXPECT_FALSE(thirdSub->close());
    EXPECT_EQ(third.Window(), nullptr);
    ASSERT_FALSE(thirdSub.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(thirdSub.isNull());
}

class PlotBasePaintTest : public plot_test::PlotViewTest {
protected:
    void SetUp() override {
        PlotViewTest::SetUp();
        colours.emplace();
        testing_support::ButtonColours::Set(QColor(210, 205, 195), QColor(250, 248, 240), QColor(100, 100, 110),
                                            QColor(0, 0, 0));
    }
    void TearDown() override {
        colours.reset();
        PlotViewTest::TearDown();
    }
    std::optional<testing_support::ButtonColours> colours;
    const uint32_t face = platform::MakeRgb(210, 205, 195);
    const uint32_t light = platform::MakeRgb(250, 248, 240);
    const uint32_t dark = platform::MakeRgb(100, 100, 110);
};

TEST_F(PlotBasePaintTest, PaneFramesAreSunkenTwoPixelsOutsideEachPaneAndTheStripHasItsEdges) {
    TestPlotView view;
    Open(view, 420, 381);
    view.ShowPlotScrollBar();
    const QImage image = Picture(view);
    const PixelRect upper = view.UpperPaneRect();
    const PixelRect lower = view.LowerPaneRect();
    struct Frame {
        PixelRect pane;
        int bottom;  // the last row the frame surrounds
    };
    for (const Frame& f : {Frame{upper, upper.bottom - 1}, Frame{lower, lower.bottom - 1 + 12}}) {
        const PixelRect& p = f.pane;
        for (int x = p.left - 2; x < p.right + 2; ++x) {
            EXPECT_EQ(At(image, x, p.top - 2), dark) << x;
            EXPECT_EQ(At(image, x, p.top - 1), dark) << x;
            if (x >= p.left) {
                EXPECT_EQ(At(image, x, f.bottom + 1), light) << x;
                EXPECT_EQ(At(image, x, f.bottom + 2), light) << x;
            }
            EXPECT_EQ(At(image, x, f.bottom + 3), face) << x;
        }
        for (int y = p.top; y <= f.bottom; ++y) {
            EXPECT_EQ(At(image, p.left - 2, y), dark) << y;
            EXPECT_EQ(At(image, p.left - 1, y), dark) << y;
            EXPECT_EQ(At(image, p.right, y), light) << y;
            EXPECT_EQ(At(image, p.right + 1, y), light) << y;
            EXPECT_EQ(At(image, p.left - 3, y), face) << y;
            EXPECT_EQ(At(image, p.right + 2, y), face) << y;
        }
        EXPECT_EQ(At(image, p.left, p.top), TestPlotView::RowColour(p.top));
        EXPECT_EQ(At(image, p.right - 1, p.bottom - 1), TestPlotView::RowColour(p.bottom - 1));
    }
    // The bottom left corner belongs to the dark side, the bottom right to the light one.
    EXPECT_EQ(At(image, upper.left - 1, upper.bottom + 1), dark);
    EXPECT_EQ(At(image, upper.right + 1, upper.bottom + 1), light);

    // The strip: white top line, black bottom line, the face between, across the window.
    for (int x : {0, 200, 419}) {
        EXPECT_EQ(At(image, x, 0), platform::MakeRgb(255, 255, 255)) << x;
        EXPECT_EQ(At(image, x, 1), face) << x;
        EXPECT_EQ(At(image, x, 28), face) << x;
        EXPECT_EQ(At(image, x, 29), 0u) << x;
        EXPECT_EQ(At(image, x, 30), face) << x;
    }

    // A hidden strip paints nothing.
    view.m_ControlStripHeight = 0;
    view.Invalidate(true);
    EXPECT_EQ(At(Picture(view), 200, 0), face);
}

TEST_F(PlotBasePaintTest, TheLogoSitsAtThePlotAreasTopRightUnlessTheIniOrTheFlagHidesIt) {
    const QImage logo = platform::LoadResourcePicture("WATERMARK_LOGO");
    ASSERT_FALSE(logo.isNull());
    CMainFrame frame;
    const std::string ini(FixedText(RecordsOf(frame).m_ProgramIniPath));
    TestPlotView view;
    view.SetActions(&frame);
    Open(view, 500, 300);
    const PixelRect plot = view.PlotArea();
    EXPECT_EQ(view.WatermarkRect(),
              (PixelRect{plot.right - logo.width() - 1, plot.top + 1, plot.right - 1, plot.top + logo.height() + 1}));
    // The pixels where the logo is drawn solidly, and the corners where it lets the plot show.
    const PixelRect& mark = view.WatermarkRect();
    auto logoInk = [&](const QImage& image) {
        int ink = 0;
        int through = 0;
        for (int y = 0; y < logo.height(); ++y)
            for (int x = 0; x < logo.width(); ++x) {
                const int alpha = qAlpha(logo.pixel(x, y));
                const bool plain = At(image, mark.left + x, mark.top + y) == TestPlotView::RowColour(mark.top + y);
                if (alpha >= 180 && !plain) ++ink;
                if (alpha == 0 && plain) ++through;
            }
        return std::pair(ink, through);
    };
    int solid = 0;
    int clear = 0;
    for (int y = 0; y < logo.height(); ++y)
        for (int x = 0; x < logo.width(); ++x) {
            solid += qAlpha(logo.pixel(x, y)) >= 180;
            clear += qAlpha(logo.pixel(x, y)) == 0;
        }
    ASSERT_GT(solid, 100);

    struct Case {
        const char* hideLogo;  // null: no key
        bool showFlag;
        bool shown;
    };
    const std::vector<Case> cases = {
        {nullptr, true, true}, {"TRUE", true, false}, {"true", true, false}, {"True", true, false},
        {"yes", true, true},   {"FALSE", true, true}, {"1", true, true},     {nullptr, false, false},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(ini);
        if (c.hideLogo) WriteAll(ini, std::string("[FileIO]\r\nHideLogo=") + c.hideLogo + "\r\n");
        view.m_bShowLogo = c.showFlag;
        view.Invalidate(true);
        const auto [ink, through] = logoInk(Picture(view));
        const std::string name = std::string(c.hideLogo ? c.hideLogo : "(none)") + (c.showFlag ? "" : ", flag clear");
        EXPECT_EQ(ink, c.shown ? solid : 0) << name;
        EXPECT_EQ(through, clear) << name;
    }
}

}  // namespace
