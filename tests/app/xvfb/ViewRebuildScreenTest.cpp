// The spectrogram and 3-D surface views rebuilt from a wave on a real X server: a wave of 1 kHz
// for two seconds, then 4 kHz, opened for Post Process, both views side by side and rebuilt over
// most of the wave. On the screen the spectrogram's line sits low in its older half and high in
// its newer half, and the surface's rows fill its pane (QUORVEX_KEEP_SCREENSHOT names a copy to
// keep).
#include <gtest/gtest.h>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/xvfb/ScreenTestSupport.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/RgbColour.h"
#include "plots/TSpectrogram.h"
#include "plots/TSurfacePlot.h"
#include "support/FrameRecordsAccess.h"
#include "wavedata/TWaveFile.h"

namespace {

class ViewRebuildScreenTest : public screen_test::ScreenTest {};

// Four seconds of a mono 16-bit wave at 48 kHz, half scale: 1 kHz, then 4 kHz from 2 s on.
void WriteTones(const std::string& path) {
    TWaveFormat format;
    format.Set(48000, 1, 2, false);
    TWaveFile wave(4 * 48000, format, std::filesystem::path(path).parent_path().string());
    std::vector<int16_t> frames(4 * 48000);
    for (size_t f = 0; f < frames.size(); ++f)
        frames[f] =
            int16_t(std::lround(16383.0 * std::sin(2 * M_PI * (f < 2 * 48000 ? 1000.0 : 4000.0) * f / 48000.0)));
    ASSERT_TRUE(wave.AppendNext(frames.data(), uint32_t(frames.size() * 2)));
    wave.SetFileName(path);
    ASSERT_TRUE(wave.Save());
}

// The row (from the picture's top) of the hottest colour in column x of the spectrogram's pane
// as the screen shows it; -1 when no pixel has one of the view's colours.
int HottestRow(const QImage& screen, const QRect& pane, int x, const std::vector<uint32_t>& colours) {
    int best = -1, row = -1;
    for (int y = 0; y < pane.height(); ++y) {
        const QRgb p = screen.pixel(pane.left() + x, pane.top() + y);
        for (size_t level = 0; level < colours.size(); ++level)
            if ((platform::ToQRgb(colours[level]) & 0xFFFFFF) == (p & 0xFFFFFF) && int(level) > best) {
                best = int(level);
                row = y;
            }
    }
    return row;
}

TEST_F(ViewRebuildScreenTest, RebuiltSpectrogramShowsTheToneChangeAndTheSurfaceItsRows) {
    const std::string path = dir.File("tones.wav");
    WriteTones(path);
    CMainFrame frame;
    platform::FrameWindow* window = ShowMainWindow(frame);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(OpenForPostProcessing(frame, path));
    frame.OpenSpectrogramView(0);
    frame.OpenSurfaceView(0);
    TSpectrogram* spectrogram = RecordsOf(frame).m_Views.m_pSpectrogram[0];
    TSurfacePlot* surface = RecordsOf(frame).m_Views.m_pSurfacePlot[0];
    ASSERT_NE(spectrogram, nullptr);
    ASSERT_NE(surface, nullptr);
    // Side by side, each as large as half the window allows.
    const QRect area = window->MdiArea()->viewport()->rect();
    spectrogram->Window()->SubWindow()->setGeometry(0, 0, area.width() / 2, area.height());
    surface->Window()->SubWindow()->setGeometry(area.width() / 2, 0, area.width() - area.width() / 2, area.height());
    surface->Window()->BringToFront();

    // The views' own rebuild timers, started by the resizes, may fire before or after these: with
    // no range yet they do nothing, after them they rebuild the same range again.
    frame.RebuildSpectrogramFromWave(0.25f, 3.75f, 0, true);
    frame.RebuildSurfacePlotFromWave(0.25f, 3.75f, 0, true);
    // Both drawn live, over the logo a repaint puts in the pane's corner: that corner aside.
    auto logoCorner = [](const TPlotBase& view) {
        const platform::PixelRect& mark = view.WatermarkRect();
        return QRect(mark.left, mark.top, mark.Width(), mark.Height());
    };
    const QImage screen = screen_test::GrabWhen(display, dir.File("view-rebuild.png"), [&](const QImage& shot) {
        return screen_test::ShowsWidget(shot, *spectrogram->Window(), logoCorner(*spectrogram)) &&
               screen_test::ShowsWidget(shot, *surface->Window(), logoCorner(*surface));
    });
    if (const char* keep = std::getenv("QUORVEX_KEEP_SCREENSHOT")) screen.save(keep);

    // The spectrogram: newest at the right, high frequencies at the top. Its older quarter shows
    // the 1 kHz line well below the newer quarter's 4 kHz line.
    const QRect pane = screen_test::OnScreen(
        *spectrogram->Window(), QRect(spectrogram->UpperPaneRect().left, spectrogram->UpperPaneRect().top,
                                      spectrogram->PanePicture(0).width(), spectrogram->PanePicture(0).height()));
    ASSERT_TRUE(screen.rect().contains(pane));
    const int older = HottestRow(screen, pane, pane.width() / 4, spectrogram->Colors());
    const int newer = HottestRow(screen, pane, pane.width() * 3 / 4, spectrogram->Colors());
    ASSERT_GE(older, 0);
    ASSERT_GE(newer, 0);
    EXPECT_GT(older - newer, pane.height() / 20) << "the 4 kHz line lies above the 1 kHz line";

    // The surface: its rows cover most of its pane's height.
    const platform::PixelRect& s = surface->PlotArea();
    const QRect surfacePane = screen_test::OnScreen(*surface->Window(), QRect(s.left, s.top, s.Width(), s.Height()));
    const QRgb background = screen.pixel(surfacePane.topLeft() + QPoint(1, 1));
    int inkedRows = 0;
    for (int y = surfacePane.top(); y <= surfacePane.bottom(); ++y)
        inkedRows +=
            screen_test::InkPixels(screen, QRect(surfacePane.left(), y, surfacePane.width(), 1), background) > 0;
    EXPECT_GT(inkedRows, surfacePane.height() / 2);
}

}  // namespace
