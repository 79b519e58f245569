// A plot view in the analyzer's main window on a real X server, as a user sees it: its frames,
// strip and logo, every cursor mode dragged with the mouse, and its copied and saved picture.
#include <gtest/gtest.h>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <string>
#include <vector>

#include "app/CMainFrame.h"
#include "app/xvfb/ScreenTestSupport.h"
#include "platform/core/ClipboardService.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/ResourceBitmaps.h"
#include "platform/ui/SystemColours.h"
#include "plots/TestPlotView.h"

namespace {

using platform::PixelRect;
using screen_test::GrabScreen;
using PlotViewScreenTest = screen_test::ScreenTest;

QRgb Colour(platform::SystemColourRole role) { return platform::ToQRgb(platform::SystemColour(role)); }

TEST_F(PlotViewScreenTest, ATestViewShowsItsFramesStripAndLogoAndLeavesNoCursorBehind) {
    CMainFrame frame;
    platform::FrameWindow* window = ShowMainWindow(frame);
    ASSERT_NE(window, nullptr);
    plot_test::TestPlotView view;
    view.SetActions(&frame);
    view.harmonicCount = 1500;
    ASSERT_TRUE(
        view.CreatePlotWindow(*window->MdiArea(), "Test View", {40, 30, 40 + 660, 30 + 460}, platform::ProgramIcon()));
    view.OnCreatePlot();
    platform::PlotWindow* plot = view.Window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(plot));
    EXPECT_EQ(plot->SubWindow()->windowTitle(), "Test View");

    const QPoint origin = plot->mapToGlobal(QPoint(0, 0));
    const QRect onScreen(origin, plot->size());
    const QImage before = screen_test::GrabShowing(display, dir.File("plot-view.png"), *plot).copy(onScreen);
    auto at = [](const QImage& image, int x, int y) { return image.pixel(x, y); };
    for (const PixelRect& p : view.Panes()) {
        EXPECT_EQ(at(before, p.left + 30, p.bottom), Colour(platform::SystemColourRole::ButtonHighlight));
        EXPECT_EQ(at(before, p.right + 1, p.top + 30), Colour(platform::SystemColourRole::ButtonHighlight));
        EXPECT_EQ(at(before, p.left + 30, p.top - 2), Colour(platform::SystemColourRole::ButtonShadow));
        EXPECT_EQ(at(before, p.left - 1, p.top + 30), Colour(platform::SystemColourRole::ButtonShadow));
        EXPECT_EQ(platform::FromQRgb(at(before, p.left + 30, p.top + 30)),
                  plot_test::TestPlotView::RowColour(p.top + 30));
    }
    EXPECT_EQ(at(before, 300, 0), qRgb(255, 255, 255));
    EXPECT_EQ(at(before, 300, 29), qRgb(0, 0, 0));
    EXPECT_EQ(at(before, 300, 15), Colour(platform::SystemColourRole::ButtonFace));
    int logo = 0;
    const PixelRect& mark = view.WatermarkRect();
    ASSERT_TRUE(
        QRect(0, 0, plot->width(), plot->height()).contains(QRect(mark.left, mark.top, mark.Width(), mark.Height())));
    for (int y = mark.top; y < mark.bottom; ++y)
        for (int x = mark.left; x < mark.right; ++x)
            logo += platform::FromQRgb(at(before, x, y)) != plot_test::TestPlotView::RowColour(y);
    EXPECT_GT(logo, 150);

    // Each mode dragged with the mouse: lines while the button is held, nothing after it.
    struct Drag {
        const char* name;
        Qt::KeyboardModifiers keys;
        bool zoom;
    };
    const std::vector<Drag> drags = {
        {"plain", {}, false},
        {"delta", Qt::ControlModifier, false},
        {"harmonic", Qt::ShiftModifier, false},
        {"sideband", Qt::ControlModifier | Qt::ShiftModifier, false},
        {"zoom", {}, true},
    };
    const PixelRect upper = view.UpperPaneRect();
    for (const Drag& d : drags) {
        view.m_bZoomMode = d.zoom;
        const QPoint press(upper.left + 120, upper.top + 60);
        QTest::mousePress(plot, Qt::LeftButton, d.keys, press);
        for (int step = 1; step <= 5; ++step) {
            QTest::mouseMove(plot, press + QPoint(step * 25, step * 7));
            QTest::qWait(20);
        }
        // The lines are drawn over the picture, not by a repaint: the screen is taken until it
        // shows them, then after the release until they are gone.
        const QImage during =
            screen_test::GrabWhen(display, dir.File(std::string("drag-") + d.name + ".png"), [&](const QImage& shot) {
                return shot.copy(onScreen) != before;
            }).copy(onScreen);
        EXPECT_NE(during, before) << d.name;
        QTest::mouseRelease(plot, Qt::LeftButton, d.keys, press + QPoint(140, 30));
        const QImage after =
            screen_test::GrabWhen(display, dir.File(std::string("after-") + d.name + ".png"), [&](const QImage& shot) {
                return shot.copy(onScreen) == before;
            }).copy(onScreen);
        EXPECT_EQ(after, before) << d.name;
    }
    ASSERT_EQ(view.zooms.size(), 1u);

    // The copied and the saved picture: the window below its strip as on the screen, bordered.
    ASSERT_TRUE(view.CopyBitmapToClipboard());
    const std::string saved = dir.File("plot.png");
    ASSERT_TRUE(view.WriteBitmapFile(saved.c_str()));
    const QImage file = QImage(QString::fromStdString(saved)).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(file.size(), QSize(plot->width(), plot->height() - 30));
    const QImage shown = before.copy(1, 31, plot->width() - 2, plot->height() - 32);
    // Compared pixel by pixel: the file and the screen grab name different colour spaces.
    const QImage inside = file.copy(1, 1, file.width() - 2, file.height() - 2);
    int differing = 0;
    for (int y = 0; y < inside.height(); ++y)
        for (int x = 0; x < inside.width(); ++x) differing += inside.pixel(x, y) != shown.pixel(x, y);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(file.pixel(0, 0), qRgb(0, 0, 0));
    view.DestroyPlotWindow();
}

}  // namespace
