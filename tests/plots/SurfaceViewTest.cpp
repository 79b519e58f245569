// The 3-D surface view as a window: what a refresh builds, how a new block becomes a row of the
// picture and of the history, the control strip, and the frame's command that opens it.
#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>

#include "analysis/SpectrumTestSupport.h"
#include "app/CToolBtn.h"
#include "platform/core/ClipboardService.h"
#include "platform/core/FixedText.h"
#include "platform/ui/CanvasFont.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/RgbColour.h"
#include "plots/MarkerSettings.h"
#include "plots/RecordingFrameActions.h"
#include "plots/SurfacePlotSettings.h"
#include "plots/TSurfacePlot.h"
#include "plots/TestPlotView.h"
#include "plots/TextLayoutCheck.h"
#include "support/FrameRecordsAccess.h"
#include "wavedata/SharedUtilities.h"

namespace plot_test {
namespace {

class SurfaceViewTest : public PlotViewTest {
protected:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    void SetUp() override {
        PlotViewTest::SetUp();
        options = SurfacePlotSettings::Defaults();
        options.ShowToolbar = 1;
        options.PlotTop = 0.0f;
        options.PlotRange = 120.0f;
        options.UseFullSpan = 1;
        spectrum = std::make_unique<TSpectralData>(fft, scaling, 0, false);
        second = std::make_unique<TSpectralData>(fft, scaling, 1, false);
        Flat(*spectrum, -200.0f);
        Flat(*second, -200.0f);
    }
    // Levels go into the dB values the rows draw and the powers the peak search ranks.
    static void Set(TSpectralData& s, unsigned k, float db) {
        s.m_pAvgDb[k] = db;
        s.m_pAvgPower[k] = std::pow(10.0f, db / 10.0f);
    }
    static void Flat(TSpectralData& s, float db) {
        for (unsigned k = 0; k < s.m_NumBins; ++k) Set(s, k, db);
    }
    template <class View = TSurfacePlot>
    std::unique_ptr<View> OpenView(bool twoPanes = false, int width = kWidth, int height = kHeight,
                                   QMdiArea* mdi = nullptr) {
        auto view = std::make_unique<View>();
        view->Bind({spectrum.get(), twoPanes ? second.get() : nullptr, 0, fft, scaling, &markers, &options});
        view->SetTitle("3-D Surface");
        Open(*view, mdi ? *mdi : *area, width, height);
        return view;
    }
    // The topmost pixel of the bitmap that is not background, scanning rows from the top.
    static QPoint Highest(const QImage& image, uint32_t background) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (platform::FromQRgb(image.pixel(x, y)) != background) return QPoint(x, y);
        return QPoint(-1, -1);
    }

