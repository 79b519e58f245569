// The spectrogram view as a window: live lines from a known spectrum reach the pane picture and
// the screen at the newest edge, the picture moves (or, overlapped, the write position walks),
// the update interval drops spectra, the history follows the time axis's length, and a pane too
// large for a picture gets none.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "analysis/SpectrumTestSupport.h"
#include "app/CMainFrame.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/RgbColour.h"
#include "plots/MarkerSettings.h"
#include "plots/SpectrogramPlotSettings.h"
#include "plots/TSpectrogram.h"
#include "plots/TestPlotView.h"
#include "plots/TextLayoutCheck.h"

namespace {

using plot_test::PlotViewTest;
using platform::PixelRect;

constexpr uint32_t kRed = 0x0005FF;  // the highest level: (255, 5, 0)
constexpr uint32_t kBlackPixel = 0x000000;

class SpectrogramViewWindowTest : public PlotViewTest {
protected:
    void SetUp() override {
        PlotViewTest::SetUp();
        settings = CMainFrame().m_SpectrogramOpts[0];
        settings.PlotTop = 0.0f;
        settings.PlotRange = 60.0f;
        settings.UseFullSpan = 1;
        settings.IntervalFlag = 0;
        settings.ColorMode = 0;
        spectrum = std::make_unique<TSpectralData>(fft, scaling, 0, false);
        SetTone(6000.0f);
    }
    // -60 dB everywhere but 0 dB within 100 Hz of `hz`, with a peak of +3 dB at its bin.
    void SetTone(float hz) {
        for (unsigned k = 0; k < spectrum->m_NumBins; ++k) {
            const float f = spectrum->BinToFrequency(k);
            spectrum->m_pAvgDb[k] = (f > hz - 100.0f && f < hz + 100.0f) ? 0.0f : -60.0f;
        }
        spectrum->m_pAvgDb[spectrum->FrequencyToBin(hz)] = 3.0f;
        for (unsigned k = 0; k < spectrum->m_NumBins; ++k)  // peaks are found in the power
            spectrum->m_pAvgPower[k] = std::pow(10.0f, spectrum->m_pAvgDb[k] / 10.0f);
    }
    std::unique_ptr<TSpectrogram> Open(int width = 800, int height = 500) {
        auto view = std::make_unique<TSpectrogram>();
        view->m_pSpectrum = spectrum.get();
        view->m_Scaling = scaling;
        view->m_pSettings = &settings;
        view->m_pMarkers = &markers;
        view->m_Title = "Spectrogram";
        view->m_ControlStripHeight = 30;
        view->m_TopMargin = 50;
        view->m_LeftMargin = 84;
        view->m_RightMargin = 76;
        PlotViewTest::Open(*view, width, height);
        return view;
    }
    // The picture's row (time along x) of a frequency.
    static int RowOf(const TSpectrogram& view, float hz) {
        return view.m_PaneBitmap.height() - 1 - FrequencyToColumn(view.m_FreqMap, hz);
    }
    static uint32_t Pixel(const QImage& image, int x, int y) { return platform::FromQRgb(image.pixel(x, y)); }

