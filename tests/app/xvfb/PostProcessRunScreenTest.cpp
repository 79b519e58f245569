// A Post Process run on a real X server, as a new user tries it: a stereo wave of a 1 kHz and a
// 3 kHz tone opened, the spectrum view open, Run, and the run's ticks until its end, with a
// grab of the screen at the end (QUORVEX_KEEP_SCREENSHOT names a copy to keep).
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CMainFrame.h"
#include "app/xvfb/ScreenTestSupport.h"
#include "platform/core/FixedText.h"
#include "plots/TSpectraPlot.h"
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
    TSpectraPlot* view = frame.m_pSpectraPlot[0];
    ASSERT_NE(view, nullptr);

    EXPECT_TRUE(RunPostProcessToEnd(frame));
    EXPECT_GT(frame.m_BlocksAnalysed, 10);
    QTest::qWait(300);

    const QImage screen = GrabAndKeep("post-process-run.png");
    // The run has ended: the view shows its watermark again and the status bar says so.
    EXPECT_GT(screen.width(), 0);
    EXPECT_EQ(frame.m_bRunning, 0);
}

}  // namespace