    FftSettings fft = spectrum_test::MakeFft(48000, 1024);
    ScalingSettings scaling = spectrum_test::MakeScaling(kAmpScaleDb);
    SurfacePlotSettings options;
    MarkerSettings markers;
    std::unique_ptr<TSpectralData> spectrum;
    std::unique_ptr<TSpectralData> second;
};

TEST_F(SurfaceViewTest, RefreshSizesTheHistoryColumnsPicturesAndPolygonBufferToThePanes) {
    for (bool twoPanes : {false, true}) {
        SCOPED_TRACE(twoPanes);
        auto view = OpenView(twoPanes);
        const PixelRect pane = view->PaneRect(0);
        // The margins hold at least the time labels and the colour bar with its labels.
        EXPECT_GE(view->Margins().left, 84);
        EXPECT_GE(view->Margins().right, 76);
        EXPECT_EQ(view->PlotArea().Width(), kWidth - view->Margins().left - view->Margins().right);
        EXPECT_EQ(view->Rows().Count(), pane.Height());
        EXPECT_EQ(int(view->Columns().size()), view->PlotArea().Width() - pane.Height() / 3);
        EXPECT_EQ(view->PolygonCapacity(), 2 * view->PlotArea().Width());
        EXPECT_EQ(view->RowPicture(0).size(), QSize(pane.Width(), pane.Height()));
        EXPECT_EQ(view->RowPicture(1).isNull(), !twoPanes);
        EXPECT_EQ(view->ColorCount(), 200);
        EXPECT_FALSE(view->FrequencyLabels().empty());
        EXPECT_EQ(view->LevelLabels().size(), 13u);  // 120 dB in steps of 10
        EXPECT_EQ(view->Columns().front().Frequency, spectrum->GetLowerFrequencyLimit());
    }
}

// At the smallest size the view allows, with one pane and two, with and without the strip and
// with the spectral-density caption, every label, title, caption and control stands apart
// inside the window, and each pane keeps room for its rows.
TEST_F(SurfaceViewTest, AtItsSmallestSizeTheTextsStandApart) {
    struct Case {
        const char* name;
        bool twoPanes;
        int strip;
        bool density;
    };
    const Case cases[] = {
        {"one pane", false, 1, false},
        {"two panes", true, 1, false},
        {"one pane, density, no strip", false, 0, true},
        {"two panes, density", true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options.ShowToolbar = uint8_t(c.strip);
        scaling.SpectralDensityFlag = c.density ? 1 : 0;
        auto view = OpenView(c.twoPanes);
        plot_test::ShrinkToLeast(*view);
        Set(*spectrum, 100, -20.0f);
        for (int i = 0; i < 3; ++i) view->AddLiveSpectrum(float(i), float(i));
        plot_test::ExpectLayoutApart(*view);
        for (int pane = 0; pane < view->PaneCount(); ++pane) {
            EXPECT_GE(view->PaneRect(pane).Width(), 200);
            EXPECT_GE(view->PaneRect(pane).Height(), 2 * (view->ReadoutFontHeight() + 1));  // both time labels
        }
    }
}

// Time labels as long as a run gives them (time of day, or past an hour) beside the turned
// "Time (sec)", one pane and two, at the smallest size the view allows, at its first size and
// tiled: every text, control and the logo stand apart inside the window.
TEST_F(SurfaceViewTest, LongTimeLabelsStandApartFromTheTitlesAtEverySize) {
    for (const bool twoPanes : {false, true})
        for (const double firstStamp : {1.0, 51785.125, 3725.5}) {
            auto view = OpenView(twoPanes);
            Set(*spectrum, 100, -20.0f);
            for (int i = 0; i < 30; ++i) view->AddLiveSpectrum(float(0.05 * (i + 1)), float(firstStamp + 0.05 * i));
            view->UpdateTimeAxisLabels();
            SCOPED_TRACE(std::string(twoPanes ? "two panes, " : "one pane, ") + view->LastTimeLabel());
            {
                SCOPED_TRACE("as the labels change during a run");
                plot_test::ExpectLayoutApart(*view, true);
            }
            const platform::ScreenSize least = view->MinimumClientSize();
            plot_test::ExpectLayoutApartAtSizes(
                *view, {QSize(least.width, least.height), QSize(1040, 220), QSize(620, 420)}, true);
        }
}

// The colour bar's units at the first rectangle a small desktop gives, at the least size and at
// a roomy one, one pane and two: whole and inside the window, smaller where the bar is shorter
// than they are; units too long for the bar even at 8 pixels end in an ellipsis.
TEST_F(SurfaceViewTest, TheColourBarUnitsStayWholeWithinTheBarAndTheWindow) {
    for (const bool twoPanes : {false, true})
        for (const char* units : {"Relative Amplitude (dBFS)", "Sound Pressure Level re 20 uPa, A-weighted, slow (dB)"}) {
            CopyFixedText(spectrum->m_Cal.LabelLog, sizeof spectrum->m_Cal.LabelLog, units);
            auto view = OpenView(twoPanes);
            const platform::ScreenSize least = view->MinimumClientSize();
            for (const QSize size : {QSize(least.width, least.height), QSize(1040, 220), QSize(620, 420)}) {
                plot_test::ResizeClient(*view, size);
                SCOPED_TRACE(std::string(twoPanes ? "two panes, " : "one pane, ") + units + ", " +
                             std::to_string(view->Window()->width()) + "x" + std::to_string(view->Window()->height()));
                const std::vector<platform::DrawnText> texts = plot_test::TextsOfAPaint(*view);
                const QRect client(QPoint(0, 0), view->Window()->size());
                plot_test::ExpectColourBarUnits(texts, view->PlotArea(), client, units);
                plot_test::ExpectTextsApart(texts, client);
            }
        }
}

TEST_F(SurfaceViewTest, TheBaseLineMapsColumnsToFrequenciesOnEachFrequencyScale) {
    options.UseFullSpan = 0;
    options.StartFreq = 100.0f;
    options.StopFreq = 10000.0f;
    for (uint16_t type : {0, 1, 2}) {
        SCOPED_TRACE(type);
        scaling = spectrum_test::MakeScaling(kAmpScaleDb, type, 3);
        spectrum = std::make_unique<TSpectralData>(fft, scaling, 0, false);
        auto view = OpenView();
        const auto& c = view->Columns();
        ASSERT_GE(c.size(), 3u);
        EXPECT_EQ(c.front().Frequency, 100.0f);
        EXPECT_EQ(c.back().Frequency, 10000.0f);
        const std::size_t mid = (c.size() - 1) / 2;
        const double fraction = double(mid) / double(c.size() - 1);
        const double expected = type == 0 ? 100.0 + fraction * 9900.0 : std::pow(10.0, 2.0 + 2.0 * fraction);
        EXPECT_NEAR(c[mid].Frequency, expected, expected * 1e-5);
        EXPECT_EQ(c[mid].Bin, int(spectrum->FrequencyToBin(c[mid].Frequency)));
        // The logarithmic layouts reach one bin further at the right end.
        EXPECT_EQ(c.back().Bin, int(spectrum->FrequencyToBin(10000.0f)) + (type == 0 ? 0 : 1));
    }
}

TEST_F(SurfaceViewTest, ANewBlockBecomesTheNewestRowAndOlderRowsMoveUpAndRight) {
    auto view = OpenView();
    const uint32_t black = view->GetBackgroundColor();
    ASSERT_EQ(Highest(view->RowPicture(0), black), QPoint(-1, -1));  // an empty picture after a refresh

    Set(*spectrum, 100, 0.0f);  // a full-scale tone at 4.7 kHz
    view->AddLiveSpectrum(1.0f, 61.5f);
    const QPoint peak = Highest(view->RowPicture(0), black);
    const int B = view->RowPicture(0).height();
    EXPECT_EQ(peak.y(), B - 1 - B / 3);  // full height, H = pane height / 3
    EXPECT_EQ(view->Rows().Row(0).Elapsed, 1.0);
    EXPECT_EQ(view->Rows().Row(2).Stamp, 61.5);
    EXPECT_EQ(view->Rows().Row(0).Peak, 0.0);
    EXPECT_EQ(view->Rows().Row(0).Minimum, -200.0);
    EXPECT_EQ(view->FirstTimeLabel(), "1:01.500");
    // What was drawn is on the screen.
    const QImage shown = Picture(*view);
    const PixelRect pane = view->PaneRect(0);
    EXPECT_EQ(shown.pixel(pane.left + peak.x(), pane.top + peak.y()), view->RowPicture(0).pixel(peak));

    Flat(*spectrum, -200.0f);
    view->AddLiveSpectrum(2.0f, 62.0f);
    EXPECT_EQ(Highest(view->RowPicture(0), black), peak + QPoint(1, -3));
    EXPECT_EQ(view->Rows().Row(3).Elapsed, 1.0);
    EXPECT_EQ(view->Rows().Row(0).Elapsed, 2.0);
    EXPECT_EQ(view->TimeRange().Start, 1.0);
    EXPECT_EQ(view->TimeRange().End, 2.0);

    // The picture is empty again after a refresh; the history stays.
    view->RefreshPlot();
    EXPECT_EQ(Highest(view->RowPicture(0), black), QPoint(-1, -1));
    EXPECT_EQ(view->Rows().Row(0).Elapsed, 2.0);
}

// Rows that come faster than the display's frames are all kept, in the history and in the
// picture, and each batch of them is drawn and painted once: the window shows what a view
// painting every row at once shows, and what a full repaint draws.
TEST_F(SurfaceViewTest, RowsFedInBatchesArePaintedOnceABatchAndMatchRowsPaintedOneByOne) {
    for (bool twoPanes : {false, true}) {
        SCOPED_TRACE(twoPanes);
        auto batched = OpenView<LiveDrawCounting<TSurfacePlot>>(twoPanes);
        // The view painting every row at once in a window of its own, which covers nothing.
        auto single = OpenView(twoPanes, kWidth, kHeight, OtherArea());
        batched->ShowLogo(false);
        single->ShowLogo(false);
        PaintCount count(*batched);
        constexpr int kRows = 70;  // three history rows each: within the lower pane's height
        for (int row = 0; row < kRows; ++row) {
            Flat(*spectrum, -200.0f);
            Flat(*second, -200.0f);
            for (int k = 0; k < 6; ++k) {
                Set(*spectrum, unsigned(20 + (row * 37 + k * 61) % 400), -5.0f - float((row + k) % 60));
                Set(*second, unsigned(30 + (row * 11 + k * 83) % 400), -20.0f - float((row * 3 + k) % 50));
            }
            const float t = 0.1f * float(row + 1);
            batched->AddLiveSpectrum(t, 60.0f + t);
            single->AddLiveSpectrum(t, 60.0f + t);
            single->UpdateWindow();
            if (row % 9 == 8 || row == kRows - 1) {
                const int paints = count.paints, draws = batched->liveDraws;
                ASSERT_TRUE(LetLiveDrawRun(*batched, count, paints)) << row;
                EXPECT_EQ(count.paints, paints + 1) << row;
                EXPECT_EQ(batched->liveDraws, draws + 1) << row;
            }
        }
        // Every row is in the history, newest first.
        const int spacing = batched->RowSpacing();  // history rows a spectrum
        ASSERT_GE(batched->Rows().Count(), spacing * kRows);
        for (int k = 0; k < kRows; ++k)
            ASSERT_FLOAT_EQ(float(batched->Rows().Row(spacing * k).Elapsed), 0.1f * float(kRows - k)) << k;
        EXPECT_TRUE(batched->RowPicture(0) == single->RowPicture(0));
        EXPECT_TRUE(batched->RowPicture(1) == single->RowPicture(1));
        const QImage live = Picture(*batched);
        EXPECT_EQ(Differing(live, Picture(*single)), 0);
        batched->Invalidate(true);
        EXPECT_EQ(Differing(live, Picture(*batched)), 0);
    }
}

// The time labels are laid out again only when their texts or places change: in a full history
// new rows at the same stamp repaint the pane alone.
TEST_F(SurfaceViewTest, RowsThatLeaveTheTimeLabelsAsTheyWereRepaintOnlyThePane) {
    auto view = OpenView();
    view->ShowLogo(false);
    PaintCount count(*view);
    // Filled: the oldest label stands at the top of the pane from now on.
    for (int k = 0; k <= view->Rows().Count() / view->RowSpacing(); ++k) view->AddLiveSpectrum(1.0f, 5.0f);
    ASSERT_TRUE(LetLiveDrawRun(*view, count, 0));
    const PixelRect pane = view->PaneRect(0);
    const QRect paneRect(pane.left, pane.top, pane.Width(), pane.Height());
    const int half = view->ReadoutFontHeight() / 2;
    const QRect newestLabel(pane.left - view->Margins().left, pane.bottom - half, view->Margins().left, 2 * half);
    EXPECT_TRUE(count.painted.intersects(newestLabel));

    count.painted = QRegion();
    const int paints = count.paints;
    for (int k = 0; k < 5; ++k) {
        Set(*spectrum, unsigned(50 + 20 * k), -10.0f);
        view->AddLiveSpectrum(1.0f, 5.0f);  // a held clock: the stamp stays
    }
    ASSERT_TRUE(LetLiveDrawRun(*view, count, paints));
    EXPECT_EQ(view->FirstTimeLabel(), "5.000");
    EXPECT_TRUE((count.painted - QRegion(paneRect)).isEmpty()) << count.painted.boundingRect().left();

    count.painted = QRegion();
    view->AddLiveSpectrum(2.0f, 6.0f);
    ASSERT_TRUE(LetLiveDrawRun(*view, count, count.paints));
    EXPECT_EQ(view->FirstTimeLabel(), "6.000");
    EXPECT_TRUE(count.painted.intersects(newestLabel));
}

// Time labels that change text, width and place with every row, while the history fills and
// once it is full: after every live drawing the window shows what a full repaint draws, and
// beside the panes only the labels' own places were repainted.
TEST_F(SurfaceViewTest, LiveTimeLabelsRepaintTheirOwnPlacesAndLeaveWhatAFullRepaintDraws) {
    // Texts of several widths, a step back among them.
    const double stamps[] = {9.95, 10.05, 1.11, 59.99, 61.0, 600.5, 3599.9, 3600.1, 0.5, 35999.0, 36001.7};
    for (bool twoPanes : {false, true}) {
        SCOPED_TRACE(twoPanes ? "two panes" : "one pane");
        auto live = OpenView(twoPanes);
        auto full = OpenView(twoPanes, kWidth, kHeight, OtherArea());
        live->ShowLogo(false);
        full->ShowLogo(false);
        QRegion panes;
        int labelsLeft = live->PaneRect(0).left;
        const QFontMetrics metrics(platform::ResolveFont(live->ReadoutFont()));
        for (int pane = 0; pane < live->PaneCount(); ++pane) {
            const PixelRect r = live->PaneRect(pane);
            panes += QRect(r.left, r.top, r.Width(), r.Height());
            // No label is wider than a time of day's.
            labelsLeft = std::min(labelsLeft, r.left - 6 - metrics.horizontalAdvance(QStringLiteral("00:00:00.000")) - 3);
        }
        PaintCount count(*live);
        const int spectra = live->Rows().Count() / live->RowSpacing() + 6;  // filling, then full
        for (int i = 0; i < spectra; ++i) {
            Flat(*spectrum, -200.0f);
            Flat(*second, -200.0f);
            Set(*spectrum, unsigned(20 + (i * 37) % 400), -5.0f - float(i % 60));
            Set(*second, unsigned(30 + (i * 11) % 400), -20.0f - float(i % 50));
            const float t = 0.1f * float(i + 1);
            const float stamp = float(stamps[i % std::size(stamps)] + 0.013 * (i / int(std::size(stamps))));
            live->AddLiveSpectrum(t, stamp);
            full->AddLiveSpectrum(t, stamp);
            count.painted = QRegion();
            ASSERT_TRUE(LetLiveDrawRun(*live, count, count.paints)) << i;
            const QImage shown = Picture(*live);
            full->Invalidate(true);
            ASSERT_EQ(Differing(shown, Picture(*full)), 0) << i << " " << live->FirstTimeLabel();
            const QRegion beside = count.painted - panes;
            ASSERT_TRUE((beside - QRect(labelsLeft, 0, kWidth, kHeight)).isEmpty())
                << i << ": from x " << beside.boundingRect().left() << ", the labels from " << labelsLeft;
        }
    }
}

// A repaint of any small part of the window, with one pane and two, with the titles centred and
// with the density's title beside them, draws there what a full repaint draws: no text, tick,
// frame or bar that reaches into the part is left out.
TEST_F(SurfaceViewTest, ARepaintOfAnyPartDrawsWhatAFullRepaintDrawsThere) {
    markers.MarkerEnable[0] = 1;
    markers.MarkerFreq[0] = 1000.0f;
    for (const auto& [twoPanes, density] : {std::pair{false, false}, std::pair{true, false}, std::pair{true, true}}) {
        SCOPED_TRACE(std::string(twoPanes ? "two panes" : "one pane") + (density ? ", density" : ""));
        scaling.SpectralDensityFlag = density;
        auto view = OpenView(twoPanes);
        for (int i = 0; i < 30; ++i) {
            Set(*spectrum, unsigned(40 + 5 * i), -10.0f);
            Set(*second, unsigned(60 + 5 * i), -30.0f);
            view->AddLiveSpectrum(float(0.1 * (i + 1)), float(0.1 * (i + 1)));
        }
        view->Invalidate(true);
        const QImage full = Picture(*view);
        constexpr int kTileWidth = 19, kTileHeight = 7;  // smaller than a text
        for (int y = 0; y < kHeight; y += kTileHeight)
            for (int x = 0; x < kWidth; x += kTileWidth) {
                const PixelRect tile{x, y, x + kTileWidth, y + kTileHeight};
                view->InvalidateRect(tile, true);
                view->UpdateWindow();
                const QImage& shown = view->Window()->Image();
                int differing = 0;
                for (int v = y; v < std::min(tile.bottom, kHeight); ++v)
                    for (int u = x; u < std::min(tile.right, kWidth); ++u) differing += shown.pixel(u, v) != full.pixel(u, v);
                ASSERT_EQ(differing, 0) << x << ", " << y;
            }
    }
}

// A history still filling, from a live run and from a rebuild stopped with Esc, and a full one:
// the end labels read the newest and the oldest spectrum held and stand at their rows, the oldest
// giving way while it would sit on the newest; rows never written name no time. A full history
// labels the newest row and the oldest whole spectrum at the pane's bottom and top.
TEST_F(SurfaceViewTest, APartlyFilledHistoryLabelsItsNewestAndOldestWrittenRows) {
    enum class Fill { Run, CancelledRebuild, Full };
    struct Case {
        const char* name;
        Fill fill;
        int spectra;  // 0: as many as fill the history and a few more
        bool twoPanes;
    };
    const Case cases[] = {
        {"run, one spectrum", Fill::Run, 1, false},   {"run, twenty spectra", Fill::Run, 20, false},
        {"run, two panes", Fill::Run, 20, true},      {"cancelled rebuild", Fill::CancelledRebuild, 20, false},
        {"full history", Fill::Full, 0, false},
    };
    // As a live spectrum passes it: in single precision.
    const auto stampOf = [](int i) { return double(float(100.05 + 0.1 * i)); };
    constexpr uint32_t kBlackPixel = 0x000000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = OpenView(c.twoPanes);
        Set(*spectrum, 100, -20.0f);
        Set(*second, 100, -20.0f);
        const int rows = view->Rows().Count(), spacing = view->RowSpacing();
        const int spectra = c.spectra > 0 ? c.spectra : rows / spacing + 4;
        int newestRow = 0, oldestRow = std::min(spectra * spacing, rows) - 1;
        int oldestSpectrum = spectra - std::min(spectra, rows / spacing);
        if (c.fill == Fill::CancelledRebuild) {
            // The rebuild writes from its oldest block in the highest rows down; Esc stopped it.
            const int steps = rows / spacing;
            for (int i = 0; i < spectra; ++i) {
                view->AddSpectrum(spectrum.get(), c.twoPanes ? second.get() : nullptr);
                const int first = (steps - 1 - i) * spacing;
                for (int j = 0; j < spacing; ++j) view->WriteRowTimes(first + j, steps - 1 - i, stampOf(i) - 100.0, stampOf(i));
            }
            view->UpdateTimeRange();
            newestRow = (steps - spectra) * spacing;
            oldestRow = steps * spacing - 1;
            oldestSpectrum = 0;
        } else {
            for (int i = 0; i < spectra; ++i) view->AddLiveSpectrum(float(stampOf(i) - 100.0), float(stampOf(i)));
        }
        view->UpdateTimeAxisLabels();
        EXPECT_EQ(view->FirstTimeLabel(), std::string(FormatSeconds(true, false, stampOf(spectra - 1), 0)));
        EXPECT_EQ(view->LastTimeLabel(), std::string(FormatSeconds(true, false, stampOf(oldestSpectrum), 0)));

        const std::vector<platform::DrawnText> texts = plot_test::TextsOfAPaint(*view);
        const QImage screen = Picture(*view);
        const int half = view->ReadoutFontHeight() / 2;
        for (int pane = 0; pane < view->PaneCount(); ++pane) {
            SCOPED_TRACE(pane);
            const PixelRect r = view->PaneRect(pane);
            const int newestLine = r.bottom - 1 - newestRow, oldestLine = std::max(r.bottom - 1 - oldestRow, r.top);
            if (c.fill == Fill::Full) {
                EXPECT_EQ(newestLine, r.bottom - 1);
                EXPECT_EQ(oldestLine, r.top);
            }
            const bool oldestShown = newestLine - oldestLine >= view->ReadoutFontHeight();
            const auto drawnAt = [&](const std::string& text, int line) {
                return std::count_if(texts.begin(), texts.end(), [&](const platform::DrawnText& t) {
                    return t.text == text && t.rect.right() < r.left && std::abs(t.rect.top() - (line - half)) <= 1;
                });
            };
            EXPECT_EQ(drawnAt(view->FirstTimeLabel(), newestLine), 1) << newestLine;
            EXPECT_EQ(drawnAt(view->LastTimeLabel(), oldestLine), oldestShown ? 1 : 0) << oldestLine;
            // The ticks: black pixels of the 3-pixel lines left of the pane, at the labels' rows
            // and nowhere else.
            std::vector<int> ticks;
            for (int y = r.top; y < r.bottom; ++y)
                if (At(screen, r.left - 2, y) == kBlackPixel) ticks.push_back(y);
            EXPECT_EQ(ticks, (std::vector<int>{oldestLine, newestLine}));
        }
        if (c.fill != Fill::Full) {
            SCOPED_TRACE("texts apart");
            plot_test::ExpectLayoutApart(*view, true);
        }
    }
}

// The logo stands at the top right of the plot, over the surface's oldest rows: a live drawing
// that puts the moved picture on the screen leaves it as a full repaint draws it, blended once.
TEST_F(SurfaceViewTest, ALiveDrawingLeavesTheLogoAsAFullRepaintDrawsIt) {
    for (const bool twoPanes : {false, true}) {
        SCOPED_TRACE(twoPanes ? "two panes" : "one pane");
        auto view = OpenView(twoPanes);
        ASSERT_FALSE(view->WatermarkRect().IsEmpty());
        PaintCount count(*view);
        for (int i = 0; i < 40; ++i) {
            Set(*spectrum, unsigned(40 + 5 * i), -10.0f);
            Set(*second, unsigned(60 + 5 * i), -10.0f);
            view->AddLiveSpectrum(float(0.1 * (i + 1)), float(0.1 * (i + 1)));
            ASSERT_TRUE(LetLiveDrawRun(*view, count, count.paints));
        }
        const QImage live = Picture(*view);
        EXPECT_EQ(Differing(live, ExpectTheLogoAsAFullRepaintDrawsIt(*view)), 0);
    }
}

TEST_F(SurfaceViewTest, EachProfileHidesTheOlderRowsBehindIt) {
    auto view = OpenView();
    const int B = view->RowPicture(0).height(), H = B / 3;
    const int x = 200;
    const uint32_t background = view->GetBackgroundColor();
    auto at = [&](int px, int py) { return platform::FromQRgb(view->RowPicture(0).pixel(px, py)); };

    // A low row, then a high one in front of it: the low row's outline is covered.
    Flat(*spectrum, -90.0f);  // a quarter of the scale
    view->AddLiveSpectrum(1.0f, 1.0f);
    const int lowY = B - 1 - H / 4;
    EXPECT_NE(at(x, lowY), background);
    Flat(*spectrum, 0.0f);
    view->AddLiveSpectrum(2.0f, 2.0f);
    EXPECT_EQ(at(x + 1, lowY - 3), background);
    EXPECT_NE(at(x, B - 1 - H), background);

    // A low row in front of the high one: the high outline still shows above it.
    Flat(*spectrum, -90.0f);
    view->AddLiveSpectrum(3.0f, 3.0f);
    EXPECT_NE(at(x + 1, B - 1 - H - 3), background);
    EXPECT_NE(at(x, lowY), background);
}

TEST_F(SurfaceViewTest, OutlinesAreColouredByHeightExceptInSolidMode) {
    for (int mode : {0, 1, 3}) {
        SCOPED_TRACE(mode);
        options.ColorMode = int16_t(mode);
        options.LineColor = platform::MakeRgb(10, 20, 30);
        auto view = OpenView();
        const int B = view->RowPicture(0).height(), H = B / 3;
        Flat(*spectrum, 0.0f);
        view->AddLiveSpectrum(1.0f, 1.0f);
        const uint32_t top = platform::FromQRgb(view->RowPicture(0).pixel(200, B - 1 - H));
        EXPECT_EQ(top, mode == 1 ? options.LineColor : view->Colors().back());  // else the highest level's colour
        if (mode == 3) {
            EXPECT_EQ(view->GetBackgroundColor(), platform::MakeRgb(255, 255, 255));
        }
    }
}

// The pictures a run draws, kept as checksums of their pixels: every colour mode and frequency
// scale, one and two panes, after rows of jagged levels that climb, fall and cross the scale's
// ends, so that flanks, fills and colours all change. A change in how a row is drawn shows here.
TEST_F(SurfaceViewTest, RowPicturesAfterARunAreThePicturesTheyWere) {
    struct Case {
        int colourMode;
        unsigned short freqScale;
        bool twoPanes;
        uint64_t first, second;
        int rows = 90;
    };
    // The long runs scroll the pictures well past the room their buffers have for it.
    const Case cases[] = {
        {0, 0, false, 0x335af1f279ebe1faull, 0},
        {1, 0, false, 0x07adc5362d6d8b9bull, 0},
        {2, 0, false, 0xf9c02910e5f4b665ull, 0},
        {3, 0, false, 0x2ae710a3ba15079aull, 0},
        {0, 1, false, 0xb55000efb3d9b5f0ull, 0},
        {2, 1, false, 0x47305f8011bbfb8aull, 0},
        {0, 0, true, 0xd9bff072db146416ull, 0x602d96a542467610ull},
        {3, 1, true, 0x51b4fea42310ab70ull, 0x884ab35fac09e97cull},
        {0, 0, false, 0x33e29331090378a0ull, 0, 700},
        {2, 1, true, 0xc06ae7c1ac0e69b2ull, 0x7f46b1e309b62c00ull, 700},
    };
    auto checksum = [](const QImage& image) {
        uint64_t h = 1469598103934665603ull;
        for (int y = 0; y < image.height(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) h = (h ^ (row[x] & 0xFFFFFFu)) * 1099511628211ull;
        }
        return h;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.colourMode << " scale " << c.freqScale << " panes "
                                        << (c.twoPanes ? 2 : 1) << " rows " << c.rows);
        options.ColorMode = int16_t(c.colourMode);
        options.LineColor = platform::MakeRgb(200, 40, 90);
        options.MinCustomColor = platform::MakeRgb(20, 30, 200);
        options.MaxCustomColor = platform::MakeRgb(250, 220, 10);
        scaling = spectrum_test::MakeScaling(kAmpScaleDb, c.freqScale);
        spectrum = std::make_unique<TSpectralData>(fft, scaling, 0, false);
        second = std::make_unique<TSpectralData>(fft, scaling, 1, false);
        auto view = OpenView(c.twoPanes);
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1u << 24);
        };
        for (int row = 0; row < c.rows; ++row) {
            for (TSpectralData* s : {spectrum.get(), second.get()})
                for (unsigned k = 0; k < s->m_NumBins; ++k) {
                    const float tone = k == unsigned(40 + row * 3) % s->m_NumBins ? 130.0f : 0.0f;
                    Set(*s, k, -125.0f + 135.0f * next() * next() + tone - float(row % 7) * 4.0f);
                }
            view->AddLiveSpectrum(float(row), float(row));
        }
        const uint64_t first = checksum(view->RowPicture(0));
        const uint64_t second = c.twoPanes ? checksum(view->RowPicture(1)) : 0;
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
    }
}

