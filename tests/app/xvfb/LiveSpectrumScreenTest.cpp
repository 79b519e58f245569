// The live spectrum on a real X server: the frame on a JACK dummy server of the test's own (the
// run's shared server carries other tests' clients of the same name), the JACK input under the
// flat-top window at 8192 points, dB from 0 to -120, and the tone program playing 1 kHz at 0.5
// into the first input. After Run the screen shows the trace peaking at
// 1 kHz at -6.02 dB, which the left spectrum holds; the screenshot stays in the build's
// test-artifacts folder.
#include <gtest/gtest.h>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/TSmoothing.h"
#include "analysis/TSpectralData.h"
#include "app/MainMenu.h"
#include "app/xvfb/ScreenTestSupport.h"
#include "audio/DeviceSettings.h"
#include "audio/jack/JackTestSupport.h"
#include "audio/jack/OwnJackServer.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/RgbColour.h"
#include "plots/TPhasePlot.h"
#include "plots/TSeriesPlot.h"
#include "plots/TSpectraPlot.h"
#include "plots/TSpectrogram.h"
#include "plots/TSurfacePlot.h"
#include "support/ChildProcess.h"
#include "support/FrameRecordsAccess.h"
#include "support/ScriptedMessageBoxPresenter.h"

namespace {

bool Contains(const std::string& file, const std::string& text) {
    std::ifstream in(file);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return all.find(text) != std::string::npos;
}

class LiveSpectrumScreenTest : public screen_test::ScreenTest {
protected:
    // The frame shown and running on the test's own JACK server, the JACK input under the
    // flat-top window at 8192 points, dB from 0 to -120, with the tone program playing 1 kHz at
    // 0.5 into the first input, until blocks were analysed a while after the tone reached the
    // input. Null when the main window did not show.
    platform::FrameWindow* RunWithTone(CMainFrame& frame) {
        jackd = std::make_unique<jack_test::OwnJackServer>(server);
        EXPECT_TRUE(jackd->Failure().empty()) << jackd->Failure();
        for (const auto& folder : RecordsOf(frame).m_DataPaths.Folders) std::filesystem::create_directories(folder);
        RecordsOf(frame).m_Device.SoundCardDriverMode = kDriverCallback;
        RecordsOf(frame).m_Device.InputDeviceIndex = 0;
        RecordsOf(frame).m_OperatingMode = kModeRealTime;
        FftSettings& fft = RecordsOf(frame).m_FftSettings;
        fft.FFTsize = 8192;
        fft.SmoothingWindow = fft.SmoothingWindowR = kWindowFlattop;
        fft.AverageBlocks = 1;
        for (ScalingSettings& scaling : RecordsOf(frame).m_Scaling) scaling.AmpScaleType = kAmpScaleDb;
        RecordsOf(frame).m_SpectrumOpts[0].PlotTop = 0.0f;
        RecordsOf(frame).m_SpectrumOpts[0].PlotRange = 120.0f;
        platform::FrameWindow* window = ShowMainWindow(frame);
        if (!window) return nullptr;
        EXPECT_NE(RecordsOf(frame).m_Views.m_pSpectraPlot[0], nullptr) << "a first start opens the left spectrum view";

        frame.OnCommand(kCmdRun);
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
        EXPECT_EQ(RecordsOf(frame).m_Run.m_bRunning, 1);
        const std::map<std::string, std::string> onServer = {{"JACK_DEFAULT_SERVER", server},
                                                             {"JACK_NO_START_SERVER", "1"}};
        const std::string toneOutput = dir.File("tone.out");
        tone = std::make_unique<testing_support::ChildProcess>(
            std::vector<std::string>{QUORVEX_JACK_TONE, "1000", "0.5"}, onServer, toneOutput);
        EXPECT_NE(tone->Pid(), 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int32_t blocksThen = -1;
        while (std::chrono::steady_clock::now() < deadline) {
            QTest::qWait(50);
            if (blocksThen < 0 && Contains(toneOutput, "connected"))
                blocksThen = RecordsOf(frame).m_Run.m_BlocksAnalysed;
            if (blocksThen >= 0 && RecordsOf(frame).m_Run.m_BlocksAnalysed > blocksThen + 8) break;
        }
        EXPECT_GT(RecordsOf(frame).m_Run.m_BlocksAnalysed, blocksThen + 8) << "no block analysed after the tone came";
        return window;
    }
    // Stopped, and the tone with it.
    void StopRun(CMainFrame& frame) {
        frame.OnCommand(kCmdStop);
        if (tone) tone->Stop();
        ::unsetenv("JACK_DEFAULT_SERVER");
    }

    // The run's shared server carries other tests' clients of the same name.
    const std::string server = "quorvex-live-" + std::to_string(getpid());
    std::unique_ptr<jack_test::OwnJackServer> jackd;
    testing_support::ScriptedMessageBoxPresenter boxes;
    std::unique_ptr<testing_support::ChildProcess> tone;
};

TEST_F(LiveSpectrumScreenTest, ARunShowsTheToneAtItsFrequencyAndLevel) {
    CMainFrame frame;
    ASSERT_NE(RunWithTone(frame), nullptr);
    TSpectraPlot* view = RecordsOf(frame).m_Views.m_pSpectraPlot[0];
    ASSERT_NE(view, nullptr);

    // On a loaded machine the tone's client now and then misses a server cycle, and the block
    // holding that gap reads a level of its own: the screen is taken again with the next
    // blocks until it shows one that the tone fills whole.
    const std::filesystem::path artifacts = QUORVEX_TEST_ARTIFACTS;
    std::filesystem::create_directories(artifacts);
    QImage screen;
    float peak = -999.0f;
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int32_t blocks = RecordsOf(frame).m_Run.m_BlocksAnalysed;
        const auto next = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (RecordsOf(frame).m_Run.m_BlocksAnalysed <= blocks + 1 && std::chrono::steady_clock::now() < next)
            QTest::qWait(50);
        view = RecordsOf(frame).m_Views.m_pSpectraPlot[0];
        ASSERT_NE(view, nullptr);
        // The grab that shows the view as it paints itself shows the spectrum it holds now (no
        // block comes between the grab and the reading below), logo included.
        screen = screen_test::GrabShowing(display, (artifacts / "live-spectrum.png").string(), *view->Window());
        const TSpectralData& left = *view->Binding().spectrum;
        peak = -999.0f;
        for (unsigned k = left.GetFirstBin(); k <= left.GetLastBin(); ++k)
            peak = std::max(peak, left.GetValue(k, false));
        if (std::fabs(peak - -6.02f) <= 0.1f) break;
    }
    const platform::PixelRect pane = view->PlotArea();
    const int column = FrequencyToColumn(view->ScaleTables().Columns, 1000.0);
    const AmplitudeAxis axis = MakeAmplitudeAxis(RecordsOf(frame).m_SpectrumOpts[0], kAmpScaleDb, false);
    const int row = pane.bottom - BarHeight(axis, -6.02, pane.Height()).value_or(0);
    const QPoint origin = view->Window()->mapToGlobal(QPoint(0, 0));
    StopRun(frame);

