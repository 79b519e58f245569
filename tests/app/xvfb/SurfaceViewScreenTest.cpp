// The 3-D surface view on a real X server, as a user tries it: a wave of a rising sweep with a
// steady tone opened for Post Process, the surface view opened from its command, Run to the end
// of the wave, and a grab of the screen (QUORVEX_KEEP_SCREENSHOT names a copy to keep), in which
// the rows fill the pane.
#include <gtest/gtest.h>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/xvfb/ScreenTestSupport.h"
#include "platform/core/FixedText.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/RgbColour.h"
#include "plots/TSurfacePlot.h"
#include "support/FrameRecordsAccess.h"
#include "wavedata/TWaveFile.h"

namespace {

using SurfaceViewScreenTest = screen_test::ScreenTest;

// Four seconds, mono 16-bit at 48 kHz: a sweep from 500 Hz to 15 kHz and a 2 kHz tone.
void WriteSweep(const std::string& path) {
    constexpr int kRate = 48000, kSeconds = 4;
    TWaveFormat format;
    format.Set(kRate, 1, 2, false);
    TWaveFile wave(kSeconds * kRate, format, std::filesystem::path(path).parent_path().string());
    std::vector<int16_t> frames(kSeconds * kRate);
    double phase = 0.0;
    for (size_t f = 0; f < frames.size(); ++f) {
        const double t = double(f) / kRate;
        phase += 2 * M_PI * (500.0 + (15000.0 - 500.0) * t / kSeconds) / kRate;
        frames[f] = int16_t(std::lround(12000.0 * std::sin(phase) + 4000.0 * std::sin(2 * M_PI * 2000.0 * t)));
    }
    ASSERT_TRUE(wave.AppendNext(frames.data(), uint32_t(frames.size() * 2)));
    wave.SetFileName(path);
    ASSERT_TRUE(wave.Save());
}

TEST_F(SurfaceViewScreenTest, ARunFillsTheSurfaceRowByRow) {
    const std::string path = dir.File("sweep.wav");
    WriteSweep(path);
    CMainFrame frame;
    platform::FrameWindow* window = ShowMainWindow(frame);
    ASSERT_NE(window, nullptr);
    RecordsOf(frame).m_OperatingMode = kModePostProcess;
    RecordsOf(frame).m_Calibration[0].IsEnabled = RecordsOf(frame).m_Calibration[1].IsEnabled = 0;
    SetFixedText(RecordsOf(frame).m_OpenFileName, path);
    ASSERT_TRUE(frame.OpenWaveFileForPostProcessing());
    frame.OnCloseAllPlots();
    frame.OnViewSurface();
    TSurfacePlot* view = RecordsOf(frame).m_Views.m_pSurfacePlot[0];
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->Window(), nullptr);
    QMdiSubWindow* sub = view->Window()->SubWindow();
    ASSERT_NE(sub, nullptr);
    sub->showMaximized();
    ASSERT_TRUE(screen_test::WaitMaximised(*sub));
    // The resize starts the view's own rebuild timer; firing before the run, with no rows yet,
    // it rebuilds nothing. Firing during or after the run it would build the surface again
    // from the wave, in steps, in place of the run's rows.
    auto* rebuild = view->Window()->findChild<QTimer*>(QString::number(TSurfacePlot::kRebuildTimer));
    ASSERT_NE(rebuild, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([rebuild] { return !rebuild->isActive(); }, 60000));

    frame.OnRun();
    ASSERT_EQ(RecordsOf(frame).m_Run.m_bRunning, 1);
    for (int tick = 0; frame.IsTimerSet(kAcquisitionTimer) && tick < 2000; ++tick) {
        frame.OnTimer(kAcquisitionTimer);
        QTest::qWait(1);
    }
    EXPECT_EQ(RecordsOf(frame).m_Run.m_bRunning, 0);
    EXPECT_GT(RecordsOf(frame).m_Run.m_BlocksAnalysed, 10);

    // Rows were drawn and their times kept.
    EXPECT_GT(view->Rows().Row(0).Elapsed, 1.0);
    EXPECT_NE(view->FirstTimeLabel(), "00:00:00.00");
    const std::string png = dir.File("surface-run.png");
    // The screen once it shows the view as the view paints itself, the logo's corner aside.
    const platform::PixelRect& mark = view->WatermarkRect();
    const QRect logoCorner(mark.left, mark.top, mark.Width(), mark.Height());
    const QImage screen = screen_test::GrabShowing(display, png, *view->Window(), logoCorner);
    if (const char* keep = std::getenv("QUORVEX_KEEP_SCREENSHOT")) std::filesystem::copy_file(png, keep);

    // On the screen the rows stand one behind the other, the newest in front at the bottom:
    // drawn pixels (the logo in the corner aside) on a good part of the pane's scanlines, more
    // than a quarter of its height in the front half alone.
    const platform::PixelRect& pane = view->UpperPaneRect();
    const QRect onScreen =
        screen_test::OnScreen(*view->Window(), QRect(pane.left, pane.top, pane.Width(), pane.Height()));
    ASSERT_TRUE(screen.rect().contains(onScreen));
    const QRgb background = platform::ToQRgb(RecordsOf(frame).m_SurfaceOpts[0].BackgroundColor);
    const QRect logo = screen_test::OnScreen(*view->Window(), logoCorner);
    int drawnLines[2] = {0, 0};
    for (int y = onScreen.top(); y <= onScreen.bottom(); ++y) {
        int drawn = 0;
        for (int x = onScreen.left(); x <= onScreen.right(); ++x)
            drawn += !logo.contains(x, y) && !screen_test::NearColour(screen.pixel(x, y), background);
        if (drawn > 0) ++drawnLines[y - onScreen.top() < onScreen.height() / 2 ? 0 : 1];
    }
    EXPECT_GT(drawnLines[0] + drawnLines[1], onScreen.height() / 3);
    EXPECT_GT(drawnLines[1], onScreen.height() / 4);
}

}  // namespace