TEST_F(SurfaceViewTest, TheUpdateIntervalDropsBlocksThatComeTooSoon) {
    options.IntervalFlag = 1;
    options.IntervalSecs = 1.0f;
    auto view = OpenView();
    struct Step {
        float time;
        double newest;
    };
    const Step steps[] = {{0.5f, 0.0}, {1.0f, 1.0}, {1.5f, 1.0}, {2.0f, 2.0}, {0.2f, 2.0}, {1.0f, 1.0}};
    for (const Step& s : steps) {
        view->AddLiveSpectrum(s.time, s.time);
        EXPECT_EQ(view->Rows().Row(0).Elapsed, s.newest) << s.time;
    }
}

TEST_F(SurfaceViewTest, RebuiltBlocksWriteTheirLevelsButNotTheirTimes) {
    auto view = OpenView(true);
    Set(*spectrum, 50, -10.0f);
    view->AddSpectrum(spectrum.get(), second.get());
    EXPECT_EQ(view->Rows().Row(0).Peak, -10.0);
    EXPECT_EQ(view->Rows().Row(0).Elapsed, 0.0);
    EXPECT_NE(Highest(view->RowPicture(0), 0), QPoint(-1, -1));
    EXPECT_NE(Highest(view->RowPicture(1), 0), QPoint(-1, -1));  // the lower pane's base line
}

