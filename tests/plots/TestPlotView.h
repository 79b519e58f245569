#pragma once
// A plot view with known answers for the tests of the plot base, and the fixture that opens it
// as an MDI child of a fixed client size:
// - x value 10 × column, y value 1000 − row;
// - harmonic k at k times the cursor's distance from the pane's left edge, sideband k at the
//   anchor ± k × sidebandSpacing;
// - snapping, when snapRow is set, moves the cursor onto that row;
// - the panes painted with a different colour on every row, so that every inverted or covered
//   pixel shows, then the base's frames and strip, a title in the readout font and the logo.
// It records the harmonics and sidebands asked for, the readout values and the zoom boxes.
// Header only; needs the test binary's QApplication.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QIcon>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QRegion>
#include <QTest>
#include <memory>
#include <ostream>
#include <vector>

#include "app/CToolBtn.h"
#include "app/FrameFixture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PlotWindow.h"
#include "plots/TPlotBase.h"
#include "support/QtTestApp.h"

namespace platform {
inline void PrintTo(const PixelRect& r, std::ostream* os) {
    *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}
}  // namespace platform

namespace plot_test {

using platform::PixelRect;

class TestPlotView : public TPlotBase {
public:
    // The plot base's state that the tests set up directly, as a layout, the mouse or the frame
    // would otherwise leave it.
    using TPlotBase::m_bScrollBarShown;
    using TPlotBase::m_bShowLogo;
    using TPlotBase::m_bZoomMode;
    using TPlotBase::m_ControlStripHeight;
    using TPlotBase::m_FirstVisible;
    using TPlotBase::m_LastVisible;
    using TPlotBase::m_LeftMargin;
    using TPlotBase::m_PaneCount;
    using TPlotBase::m_SelectionAxis;
    using TPlotBase::m_XUnit;

    double GetXValueAt(int x, int) override { return 10.0 * x; }
    double GetYValueAt(int, int y) override { return 1000.0 - y; }
    int GetHarmonicCount(int, int) override { return harmonicCount; }
    void GetHarmonicPosition(QPoint& point, int k, int x, int) override {
        harmonicsAsked.push_back(k);
        point = QPoint(k * (x - m_UpperPaneRect.left), 0);
    }
    void GetUpperSidebandPosition(QPoint& point, int k, int anchorX, int, int, int) override {
        ++sidebandsAsked;
        point = QPoint(anchorX - m_UpperPaneRect.left + k * sidebandSpacing, 0);
    }
    void GetLowerSidebandPosition(QPoint& point, int k, int anchorX, int, int, int) override {
        ++sidebandsAsked;
        point = QPoint(anchorX - m_UpperPaneRect.left - k * sidebandSpacing, 0);
    }
    void SnapCursorToTrace(QPoint& point) override {
        if (snapRow >= 0) point.setY(snapRow);
    }
    void DrawXReadout(platform::Canvas& dc, const PixelRect& pane, int x, int y, double value) override {
        xReadouts.push_back(value);
        TPlotBase::DrawXReadout(dc, pane, x, y, value);
    }
    void DrawYReadout(platform::Canvas& dc, const PixelRect& pane, int x, int y, double value) override {
        yReadouts.push_back(value);
        TPlotBase::DrawYReadout(dc, pane, x, y, value);
    }
    void ZoomToRect(const PixelRect& rect) override {
        zooms.push_back(rect);
        TPlotBase::ZoomToRect(rect);
    }
    void PaintPlot(platform::Canvas& dc, int flag, const PixelRect& update) override {
        ++paints;
        if (!m_bPrinting) {
            for (const PixelRect& pane : Panes())
                for (int y = pane.top; y < pane.bottom; ++y)
                    dc.FillRect(PixelRect{pane.left, y, pane.right, y + 1}, RowColour(y));
        }
        TPlotBase::PaintPlot(dc, flag, update);
        dc.SetFont(m_ReadoutFont);
        dc.SetTextColour(0x000000);
        dc.SetBackTransparent(true);
        dc.SetTextAlign(platform::TextHAlign::Left, platform::TextVAlign::Top);
        dc.TextOut(m_PlotArea.left, 31, "Test View");
        DrawWatermark(dc, m_WatermarkRect, update);
    }

    std::vector<PixelRect> Panes() const {
        if (m_PaneCount == 1) return {m_PlotArea};
        return {m_UpperPaneRect, m_LowerPaneRect};
    }
    static uint32_t RowColour(int y) {
        return platform::MakeRgb(40 + (y * 7) % 200, 90 + (y * 3) % 120, 220 - (y * 5) % 180);
    }

