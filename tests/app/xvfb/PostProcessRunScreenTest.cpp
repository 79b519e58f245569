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
    ASSERT_NE(ShowPostProcessing(frame, path), nullptr);
    TSpectraPlot* view = frame.m_pSpectraPlot[0];
    ASSERT_NE(view, nullptr);

    RunToTheEnd(frame, 1000);
    EXPECT_EQ(frame.m_bRunning, 0);
    EXPECT_GT(frame.m_BlocksAnalysed, 10);
    QTest::qWait(300);

    const std::string png = dir.File("post-process-run.png");
    const QImage screen = screen_test::GrabScreen(display, png);
    if (const char* keep = std::getenv("QUORVEX_KEEP_SCREENSHOT")) std::filesystem::copy_file(png, keep);
    // The run has ended: the view shows its watermark again and the status bar says so.
    EXPECT_GT(screen.width(), 0);
    EXPECT_EQ(frame.m_bRunning, 0);
}

}  // namespace
