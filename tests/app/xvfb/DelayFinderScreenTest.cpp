// The delay finder on a real X server, as a user tries it: a stereo noise wave whose right
// channel is 10 ms late opened in Post Process mode, the window opened from the Utilities menu,
// Run to the end, Apply; and its options dialog. Grabs of the screen are kept in the shots folder.
#include <gtest/gtest.h>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include <random>
#include <string>
#include <vector>

#include "app/xvfb/ScreenTestSupport.h"
#include "support/FrameRecordsAccess.h"
#include "utilities/CDelayFinderOptionsDialog.h"
#include "utilities/TDelayFinder.h"

namespace {

using DelayFinderScreenTest = screen_test::ScreenTest;

void WriteDelayedNoise(const std::string& path, int delay) {
    TWaveFormat format;
    format.Set(48000, 2, 2, false);
    const uint32_t frames = 5 * 48000;  // the block pair at 500 ms takes 98304 frames
    TWaveFile wave(frames, format, std::filesystem::path(path).parent_path().string());
    std::mt19937 random(3);
    std::uniform_int_distribution<int> noise(-9000, 9000);
    std::vector<int16_t> x(frames + 1000);
    for (int16_t& v : x) v = int16_t(noise(random));
    std::vector<int16_t> data(2 * frames);
    for (uint32_t i = 0; i < frames; ++i) {
        data[2 * i] = x[i + 500];
        data[2 * i + 1] = x[size_t(long(i) + 500 - delay)];
    }
    ASSERT_TRUE(wave.AppendNext(data.data(), uint32_t(data.size() * 2)));
    wave.SetFileName(path);
    ASSERT_TRUE(wave.Save());
}

TEST_F(DelayFinderScreenTest, ARunShowsTheDelayAndApplyTakesIt) {
    const std::string path = dir.File("delayed.wav");
    WriteDelayedNoise(path, 480);
    CMainFrame frame;
    platform::FrameWindow* window = ShowMainWindow(frame);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(OpenForPostProcessing(frame, path));
    frame.OnCommand(57822);
    ASSERT_NE(RecordsOf(frame).m_Utilities.m_pDelayFinder, nullptr);
    TDelayFinder& finder = *RecordsOf(frame).m_Utilities.m_pDelayFinder;
    finder.move(700, 420);
    finder.resize(400, 130);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&finder));
    EXPECT_TRUE(RunPostProcessToEnd(frame));
    EXPECT_EQ(finder.DisplayText(), "-10.000 msec");

    finder.OnApplyToProcessingDelay();
    const QImage screen = screen_test::GrabShowing(display, dir.File("delay-finder.png"), finder);
    screen.save(QString::fromStdString(std::string(QUORVEX_XVFB_STATE) + "/shots/delay-finder.png"));
    // The value stands large in the upper part, the edit shows the applied delay.
    const QRect value = screen_test::OnScreen(finder, QRect(2, 2, finder.width() - 4, finder.height() - 32));
    const QRgb face = screen.pixel(value.topLeft());
    EXPECT_GT(screen_test::InkPixels(screen, value, face), 300);
    // The whole value fits: the window's right edge stays clear of it.
    const QRect edge = screen_test::OnScreen(finder, QRect(finder.width() - 3, 2, 2, finder.height() - 32));
    EXPECT_EQ(screen_test::InkPixels(screen, edge, face), 0);
    EXPECT_EQ(finder.DelayEdit()->text().toStdString(), "10.000 msec");
    EXPECT_EQ(RecordsOf(frame).m_FftSettings.DelaySamples, 480);
    frame.OnCloseAllUtilities();
}

using DelayFinderDialogScreenTest = screen_test::WindowScreenTest;

TEST_F(DelayFinderDialogScreenTest, TheOptionsDialogShowsEveryControlWhole) {
    CDelayFinderOptionsDialog dialog(nullptr, DelayFinderSettings::Defaults());
    dialog.OnInitDialog();
    Look(dialog, "delay-finder-options");
}

}  // namespace
