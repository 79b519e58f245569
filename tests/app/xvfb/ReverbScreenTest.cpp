// The RT-60 window on a real X server, as a user tries it: a recorded burst (a noise decay after
// half a second of quiet) selected and measured, then its three views and the options dialog,
// each grabbed from the screen into test-artifacts (reverb-decay.png, reverb-times.png,
// reverb-surface.png, reverb-options.png) and checked for what the user must see there.
#include <gtest/gtest.h>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CMainFrame.h"
#include "app/xvfb/ScreenTestSupport.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/RgbColour.h"
#include "utilities/TReverb.h"
#include "wavedata/TWaveFile.h"

namespace {

using ReverbScreenTest = screen_test::ScreenTest;

// A 16-bit mono wave: 0.5 s of quiet noise, then noise falling 60 dB in 0.8 s, 4 s in all.
void WriteBurst(const std::string& path) {
    const uint32_t frames = 4 * 48000;
    TWaveFile wave(frames, TWaveFormat(48000, 1, 2), std::filesystem::path(path).parent_path().string());
    std::vector<int16_t> samples(frames);
    uint64_t state = 60;
    for (uint32_t i = 0; i < frames; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const double white = double(int32_t(state >> 33) - (1 << 30)) / double(1 << 30);
        const double t = double(i) / 48000.0 - 0.5;
        const double level = t < 0.0 ? 1e-4 : 0.5 * std::pow(10.0, -3.0 * t / 0.8);
        samples[i] = int16_t(std::lround(32767.0 * level * white));
    }
    ASSERT_TRUE(wave.AppendNext(samples.data(), frames * 2));
    wave.SetFileName(path);
    ASSERT_TRUE(wave.Save());
}

// Pixels of `colour` (0x00BBGGRR) in the client rectangle `r` of the window, on the screen.
int Count(const QImage& screen, const QRect& r, uint32_t colour) {
    int n = 0;
    const QRect clipped = r.intersected(screen.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x) n += platform::FromQRgb(screen.pixel(x, y)) == colour;
    return n;
}

TEST_F(ReverbScreenTest, ABurstsDecayShowsInTheThreeViewsAndTheOptions) {
    const std::string path = dir.File("burst.wav");
    WriteBurst(path);
    CMainFrame frame;
    platform::FrameWindow* window = ShowMainWindow(frame);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(OpenForPostProcessing(frame, path));
    frame.m_ReverbSettings.PromptToSave = 0;

    frame.OnCommand(57823);  // Utilities > Reverberation Time (RT-60)
    TReverb* view = frame.m_pReverb;
    ASSERT_NE(view, nullptr);
    QWidget* outer = view->Window()->OuterWindow();
    outer->setGeometry(20, 20, 1000, 600);
    QTest::qWait(200);
    // The time-series view's "Compute and Display Reverberation Time (RT-60)" over the recording.
    ASSERT_TRUE(frame.ComputeReverbFromSegment(0.0f, 4.0f));
    ASSERT_EQ(view->m_ViewMode, 2);
    ASSERT_EQ(view->m_Data.m_bDecayStartHint, 1);
    QTest::qWait(300);

    const std::filesystem::path artifacts = QUORVEX_TEST_ARTIFACTS;
    std::filesystem::create_directories(artifacts);
    auto grab = [&](const char* name) { return screen_test::GrabScreen(display, (artifacts / name).string()); };
    const QPoint origin = view->Window()->mapToGlobal(QPoint(0, 0));
    const platform::PixelRect p = view->PlotArea();
    const QRect plot(origin.x() + p.left, origin.y() + p.top, p.Width(), p.Height());
    const ReverbSettings& s = frame.m_ReverbSettings;

    // The decay of the wideband, with the hint to move the decay start, on the pale background.
    QImage screen = grab("reverb-decay.png");
    EXPECT_GT(Count(screen, plot, s.DecayColor), 200);
    EXPECT_GT(Count(screen, plot, s.BackgroundColor), plot.width() * plot.height() / 2);
    // The hint's opaque white line across the middle of the plot.
    const QRect hint(plot.left(), plot.center().y() - 2 * view->ReadoutFontHeight(), plot.width(),
                     2 * view->ReadoutFontHeight());
    EXPECT_GT(Count(screen, hint, 0xFFFFFF), 2000);

    // The offset past the quiet start: the bars of the reverberation times.
    view->SetStartOffset(500);
    view->OnReverbTimes();
    QTest::qWait(300);
    screen = grab("reverb-times.png");
    EXPECT_GT(Count(screen, plot, s.BarColor), 5000);
    EXPECT_EQ(Count(screen, hint, 0xFFFFFF), 0);

    view->OnSurfacePlot();
    QTest::qWait(300);
    screen = grab("reverb-surface.png");
    EXPECT_GT(Count(screen, plot, s.SurfaceColor), 2000);
    EXPECT_GT(Count(screen, plot, 0xFFFFFF), 2000);

    std::string title;
    auto previous = platform::SetModalDialogScript([&](QDialog& dialog) {
        dialog.show();
        QTest::qWait(300);
        title = dialog.windowTitle().toStdString();
        grab("reverb-options.png");
        dialog.reject();
        return int(QDialog::Rejected);
    });
    view->OnOptions();
    platform::SetModalDialogScript(previous);
    EXPECT_EQ(title, "Reverberation Options");
    frame.OnCommand(57823);
    EXPECT_EQ(frame.m_pReverb, nullptr);
}

}  // namespace