TEST_F(SurfaceViewTest, APlotTooWideForThePolygonBufferDrawsNoRows) {
    area->resize(2400, 900);
    auto view = OpenView(false, 2200, 500);
    EXPECT_EQ(view->PolygonCapacity(), 0);
    Set(*spectrum, 100, 0.0f);
    view->AddLiveSpectrum(1.0f, 1.0f);
    EXPECT_EQ(Highest(view->RowPicture(0), 0), QPoint(-1, -1));
    EXPECT_EQ(view->Rows().Row(0).Elapsed, 1.0);  // the times are still kept
}

TEST_F(SurfaceViewTest, TheControlStripFollowsTheScaleAndHidesBehindItsToggle) {
    auto view = OpenView();
    auto* top = qobject_cast<QLineEdit*>(view->ChildControl(TSurfacePlot::kPlotTopEdit));
    auto* range = qobject_cast<QLineEdit*>(view->ChildControl(TSurfacePlot::kPlotRangeEdit));
    ASSERT_TRUE(top && range);
    EXPECT_EQ(top->text(), "0.0");
    EXPECT_EQ(range->text(), "120.0");
    EXPECT_TRUE(range->isEnabled());
    EXPECT_EQ(view->ChildControl(TSurfacePlot::kAutoScaleButton)->geometry(), QRect(272, 1, 28, 28));
    EXPECT_EQ(top->geometry(), QRect(362, 5, 56, 20));
    EXPECT_TRUE(static_cast<CToolBtn*>(view->ChildControl(TSurfacePlot::kPlayButton))->IsGrey());

    auto linear = view->Binding();
    linear.scaling.AmpScaleType = kAmpScaleLinear;
    view->Bind(linear);
    options.PlotTop = 2.0f;
    view->RefreshPlot();
    EXPECT_EQ(top->text(), "2.000");
    EXPECT_EQ(range->text(), "N/A");
    EXPECT_FALSE(range->isEnabled());
    EXPECT_FALSE(view->ChildControl(TSurfacePlot::kPlotRangeSpin)->isEnabled());

    auto* toggle = qobject_cast<QPushButton*>(view->ChildControl(TSurfacePlot::kToggleButton));
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->text(), "-");
    toggle->click();
    EXPECT_EQ(options.ShowToolbar, 0);
    EXPECT_EQ(toggle->text(), "+");
    EXPECT_EQ(view->Margins().controlStrip, 0);
    EXPECT_EQ(view->Margins().top, 20);
    for (int id : {410, 411, 412, 401, 402, 403, 404, 420, 450, 451, 452, 453, 480})
        EXPECT_FALSE(view->ChildControl(id)->isVisible()) << id;
    EXPECT_TRUE(toggle->isVisible());
    EXPECT_EQ(toggle->geometry(), QRect(4, 4, 10, 10));
    toggle->click();
    EXPECT_TRUE(view->ChildControl(410)->isVisible());
}