    EXPECT_NEAR(peak, -6.02, 0.1);
    // The highest pixel of the live trace's colour in the pane, as the screen shows it.
    const QRgb line = platform::ToQRgb(RecordsOf(frame).m_SpectrumOpts[0].LineColor);
    QPoint top(-1, -1);
    for (int y = pane.top; y < pane.bottom && top.x() < 0; ++y)
        for (int x = pane.left; x < pane.right; ++x)
            if (screen.pixel(origin + QPoint(x, y)) == line) {
                top = QPoint(x, y);
                break;
            }
    ASSERT_GE(top.x(), 0) << "no live trace on the screen";
    EXPECT_NEAR(top.x(), pane.left + column, 1);
    EXPECT_NEAR(top.y(), row, 1);
}

// Window > Tile with the five views open while a run goes on, from the spectrum view maximised:
// once live drawing has gone on in the tiled views, each of the five shows on the screen what a
// full repaint of the same traces draws (no view holding a block not yet drawn, and no turn of
// the event loop between the grab and the repaints, so that no new block comes in), and the five
// fit the area; and so once the run is stopped. The tiled screens, and the one after Stop, stay
// in the build's test-artifacts folder.
TEST_F(LiveSpectrumScreenTest, TiledDuringARunEveryViewShowsWhatAFullRepaintDraws) {
    CMainFrame frame;
    platform::FrameWindow* window = RunWithTone(frame);
    ASSERT_NE(window, nullptr);
    if (!RecordsOf(frame).m_Views.m_pSeriesPlot) frame.OnViewTimeSeries();
    if (!RecordsOf(frame).m_Views.m_pPhasePlot[0]) frame.OnViewPhase();
    if (!RecordsOf(frame).m_Views.m_pSpectrogram[0]) frame.OnViewSpectrogram();
    if (!RecordsOf(frame).m_Views.m_pSurfacePlot[0]) frame.OnViewSurface();
    ASSERT_EQ(window->MdiArea()->subWindowList().size(), 5);
    TSpectraPlot* view = RecordsOf(frame).m_Views.m_pSpectraPlot[0];
    ASSERT_NE(view, nullptr);
    const std::vector<TPlotBase*> views = {
        RecordsOf(frame).m_Views.m_pSeriesPlot, RecordsOf(frame).m_Views.m_pPhasePlot[0],
        RecordsOf(frame).m_Views.m_pSpectrogram[0], RecordsOf(frame).m_Views.m_pSurfacePlot[0], view};
    for (const TPlotBase* v : views) ASSERT_NE(v, nullptr);
    platform::PlotWindow* spectrum = view->Window();
    const std::filesystem::path artifacts = QUORVEX_TEST_ARTIFACTS;
    std::filesystem::create_directories(artifacts);
    // The screen grabbed into `png` until it shows every view as a full repaint draws it; the
    // titles of the views that never did.
    auto differing = [&](const std::string& png) {
        std::vector<std::string> titles;
        screen_test::GrabWhen(display, png, [&](const QImage& screen) {
            titles.clear();
            // A block analysed but not yet drawn would put newer traces into the repaint.
            if (std::any_of(views.begin(), views.end(), [](const TPlotBase* v) { return v->IsLiveDrawPending(); }))
                return false;
            // The widget's grab is its full repaint; an update of the window would mend the
            // screen as well, and hide what the grab is to find.
            for (TPlotBase* v : views)
                if (!screen_test::ShowsWidget(screen, *v->Window()))
                    titles.push_back(v->Window()->OuterWindow()->windowTitle().toStdString());
            return titles.empty();
        });
        return titles;
    };
    for (const bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal ? "tiled horizontally" : "tiled vertically");
        spectrum->SubWindow()->showMaximized();
        ASSERT_TRUE(screen_test::WaitMaximised(*spectrum->SubWindow()));
        // Tile from a maximised view that live drawing has reached.
        const int32_t maximisedAt = RecordsOf(frame).m_Run.m_BlocksAnalysed;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return RecordsOf(frame).m_Run.m_BlocksAnalysed > maximisedAt + 1 && !view->IsLiveDrawPending(); },
            60000));
        if (horizontal)
            frame.OnWindowTileHorizontally();
        else
            frame.OnWindowTileVertically();
        // On this 1 280 x 800 screen every view fits the area, which does not scroll.
        QMdiArea* mdi = window->MdiArea();
        const QRect area(QPoint(0, 0), mdi->viewport()->size());
        for (const QMdiSubWindow* sub : mdi->subWindowList())
            EXPECT_TRUE(area.contains(sub->geometry()))
                << sub->windowTitle().toStdString() << " at " << sub->x() << "," << sub->y() << " " << sub->width()
                << "x" << sub->height() << " in " << area.width() << "x" << area.height();
        // Blocks drawn live into the tiled views.
        const int32_t blocks = RecordsOf(frame).m_Run.m_BlocksAnalysed;
        EXPECT_TRUE(QTest::qWaitFor([&] { return RecordsOf(frame).m_Run.m_BlocksAnalysed > blocks + 3; }, 60000));
        EXPECT_EQ(RecordsOf(frame).m_Run.m_bRunning, 1);
        const std::string tiled = std::string("live-tiled-") + (horizontal ? "horizontally" : "vertically");
        EXPECT_EQ(differing((artifacts / (tiled + ".png")).string()), std::vector<std::string>{})
            << "views whose screen differs from a full repaint";
    }
    // Stop moves the time series' position marker over its full repaint.
    StopRun(frame);
    EXPECT_EQ(differing((artifacts / "live-tiled-stopped.png").string()), std::vector<std::string>{})
        << "views whose screen differs from a full repaint after Stop";
}

}  // namespace
