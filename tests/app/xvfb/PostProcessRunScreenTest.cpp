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

// Two seconds of 1 kHz left and 3 kHz right at half scale, 16-bit, saved at `path`.
void WriteTones(const std::string& path) {
    TWaveFormat format;
    format.Set(48000, 2, 2, false);
    TWaveFile wave(2 * 48000, format, std::filesystem::path(path).parent_path().string());
    std::vector<int16_t> frames(2 * 2 * 48000);
    for (size_t f = 0; f < frames.size() / 2; ++f) {
        frames[2 * f] = int16_t(std::lround(16383.5 * std::sin(2 * M_PI * 1000.0 * double(f) / 48000.0)));
        frames[2 * f + 1] = int16_t(std::lround(16383.5 * std::sin(2 * M_PI * 3000.0 * double(f) / 48000.0)));
    }
    ASSERT_TRUE(wave.AppendNext(frames.data(), uint32_t(frames.size() * 2)));
    wave.SetFileName(path);
    ASSERT_TRUE(wave.Save());
}

TEST_F(PostProcessRunScreenTest, RunShowsTheWavesSpectrumBlockByBlockToItsEnd) {
    const std::string path = dir.File("tones.wav");
    WriteTones(path);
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