TEST_F(SurfaceViewTest, OnlyAResizeOutsideARunRebuildsTheSurfaceHalfASecondLater) {
    // The frame's side: whether a run is on, and the rebuilds asked for.
    struct RunningActions : RecordingFrameActions {
        bool IsRunning() const override { return running; }
        std::vector<std::string> Rebuilds() const {
            std::vector<std::string> found;
            for (const std::string& c : calls)
                if (c.rfind("RebuildSurfacePlot", 0) == 0) found.push_back(c);
            return found;
        }
        bool running = false;
    } frame;
    auto view = OpenView();
    view->SetActions(&frame);
    auto binding = view->Binding();
    binding.channel = 1;
    view->Bind(binding);
    auto* timer = view->Window()->findChild<QTimer*>(QString::number(TSurfacePlot::kRebuildTimer));
    ASSERT_NE(timer, nullptr);

    frame.running = true;
    view->OnSize(0, kWidth, kHeight);
    EXPECT_FALSE(timer->isActive());
    frame.running = false;
    view->OnSize(0, kWidth, kHeight);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 500);

    // Without a time range the timer only stops; with one the frame rebuilds this channel.
    view->OnTimer(TSurfacePlot::kRebuildTimer);
    EXPECT_FALSE(timer->isActive());
    EXPECT_TRUE(frame.Rebuilds().empty());
    view->AddLiveSpectrum(1.0f, 1.0f);
    view->AddLiveSpectrum(2.0f, 2.0f);
    view->OnTimer(TSurfacePlot::kRebuildTimer + 1);  // another timer: ignored
    EXPECT_TRUE(frame.Rebuilds().empty());
    view->OnTimer(TSurfacePlot::kRebuildTimer);
    EXPECT_EQ(frame.Rebuilds(), std::vector<std::string>{"RebuildSurfacePlot 1"});
}