    int harmonicCount = 0;
    int sidebandSpacing = 9;
    int snapRow = -1;
    int paints = 0;
    int sidebandsAsked = 0;
    std::vector<int> harmonicsAsked;
    std::vector<double> xReadouts;
    std::vector<double> yReadouts;
    std::vector<PixelRect> zooms;
};

// A view of a kind whose plot-base state a test sets directly, to start from what a layout, a
// held button or a print would leave: the plot area and panes, the visible range, printing.
template <class View>
class WithBaseState : public View {
public:
    using TPlotBase::m_bPrinting;
    using TPlotBase::m_bTracking;
    using TPlotBase::m_FirstVisible;
    using TPlotBase::m_LastVisible;
    using TPlotBase::m_PaneCount;
    using TPlotBase::m_PlotArea;
    using View::View;
};

// A child control of a view's window by its id, as its class; null without one.
template <class Widget = CToolBtn>
Widget* Child(const TPlotBase& view, int id) {
    return qobject_cast<Widget*>(view.ChildControl(id));
}

// Carries out everything the view has pending (its live drawing, repaints and the events of
// its opening) and repaints it whole, so that counting starts from a full repaint.
inline void Settle(TPlotBase& view) {
    // Windows of views gone before, whose going would repaint this one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view.Invalidate(true);
    view.UpdateWindow();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Counts the paint events a window gets, and the region they painted.
class PaintCount : public QObject {
public:
    // Counts from now on, the view's pending work carried out first.
    explicit PaintCount(TPlotBase& view) {
        Settle(view);
        view.Window()->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            painted += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
    int paints = 0;
    QRegion painted;
};

// A view that counts its live drawings.
template <class View>
class LiveDrawCounting : public View {
public:
    using View::View;
    void DrawLive() override {
        ++liveDraws;
        View::DrawLive();
    }
    int liveDraws = 0;
};

// Lets the event loop run until the view's live drawing is done and painted: false when that
// did not happen within a generous deadline. Then one more turn, for any paint that would
// follow.
inline bool LetLiveDrawRun(TPlotBase& view, const PaintCount& count, int paintsBefore) {
    const bool done = QTest::qWaitFor([&] { return !view.IsLiveDrawPending() && count.paints > paintsBefore; }, 20000);
    QCoreApplication::processEvents();
    return done;
}

// Opens views in an MDI area on the offscreen platform and reads their pictures. A frame made
// in a test finds its files in the fixture's temporary folder.
class PlotViewTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        testing_support::QtTestApp();
        area = std::make_unique<QMdiArea>();
        area->resize(1200, 900);
        area->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(area.get()));
    }
    void TearDown() override {
        otherArea.reset();
        area.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FrameFixture::TearDown();
    }

    // The view's window with a client area of width × height, created and painted.
    static void Open(TPlotBase& view, QMdiArea& mdi, int width, int height) {
        ASSERT_TRUE(view.CreatePlotWindow(mdi, "Test View", {10, 10, 10 + width + 20, 10 + height + 40}, QIcon()));
        platform::PlotWindow* window = view.Window();
        QWidget* outer = window->OuterWindow();
        outer->resize(outer->size() + QSize(width, height) - window->size());
        ASSERT_EQ(window->size(), QSize(width, height));
        view.OnCreatePlot();
        window->InvalidateAll(true);
        window->UpdateNow();
    }
    void Open(TPlotBase& view, int width, int height) { Open(view, *area, width, height); }

    // The picture once every pending repaint has been carried out.
    static QImage Picture(TPlotBase& view) {
        view.UpdateWindow();
        return view.Window()->Image().copy();
    }
    static uint32_t At(const QImage& image, int x, int y) { return platform::FromQRgb(image.pixel(x, y)); }
    // After live redraws between two turns of the event loop (`draws` and `paints` counted
    // before them): nothing drawn until the loop runs, then one live drawing in one paint, and
    // the picture a full repaint draws.
    template <class View>
    static void ExpectOneLiveDrawAsAFullRepaint(LiveDrawCounting<View>& view, const PaintCount& count, int draws,
                                                int paints = 0) {
        EXPECT_EQ(view.liveDraws, draws) << "nothing is drawn before the event loop runs";
        ASSERT_TRUE(LetLiveDrawRun(view, count, paints));
        EXPECT_EQ(view.liveDraws, draws + 1);
        EXPECT_EQ(count.paints, paints + 1);
        const QImage live = Picture(view);
        view.Invalidate(true);
        EXPECT_EQ(Differing(live, Picture(view)), 0);
    }
    // Where the logo stands, the picture the live drawings left is the one a full repaint
    // draws, and that shows the logo. Returns the full repaint's picture.
    static QImage ExpectTheLogoAsAFullRepaintDrawsIt(TPlotBase& view) {
        const PixelRect mark = view.WatermarkRect();
        const QImage live = Picture(view);
        view.Invalidate(true);
        const QImage full = Picture(view);
        view.ShowLogo(false);
        view.Invalidate(true);
        EXPECT_GT(Differing(full, Picture(view), &mark), 100) << "the logo is on the screen";
        view.ShowLogo(true);
        EXPECT_EQ(Differing(live, full, &mark), 0);
        return full;
    }
    // Pixels that differ between two pictures of the same size.
    static int Differing(const QImage& a, const QImage& b, const PixelRect* within = nullptr) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if ((!within || within->Contains(x, y)) && a.pixel(x, y) != b.pixel(x, y)) ++n;
        return n;
    }

    // A second area, a window of its own, made by the first call: for a view that must not
    // cover the views of the first.
    QMdiArea* OtherArea() {
        if (!otherArea) {
            otherArea = std::make_unique<QMdiArea>();
            otherArea->resize(1200, 900);
            otherArea->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(otherArea.get()));
        }
        return otherArea.get();
    }

    std::unique_ptr<QMdiArea> area;
    std::unique_ptr<QMdiArea> otherArea;
};

}  // namespace plot_test