    FftSettings fft = spectrum_test::MakeFft(48000, 8192);
    ScalingSettings scaling = spectrum_test::MakeScaling(kAmpScaleDb);
    SpectrogramPlotSettings settings;
    MarkerSettings markers;
    std::unique_ptr<TSpectralData> spectrum;
};

TEST_F(SpectrogramViewWindowTest, LiveLinesEnterAtTheNewestEdgeAndThePictureMovesAway) {
    auto view = Open();
    const QImage& picture = view->m_PaneBitmap;
    ASSERT_FALSE(picture.isNull());
    const int w = picture.width();
    EXPECT_EQ(int(view->m_History.Size()), view->m_PlotArea.Width());  // a 2-pixel line per spectrum
    const int tone = RowOf(*view, 6000.0f), quiet = RowOf(*view, 1000.0f);

    view->AddLiveSpectrum(1.0f, 11.0f);
    for (int x : {w - 1, w - 2}) {
        EXPECT_EQ(Pixel(picture, x, tone), kRed) << x;
        EXPECT_EQ(Pixel(picture, x, quiet), kBlackPixel) << x;
    }
    EXPECT_EQ(Pixel(picture, w - 3, tone), kBlackPixel);
    // The line reached the screen at the pane's right edge.
    const QImage screen = Picture(*view);
    const PixelRect pane = view->m_PlotArea;
    EXPECT_EQ(Pixel(screen, pane.right - 1, pane.top + tone), kRed);

    SetTone(1000.0f);
    view->AddLiveSpectrum(1.5f, 11.5f);
    EXPECT_EQ(Pixel(picture, w - 1, quiet), kRed);
    EXPECT_EQ(Pixel(picture, w - 1, tone), kBlackPixel);
    EXPECT_EQ(Pixel(picture, w - 3, tone), kRed);  // the first line, two pixels on
    EXPECT_EQ(Pixel(picture, w - 4, tone), kRed);

    // Records, newest first: two per line, with peak and minimum of the spectrum.
    const std::vector<double> elapsed{1.5, 1.5, 1.0, 1.0, 0.0};
    for (std::size_t k = 0; k < elapsed.size(); ++k) EXPECT_EQ(view->m_History[k].elapsed, elapsed[k]) << k;
    EXPECT_EQ(view->m_History[0].stamp, 11.5);
    EXPECT_EQ(view->m_History[1].tag, 1);
    EXPECT_NEAR(view->m_History[0].peak, 3.0, 1e-6);
    EXPECT_NEAR(view->m_History[0].minimum, -60.0, 1e-6);
    EXPECT_EQ(view->m_TimeRangeStart, 1.0f);
    EXPECT_EQ(view->m_TimeRangeEnd, 1.5f);
    EXPECT_EQ(view->TimeAxisTitle(), "Time (100 msec/div)");

    view->ResetHistory();
    EXPECT_EQ(view->m_History[0].elapsed, 0.0);
    EXPECT_EQ(view->TimeAxisTitle(), "Time");
}

TEST_F(SpectrogramViewWindowTest, OverlappedLinesWalkFromTheNewestEdgeAndStartAgain) {
    settings.ScrollType = 1;
    auto view = Open();
    const int n = int(view->m_History.Size()), w = view->m_PaneBitmap.width();
    const int tone = RowOf(*view, 6000.0f);
    std::vector<int> positions;
    for (int line = 0; line < n / 2 + 2; ++line) {
        positions.push_back(view->m_WritePos);
        view->AddLiveSpectrum(0.1f * float(line + 1), 0.0f);
    }
    EXPECT_EQ(positions[1], 2);
    EXPECT_EQ(positions[std::size_t((n - 4) / 2)], n - 4);  // the last before the wrap
    EXPECT_EQ(positions[std::size_t((n - 2) / 2)], 0);
    // Nothing moved: the first line's pixels are still at the newest edge.
    EXPECT_EQ(Pixel(view->m_PaneBitmap, w - 1, tone), kRed);
    EXPECT_EQ(Pixel(view->m_PaneBitmap, w - 1 - (n - 4), tone), kRed);
}

TEST_F(SpectrogramViewWindowTest, UpdateIntervalDropsSpectraBetweenLines) {
    settings.IntervalFlag = 1;
    settings.IntervalSecs = 2.0f;
    auto view = Open();
    for (int k = 0; k <= 8; ++k) view->AddLiveSpectrum(0.5f * float(k), 0.0f);
    EXPECT_EQ(view->m_History[0].elapsed, 4.0);
    EXPECT_EQ(view->m_History[2].elapsed, 2.0);
    EXPECT_EQ(view->m_History[4].elapsed, 0.0);
}

TEST_F(SpectrogramViewWindowTest, TimeAlongYSwapsTheHistoryAndTheFrequencyMap) {
    auto view = Open(800, 500);
    const int width = view->m_PlotArea.Width(), height = view->m_PlotArea.Height();
    view->AddLiveSpectrum(1.0f, 0.0f);
    settings.Direction = 3;  // newest at the top, frequency along x
    view->RefreshPlot();
    EXPECT_EQ(int(view->m_History.Size()), height);
    EXPECT_EQ(int(view->m_FreqMap.size()), width);
    EXPECT_EQ(view->m_History[0].elapsed, 1.0);  // the newest records survive a shorter axis
    EXPECT_EQ(view->GetFrequencyAxis(), 0);
    view->AddLiveSpectrum(2.0f, 0.0f);
    const int column = FrequencyToColumn(view->m_FreqMap, 6000.0f);
    EXPECT_EQ(Pixel(view->m_PaneBitmap, column, 0), kRed);
    EXPECT_EQ(Pixel(view->m_PaneBitmap, column, 1), kRed);
    EXPECT_EQ(Pixel(view->m_PaneBitmap, column, 2), kBlackPixel);  // the refresh emptied the picture
}

TEST_F(SpectrogramViewWindowTest, PanesTooLargeForAPictureGetNone) {
    TSpectrogram view;
    view.m_pSpectrum = spectrum.get();
    view.m_pSettings = &settings;
    view.m_PaneCount = 1;
    for (const PixelRect& plot : {PixelRect{0, 0, 3001, 100}, PixelRect{0, 0, 100, 3000}, PixelRect{0, 0, 0, 100}}) {
        view.m_PlotArea = plot;
        view.CreatePaneBitmaps();
        EXPECT_TRUE(view.m_PaneBitmap.isNull()) << plot.right << " " << plot.bottom;
    }
    view.m_PlotArea = {0, 0, 3000, 100};
    view.CreatePaneBitmaps();
    EXPECT_FALSE(view.m_PaneBitmap.isNull());
}

// At the smallest size the view allows, with time along x and along y, the axis labels and
// titles, the colour bar's labels and its turned units stand apart inside the window.
TEST_F(SpectrogramViewWindowTest, AtItsSmallestSizeTheTextsStandApart) {
    for (const int direction : {0, 2}) {
        SCOPED_TRACE(direction);
        settings.Direction = int16_t(direction);
        auto view = Open();
        view->RefreshPlot();
        const platform::ScreenSize least = view->MinimumClientSize();
        QWidget* outer = view->Window()->OuterWindow();
        const QSize frame = outer->size() - view->Window()->size();
        outer->resize(QSize(least.width, least.height) + frame);
        QCoreApplication::processEvents();
        ASSERT_EQ(view->Window()->size(), QSize(least.width, least.height));
        for (int i = 0; i < 3; ++i) view->AddLiveSpectrum(float(i), float(i));
        const std::vector<platform::DrawnText> texts = plot_test::TextsOfAPaint(*view);
        plot_test::ExpectTextsApart(texts, QRect(0, 0, least.width, least.height));
    }
}

}  // namespace
