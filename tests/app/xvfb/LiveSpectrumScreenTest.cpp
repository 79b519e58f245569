// The live spectrum on a real X server: the frame on a JACK dummy server of the test's own (the
// run's shared server carries other tests' clients of the same name), the JACK input under the
// flat-top window at 8192 points, dB from 0 to -120, and the tone program playing 1 kHz at 0.5
// into the first input. After Run the screen shows the trace peaking at
// 1 kHz at -6.02 dB, which the left spectrum holds; the screenshot stays in the build's
// test-artifacts folder.
#include <gtest/gtest.h>
#include <QTest>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "analysis/TSmoothing.h"
#include "analysis/TSpectralData.h"
#include "app/MainMenu.h"
#include "app/xvfb/ScreenTestSupport.h"
#include "audio/DeviceSettings.h"
#include "audio/jack/JackTestSupport.h"
#include "audio/jack/OwnJackServer.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/RgbColour.h"
#include "plots/TSpectraPlot.h"
#include "support/ChildProcess.h"
#include "support/ScriptedMessageBoxPresenter.h"

namespace {

using LiveSpectrumScreenTest = screen_test::ScreenTest;

bool Contains(const std::string& file, const std::string& text) {
    std::ifstream in(file);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return all.find(text) != std::string::npos;
}

TEST_F(LiveSpectrumScreenTest, ARunShowsTheToneAtItsFrequencyAndLevel) {
    const std::string server = "quorvex-live-" + std::to_string(getpid());
    jack_test::OwnJackServer jackd(server);
    ASSERT_TRUE(jackd.Failure().empty()) << jackd.Failure();
    const std::map<std::string, std::string> onServer = {{"JACK_DEFAULT_SERVER", server},
                                                         {"JACK_NO_START_SERVER", "1"}};
    testing_support::ScriptedMessageBoxPresenter boxes;
    CMainFrame frame;
    for (const auto& folder : frame.m_DataPaths.Folders) std::filesystem::create_directories(folder);
    frame.m_Device.SoundCardDriverMode = kDriverCallback;
    frame.m_Device.InputDeviceIndex = 0;
    frame.m_OperatingMode = kModeRealTime;
    FftSettings& fft = frame.m_FftSettings;
    fft.FFTsize = 8192;
    fft.SmoothingWindow = fft.SmoothingWindowR = kWindowFlattop;
    fft.AverageBlocks = 1;
    for (ScalingSettings& scaling : frame.m_Scaling) scaling.AmpScaleType = kAmpScaleDb;
    frame.m_SpectrumOpts[0].PlotTop = 0.0f;
    frame.m_SpectrumOpts[0].PlotRange = 120.0f;
    ASSERT_NE(ShowMainWindow(frame), nullptr);
    TSpectraPlot* view = frame.m_Views.m_pSpectraPlot[0];
    ASSERT_NE(view, nullptr) << "a first start opens the left spectrum view";

    frame.OnCommand(kCmdRun);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
    ASSERT_EQ(frame.m_Run.m_bRunning, 1);
    const std::string toneOutput = dir.File("tone.out");
    testing_support::ChildProcess tone({QUORVEX_JACK_TONE, "1000", "0.5"}, onServer, toneOutput);
    ASSERT_NE(tone.Pid(), 0);
    // Blocks analysed a while after the tone reached the input.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int32_t blocksThen = -1;
    while (std::chrono::steady_clock::now() < deadline) {
        QTest::qWait(50);
        if (blocksThen < 0 && Contains(toneOutput, "connected")) blocksThen = frame.m_Run.m_BlocksAnalysed;
        if (blocksThen >= 0 && frame.m_Run.m_BlocksAnalysed > blocksThen + 8) break;
    }
    ASSERT_GT(frame.m_Run.m_BlocksAnalysed, blocksThen + 8) << "no block analysed after the tone came";

    // On a loaded machine the tone's client now and then misses a server cycle, and the block
    // holding that gap reads a level of its own: the screen is taken again with the next
    // blocks until it shows one that the tone fills whole.
    const std::filesystem::path artifacts = QUORVEX_TEST_ARTIFACTS;
    std::filesystem::create_directories(artifacts);
    QImage screen;
    float peak = -999.0f;
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int32_t blocks = frame.m_Run.m_BlocksAnalysed;
        const auto next = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (frame.m_Run.m_BlocksAnalysed <= blocks + 1 && std::chrono::steady_clock::now() < next) QTest::qWait(50);
        view = frame.m_Views.m_pSpectraPlot[0];
        ASSERT_NE(view, nullptr);
        // The grab that shows the view as it paints itself shows the spectrum it holds now (no
        // block comes between the grab and the reading below); the live drawing covers the logo.
        const platform::PixelRect& mark = view->WatermarkRect();
        screen = screen_test::GrabShowing(display, (artifacts / "live-spectrum.png").string(), *view->Window(),
                                          QRect(mark.left, mark.top, mark.Width(), mark.Height()));
        const TSpectralData& left = *view->Binding().spectrum;
        peak = -999.0f;
        for (unsigned k = left.GetFirstBin(); k <= left.GetLastBin(); ++k)
            peak = std::max(peak, left.GetValue(k, false));
        if (std::fabs(peak - -6.02f) <= 0.1f) break;
    }
    const platform::PixelRect pane = view->PlotArea();
    const int column = FrequencyToColumn(view->ScaleTables().Columns, 1000.0);
    const AmplitudeAxis axis = MakeAmplitudeAxis(frame.m_SpectrumOpts[0], kAmpScaleDb, false);
    const int row = pane.bottom - BarHeight(axis, -6.02, pane.Height()).value_or(0);
    const QPoint origin = view->Window()->mapToGlobal(QPoint(0, 0));
    frame.OnCommand(kCmdStop);
    tone.Stop();
    ::unsetenv("JACK_DEFAULT_SERVER");

    EXPECT_NEAR(peak, -6.02, 0.1);
    // The highest pixel of the live trace's colour in the pane, as the screen shows it.
    const QRgb line = platform::ToQRgb(frame.m_SpectrumOpts[0].LineColor);
    QPoint top(-1, -1);
    for (int y = pane.top; y < pane.bottom && top.x() < 0; ++y)
        for (int x = pane.left; x < pane.right; ++x)
            if (screen.pixel(origin + QPoint(x, y)) == line) {
                top = QPoint(x, y);
                break;
            }
    ASSERT_GE(top.x(), 0) << "no live trace on the screen";
    EXPECT_NEAR(top.x(), pane.left + column, 1);
    EXPECT_NEAR(top.y(), row, 1);
}

}  // namespace
