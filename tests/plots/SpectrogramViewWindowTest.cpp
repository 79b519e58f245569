// The spectrogram view as a window: live lines from a known spectrum reach the pane picture and
// the screen at the newest edge, the picture moves (or, overlapped, the write position walks),
// the update interval drops spectra, the history follows the time axis's length, and a pane too
// large for a picture gets none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

#include <QLineEdit>
#include <QPushButton>
#include "analysis/SpectrumTestSupport.h"
#include "app/CToolBtn.h"
#include "app/TLimitScroll.h"
#include "platform/core/ClipboardService.h"
#include "platform/core/FixedText.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/RgbColour.h"
#include "plots/MarkerSettings.h"
#include "plots/RecordingFrameActions.h"
#include "plots/SpectrogramPlotSettings.h"
#include "plots/TSpectrogram.h"
#include "plots/TestPlotView.h"
#include "plots/TextLayoutCheck.h"
#include "support/FrameRecordsAccess.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "wavedata/SharedUtilities.h"

namespace {

using platform::PixelRect;
using plot_test::PlotViewTest;

constexpr uint32_t kRed = 0x0005FF;  // the highest level: (255, 5, 0)
constexpr uint32_t kBlackPixel = 0x000000;

class SpectrogramViewWindowTest : public PlotViewTest {
protected:
    void SetUp() override {
        PlotViewTest::SetUp();
        settings = SpectrogramPlotSettings::Defaults();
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
    // What the tests' views draw: the test's spectrum, scaling, settings and markers.
    SpectrogramViewBinding Binding() {
        SpectrogramViewBinding binding;
        binding.spectrum = spectrum.get();
        binding.scaling = scaling;
        binding.settings = &settings;
        binding.markers = &markers;
        return binding;
    }
    template <class View = TSpectrogram>
    std::unique_ptr<View> Open(int width = 800, int height = 500, QMdiArea* mdi = nullptr) {
        auto view = std::make_unique<View>();
        view->Bind(Binding());
        view->SetTitle("Spectrogram");
        PlotMargins margins = view->Margins();
        margins.controlStrip = 30;
        margins.top = 50;
        margins.left = 84;
        margins.right = 76;
        view->SetMargins(margins);
        PlotViewTest::Open(*view, mdi ? *mdi : *area, width, height);
        return view;
    }
    // The picture's row (time along x) of a frequency.
    static int RowOf(const TSpectrogram& view, float hz) {
        return view.PanePicture(0).height() - 1 - FrequencyToColumn(view.FrequencyMap(), hz);
    }
    static uint32_t Pixel(const QImage& image, int x, int y) { return platform::FromQRgb(image.pixel(x, y)); }

    FftSettings fft = spectrum_test::MakeFft(48000, 8192);
    ScalingSettings scaling = spectrum_test::MakeScaling(kAmpScaleDb);
    SpectrogramPlotSettings settings;
    MarkerSettings markers;
    std::unique_ptr<TSpectralData> spectrum;
};

// The logo stands at the top right of the plot: a live drawing that puts the new lines on the
// screen leaves it as a full repaint draws it, blended once, whichever edge the lines enter at.
TEST_F(SpectrogramViewWindowTest, ALiveDrawingLeavesTheLogoAsAFullRepaintDrawsIt) {
    for (const int direction : {0, 1, 2, 3}) {
        SCOPED_TRACE("direction " + std::to_string(direction));
        settings.Direction = int16_t(direction);
        auto view = Open();
        ASSERT_FALSE(view->WatermarkRect().IsEmpty());
        plot_test::PaintCount count(*view);
        for (int i = 0; i < 40; ++i) {
            SetTone(2000.0f + 400.0f * float(i));
            view->AddLiveSpectrum(float(0.1 * (i + 1)), float(0.1 * (i + 1)));
            ASSERT_TRUE(plot_test::LetLiveDrawRun(*view, count, count.paints));
        }
        ExpectTheLogoAsAFullRepaintDrawsIt(*view);
    }
}

TEST_F(SpectrogramViewWindowTest, LiveLinesEnterAtTheNewestEdgeAndThePictureMovesAway) {
    auto view = Open();
    const QImage& picture = view->PanePicture(0);
    ASSERT_FALSE(picture.isNull());
    const int w = picture.width();
    EXPECT_EQ(int(view->History().Size()), view->PlotArea().Width());  // a 2-pixel line per spectrum
    const int tone = RowOf(*view, 6000.0f), quiet = RowOf(*view, 1000.0f);

    view->AddLiveSpectrum(1.0f, 11.0f);
    for (int x : {w - 1, w - 2}) {
        EXPECT_EQ(Pixel(picture, x, tone), kRed) << x;
        EXPECT_EQ(Pixel(picture, x, quiet), kBlackPixel) << x;
    }
    EXPECT_EQ(Pixel(picture, w - 3, tone), kBlackPixel);
    // The line reached the screen at the pane's right edge.
    const QImage screen = Picture(*view);
    const PixelRect pane = view->PlotArea();
    EXPECT_EQ(Pixel(screen, pane.right - 1, pane.top + tone), kRed);

    SetTone(1000.0f);
    view->AddLiveSpectrum(1.5f, 11.5f);
    EXPECT_EQ(Pixel(picture, w - 1, quiet), kRed);
    EXPECT_EQ(Pixel(picture, w - 1, tone), kBlackPixel);
    EXPECT_EQ(Pixel(picture, w - 3, tone), kRed);  // the first line, two pixels on
    EXPECT_EQ(Pixel(picture, w - 4, tone), kRed);

    // Records, newest first: two per line, with peak and minimum of the spectrum.
    const std::vector<double> elapsed{1.5, 1.5, 1.0, 1.0, 0.0};
    for (std::size_t k = 0; k < elapsed.size(); ++k) EXPECT_EQ(view->History()[k].elapsed, elapsed[k]) << k;
    EXPECT_EQ(view->History()[0].stamp, 11.5);
    EXPECT_EQ(view->History()[1].tag, 1);
    EXPECT_NEAR(view->History()[0].peak, 3.0, 1e-6);
    EXPECT_NEAR(view->History()[0].minimum, -60.0, 1e-6);
    EXPECT_EQ(view->TimeRangeStart(), 1.0f);
    EXPECT_EQ(view->TimeRangeEnd(), 1.5f);
    EXPECT_EQ(view->TimeAxisTitle(), "Time (100 msec/div)");

    view->ResetHistory();
    EXPECT_EQ(view->History()[0].elapsed, 0.0);
    EXPECT_EQ(view->TimeAxisTitle(), "Time");
}

TEST_F(SpectrogramViewWindowTest, OverlappedLinesWalkFromTheNewestEdgeAndStartAgain) {
    settings.ScrollType = 1;
    auto view = Open();
    const int n = int(view->History().Size()), w = view->PanePicture(0).width();
    const int tone = RowOf(*view, 6000.0f);
    std::vector<int> positions;
    for (int line = 0; line < n / 2 + 2; ++line) {
        positions.push_back(view->WritePosition());
        view->AddLiveSpectrum(0.1f * float(line + 1), 0.0f);
    }
    EXPECT_EQ(positions[1], 2);
    EXPECT_EQ(positions[std::size_t((n - 4) / 2)], n - 4);  // the last before the wrap
    EXPECT_EQ(positions[std::size_t((n - 2) / 2)], 0);
    // Nothing moved: the first line's pixels are still at the newest edge.
    EXPECT_EQ(Pixel(view->PanePicture(0), w - 1, tone), kRed);
    EXPECT_EQ(Pixel(view->PanePicture(0), w - 1 - (n - 4), tone), kRed);
}

// Lines that come faster than the display's frames are all kept, in the history and in the
// picture, and each batch of them is drawn and painted once: the picture is the one a view
// painting every line at once shows, and what a full repaint of its panes draws.
TEST_F(SpectrogramViewWindowTest, LinesFedInBatchesArePaintedOnceABatchAndMatchLinesPaintedOneByOne) {
    for (int scrollType : {0, 1}) {
        SCOPED_TRACE(scrollType);
        settings.ScrollType = int16_t(scrollType);
        auto batched = Open<plot_test::LiveDrawCounting<TSpectrogram>>();
        // The view painting every line at once in a window of its own, which covers nothing.
        auto single = Open(800, 500, OtherArea());
        batched->ShowLogo(false);  // as in a run
        single->ShowLogo(false);
        plot_test::PaintCount count(*batched);
        constexpr int kLines = 330;  // overlapped, the write position wraps after 319
        for (int line = 0; line < kLines; ++line) {
            SetTone(500.0f + float((line * 397) % 20000));
            const float t = 0.1f * float(line + 1);
            batched->AddLiveSpectrum(t, t);
            single->AddLiveSpectrum(t, t);
            single->UpdateWindow();
            if (line % 7 == 6 || line == kLines - 1) {
                const int paints = count.paints, draws = batched->liveDraws;
                ASSERT_TRUE(plot_test::LetLiveDrawRun(*batched, count, paints)) << line;
                EXPECT_EQ(count.paints, paints + 1) << line;
                EXPECT_EQ(batched->liveDraws, draws + 1) << line;
            }
        }
        // Every line is in the history.
        ASSERT_EQ(batched->History().Size(), single->History().Size());
        for (std::size_t k = 0; k < batched->History().Size(); ++k)
            ASSERT_EQ(batched->History()[k].elapsed, single->History()[k].elapsed) << k;
        if (scrollType == 0) {
            // As many of the newest lines as the history holds.
            const int held = std::min(kLines, int(batched->History().Size()) / 2);
            for (int k = 0; k < held; ++k)
                ASSERT_FLOAT_EQ(float(batched->History()[std::size_t(2 * k)].elapsed), 0.1f * float(kLines - k)) << k;
        }
        EXPECT_TRUE(batched->PanePicture(0) == single->PanePicture(0));
        const PixelRect pane = batched->PaneRect(0);
        const QImage live = Picture(*batched);
        EXPECT_EQ(Differing(live, Picture(*single), &pane), 0);
        batched->Invalidate(true);
        EXPECT_EQ(Differing(live, Picture(*batched), &pane), 0);
    }
}

// The pictures a run draws, kept as checksums of their pixels: every direction, both ways of
// scrolling, each colour mode, after lines of jagged levels that cross the scale's ends and
// overlapped lines that wrap. A change in how a line is drawn shows here.
TEST_F(SpectrogramViewWindowTest, PicturesAfterARunAreThePicturesTheyWere) {
    struct Case {
        int direction, scrollType, colourMode;
        uint64_t sum;
        int lines = 340;
    };
    // The long runs scroll the pictures well past the room their buffers have for it.
    const Case cases[] = {
        {0, 0, 0, 0x23fb6517ce08d9f9ull},       {1, 0, 0, 0xbc0f821ccaabcd59ull},
        {2, 0, 0, 0x3b43a7eb0c150734ull},       {3, 0, 0, 0xb6abd74ff45b2ce8ull},
        {0, 1, 0, 0x3f1bca261a004f5full},       {1, 1, 1, 0x75112b80e66d9b0dull},
        {2, 1, 2, 0xbaecd28c9dec0f31ull},       {3, 1, 0, 0x2159d6cb5f334309ull},
        {0, 0, 1, 0x89a818de7d1a3db7ull},       {2, 0, 2, 0xf1464f1b76ec1c28ull},
        {0, 0, 0, 0x010fef102b7e558full, 1500}, {1, 0, 1, 0x62772fd4386ade2dull, 1500},
        {2, 0, 0, 0x135eb50592c2653aull, 1500}, {3, 0, 2, 0x9512c4e9b43fead6ull, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << " scroll " << c.scrollType << " colours "
                                        << c.colourMode << " lines " << c.lines);
        settings.Direction = int16_t(c.direction);
        settings.ScrollType = int16_t(c.scrollType);
        settings.ColorMode = int16_t(c.colourMode);
        settings.MinCustomColor = platform::MakeRgb(20, 30, 200);
        settings.MaxCustomColor = platform::MakeRgb(250, 220, 10);
        auto view = Open();
        view->ShowLogo(false);
        uint32_t seed = 777;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1u << 24);
        };
        for (int line = 0; line < c.lines; ++line) {
            for (unsigned k = 0; k < spectrum->m_NumBins; ++k) {
                spectrum->m_pAvgDb[k] = -70.0f + 80.0f * next() * next() - float(line % 9) * 3.0f;
                spectrum->m_pAvgPower[k] = std::pow(10.0f, spectrum->m_pAvgDb[k] / 10.0f);
            }
            const float t = 0.1f * float(line + 1);
            view->AddLiveSpectrum(t, t);
        }
        const QImage& picture = view->PanePicture(0);
        ASSERT_FALSE(picture.isNull());
        uint64_t sum = 1469598103934665603ull;
        for (int y = 0; y < picture.height(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            for (int x = 0; x < picture.width(); ++x) sum = (sum ^ (row[x] & 0xFFFFFFu)) * 1099511628211ull;
        }
        EXPECT_EQ(sum, c.sum);
    }
}

TEST_F(SpectrogramViewWindowTest, UpdateIntervalDropsSpectraBetweenLines) {
    settings.IntervalFlag = 1;
    settings.IntervalSecs = 2.0f;
    auto view = Open();
    for (int k = 0; k <= 8; ++k) view->AddLiveSpectrum(0.5f * float(k), 0.0f);
    EXPECT_EQ(view->History()[0].elapsed, 4.0);
    EXPECT_EQ(view->History()[2].elapsed, 2.0);
    EXPECT_EQ(view->History()[4].elapsed, 0.0);
}

TEST_F(SpectrogramViewWindowTest, TimeAlongYSwapsTheHistoryAndTheFrequencyMap) {
    auto view = Open(800, 500);
    const int height = view->PlotArea().Height();
    view->AddLiveSpectrum(1.0f, 0.0f);
    settings.Direction = 3;  // newest at the top, frequency along x
    view->RefreshPlot();
    // The plot keeps its height; its left margin now holds the time labels.
    EXPECT_EQ(view->PlotArea().Height(), height);
    EXPECT_EQ(int(view->History().Size()), height);
    EXPECT_EQ(int(view->FrequencyMap().size()), view->PlotArea().Width());
    EXPECT_EQ(view->History()[0].elapsed, 1.0);  // the newest records survive a shorter axis
    EXPECT_EQ(view->GetFrequencyAxis(), 0);
    view->AddLiveSpectrum(2.0f, 0.0f);
    const int column = FrequencyToColumn(view->FrequencyMap(), 6000.0f);
    EXPECT_EQ(Pixel(view->PanePicture(0), column, 0), kRed);
    EXPECT_EQ(Pixel(view->PanePicture(0), column, 1), kRed);
    EXPECT_EQ(Pixel(view->PanePicture(0), column, 2), kBlackPixel);  // the refresh emptied the picture
}

// How a history comes to be partly filled: a run that has lasted a few seconds, the same run
// once input stopped (the frame moves every record's times back), or a rebuild cancelled after
// its oldest columns.
enum class PartialFill { Run, StoppedRun, CancelledRebuild };

struct PartialHistoryCase {
    int direction;
    PartialFill fill;
};

// Sixty spectra, a tenth of a second apart (stamps from 100.05 s), in a history with room for
// more: the end labels read the newest and the oldest spectrum and stand where they were
// drawn, the ticks of whole seconds run across those columns and none stands under the
// columns never written.
TEST_F(SpectrogramViewWindowTest, APartlyFilledHistorySpansItsWrittenColumnsWithLabelsAndTicks) {
    const PartialHistoryCase cases[] = {{0, PartialFill::Run},        {1, PartialFill::Run},
                                        {3, PartialFill::Run},        {0, PartialFill::StoppedRun},
                                        {2, PartialFill::StoppedRun}, {0, PartialFill::CancelledRebuild}};
    constexpr int kSpectra = 60;
    constexpr int kLineWidth = TSpectrogram::kLineWidth;
    for (const PartialHistoryCase& c : cases) {
        SCOPED_TRACE("direction " + std::to_string(c.direction) + ", fill " + std::to_string(int(c.fill)));
        settings.Direction = int16_t(c.direction);
        auto view = Open();
        const int columns = int(view->History().Size());
        ASSERT_GT(columns, 3 * kSpectra);
        // As a live spectrum passes it: in single precision.
        const auto stampOf = [](int i) { return double(float(100.05 + 0.1 * i)); };
        // The written records, newest first.
        int newestRecord = 0;
        if (c.fill == PartialFill::CancelledRebuild) {
            // The rebuild draws from its start time at the oldest column on; Esc stopped it.
            const int steps = columns / kLineWidth;
            for (int i = 0; i < kSpectra; ++i) {
                const int column = steps - 1 - i;
                view->DrawSpectrumColumn(column, spectrum.get(), nullptr);
                for (int j = 0; j < kLineWidth; ++j)
                    view->WriteHistoryTimes(std::size_t(column * kLineWidth + j), column, stampOf(i) - 100.0,
                                            stampOf(i));
            }
            view->UpdateTimeRange();
            newestRecord = (steps - kSpectra) * kLineWidth;
        } else {
            for (int i = 0; i < kSpectra; ++i) view->AddLiveSpectrum(float(stampOf(i) - 100.0), float(stampOf(i)));
        }
        double shift = 0.0;
        if (c.fill == PartialFill::StoppedRun) {
            shift = -0.235;
            view->ShiftHistoryTimes(shift);
        }
        view->UpdateTimeAxisLabels();
        const int oldestRecord = newestRecord + kSpectra * kLineWidth - 1;
        const double newestStamp = stampOf(kSpectra - 1) + shift, oldestStamp = stampOf(0) + shift;
        EXPECT_EQ(view->FirstTimeLabel(), std::string(FormatSeconds(true, false, newestStamp, 0)));
        EXPECT_EQ(view->LastTimeLabel(), std::string(FormatSeconds(true, false, oldestStamp, 0)));
        EXPECT_EQ(view->TimeAxisTitle(), "Time (1 sec/div)");

        // A record's place along the time side, from the left (or top) edge of the pane.
        const PixelRect pane = view->PlotArea();
        const bool alongX = c.direction < 2, newestLow = c.direction == 1 || c.direction == 3;
        const int side = alongX ? pane.Width() : pane.Height();
        const auto placeOf = [&](int record) { return newestLow ? record : side - 1 - record; };
        const int first = std::min(placeOf(newestRecord), placeOf(oldestRecord));
        const int last = std::max(placeOf(newestRecord), placeOf(oldestRecord));

        const std::vector<platform::DrawnText> texts = plot_test::TextsOfAPaint(*view);
        for (const auto& [text, record] : {std::pair{view->FirstTimeLabel(), newestRecord},
                                           std::pair{view->LastTimeLabel(), oldestRecord}}) {
            const auto drawn = std::find_if(texts.begin(), texts.end(),
                                            [&](const platform::DrawnText& t) { return t.text == text; });
            ASSERT_NE(drawn, texts.end()) << text;
            if (alongX)
                EXPECT_NEAR(drawn->rect.center().x(), pane.left + placeOf(record), 1) << text;
            else
                EXPECT_NEAR(drawn->rect.center().y(), pane.top + placeOf(record), 1) << text;
        }

        // The ticks: black pixels of a line along the time side, 3 pixels off the pane.
        const QImage screen = Picture(*view);
        std::vector<int> ticks;
        for (int p = 0; p < side; ++p) {
            const int x = alongX ? pane.left + p : pane.left - 3, y = alongX ? pane.bottom + 3 : pane.top + p;
            if (At(screen, x, y) == kBlackPixel) ticks.push_back(p);
        }
        ASSERT_FALSE(ticks.empty());
        EXPECT_EQ(ticks.front(), first);
        EXPECT_EQ(ticks.back(), last);
        // A tick at each end and one at each whole second between, twenty pixels (ten spectra)
        // apart.
        const int seconds = int(std::floor(newestStamp)) - int(std::floor(oldestStamp));
        EXPECT_EQ(int(ticks.size()), seconds + 2);
        if (int(ticks.size()) == seconds + 2) {
            for (std::size_t n = 2; n + 1 < ticks.size(); ++n) EXPECT_EQ(ticks[n] - ticks[n - 1], 20) << n;
        }
    }
}

TEST_F(SpectrogramViewWindowTest, PanesTooLargeForAPictureGetNone) {
    plot_test::WithBaseState<TSpectrogram> view;
    SpectrogramViewBinding binding;
    binding.spectrum = spectrum.get();
    binding.settings = &settings;
    view.Bind(binding);
    view.m_PaneCount = 1;
    for (const PixelRect& plot : {PixelRect{0, 0, 3001, 100}, PixelRect{0, 0, 100, 3000}, PixelRect{0, 0, 0, 100}}) {
        view.m_PlotArea = plot;
        view.CreatePaneBitmaps();
        EXPECT_TRUE(view.PanePicture(0).isNull()) << plot.right << " " << plot.bottom;
    }
    view.m_PlotArea = {0, 0, 3000, 100};
    view.CreatePaneBitmaps();
    EXPECT_FALSE(view.PanePicture(0).isNull());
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

// Time labels as long as a run gives them (time of day, or past an hour) beside the turned
// axis title, time along x and along y, one pane and two, at the smallest size the view allows,
// at its first size and tiled: every text and control stands apart inside the window.
TEST_F(SpectrogramViewWindowTest, LongTimeLabelsStandApartFromTheTitlesAtEverySize) {
    TSpectralData second(fft, scaling, 1, false);
    for (const int direction : {0, 2})
        for (const bool twoPanes : {false, true})
            for (const double firstStamp : {1.0, 51785.125, 3725.5}) {
                settings.Direction = int16_t(direction);
                auto view = Open();
                view->SetSpectralData(spectrum.get(), twoPanes ? &second : nullptr);
                view->RefreshPlot();
                for (int i = 0; i < 30; ++i)
                    view->AddLiveSpectrum(float(0.05 * (i + 1)), float(firstStamp + 0.05 * i));
                view->UpdateTimeAxisLabels();
                SCOPED_TRACE("direction " + std::to_string(direction) + (twoPanes ? ", two panes, " : ", one pane, ") +
                             view->LastTimeLabel());
                {
                    SCOPED_TRACE("as the labels change during a run");
                    plot_test::ExpectLayoutApart(*view, true);
                }
                const platform::ScreenSize least = view->MinimumClientSize();
                plot_test::ExpectLayoutApartAtSizes(
                    *view, {QSize(least.width, least.height), QSize(1040, 220), QSize(620, 420)}, true);
                view->SetSpectralData(spectrum.get(), nullptr);
            }
}

// The colour bar's units at the first rectangle a small desktop gives, at the least size and at
// a roomy one, one pane and two, time along x and along y: whole and inside the window, smaller
// where the bar is shorter than they are; units too long for the bar even at 8 pixels end in an
// ellipsis.
TEST_F(SpectrogramViewWindowTest, TheColourBarUnitsStayWholeWithinTheBarAndTheWindow) {
    TSpectralData second(fft, scaling, 1, false);
    for (const int direction : {0, 2})
        for (const bool twoPanes : {false, true})
            for (const char* units :
                 {"Relative Amplitude (dBFS)", "Sound Pressure Level re 20 uPa, A-weighted, slow (dB)"}) {
                settings.Direction = int16_t(direction);
                CopyFixedText(spectrum->m_Cal.LabelLog, sizeof spectrum->m_Cal.LabelLog, units);
                auto view = Open();
                view->SetSpectralData(spectrum.get(), twoPanes ? &second : nullptr);
                view->RefreshPlot();
                const platform::ScreenSize least = view->MinimumClientSize();
                for (const QSize size : {QSize(least.width, least.height), QSize(1040, 220), QSize(620, 420)}) {
                    plot_test::ResizeClient(*view, size);
                    SCOPED_TRACE("direction " + std::to_string(direction) + (twoPanes ? ", two panes, " : ", one pane, ") +
                                 units + ", " + std::to_string(view->Window()->width()) + "x" +
                                 std::to_string(view->Window()->height()));
                    const std::vector<platform::DrawnText> texts = plot_test::TextsOfAPaint(*view);
                    const QRect client(QPoint(0, 0), view->Window()->size());
                    plot_test::ExpectColourBarUnits(texts, view->PlotArea(), client, units);
                    plot_test::ExpectTextsApart(texts, client);
                }
                view->SetSpectralData(spectrum.get(), nullptr);
            }
}

// ---- the strip, commands, selection, zoom and readouts

// A spectrogram whose menus are answered by the test: the items shown are kept and `choice`
// is chosen.
class MenuSpectrogram : public plot_test::WithBaseState<TSpectrogram> {
public:
    using TSpectrogram::m_History;
    using TSpectrogram::m_TimeRangeEnd;
    using TSpectrogram::m_TimeRangeStart;
    int TrackPopupMenu(const std::vector<PlotMenuItem>& items, QPoint) override {
        shown = items;
        return choice;
    }
    std::vector<PlotMenuItem> shown;
    int choice = 0;
};

class SpectrogramCommandsTest : public SpectrogramViewWindowTest {
protected:
    void SetUp() override {
        SpectrogramViewWindowTest::SetUp();
        settings.ShowToolbar = 1;
        platform::DefaultClipboard().SetOpenFails(false);
    }
    std::unique_ptr<MenuSpectrogram> OpenMenuView(int width = 800, int height = 500) {
        auto view = std::make_unique<MenuSpectrogram>();
        view->Bind(Binding());
        view->SetActions(&actions);
        view->SetTitle("Spectrogram");
        PlotMargins margins = view->Margins();
        margins.left = 84;
        margins.right = 76;
        view->SetMargins(margins);
        PlotViewTest::Open(*view, width, height);
        return view;
    }
    // Every record's elapsed time 100 + its index, its stamp 200 + its index.
    static void NumberHistory(MenuSpectrogram& view) {
        for (std::size_t k = 0; k < view.m_History.Size(); ++k) {
            view.m_History[k].elapsed = 100.0 + double(k);
            view.m_History[k].stamp = 200.0 + double(k);
        }
    }
    static std::string ClipboardText() {
        platform::ClipboardSession clipboard;
        if (!clipboard.IsOpen()) return {};
        const std::optional<std::vector<uint8_t>> data = clipboard->GetData(platform::kClipboardText);
        return data ? std::string(data->begin(), data->end()) : std::string();
    }
    bool Called(const std::string& call) const {
        return std::find(actions.calls.begin(), actions.calls.end(), call) != actions.calls.end();
    }

    RecordingFrameActions actions;
    testing_support::ScriptedMessageBoxPresenter boxes;
};

TEST_F(SpectrogramCommandsTest, AMarkedBandGivesTheTimesOfItsRecordsAndRefusesOneAcrossTheWritePosition) {
    auto view = OpenMenuView();
    NumberHistory(*view);
    const PixelRect plot = view->PlotArea();
    const PixelRect band{plot.left + 300, plot.top, plot.left + 400, plot.bottom};
    const int older = plot.right - band.left - 1, newer = plot.right - band.right - 1;
    float start = 0.0f, end = 0.0f;
    view->GetSelectedSampleRange(&start, &end);
    EXPECT_EQ(start, 0.0f);  // nothing marked
    EXPECT_EQ(end, 0.0f);

    view->OnCommand(TSpectrogram::kSelectButton);
    EXPECT_TRUE(plot_test::Child(*view, TSpectrogram::kSelectButton)->IsLatched());
    view->ApplyMarkedRect(band);
    EXPECT_FALSE(plot_test::Child(*view, TSpectrogram::kSelectButton)->IsLatched());
    EXPECT_FALSE(plot_test::Child(*view, TSpectrogram::kPlayButton)->IsGrey());
    // Times falling from the newest record, as a run fills the history: the older edge starts.
    for (std::size_t k = 0; k < view->m_History.Size(); ++k) view->m_History[k].elapsed = 500.0 - double(k);
    view->GetSelectedSampleRange(&start, &end);
    EXPECT_EQ(start, float(500 - older));
    EXPECT_EQ(end, float(500 - newer));
    // Times rising, as a rebuild lays out some directions: still the band's earlier edge first.
    NumberHistory(*view);
    view->GetSelectedSampleRange(&start, &end);
    EXPECT_EQ(start, float(100 + newer));
    EXPECT_EQ(end, float(100 + older));
    EXPECT_EQ(boxes.Count(), 0u);

    // Overlapped scrolling: the newer edge starts, and a picture laid out the other way round
    // (a rebuild) gives its stretch as well; a band across the write position, where the times
    // break, is refused and its times returned as they are.
    settings.ScrollType = 1;
    for (auto elapsed : {+1, -1}) {
        for (std::size_t k = 0; k < view->m_History.Size(); ++k)
            view->m_History[k].elapsed = 500.0 + elapsed * double(k);
        view->GetSelectedSampleRange(&start, &end);
        EXPECT_EQ(std::minmax(start, end), std::minmax(float(500 + newer * elapsed), float(500 + older * elapsed)));
        EXPECT_LT(start, end);
    }
    EXPECT_EQ(boxes.Count(), 0u);
    const int writePosition = (older + newer) / 2;
    for (std::size_t k = 0; k < view->m_History.Size(); ++k)
        view->m_History[k].elapsed = int(k) < writePosition ? 1000.0 + double(k) : 100.0 + double(k);
    view->GetSelectedSampleRange(&start, &end);
    EXPECT_EQ(start, float(1000 + newer));
    EXPECT_EQ(end, float(100 + older));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Texts()[0],
              "Spectrogram View: The selected time segment cannot cross the scroll boundary.  Please reselect the time "
              "segment.");
}

TEST_F(SpectrogramCommandsTest, ASelectionIsInvertedOnScreenAndPutBackWhenCleared) {
    auto view = OpenMenuView();
    const QImage before = Picture(*view);
    const PixelRect plot = view->PlotArea();
    const PixelRect band{plot.left + 100, plot.top, plot.left + 150, plot.bottom};
    view->OnCommand(TSpectrogram::kSelectButton);
    view->ApplyMarkedRect(band);
    const QImage marked = Picture(*view);
    const uint32_t inside = At(before, band.left + 10, band.top + 10);
    EXPECT_EQ(At(marked, band.left + 10, band.top + 10), inside ^ 0xFFFFFFu);
    EXPECT_EQ(At(marked, band.left - 5, band.top + 10), At(before, band.left - 5, band.top + 10));
    view->ClearSelection();
    EXPECT_EQ(Differing(before, Picture(*view), &plot), 0);
    EXPECT_TRUE(plot_test::Child(*view, TSpectrogram::kPlayButton)->IsGrey());
}

TEST_F(SpectrogramCommandsTest, TwoPanesAlongYMirrorTheBandIntoTheOtherPane) {
    settings.Direction = 2;
    TSpectralData second(fft, scaling, 1, false);
    auto view = OpenMenuView();
    view->SetSpectralData(spectrum.get(), &second);
    view->RefreshPlot();
    ASSERT_EQ(view->PaneCount(), 2);
    const PixelRect upper = view->UpperPaneRect(), lower = view->LowerPaneRect();
    const PixelRect band{view->PlotArea().left, lower.top + 10, view->PlotArea().right, lower.top + 30};
    view->OnCommand(TSpectrogram::kSelectButton);
    EXPECT_EQ(view->SelectionAxis(), 1);
    view->ApplyMarkedRect(band);
    EXPECT_EQ(view->SelectionRect(1), band);
    EXPECT_EQ(view->SelectionRect(0), (PixelRect{band.left, upper.top + 10, band.right, upper.top + 30}));
    view->SetSpectralData(spectrum.get(), nullptr);
}

TEST_F(SpectrogramCommandsTest, ZoomButtonsAndTheZoomBoxNarrowTheBinsAndAskForARebuild) {
    auto view = OpenMenuView();
    settings.UseFullSpan = 0;
    const auto setBins = [&](unsigned first, unsigned last) {
        view->m_FirstVisible = first;
        view->m_LastVisible = last;
    };
    setBins(10, 109);
    view->OnCommand(TSpectrogram::kZoom2xInButton);
    EXPECT_EQ(view->FirstVisible(), 34u);
    EXPECT_EQ(view->LastVisible(), 85u);
    EXPECT_FLOAT_EQ(settings.StartFreq, spectrum->BinToFrequency(34));
    EXPECT_FLOAT_EQ(settings.StopFreq, spectrum->BinToFrequency(85));
    EXPECT_EQ(settings.UseFullSpan, 0);
    EXPECT_TRUE(Called("RebuildSpectrogramOf " + [&] {
        std::ostringstream t;
        t << static_cast<const void*>(view.get());
        return t.str();
    }() + " 0"));

    actions.calls.clear();
    setBins(10, 13);
    view->OnCommand(TSpectrogram::kZoom2xInButton);
    EXPECT_EQ(view->FirstVisible(), 10u);
    EXPECT_EQ(view->LastVisible(), 13u);
    setBins(spectrum->GetFirstBin(), spectrum->GetLastBin());
    view->OnCommand(TSpectrogram::kZoom2xOutButton);
    EXPECT_EQ(view->FirstVisible(), spectrum->GetFirstBin());
    EXPECT_TRUE(actions.calls.empty());

    // A box over rows of the frequency map of the whole span: 100 Hz to 2000 Hz, then one only 3
    // bins wide.
    settings.UseFullSpan = 1;
    view->RefreshPlot();
    view->OnCommand(TSpectrogram::kZoomInButton);
    EXPECT_EQ(view->MouseMode(), 1);
    EXPECT_EQ(view->SelectionAxis(), 1);
    const PixelRect pane = view->PlotArea();
    const auto rowOf = [&](float hz) { return pane.bottom - 1 - FrequencyToColumn(view->FrequencyMap(), hz); };
    const PixelRect box{pane.left, rowOf(2000.0f), pane.right, rowOf(100.0f)};
    view->ZoomToRect(box);
    EXPECT_NEAR(settings.StartFreq, 100.0f, 80.0f);
    EXPECT_NEAR(settings.StopFreq, 2000.0f, 80.0f);
    EXPECT_EQ(settings.UseFullSpan, 0);
    EXPECT_FALSE(plot_test::Child(*view, TSpectrogram::kZoomInButton)->IsLatched());
    const float start = settings.StartFreq, stop = settings.StopFreq;
    view->OnCommand(TSpectrogram::kZoomInButton);
    const PixelRect narrow{pane.left, pane.bottom - 2, pane.right, pane.bottom - 1};
    ASSERT_LT(spectrum->FrequencyToBin(view->GetYValueAt(pane.left, narrow.top)) -
                  spectrum->FrequencyToBin(view->GetYValueAt(pane.left, narrow.bottom)),
              4u);
    view->ZoomToRect(narrow);
    EXPECT_EQ(settings.StartFreq, start);
    EXPECT_EQ(settings.StopFreq, stop);
}

TEST_F(SpectrogramCommandsTest, TheStripFollowsWhatIsTypedAndHidesBehindItsToggle) {
    scaling.AmpScaleType = 0;
    settings.PlotTop = 1.0f;
    auto view = OpenMenuView();
    auto* topEdit = qobject_cast<QLineEdit*>(view->ChildControl(TSpectrogram::kPlotTopEdit));
    auto* topSpin = qobject_cast<TLimitScroll*>(view->ChildControl(TSpectrogram::kPlotTopSpin));
    auto* rangeEdit = qobject_cast<QLineEdit*>(view->ChildControl(TSpectrogram::kPlotRangeEdit));
    topEdit->setText("0.05");
    EXPECT_FLOAT_EQ(settings.PlotTop, 0.05f);
    EXPECT_FLOAT_EQ(topSpin->m_Step, 0.01f);
    EXPECT_STREQ(topSpin->GetFormat(), "%1.5f");
    EXPECT_FLOAT_EQ(topSpin->m_Maximum, 1000.0f);
    EXPECT_FLOAT_EQ(topSpin->m_Minimum, 1e-5f);
    EXPECT_EQ(rangeEdit->text(), "N/A");
    EXPECT_FALSE(rangeEdit->isEnabled());

    const auto withAmplitudeScale = [&](uint16_t type) {
        SpectrogramViewBinding binding = view->Binding();
        binding.scaling.AmpScaleType = type;
        view->Bind(binding);
    };
    withAmplitudeScale(1);
    view->RefreshPlot();
    rangeEdit->setText("0");
    EXPECT_EQ(rangeEdit->text(), "1.0");
    EXPECT_EQ(settings.PlotRange, 1.0f);

    // The captions beside the fields.
    std::vector<platform::DrawnText> texts;
    const auto captions = [&] {
        texts.clear();
        platform::Canvas::RecordTexts(&texts);
        view->Invalidate(true);
        Picture(*view);
        platform::Canvas::RecordTexts(nullptr);
        std::vector<std::string> found;
        for (const auto& t : texts)
            if (t.text == "Plot Top" || t.text == "Plot Range:" || t.text == "Plot Bottom:") found.push_back(t.text);
        return found;
    };
    EXPECT_EQ(captions(), (std::vector<std::string>{"Plot Top", "Plot Range:"}));
    withAmplitudeScale(2);
    view->RefreshPlot();
    EXPECT_EQ(captions(), (std::vector<std::string>{"Plot Top", "Plot Bottom:"}));

    const int top = view->PlotArea().top;
    view->OnCommand(TSpectrogram::kToggleButton);
    EXPECT_EQ(settings.ShowToolbar, 0);
    EXPECT_EQ(view->PlotArea().top, top - 30);
    EXPECT_EQ(plot_test::Child<QPushButton>(*view, TSpectrogram::kToggleButton)->text(), "+");
    EXPECT_TRUE(plot_test::Child<QPushButton>(*view, TSpectrogram::kToggleButton)->isVisible());
    for (int id : {401, 402, 403, 404, 410, 411, 412, 420, 450, 451, 452, 453, 480})
        EXPECT_FALSE(view->ChildControl(id)->isVisible()) << id;
    EXPECT_TRUE(captions().empty());
    view->ShowControls(true);
    EXPECT_EQ(view->PlotArea().top, top);
    EXPECT_TRUE(view->ChildControl(450)->isVisible());
    EXPECT_EQ(plot_test::Child<QPushButton>(*view, TSpectrogram::kToggleButton)->text(), "-");
}

TEST_F(SpectrogramCommandsTest, AutoscaleFitsTheHistoryAndRebuildsOverItsTimeRange) {
    auto view = OpenMenuView();
    for (std::size_t k = 0; k < view->History().Size(); ++k) {
        view->m_History[k].peak = -12.3;
        view->m_History[k].minimum = -87.6;
    }
    view->m_TimeRangeStart = 1.0f;
    view->m_TimeRangeEnd = 3.0f;
    view->OnCommand(kTimeViewAutoscale);
    EXPECT_EQ(settings.PlotTop, -10.0f);
    EXPECT_EQ(settings.PlotRange, 60.0f);
    EXPECT_TRUE(Called("RebuildSpectrogramFromWave 1 3 0 0"));
    actions.calls.clear();
    view->OnCommand(TSpectrogram::kAutoScaleButton);  // nothing changed: no rebuild
    EXPECT_TRUE(actions.calls.empty());
}

TEST_F(SpectrogramCommandsTest, APixelReadsBackItsLevelAndTheIndicatorShowsItOnTheBar) {
    for (unsigned k = 0; k < spectrum->m_NumBins; ++k) {
        spectrum->m_pAvgDb[k] = -30.0f;
        spectrum->m_pAvgPower[k] = 0.001f;
    }
    auto view = OpenMenuView();
    view->DrawSpectrumColumn(0, spectrum.get(), nullptr);
    const PixelRect plot = view->PlotArea();
    const int x = plot.right - 1, y = (plot.top + plot.bottom) / 2;
    EXPECT_NEAR(view->GetLevelAt(x, y), -30.0, 0.3);
    EXPECT_EQ(view->GetLevelAt(plot.left - 5, y), -999.9);

    const QImage before = Picture(*view);
    view->OnLButtonDown(0, x, y);
    const QImage down = Picture(*view);
    // -30 dB on a 60 dB scale: the middle of the bar, the box's left edge 19 pixels right of
    // the plot.
    const int barY = plot.bottom - int(0.5 * plot.Height());
    EXPECT_EQ(view->Indicator().X, plot.right + 19);
    EXPECT_NEAR(view->Indicator().Y, barY, 1);  // the level read back lies within a colour step
    const int boxY = view->Indicator().Y;
    EXPECT_EQ(At(down, plot.right + 19, boxY), 0x000000u);  // the box's black frame
    const PixelRect box{plot.right + 19, boxY - 8, plot.right + 19 + 52, boxY - 8 + 17};
    EXPECT_GT(Differing(before, down, &box), 50);
    view->OnLButtonUp(0, x, y);
    EXPECT_EQ(Differing(before, Picture(*view), &box), 0);
}

TEST_F(SpectrogramCommandsTest, MenusFollowTheSelectionAndCopyOrAnnotateTheCursor) {
    auto view = OpenMenuView();
    NumberHistory(*view);
    const PixelRect plot = view->PlotArea();
    view->OnRButtonDown(0, plot.left + 50, plot.top + 50);
    ASSERT_FALSE(view->shown.empty());
    for (const PlotMenuItem& item : view->shown) {
        if (item.id >= 801 && item.id <= 809) {
            EXPECT_FALSE(item.enabled) << item.id;
        }
    }
    EXPECT_EQ(view->shown[9].text, std::string("&Autoscale Spectrogram"));

    // A held cursor: the values copied, time first along x.
    view->OnLButtonDown(0, plot.left + 50, plot.top + 50);
    view->choice = kTimeViewCopyCursorValues;
    view->OnRButtonDown(0, plot.left + 50, plot.top + 50);
    EXPECT_EQ(ClipboardText().rfind("Time=\t", 0), 0u) << ClipboardText();
    EXPECT_FALSE(view->IsTracking());
    settings.Direction = 2;
    view->RefreshPlot();
    view->OnLButtonDown(0, plot.left + 50, plot.top + 50);
    view->OnRButtonDown(0, plot.left + 50, plot.top + 50);
    EXPECT_EQ(ClipboardText().rfind("Freq=\t", 0), 0u) << ClipboardText();
    settings.Direction = 0;
    view->RefreshPlot();

    // Annotations: numbered across views, written into the picture, gone at the next refresh.
    std::vector<platform::DrawnText> texts;
    platform::Canvas::RecordTexts(&texts);
    const int first = TSpectrogram::AnnotationCount() + 1;
    view->Annotate(0, plot.left + 100, plot.top + 100, 1.5, 1000.0, -20.0);
    auto other = OpenMenuView();
    other->Annotate(0, plot.left + 100, plot.top + 100, 2.0, 500.0, -10.0);
    platform::Canvas::RecordTexts(nullptr);
    const auto drawn = [&](const std::string& text) {
        return std::count_if(texts.begin(), texts.end(), [&](const auto& t) { return t.text == text; });
    };
    EXPECT_GE(drawn("#" + std::to_string(first)), 2);  // on screen and in the picture
    EXPECT_GE(drawn("#" + std::to_string(first + 1)), 2);
    EXPECT_GE(drawn("1000.00 Hz"), 2);
    EXPECT_GE(drawn("-20.00 dB"), 2);
    EXPECT_GE(drawn("  1.50 sec"), 2);
    const uint32_t background = Pixel(view->PanePicture(0), 0, 0);
    const auto marks = [&] {  // pixels of the circle round the point in the pane's picture
        int n = 0;
        for (int y = 88; y < 112; ++y)
            for (int x = 88; x < 112; ++x) n += Pixel(view->PanePicture(0), x, y) != background;
        return n;
    };
    EXPECT_GT(marks(), 20);
    view->RefreshPlot();
    EXPECT_EQ(marks(), 0);
}

TEST_F(SpectrogramCommandsTest, SegmentCommandsAndADoubleClickGoToTheFrame) {
    auto view = OpenMenuView();
    NumberHistory(*view);
    const PixelRect plot = view->PlotArea();
    view->m_History[std::size_t(plot.right - (plot.left + 200) - 1)].elapsed = 2.0;
    view->OnLButtonDblClk(0, plot.left + 200, plot.top + 20);
    EXPECT_TRUE(Called("AnalyzeBlockAtTime 2"));
    EXPECT_TRUE(Called("ShowBlockInTimeSeries 2"));

    const PixelRect band{plot.left + 300, plot.top, plot.left + 400, plot.bottom};
    view->OnCommand(TSpectrogram::kSelectButton);
    view->ApplyMarkedRect(band);
    actions.calls.clear();
    for (int id : {801, 802, 803, 806, 807, 808, 809, 805, 804}) view->OnCommand(id);
    // The band's earlier edge first.
    const std::string a = std::to_string(100 + plot.right - band.right - 1),
                      b = std::to_string(100 + plot.right - band.left - 1);
    EXPECT_EQ(actions.calls,
              (std::vector<std::string>{
                  "OnEditCut", "OnEditCopy", "OnEditMute", "ShowSegmentInTimeSeries " + a + " " + b,
                  "ComputeSegmentAverageSpectrum " + a + " " + b, "RebuildSpectrogramFromWave " + a + " " + b + " 0 1",
                  "RebuildSurfacePlotFromWave " + a + " " + b + " 0 1", "PlaySegment " + a + " " + b, "OnEditFilter"}));
    EXPECT_FALSE(plot_test::Child(*view, TSpectrogram::kPlayButton)->IsLatched());  // the recording frame plays nothing
}

TEST_F(SpectrogramCommandsTest, StoppingPlaybackReleasesPlayAndRewritesTheTimeLabels) {
    auto view = OpenMenuView();
    NumberHistory(*view);
    CMainFrame frame;
    RecordsOf(frame).m_Views.m_pSpectrogram[1] = view.get();
    plot_test::Child(*view, TSpectrogram::kPlayButton)->SetPressed(1);
    frame.StopPlayback();
    EXPECT_FALSE(plot_test::Child(*view, TSpectrogram::kPlayButton)->IsLatched());
    EXPECT_EQ(view->FirstTimeLabel(), std::string(FormatSeconds(true, false, 200.0, 0)));
    EXPECT_EQ(view->LastTimeLabel(),
              std::string(FormatSeconds(true, false, 200.0 + double(view->History().Size() - 1), 0)));
    RecordsOf(frame).m_Views.m_pSpectrogram[1] = nullptr;
}

}  // namespace