TEST_F(SurfaceViewTest, AutoscaleFitsTheHistorysLevelsUnfilledRowsIncluded) {
    options.PlotTop = 20.0f;
    options.PlotRange = 40.0f;
    auto view = OpenView();
    Flat(*spectrum, -80.0f);
    Set(*spectrum, 100, -20.0f);
    view->AddLiveSpectrum(1.0f, 1.0f);
    view->AddLiveSpectrum(2.0f, 2.0f);
    view->OnCommand(TSurfacePlot::kAutoScaleButton);
    // The rows no spectrum filled read 0 dB: the scale runs from 0 down 70 dB.
    EXPECT_EQ(options.PlotTop, 0.0f);
    EXPECT_EQ(options.PlotRange, 70.0f);
    EXPECT_EQ(qobject_cast<QLineEdit*>(view->ChildControl(TSurfacePlot::kPlotRangeEdit))->text(), "70.0");
    EXPECT_EQ(view->LevelLabels().size(), 8u);
}

TEST_F(SurfaceViewTest, TheFramesCommandOpensTheViewOnTheChannelsSpectrum) {
    CMainFrame frame;
    ASSERT_TRUE(frame.CreateFrameWindow());
    frame.MainWindow()->resize(1280, 772);
    frame.MainWindow()->show();
    QApplication::processEvents();
    frame.SetupProcessingChain();
    frame.OnViewSurface();
    TSurfacePlot* view = RecordsOf(frame).m_Views.m_pSurfacePlot[0];
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->Window(), nullptr);
    EXPECT_EQ(view->Binding().spectrum, frame.GetViewSpectralData(0));
    EXPECT_GT(view->Rows().Count(), 0);
    view->AddLiveSpectrum(0.5f, 0.5f);
    EXPECT_EQ(view->Rows().Row(0).Elapsed, 0.5);
    frame.OnViewSurface();
    EXPECT_EQ(RecordsOf(frame).m_Views.m_pSurfacePlot[0], nullptr);
}

