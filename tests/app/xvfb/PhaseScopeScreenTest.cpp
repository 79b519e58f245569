// The phase scope and a data view on a real X server, as a user sees them: a stereo wave of a
// sine on the left and its cosine on the right, opened in Post Process mode, drawn as a stereo
// image and as a Lissajous circle; the options dialog; a spectrum view's table of values.
// Grabs of the screen are kept in the shots folder.
#include <gtest/gtest.h>
#include <QTest>

#include <cmath>
#include <string>
#include <vector>

#include "app/xvfb/ScreenTestSupport.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/RgbColour.h"
#include "plots/SpectrumMenus.h"
#include "plots/TSpectraPlot.h"
#include "support/FrameRecordsAccess.h"
#include "utilities/CDataView.h"
#include "utilities/CPhaseScopeOptionsDialog.h"
#include "utilities/TPhaseScope.h"

namespace {

class PhaseScopeScreenTest : public screen_test::ScreenTest {
protected:
    // A grab of the screen once it shows `shown` as it paints itself, also kept in the shots
    // folder as <name>.png.
    QImage Shot(const std::string& name, QWidget& shown) { return Keep(name, GrabAndKeep(name + ".png", shown)); }
    // A grab of the screen once it shows what `shows` looks for, kept likewise.
    template <class Shows>
    QImage ShotWhen(const std::string& name, Shows shows) {
        return Keep(name, screen_test::GrabWhen(display, dir.File(name + ".png"), shows));
    }
    static QImage Keep(const std::string& name, const QImage& screen) {
        const std::string shots = std::string(QUORVEX_XVFB_STATE) + "/shots";
        std::filesystem::create_directories(shots);
        screen.save(QString::fromStdString(shots + "/" + name + ".png"));
        return screen;
    }
};

void WriteQuadratureSine(const std::string& path) {
    TWaveFormat format;
    format.Set(48000, 2, 2, false);
    const uint32_t frames = 48000;
    TWaveFile wave(frames, format, std::filesystem::path(path).parent_path().string());
    std::vector<int16_t> data(2 * frames);
    for (uint32_t i = 0; i < frames; ++i) {
        const double phase = 2.0 * M_PI * 187.5 * i / 48000.0;
        data[2 * i] = int16_t(std::lround(16000.0 * std::sin(phase)));
        data[2 * i + 1] = int16_t(std::lround(16000.0 * std::cos(phase)));
    }
    ASSERT_TRUE(wave.AppendNext(data.data(), uint32_t(data.size() * 2)));
    wave.SetFileName(path);
    ASSERT_TRUE(wave.Save());
}

TEST_F(PhaseScopeScreenTest, TheScopeDrawsTheWaveInBothFormats) {
    const std::string path = dir.File("quadrature.wav");
    WriteQuadratureSine(path);
    CMainFrame frame;
    ASSERT_NE(ShowMainWindow(frame), nullptr);
    ASSERT_TRUE(OpenForPostProcessing(frame, path));
    frame.OnCommand(57904);
    TPhaseScope* scope = RecordsOf(frame).m_Utilities.m_pPhaseScope;
    ASSERT_NE(scope, nullptr);
    scope->Window()->OuterWindow()->setGeometry(640, 20, 420, 420);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(scope->Window()->OuterWindow()));
    const struct {
        int16_t format;
        const char* shot;
    } cases[] = {{0, "phase-scope-stereo-image"}, {1, "phase-scope-lissajous"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shot);
        RecordsOf(frame).m_PhaseScopeSettings.DisplayFormat = c.format;
        scope->RefreshPlot();
        frame.UpdateUtilityWindows();
        const platform::PixelRect p = scope->PlotArea();
        const QRect plot = screen_test::OnScreen(*scope->Window(), QRect(p.left, p.top, p.Width(), p.Height()));
        const QRgb line = platform::ToQRgb(RecordsOf(frame).m_PhaseScopeSettings.LineColor);
        // Equal-level quadrature channels: a circle in the Lissajous form, an ellipse turned by
        // 45 degrees in the stereo image; either way the trace passes through no plot centre.
        auto tracePixels = [&](const QImage& screen) {
            int trace = 0;
            for (int y = plot.top(); y <= plot.bottom(); ++y)
                for (int x = plot.left(); x <= plot.right(); ++x)
                    trace += (screen.pixel(x, y) & 0xFFFFFF) == (line & 0xFFFFFF);
            return trace;
        };
        // The trace is drawn live, not by a repaint: the screen is taken until it shows one.
        const QImage screen = ShotWhen(c.shot, [&](const QImage& shot) { return tracePixels(shot) > 300; });
        EXPECT_GT(tracePixels(screen), 300);
        EXPECT_NE(screen.pixel(plot.center()) & 0xFFFFFF, line & 0xFFFFFF);
    }
    frame.OnCloseAllUtilities();
}

TEST_F(PhaseScopeScreenTest, ASpectrumViewsDataViewListsItsBins) {
    CMainFrame frame;
    ASSERT_NE(ShowMainWindow(frame), nullptr);
    frame.OpenSpectrumView(0);
    TSpectraPlot* view = RecordsOf(frame).m_Views.m_pSpectraPlot[0];
    ASSERT_NE(view, nullptr);
    view->OnCommand(kCmdViewDataValues);
    ASSERT_NE(view->DataView(), nullptr);
    CDataView& data = *view->DataView();
    data.move(700, 300);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&data));
    const QImage screen = Shot("data-view", data);
    // Headers and rows in the first two columns; the scroll bar at the right edge.
    const QRect values = screen_test::OnScreen(data, QRect(2, 2, 190, CDataView::kHeight - 4));
    EXPECT_GT(screen_test::InkPixels(screen, values, 0xFFFFFFFF), 300);
    view->OnCommand(kCmdViewDataValues);
    EXPECT_EQ(view->DataView(), nullptr);
}

using PhaseScopeDialogScreenTest = screen_test::WindowScreenTest;

TEST_F(PhaseScopeDialogScreenTest, TheOptionsDialogShowsEveryControlWhole) {
    CPhaseScopeOptionsDialog dialog(nullptr, PhaseScopeSettings::Defaults());
    dialog.OnInitDialog();
    Look(dialog, "phase-scope-options");
}

}  // namespace
