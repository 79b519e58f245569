// The spectrogram and the 3-D surface view on a real X server, opened by the frame at their
// first rectangles, after a Post Process run of a short wave: at that size, at the size Tile
// gives them among the five views and at the smallest each allows, with one pane and with two
// and the spectrogram's time along x and along y, every text they draw, every control they show
// and the logo stand apart inside the window (the grabs are kept in the Xvfb state folder's
// shots/).
#include <gtest/gtest.h>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/xvfb/ScreenTestSupport.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/PlotWindow.h"
#include "plots/SpectrogramPlotSettings.h"
#include "plots/TSpectrogram.h"
#include "plots/TSurfacePlot.h"
#include "plots/TextLayoutCheck.h"
#include "support/FrameRecordsAccess.h"

namespace {

using TimeViewLabelsScreenTest = screen_test::ScreenTest;

// The view alone at the top left of the area at `size`, above the other windows, so that no
// other window and no edge of the area cuts what it paints; its texts, controls and logo apart,
// and the screen grabbed into `png`.
void ExpectViewApart(TPlotBase& view, const QSize& size, const std::string& display, const std::string& png) {
    QMdiSubWindow* sub = view.Window()->SubWindow();
    sub->showNormal();
    sub->move(0, 0);
    QWidget* outer = view.Window()->OuterWindow();
    outer->resize(outer->size() + size - view.Window()->size());
    sub->raise();
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.Window()->size() == size; }, 60000))
        << "the view never took its size";
    EXPECT_EQ(view.Window()->size(), size);
    plot_test::ExpectLayoutApart(view, true);
    screen_test::GrabShowing(display, png, *view.Window());
}

TEST_F(TimeViewLabelsScreenTest, SpectrogramAndSurfaceTextsStandApartAtTheirFirstTiledAndSmallestSizes) {
    const std::string path = dir.File("tones.wav");
    screen_test::WriteToneWave(path, 3.0, {16383.5, 3276.7}, {1000.0, 3000.0});
    const std::string shots = std::string(QUORVEX_XVFB_STATE) + "/shots";
    std::filesystem::create_directories(shots);
    for (const int direction : {0, 2})
        for (const int panes : {1, 2}) {
            const std::string trace = std::to_string(panes) + " pane(s), direction " + std::to_string(direction);
            SCOPED_TRACE(trace);
            CMainFrame frame;
            platform::FrameWindow* window = ShowMainWindow(frame);
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE(OpenForPostProcessing(frame, path));
            // The left channel alone, or with the right one in a lower pane.
            RecordsOf(frame).m_FftSettings.ChannelProcessing = panes == 2 ? 2 : 0;
            frame.SetupProcessingChain();
            RecordsOf(frame).m_SpectrogramOpts[0].Direction = int16_t(direction);
            frame.OpenSpectrogramView(0);
            frame.OpenSurfaceView(0);
            const std::map<std::string, TPlotBase*> views{{"spectrogram", RecordsOf(frame).m_Views.m_pSpectrogram[0]},
                                                          {"surface", RecordsOf(frame).m_Views.m_pSurfacePlot[0]}};
            std::map<std::string, QSize> first;
            for (const auto& [name, view] : views) {
                ASSERT_NE(view, nullptr) << name;
                EXPECT_EQ(view->PaneCount(), panes) << name;
                ASSERT_TRUE(QTest::qWaitForWindowExposed(view->Window()));
                first[name] = view->Window()->size();
            }
            EXPECT_TRUE(RunPostProcessToEnd(frame));

            // Tiled with the five views open.
            if (!RecordsOf(frame).m_Views.m_pSeriesPlot) frame.OnViewTimeSeries();
            if (!RecordsOf(frame).m_Views.m_pSpectraPlot[0]) frame.OnViewSpectrum();
            if (!RecordsOf(frame).m_Views.m_pPhasePlot[0]) frame.OnViewPhase();
            ASSERT_EQ(window->MdiArea()->subWindowList().size(), 5);
            frame.OnWindowTileHorizontally();
            EXPECT_TRUE(screen_test::WaitTiled(*window->MdiArea()));
            std::map<std::string, QSize> tiled;
            for (const auto& [name, view] : views) tiled[name] = view->Window()->size();

            for (const auto& [name, view] : views) {
                SCOPED_TRACE(name);
                const platform::ScreenSize least = view->MinimumClientSize();
                const std::string suffix = "-" + std::to_string(panes) + "-" + std::to_string(direction) + ".png";
                for (const auto& [size, shown] : {std::pair{std::string("first"), first[name]},
                                                  std::pair{std::string("tiled"), tiled[name]},
                                                  std::pair{std::string("smallest"), QSize(least.width, least.height)}}) {
                    SCOPED_TRACE(size + " " + std::to_string(shown.width()) + "x" + std::to_string(shown.height()));
                    ExpectViewApart(*view, shown, display, shots + "/" + name + "-" + size + suffix);
                }
            }
        }
}

}  // namespace
