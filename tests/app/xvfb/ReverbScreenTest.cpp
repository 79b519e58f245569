// The RT-60 window on a real X server, as a user tries it: a recorded burst (a noise decay after
// half a second of quiet) selected and measured, then its three views and the options dialog,
// each grabbed from the screen into test-artifacts (reverb-decay.png, reverb-times.png,
// reverb-surface.png, reverb-options.png) and checked for what the user must see there.
#include <gtest/gtest.h>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/xvfb/ScreenTestSupport.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/RgbColour.h"
#include "support/FrameRecordsAccess.h"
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

// The decay plot as a user reads it off the screen: for each column of the plot holding the
// trace, the time and the level of its topmost pixel, on the view's own axes.
struct TracePoint {
    double seconds;
    double db;
};
std::vector<TracePoint> ReadDecayTrace(const QImage& screen, const QRect& plot, const QPoint& origin, TReverb& view,
                                       uint32_t colour) {
    TPlotBase& axes = view;
    std::vector<TracePoint> trace;
    for (int x = plot.left(); x <= plot.right(); ++x)
        for (int y = plot.top(); y <= plot.bottom(); ++y)
            if (platform::FromQRgb(screen.pixel(x, y)) == colour) {
                trace.push_back({axes.GetXValueAt(x - origin.x(), y - origin.y()),
                                 axes.GetYValueAt(x - origin.x(), y - origin.y())});
                break;
            }
    return trace;
}

// The least-squares slope, dB a second, of the points between `from` and `to` dB below `peak`
// after the peak's time.
double DecaySlope(const std::vector<TracePoint>& trace, const TracePoint& peak, double from, double to) {
    double n = 0, st = 0, sd = 0, stt = 0, sdt = 0;
    for (const TracePoint& p : trace)
        if (p.seconds > peak.seconds && p.db <= peak.db - from && p.db >= peak.db - to) {
            n += 1;
            st += p.seconds;
            sd += p.db;
            stt += p.seconds * p.seconds;
            sdt += p.seconds * p.db;
        }
    if (n < 2) return 0.0;
    return (n * sdt - st * sd) / (n * stt - st * st);
}

TEST_F(ReverbScreenTest, ABurstsDecayShowsInTheThreeViewsAndTheOptions) {
    const std::string path = dir.File("burst.wav");
    WriteBurst(path);
    CMainFrame frame;
    platform::FrameWindow* window = ShowMainWindow(frame);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(OpenForPostProcessing(frame, path));
    RecordsOf(frame).m_ReverbSettings.PromptToSave = 0;

    frame.OnCommand(57823);  // Utilities > Reverberation Time (RT-60)
    TReverb* view = RecordsOf(frame).m_Utilities.m_pReverb;
    ASSERT_NE(view, nullptr);
    QWidget* outer = view->Window()->OuterWindow();
    outer->setGeometry(20, 20, 1000, 600);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->Window()->width() > 900 && view->PlotArea().Width() > 600; }));
    // The time-series view's "Compute and Display Reverberation Time (RT-60)" over the recording.
    ASSERT_TRUE(frame.ComputeReverbFromSegment(0.0f, 4.0f));
    ASSERT_EQ(view->m_ViewMode, 2);
    ASSERT_EQ(view->m_Data.m_bDecayStartHint, 1);

    const std::filesystem::path artifacts = QUORVEX_TEST_ARTIFACTS;
    std::filesystem::create_directories(artifacts);
    const QPoint origin = view->Window()->mapToGlobal(QPoint(0, 0));
    const platform::PixelRect p = view->PlotArea();
    const QRect plot(origin.x() + p.left, origin.y() + p.top, p.Width(), p.Height());
    const ReverbSettings& s = RecordsOf(frame).m_ReverbSettings;
    // The hint's opaque white line across the middle of the plot.
    const QRect hint(plot.left(), plot.center().y() - 2 * view->ReadoutFontHeight(), plot.width(),
                     2 * view->ReadoutFontHeight());
    // The screen once it shows what is looked for there.
    auto grab = [&](const char* name, auto shows) {
        return screen_test::GrabWhen(display, (artifacts / name).string(), shows);
    };

    // The decay of the wideband, with the hint to move the decay start, on the pale background:
    // the trace rises out of the half second of quiet and falls 60 dB in 0.8 s, 75 dB a second.
    QImage screen = grab("reverb-decay.png", [&](const QImage& shown) {
        return Count(shown, plot, s.DecayColor) > 200 && Count(shown, hint, 0xFFFFFF) > 2000;
    });
    EXPECT_GT(Count(screen, plot, s.BackgroundColor), plot.width() * plot.height() / 2);
    const std::vector<TracePoint> trace = ReadDecayTrace(screen, plot, origin, *view, s.DecayColor);
    ASSERT_GT(trace.size(), size_t(plot.width() / 4));
    const TracePoint peak = *std::max_element(
        trace.begin(), trace.end(), [](const TracePoint& a, const TracePoint& b) { return a.db < b.db; });
    EXPECT_GT(peak.db, 40.0);
    EXPECT_GT(peak.seconds, 0.2);
    EXPECT_LT(peak.seconds, 0.7);
    for (const TracePoint& p : trace) {
        if (p.seconds < 0.1) {
            EXPECT_LT(p.db, peak.db - 40.0) << "the quiet start at " << p.seconds << " s";
        }
    }
    EXPECT_NEAR(DecaySlope(trace, peak, 10.0, 50.0), -75.0, 7.5);

    // The offset past the quiet start: the bars of the reverberation times.
    view->SetStartOffset(500);
    view->OnReverbTimes();
    screen = grab("reverb-times.png", [&](const QImage& shown) { return Count(shown, plot, s.BarColor) > 5000; });
    EXPECT_EQ(Count(screen, hint, 0xFFFFFF), 0);

    view->OnSurfacePlot();
    screen =
        grab("reverb-surface.png", [&](const QImage& shown) { return Count(shown, plot, s.SurfaceColor) > 2000; });
    EXPECT_GT(Count(screen, plot, 0xFFFFFF), 2000);

    std::string title;
    auto previous = platform::SetModalDialogScript([&](QDialog& dialog) {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        title = dialog.windowTitle().toStdString();
        screen_test::GrabShowing(display, (artifacts / "reverb-options.png").string(), dialog);
        dialog.reject();
        return int(QDialog::Rejected);
    });
    view->OnOptions();
    platform::SetModalDialogScript(previous);
    EXPECT_EQ(title, "Reverberation Options");
    frame.OnCommand(57823);
    EXPECT_EQ(RecordsOf(frame).m_Utilities.m_pReverb, nullptr);
}

}  // namespace