// ---- readouts, selection, zoom and menus

// A surface whose menus are answered by the test.
class MenuSurface : public TSurfacePlot {
public:
    using TSurfacePlot::m_FirstTimeLabel;
    int TrackPopupMenu(const std::vector<PlotMenuItem>& items, QPoint) override {
        shown = items;
        return choice;
    }
    std::vector<PlotMenuItem> shown;
    int choice = 0;
};

class SurfaceCommandsTest : public SurfaceViewTest {
protected:
    std::unique_ptr<MenuSurface> OpenMenuView() {
        auto view = std::make_unique<MenuSurface>();
        view->Bind({spectrum.get(), nullptr, 0, fft, scaling, &markers, &options});
        view->SetActions(&actions);
        view->SetTitle("3-D Surface");
        Open(*view, kWidth, kHeight);
        return view;
    }
    bool Called(const std::string& call) const {
        return std::find(actions.calls.begin(), actions.calls.end(), call) != actions.calls.end();
    }
    static std::string ClipboardText() {
        platform::ClipboardSession clipboard;
        if (!clipboard.IsOpen()) return {};
        const std::optional<std::vector<uint8_t>> data = clipboard->GetData(platform::kClipboardText);
        return data ? std::string(data->begin(), data->end()) : std::string();
    }
    RecordingFrameActions actions;
};

TEST_F(SurfaceCommandsTest, TheTopOfAnOldRowsPeakReadsThatRowsTimeAndThePeaksFrequency) {
    auto view = OpenMenuView();
    const unsigned bin = spectrum->FrequencyToBin(6000.0f);
    Set(*spectrum, bin, 0.0f);
    view->AddLiveSpectrum(1.0f, 1.0f);
    Set(*spectrum, bin, -200.0f);
    for (int k = 0; k < 20; ++k) view->AddLiveSpectrum(2.0f + float(k), 2.0f + float(k));
    const PixelRect pane = view->PaneRect(0);
    const QPoint top = Highest(view->RowPicture(0), view->GetBackgroundColor());
    ASSERT_GE(top.y(), 0);
    const int x = pane.left + top.x(), y = pane.top + top.y();
    EXPECT_EQ(view->GetYValueAt(x, y), 1.0);
    const double columnWidth = view->Columns()[1].Frequency - view->Columns()[0].Frequency;
    EXPECT_NEAR(view->GetXValueAt(x, y), 6000.0, columnWidth + 1.0);
    EXPECT_EQ(view->GetLevelAtPoint(pane.left - 3, y), -999.9);
    // The pane's top and bottom rows read inside the picture only.
    EXPECT_LT(view->GetLevelAtPoint(pane.left + 5, pane.top), 0.0);
    EXPECT_LT(view->GetLevelAtPoint(pane.left + 5, pane.bottom - 1), 0.0);

    // The level indicator shows the peak's level near the top of the bar.
    view->OnLButtonDown(0, x, y);
    EXPECT_TRUE(view->Indicator().Shown());
    EXPECT_LT(view->Indicator().Y, view->PlotArea().top + 5);
    view->OnLButtonUp(0, x, y);
    EXPECT_FALSE(view->Indicator().Shown());
}

