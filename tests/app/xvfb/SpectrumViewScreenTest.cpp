// The analyzer's left spectrum view on a real X server, as a user sees it at a first start: its
// strip, fields and overlay controls, and View > Spectrum closing it and opening it where it was.
#include <gtest/gtest.h>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <string>

#include "app/MainMenu.h"
#include "app/xvfb/ScreenTestSupport.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/RgbColour.h"
#include "platform/ui/SystemColours.h"
#include "plots/TSpectraPlot.h"
#include "support/FrameRecordsAccess.h"

namespace {

using screen_test::InkBounds;
using screen_test::InkPixels;
using SpectrumViewScreenTest = screen_test::ScreenTest;

QRect OnScreen(const QWidget& widget) { return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()); }

int Differing(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

TEST_F(SpectrumViewScreenTest, TheFirstStartShowsTheLeftSpectrumViewAndViewSpectrumBringsItBackThere) {
    CMainFrame frame;
    platform::FrameWindow* window = ShowMainWindow(frame);
    ASSERT_NE(window, nullptr);
    TSpectraPlot* view = RecordsOf(frame).m_Views.m_pSpectraPlot[0];
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(RecordsOf(frame).m_Views.m_pSpectraPlot[1], nullptr);
    QMdiSubWindow* sub = view->Window()->SubWindow();
    // At the first start's rectangle: the MDI area less 200 pixels across and 400 down, which
    // the smallest size the view allows does not override.
    const QSize client = window->MdiArea()->viewport()->size();
    EXPECT_EQ(sub->geometry(), QRect(0, 0, client.width() - 200, client.height() - 400));
    EXPECT_LE(sub->minimumSize().height(), client.height() - 400);
    EXPECT_EQ(sub->windowTitle(), "Spectrum");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->Window()));
    const QImage screen = screen_test::GrabShowing(display, dir.File("spectrum-view.png"), *view->Window());
    const QRect plot = OnScreen(*view->Window());
    const QRgb face = platform::ToQRgb(platform::SystemColour(platform::SystemColourRole::ButtonFace));
    const QPoint origin = plot.topLeft();
    // Every strip button shows its picture; the labels stand before their fields.
    for (int x : {2, 32, 62, 92, 129, 159, 189, 226, 256, 293})
        EXPECT_GT(InkPixels(screen, QRect(origin + QPoint(x + 3, 4), QSize(22, 22)), face), 20) << x;
    for (int field : {381, 527, 673}) {
        const QRect label = InkBounds(screen, QRect(origin + QPoint(field - 60, 6), QSize(58, 18)), face);
        EXPECT_GT(label.width(), 30) << field;
        EXPECT_LE(label.right(), origin.x() + field - 4) << field;
    }
    // The overlay buttons and check boxes stand right of the pane, the small buttons below it.
    const int paneRight = view->PlotArea().right;
    EXPECT_GT(InkPixels(screen, QRect(origin + QPoint(paneRight + 73, view->PlotArea().top + 21), QSize(36, 14)), face),
              20);
    EXPECT_GT(InkPixels(screen, QRect(origin + QPoint(paneRight + 16, plot.height() - 12), QSize(10, 10)), face), 2);

    // View > Spectrum closes the view, leaving the area's background; again, it opens where the
    // user had put it, looking as it did.
    sub->move(90, 50);
    const QImage moved =
        screen_test::GrabShowing(display, dir.File("moved.png"), *view->Window()).copy(OnScreen(*view->Window()));
    frame.OnCommand(kCmdViewSpectrum);
    EXPECT_EQ(RecordsOf(frame).m_Views.m_pSpectraPlot[0], nullptr);
    const QImage closed = screen_test::GrabShowing(display, dir.File("closed.png"), *window->MdiArea());
    const QRect where(window->MdiArea()->viewport()->mapToGlobal(QPoint(90, 50)), QSize(300, 100));
    const QRgb background = closed.pixel(where.topLeft() + QPoint(150, 60));
    EXPECT_EQ(InkPixels(closed, where, background), 0);

    frame.OnCommand(kCmdViewSpectrum);
    ASSERT_NE(RecordsOf(frame).m_Views.m_pSpectraPlot[0], nullptr);
    platform::PlotWindow* again = RecordsOf(frame).m_Views.m_pSpectraPlot[0]->Window();
    EXPECT_EQ(again->SubWindow()->pos(), QPoint(90, 50));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(again));
    const QImage reopened = screen_test::GrabShowing(display, dir.File("reopened.png"), *again).copy(OnScreen(*again));
    EXPECT_EQ(Differing(reopened, moved), 0);
}

// Window > Tile with the five views open: the views lie side by side or one above another
// without covering each other, and the spectrum view shows what a full repaint draws.
TEST_F(SpectrumViewScreenTest, TiledViewsDoNotCoverEachOtherAndTheSpectrumIsRepainted) {
    CMainFrame frame;
    platform::FrameWindow* window = ShowMainWindow(frame);
    ASSERT_NE(window, nullptr);
    frame.OnViewTimeSeries();
    frame.OnViewPhase();
    frame.OnViewSpectrogram();
    frame.OnViewSurface();
    ASSERT_NE(RecordsOf(frame).m_Views.m_pSpectraPlot[0], nullptr);
    platform::PlotWindow* spectrum = RecordsOf(frame).m_Views.m_pSpectraPlot[0]->Window();
    for (const bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal ? "tiled horizontally" : "tiled vertically");
        // Tiled from the spectrum view maximised.
        spectrum->SubWindow()->showMaximized();
        ASSERT_TRUE(screen_test::WaitMaximised(*spectrum->SubWindow()));
        if (horizontal)
            frame.OnWindowTileHorizontally();
        else
            frame.OnWindowTileVertically();
        // Leaving the maximised state lays the sub-windows out as the area's events come.
        screen_test::WaitTiled(*window->MdiArea());
        const QList<QMdiSubWindow*> subs = window->MdiArea()->subWindowList();
        ASSERT_EQ(subs.size(), 5);
        for (QMdiSubWindow* sub : subs) {
            // The view is shown whole in its sub-window.
            EXPECT_EQ(sub->widget()->size(), sub->contentsRect().size()) << sub->windowTitle().toStdString();
            for (QMdiSubWindow* other : subs) {
                if (other == sub) continue;
                EXPECT_FALSE(sub->geometry().intersects(other->geometry()))
                    << sub->windowTitle().toStdString() << " covers " << other->windowTitle().toStdString();
            }
        }
        const QRect onScreen = OnScreen(*spectrum);
        // The view's own picture is a full repaint: the screen comes to show it.
        const QImage tiled = screen_test::GrabShowing(display, dir.File("tiled.png"), *spectrum).copy(onScreen);
        spectrum->InvalidateAll(true);
        spectrum->UpdateNow();
        const QImage repainted =
            screen_test::GrabShowing(display, dir.File("repainted.png"), *spectrum).copy(onScreen);
        EXPECT_EQ(Differing(tiled, repainted), 0);
    }
}

}  // namespace
