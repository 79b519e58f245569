// A Post Process run on a real X server, as a new user tries it: a stereo wave of a 1 kHz and a
// 3 kHz tone opened, the spectrum view open, Run, and the run's ticks until its end, with a
// grab of the screen at the end (QUORVEX_KEEP_SCREENSHOT names a copy to keep). On the screen
// the left channel's trace peaks in the column of 1 kHz.
#include <gtest/gtest.h>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/xvfb/ScreenTestSupport.h"
#include "platform/core/FixedText.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/RgbColour.h"
#include "plots/TSpectraPlot.h"
#include "support/FrameRecordsAccess.h"
#include "wavedata/TWaveFile.h"

namespace {

using PostProcessRunScreenTest = screen_test::ScreenTest;

TEST_F(PostProcessRunScreenTest, RunShowsTheWavesSpectrumBlockByBlockToItsEnd) {
    const std::string path = dir.File("tones.wav");
    screen_test::WriteToneWave(path, 2.0, {16383.5, 16383.5}, {1000.0, 3000.0});
    CMainFrame frame;
    platform::FrameWindow* window = ShowMainWindow(frame);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(OpenForPostProcessing(frame, path));
    TSpectraPlot* view = RecordsOf(frame).m_Views.m_pSpectraPlot[0];
    ASSERT_NE(view, nullptr);

    EXPECT_TRUE(RunPostProcessToEnd(frame));
    EXPECT_GT(RecordsOf(frame).m_Run.m_BlocksAnalysed, 10);

    ASSERT_NE(view->Window(), nullptr);
    // The run's live drawing copies the pane over the logo's corner.
    const platform::PixelRect& mark = view->WatermarkRect();
    const QImage screen = GrabAndKeep("post-process-run.png", *view->Window(),
                                      QRect(mark.left, mark.top, mark.Width(), mark.Height()));
    EXPECT_EQ(RecordsOf(frame).m_Run.m_bRunning, 0);
    // On the screen: in each column of the spectrum's pane, the highest pixel of the trace's
    // colour. The highest of them all stands in the column the view maps to 1 kHz.
    ASSERT_NE(view->Window(), nullptr);
    const platform::PixelRect& pane = view->UpperPaneRect();
    const QRect onScreen =
        screen_test::OnScreen(*view->Window(), QRect(pane.left, pane.top, pane.Width(), pane.Height()));
    ASSERT_TRUE(screen.rect().contains(onScreen));
    const QRgb trace = platform::ToQRgb(RecordsOf(frame).m_SpectrumOpts[0].LineColor);
    int peakColumn = -1, peakRow = onScreen.bottom() + 1, columnsWithTrace = 0;
    for (int x = 0; x < onScreen.width(); ++x) {
        for (int y = onScreen.top(); y <= onScreen.bottom(); ++y) {
            if (!screen_test::NearColour(screen.pixel(onScreen.left() + x, y), trace)) continue;
            ++columnsWithTrace;
            if (y < peakRow) {
                peakRow = y;
                peakColumn = x;
            }
            break;
        }
    }
    EXPECT_GT(columnsWithTrace, onScreen.width() / 2);  // the trace runs across the pane
    ASSERT_GE(peakColumn, 0);
    ASSERT_LT(size_t(peakColumn), view->ScaleTables().Columns.size());
    EXPECT_NEAR(view->ScaleTables().Columns[size_t(peakColumn)].Frequency, 1000.0, 60.0)
        << "peak column " << peakColumn;
}

}  // namespace