TEST_F(SurfaceCommandsTest, SolidColourModeShowsNoIndicatorAndCopiesNoLevel) {
    platform::DefaultClipboard().SetOpenFails(false);
    options.ColorMode = 1;
    auto view = OpenMenuView();
    view->AddLiveSpectrum(1.0f, 1.0f);
    const PixelRect pane = view->PaneRect(0);
    view->OnLButtonDown(0, pane.left + 40, pane.bottom - 10);
    EXPECT_FALSE(view->Indicator().Shown());
    view->choice = kTimeViewCopyCursorValues;
    view->OnRButtonDown(0, pane.left + 40, pane.bottom - 10);
    const std::string text = ClipboardText();
    EXPECT_EQ(text.rfind("Freq=\t", 0), 0u) << text;
    EXPECT_EQ(text.find("Amp="), std::string::npos) << text;
    EXPECT_FALSE(view->IsTracking());
}

TEST_F(SurfaceCommandsTest, ASelectionGivesItsRowsTimesAndFeedsTheSegmentCommands) {
    auto view = OpenMenuView();
    for (int k = 0; k < 100; ++k) view->AddLiveSpectrum(0.1f * float(k + 1), 0.1f * float(k + 1));
    const PixelRect plot = view->PlotArea();
    view->OnRButtonDown(0, plot.left + 50, plot.bottom - 50);
    for (const PlotMenuItem& item : view->shown) {
        if (item.id >= 801 && item.id <= 809) {
            EXPECT_FALSE(item.enabled) << item.id;
        }
    }
    EXPECT_EQ(view->shown[13].text, std::string("Compute and Display Spectro&gram"));

    view->OnCommand(TSurfacePlot::kSelectButton);
    EXPECT_EQ(view->SelectionAxis(), 1);
    const PixelRect band{plot.left, plot.bottom - 90, plot.right, plot.bottom - 30};
    view->ApplyMarkedRect(band);
    EXPECT_TRUE(view->CanPlaySelection());
    float start = 0.0f, end = 0.0f;
    view->GetSelectedSampleRange(&start, &end);
    EXPECT_FLOAT_EQ(start, float(view->Rows().Row(89).Elapsed));  // rows b - top - 1 and b - bottom - 1
    EXPECT_FLOAT_EQ(end, float(view->Rows().Row(29).Elapsed));
    EXPECT_LT(start, end);
    view->OnCommand(kTimeViewTimeSeries);
    std::ostringstream call;
    call << "ShowSegmentInTimeSeries " << start << " " << end;
    EXPECT_TRUE(Called(call.str()));
    view->OnRButtonDown(0, plot.left + 50, plot.bottom - 50);
    for (const PlotMenuItem& item : view->shown) {
        if (item.id >= 801 && item.id <= 809) {
            EXPECT_TRUE(item.enabled) << item.id;
        }
    }
}

TEST_F(SurfaceCommandsTest, AZoomBoxOrButtonNarrowsTheSpanAndAskForARebuild) {
    auto view = OpenMenuView();
    view->OnCommand(TSurfacePlot::kZoomInButton);
    EXPECT_EQ(view->MouseMode(), 1);
    const PixelRect plot = view->PlotArea();
    view->ZoomToRect(PixelRect{plot.left + 100, plot.top, plot.left + 200, plot.bottom});
    EXPECT_EQ(options.UseFullSpan, 0);
    EXPECT_LT(options.StartFreq, options.StopFreq);
    EXPECT_TRUE(Called("RebuildSurfacePlot 0"));
    actions.calls.clear();
    view->OnCommand(TSurfacePlot::kZoomInButton);
    view->ZoomToRect(PixelRect{plot.left + 100, plot.top, plot.left + 101, plot.bottom});  // under 4 bins
    EXPECT_TRUE(actions.calls.empty());
    view->OnCommand(TSurfacePlot::kZoomFullButton);
    EXPECT_EQ(view->FirstVisible(), spectrum->GetFirstBin());
    EXPECT_EQ(view->LastVisible(), spectrum->GetLastBin());
    EXPECT_TRUE(Called("RebuildSurfacePlot 0"));

    // Typing a Plot Top stores it and rebuilds outside a run.
    actions.calls.clear();
    qobject_cast<QLineEdit*>(view->ChildControl(TSurfacePlot::kPlotTopEdit))->setText("-10");
    EXPECT_EQ(options.PlotTop, -10.0f);
    EXPECT_TRUE(Called("RebuildSurfacePlot 0"));
}

TEST_F(SurfaceCommandsTest, StoppingPlaybackOrAPostProcessRunRewritesTheTimeLabels) {
    auto view = OpenMenuView();
    view->AddLiveSpectrum(1.0f, 61.0f);
    const std::string newest = FormatSeconds(true, false, 61.0, 0);
    CMainFrame frame;
    RecordsOf(frame).m_Views.m_pSurfacePlot[0] = view.get();
    plot_test::Child(*view, TSurfacePlot::kPlayButton)->SetPressed(1);
    view->m_FirstTimeLabel = "";
    frame.StopPlayback();
    EXPECT_FALSE(plot_test::Child(*view, TSurfacePlot::kPlayButton)->IsLatched());
    EXPECT_EQ(view->FirstTimeLabel(), newest);
    view->m_FirstTimeLabel = "";
    frame.StopPostProcessing();
    EXPECT_EQ(view->FirstTimeLabel(), newest);
    RecordsOf(frame).m_Views.m_pSurfacePlot[0] = nullptr;
}

}  // namespace
}  // namespace plot_test
