// The spectrogram view on a real X server: a wave of a rising sweep opened for Post Process,
// the spectrogram view open, Run to the end; on the screen the sweep's line rises across the
// picture from its oldest line to its newest (QUORVEX_KEEP_SCREENSHOT names a copy of the
// screen grab to keep).
#include <gtest/gtest.h>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/xvfb/ScreenTestSupport.h"
#include "platform/core/FixedText.h"
#include "platform/ui/PlotWindow.h"
#include "plots/TSpectrogram.h"
#include "plots/TSurfacePlot.h"
#include "support/FrameRecordsAccess.h"
#include "wavedata/TWaveFile.h"

namespace {

// The time axis's direction: 0 newest at the right, 3 newest at the top; and the sweep's length
// in seconds, so that its lines fill much of the picture without overflowing it (two pixels a
// block, a block every 85 ms): the wide picture of time along x takes longer.
struct SweepCase {
    int direction;
    int seconds;
};

class SpectrogramScreenTest : public screen_test::ScreenTest, public testing::WithParamInterface<SweepCase> {};

// `seconds` of a mono sweep from 200 Hz to 10 kHz at half scale, 16-bit, 48 kHz.
void WriteSweep(const std::string& path, int seconds) {
    TWaveFormat format;
    format.Set(48000, 1, 2, false);
    TWaveFile wave(uint32_t(seconds) * 48000, format, std::filesystem::path(path).parent_path().string());
    std::vector<int16_t> frames(size_t(seconds) * 48000);
    double phase = 0.0;
    for (size_t f = 0; f < frames.size(); ++f) {
        const double hz = 200.0 + (10000.0 - 200.0) * double(f) / double(frames.size());
        phase += 2 * M_PI * hz / 48000.0;
        frames[f] = int16_t(std::lround(16383.5 * std::sin(phase)));
    }
    ASSERT_TRUE(wave.AppendNext(frames.data(), uint32_t(frames.size() * 2)));
    wave.SetFileName(path);
    ASSERT_TRUE(wave.Save());
}

TEST_P(SpectrogramScreenTest, PostProcessRunFillsThePictureWithTheSweep) {
    const std::string path = dir.File("sweep.wav");
    WriteSweep(path, GetParam().seconds);
    CMainFrame frame;
    platform::FrameWindow* window = ShowMainWindow(frame);
    ASSERT_NE(window, nullptr);
    RecordsOf(frame).m_OperatingMode = kModePostProcess;
    RecordsOf(frame).m_Calibration[0].IsEnabled = RecordsOf(frame).m_Calibration[1].IsEnabled = 0;
    SetFixedText(RecordsOf(frame).m_OpenFileName, path);
    ASSERT_TRUE(frame.OpenWaveFileForPostProcessing());
    RecordsOf(frame).m_SpectrogramOpts[0].Direction = int16_t(GetParam().direction);
    frame.OpenSpectrogramView(0);
    TSpectrogram* view = RecordsOf(frame).m_Views.m_pSpectrogram[0];
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(view->PanePicture(0).isNull());
    const QRgb background = view->PanePicture(0).pixel(0, 0);

    frame.OnRun();
    ASSERT_EQ(RecordsOf(frame).m_Run.m_bRunning, 1);
    for (int tick = 0; frame.IsTimerSet(kAcquisitionTimer) && tick < 2000; ++tick) {
        frame.OnTimer(kAcquisitionTimer);
        QTest::qWait(1);
    }
    EXPECT_EQ(RecordsOf(frame).m_Run.m_bRunning, 0);

    // The screen once it shows the view as the view paints itself.
    const std::string png = dir.File("spectrogram-run-" + std::to_string(GetParam().direction) + ".png");
    ASSERT_NE(view->Window(), nullptr);
    const QImage screen = screen_test::GrabShowing(display, png, *view->Window());
    if (const char* keep = std::getenv("QUORVEX_KEEP_SCREENSHOT"))
        std::filesystem::copy_file(png, std::string(keep) + "-" + std::to_string(GetParam().direction) + ".png",
                                   std::filesystem::copy_options::overwrite_existing);
    EXPECT_GT(view->TimeRangeEnd(), 0.0f);

    // On the screen, across the picture from its oldest line to its newest: where along the
    // frequency axis the line's coloured pixels lie, as the fraction of the way from the low to
    // the high end. Newest at the right (0): lines are columns, high frequencies at the top.
    // Newest at the top (3): lines are rows, high frequencies at the right.
    ASSERT_NE(view->Window(), nullptr);
    const QImage& picture = view->PanePicture(0);
    const QPoint origin = view->Window()->mapToGlobal(QPoint(view->UpperPaneRect().left, view->UpperPaneRect().top));
    const QRect onScreen(origin, picture.size());
    ASSERT_TRUE(screen.rect().contains(onScreen));
    const bool columns = GetParam().direction == 0;
    const int lines = columns ? onScreen.width() : onScreen.height();
    const int length = columns ? onScreen.height() : onScreen.width();
    // Each analysed block adds one line of the view's width at the newest edge, until the
    // picture is full. The logo, drawn again in the corner at the end of the run, covers some of
    // the newest lines: those are left out.
    ASSERT_GT(RecordsOf(frame).m_Run.m_BlocksAnalysed, 20);
    const int drawn = std::min(lines, RecordsOf(frame).m_Run.m_BlocksAnalysed * TSpectrogram::kLineWidth);
    const platform::PixelRect& mark = view->WatermarkRect();
    const QRect logo = screen_test::OnScreen(*view->Window(), QRect(mark.left, mark.top, mark.Width(), mark.Height()));
    int covered = 0;
    std::vector<double> heights;  // per line that shows the sweep, oldest first
    for (int n = 0; n < lines; ++n) {
        const int line = columns ? n : lines - 1 - n;  // rows: the oldest at the bottom
        const bool underLogo = columns ? onScreen.left() + line >= logo.left() && onScreen.left() + line <= logo.right()
                                       : onScreen.top() + line >= logo.top() && onScreen.top() + line <= logo.bottom();
        if (underLogo) {
            covered += n >= lines - drawn;
            continue;
        }
        double sum = 0.0;
        int count = 0;
        for (int i = 0; i < length; ++i) {
            const QPoint p = columns ? QPoint(onScreen.left() + line, onScreen.top() + i)
                                     : QPoint(onScreen.left() + i, onScreen.top() + line);
            if (screen_test::NearColour(screen.pixel(p), background, 30)) continue;
            sum += columns ? double(length - 1 - i) / (length - 1) : double(i) / (length - 1);
            ++count;
        }
        if (count > 0 && count < length / 2) heights.push_back(sum / count);
    }
    ASSERT_GE(heights.size(), size_t((drawn - covered) * 9 / 10)) << "every analysed block shows its line of the sweep";
    // From the oldest tenth of the lines to the newest the sweep climbs, step by step.
    const size_t tenth = heights.size() / 10;
    double oldest = 0.0, newest = 0.0;
    for (size_t i = 0; i < tenth; ++i) {
        oldest += heights[i] / double(tenth);
        newest += heights[heights.size() - 1 - i] / double(tenth);
    }
    EXPECT_GT(newest - oldest, 0.3);
    int falls = 0;
    for (size_t i = tenth; i < heights.size(); ++i) falls += heights[i] < heights[i - tenth] - 0.02;
    EXPECT_LT(falls, int(heights.size() / 20));
}

INSTANTIATE_TEST_SUITE_P(Directions, SpectrogramScreenTest, testing::Values(SweepCase{0, 12}, SweepCase{3, 4}));

using LevelSpanScreenTest = screen_test::ScreenTest;

// A damaged configuration's dB range of 2^31: the spectrogram and the 3-D surface open with one
// level label a pixel row at most, drawn beside their pictures.
TEST_F(LevelSpanScreenTest, AHugeLevelRangeOpensTheSpectrogramAndTheSurfaceWithTheirLabels) {
    CMainFrame frame;
    ASSERT_NE(ShowMainWindow(frame), nullptr);
    RecordsOf(frame).m_Scaling[0].AmpScaleType = 1;
    RecordsOf(frame).m_SpectrogramOpts[0].PlotRange = 2147483647.0f;
    RecordsOf(frame).m_SurfaceOpts[0].PlotRange = 2147483647.0f;
    frame.OpenSpectrogramView(0);
    frame.OpenSurfaceView(0);
    TSpectrogram* spectrogram = RecordsOf(frame).m_Views.m_pSpectrogram[0];
    TSurfacePlot* surface = RecordsOf(frame).m_Views.m_pSurfacePlot[0];
    ASSERT_NE(spectrogram, nullptr);
    ASSERT_NE(surface, nullptr);
    spectrogram->Window()->OuterWindow()->setGeometry(10, 100, 620, 420);
    surface->Window()->OuterWindow()->setGeometry(640, 100, 620, 420);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return !spectrogram->LevelLabels().empty() && !surface->LevelLabels().empty() &&
                   spectrogram->Window()->isVisible() && surface->Window()->isVisible();
        },
        60000));
    EXPECT_LE(int(spectrogram->LevelLabels().size()), spectrogram->PlotArea().Height() + 1);
    EXPECT_LE(int(surface->LevelLabels().size()), surface->PlotArea().Height() + 1);
    const std::string png = dir.File("huge-level-range.png");
    const QImage screen = screen_test::GrabScreen(display, png);
    if (const char* keep = std::getenv("QUORVEX_KEEP_SCREENSHOT"))
        std::filesystem::copy_file(png, std::string(keep) + "-huge-level-range.png",
                                   std::filesystem::copy_options::overwrite_existing);
    for (TPlotBase* view : {static_cast<TPlotBase*>(spectrogram), static_cast<TPlotBase*>(surface)}) {
        const QRect shown = screen_test::OnScreen(*view->Window(), QRect(QPoint(0, 0), view->Window()->size()));
        EXPECT_TRUE(screen.rect().contains(shown));
        EXPECT_GT(screen_test::InkPixels(screen, shown, screen.pixel(shown.center())), 100) << "the view is drawn";
    }
}

}  // namespace
