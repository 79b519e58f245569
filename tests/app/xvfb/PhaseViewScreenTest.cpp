// The phase view on a real X server, as a user tries it: a stereo wave whose right channel is
// the left one delayed by 8 samples, analysed as the transfer function left over right in a Post
// Process run, with the phase view opened from the View menu. The phase falls linearly with
// frequency and wraps every 6 kHz; the screen grab (QUORVEX_KEEP_SCREENSHOT names a copy to
// keep) shows it.
#include <gtest/gtest.h>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/MainMenu.h"
#include "app/xvfb/ScreenTestSupport.h"
#include "platform/core/FixedText.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/RgbColour.h"
#include "plots/PhasePlotSettings.h"
#include "plots/TPhasePlot.h"
#include "support/FrameRecordsAccess.h"
#include "wavedata/TWaveFile.h"

namespace {

using PhaseViewScreenTest = screen_test::ScreenTest;

constexpr int kDelaySamples = 8;

// Two seconds of white noise on the left and the same noise 8 samples later on the right.
void WriteDelayedNoise(const std::string& path) {
    TWaveFormat format;
    format.Set(48000, 2, 2, false);
    TWaveFile wave(2 * 48000, format, std::filesystem::path(path).parent_path().string());
    std::mt19937 random(7);
    std::uniform_int_distribution<int> sample(-12000, 12000);
    std::vector<int16_t> noise(2 * 48000 + kDelaySamples);
    for (int16_t& s : noise) s = int16_t(sample(random));
    std::vector<int16_t> frames(2 * 2 * 48000);
    for (size_t f = 0; f < frames.size() / 2; ++f) {
        frames[2 * f] = noise[f + kDelaySamples];
        frames[2 * f + 1] = noise[f];
    }
    ASSERT_TRUE(wave.AppendNext(frames.data(), uint32_t(frames.size() * 2)));
    wave.SetFileName(path);
    ASSERT_TRUE(wave.Save());
}

QRect OnScreen(const QWidget& widget) { return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()); }

TEST_F(PhaseViewScreenTest, ViewPhaseShowsTheLinearPhaseOfADelayInAPostProcessRun) {
    const std::string path = dir.File("delayed-noise.wav");
    WriteDelayedNoise(path);
    CMainFrame frame;
    platform::FrameWindow* window = ShowMainWindow(frame);
    ASSERT_NE(window, nullptr);
    RecordsOf(frame).m_FftSettings.ChannelProcessing = 8;  // transfer function left over right
    ASSERT_TRUE(OpenForPostProcessing(frame, path));
    frame.OnCommand(kCmdViewPhase);
    TPhasePlot* view = RecordsOf(frame).m_Views.m_pPhasePlot[0];
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->Window(), nullptr);
    view->Window()->OuterWindow()->raise();

    EXPECT_TRUE(RunPostProcessToEnd(frame));

    // The screen once it shows the view as the view paints itself.
    const QImage screen = GrabAndKeep("phase-view.png", *view->Window());
    ASSERT_GT(screen.width(), 0);

    // The trace, in its colour on the pane's background, crosses nearly every column of the
    // pane; the background stays inside the pane.
    const QRect client = OnScreen(*view->Window());
    const platform::PixelRect pane = view->PlotArea();
    const QRect onScreen(client.topLeft() + QPoint(pane.left, pane.top), QSize(pane.Width(), pane.Height()));
    const QRgb line = platform::ToQRgb(RecordsOf(frame).m_PhaseOpts[0].LineColor);
    const QRgb background = platform::ToQRgb(RecordsOf(frame).m_PhaseOpts[0].BackgroundColor);
    int columnsWithTrace = 0;
    for (int x = onScreen.left() + 1; x < onScreen.right(); ++x) {
        bool found = false;
        for (int y = onScreen.top(); y <= onScreen.bottom() && !found; ++y) found = screen.pixel(x, y) == line;
        columnsWithTrace += found;
    }
    EXPECT_GT(columnsWithTrace, pane.Width() * 9 / 10);
    // Left of the pane, where the axis labels stand, no trace pixel.
    int outside = 0;
    for (int y = onScreen.top(); y <= onScreen.bottom(); ++y)
        for (int x = client.left() + 20; x < onScreen.left() - 8; ++x) outside += screen.pixel(x, y) == background;
    EXPECT_EQ(outside, 0);
}

}  // namespace
