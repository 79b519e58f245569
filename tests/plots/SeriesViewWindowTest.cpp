// The time-series view as a window, offscreen: bound as the frame binds it, it shows a stereo
// wave and the live blocks, zooms and scrolls through its buttons and scroll bar, stores its
// span, switches panes by channel mode and moves its inverted marker.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "app/CToolBtn.h"
#include "app/TLimitScroll.h"
#include "plots/FormatScaleLabel.h"
#include "plots/SeriesControlStrip.h"
#include "plots/SeriesSpan.h"
#include "plots/TSeriesPlot.h"
#include "plots/TestPlotView.h"
#include "plots/TextLayoutCheck.h"
#include "plots/TimeSeriesPlotSettings.h"
#include "support/ShownPixels.h"
#include "tests/plots/SeriesTestData.h"

namespace {

using namespace series_test;
using platform::PixelRect;

class SeriesViewWindowTest : public plot_test::PlotViewTest {
protected:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 500;

    void SetUp() override {
        PlotViewTest::SetUp();
        settings = TimeSeriesPlotSettings::Defaults();
        settings.PlotTop = 100.0f;  // the whole of full scale
        // A 1 kHz sine on the left, silence on the right: one second at 48 kHz.
        std::vector<int16_t> sine(48);
        for (int i = 0; i < 48; ++i) sine[std::size_t(i)] = int16_t(std::lround(16000 * std::sin(2 * M_PI * i / 48)));
        wave = MakeWave(48000, 2, 48000, sine, {0});
        left = MakeBlock(std::vector<int16_t>(4096, 8000));
        right = MakeBlock(std::vector<int16_t>(4096, -8000));
    }

    template <class View = TSeriesPlot>
    std::unique_ptr<View> OpenView(int source) {
        settings.SourceKind = int16_t(source);
        auto view = std::make_unique<View>();
        SeriesViewBinding binding;
        binding.settings = &settings;
        binding.leftBlock = left.get();
        binding.rightBlock = right.get();
        binding.wave = wave.get();
        view->Bind(binding);
        view->SetTitle("Time Series");
        Open(*view, kWidth, kHeight);
        view->SetTimeSpan(0.0f, TSeriesPlot::kWholeSpanEnd);
        view->RefreshPlot();
        return view;
    }

    // Block `block` of a run into both blocks: swings that differ from block to block, of
    // 1000 and 500 counts times the gains.
    void WriteSwings(int block, int leftGain, int rightGain) {
        auto* l = reinterpret_cast<int16_t*>(left->m_pSamples);
        auto* r = reinterpret_cast<int16_t*>(right->m_pSamples);
        for (int i = 0; i < 4096; ++i) {
            l[i] = int16_t(((i * 7 + block * 131) % 2001 - 1000) * leftGain);
            r[i] = int16_t(((i * 3 + block * 17) % 1001 - 500) * rightGain);
        }
    }

    // Pixels of a colour inside a rectangle of the picture.
    static int Count(const QImage& image, const PixelRect& r, uint32_t colour) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += At(image, x, y) == colour;
        return n;
    }

    TimeSeriesPlotSettings settings;
    std::unique_ptr<TWaveFile> wave;
    std::unique_ptr<TSampleBlock> left, right;
};

constexpr uint32_t kRed = 0x0000FF;  // the default LineColor

TEST_F(SeriesViewWindowTest, TheWholeWaveFillsThePlotWithItsTrace) {
    auto view = OpenView(0);
    EXPECT_EQ(view->FirstVisible(), 0u);
    EXPECT_EQ(view->LastVisible(), 47999u);
    EXPECT_FALSE(view->IsScrollBarShown());
    // Below the plot a row of time labels and the axis title, each 15 pixels high.
    EXPECT_EQ(view->PlotArea(), (PixelRect{72, 50, kWidth - 30, kHeight - 36}));
    const QImage image = Picture(*view);
    // The dense sine shows as a band from +48.8 % to -48.8 % of full scale, centred.
    const PixelRect plot = view->PlotArea();
    const int h = plot.Height();
    const int band = int(16000 / 32767.0 * 100 * h * 0.5 / 100.0);
    EXPECT_GT(
        Count(image, PixelRect{plot.left, plot.bottom - h / 2 - band, plot.right, plot.bottom - h / 2 + band}, kRed),
        plot.Width() * band);
    EXPECT_EQ(Count(image, PixelRect{plot.left, plot.top, plot.right, plot.bottom - h / 2 - band - 2}, kRed), 0);
    // The time axis in seconds, stored back into the settings.
    EXPECT_EQ(view->XAxisTitle(), "Time (seconds)");
    EXPECT_FLOAT_EQ(settings.StartTime, 0.0f);
    EXPECT_NEAR(settings.StopTime, 47999 / 48000.0, 1e-6);
    EXPECT_TRUE(view->IsTimeView());
}

TEST_F(SeriesViewWindowTest, ZoomButtonsAndScrollBarMoveTheSpan) {
    auto view = OpenView(0);
    auto* zoomIn2x = qobject_cast<CToolBtn*>(view->ChildControl(403));
    auto* zoomFull = qobject_cast<CToolBtn*>(view->ChildControl(402));
    ASSERT_TRUE(zoomIn2x && zoomFull);
    EXPECT_TRUE(zoomFull->IsGrey());
    view->OnStripCommand(403);
    EXPECT_EQ(view->FirstVisible(), 11999u);
    EXPECT_EQ(view->LastVisible(), 36000u);
    EXPECT_TRUE(view->IsScrollBarShown());
    EXPECT_FALSE(zoomFull->IsGrey());
    QScrollBar* bar = view->Window()->ScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->maximum(), kSeriesScrollRange);
    EXPECT_EQ(bar->value(), 16384);  // 32767 / 23998 x 11999 + 0.5: the middle
    // To the end by the thumb, the span kept.
    view->OnTimeScroll(4, kSeriesScrollRange);
    EXPECT_EQ(view->LastVisible(), 47999u);
    EXPECT_EQ(view->LastVisible() - view->FirstVisible(), 24001u);
    // A zoom box narrower than 20 samples changes nothing; a wider one zooms to it.
    view->OnStripCommand(401);
    EXPECT_TRUE(view->IsZoomMode());
    const SeriesSpan before{view->FirstVisible(), view->LastVisible()};
    view->ZoomToRect(PixelRect{100, 60, 100, 200});
    EXPECT_EQ((SeriesSpan{view->FirstVisible(), view->LastVisible()}), before);
    EXPECT_TRUE(view->IsZoomMode());
    view->ZoomToRect(PixelRect{100, 60, 400, 200});
    EXPECT_FALSE(view->IsZoomMode());
    EXPECT_LT(view->LastVisible() - view->FirstVisible(), 24001u);
    EXPECT_GT(view->LastVisible() - view->FirstVisible(), 19u);
    view->OnStripCommand(402);
    EXPECT_EQ(view->FirstVisible(), 0u);
    EXPECT_EQ(view->LastVisible(), 47999u);
    EXPECT_FALSE(view->IsScrollBarShown());
}

TEST_F(SeriesViewWindowTest, BothModeDrawsTwoPanesAndXYGreysTheZoom) {
    auto view = OpenView(1);
    settings.PlotChannel = 2;
    view->RefreshPlot();
    EXPECT_EQ(view->PaneCount(), 2);
    const QImage image = Picture(*view);
    // The left block's +24.4 % above the middle of the upper pane, the right's -24.4 % below the
    // middle of the lower pane.
    const PixelRect upper = view->UpperPaneRect(), lower = view->LowerPaneRect();
    const int upperRow =
        upper.bottom - std::clamp(int(8000 / 32767.0 * 100 * upper.Height() * 0.5 / 100 + upper.Height() / 2.0), 1,
                                  upper.Height() - 1);
    const int lowerRow =
        lower.bottom - std::clamp(int(-8000 / 32767.0 * 100 * lower.Height() * 0.5 / 100 + lower.Height() / 2.0), 1,
                                  lower.Height() - 1);
    EXPECT_GT(Count(image, PixelRect{upper.left, upperRow, upper.right, upperRow + 1}, kRed), upper.Width() / 2);
    EXPECT_GT(Count(image, PixelRect{lower.left, lowerRow, lower.right, lowerRow + 1}, kRed), lower.Width() / 2);
    EXPECT_EQ(view->XAxisTitle(), "Time (milliseconds)");

    settings.PlotChannel = 6;
    view->RefreshPlot();
    EXPECT_EQ(view->PaneCount(), 1);
    EXPECT_EQ(view->LastVisible(), 4096u);
    for (int id : {401, 402, 403, 404, 410})
        EXPECT_TRUE(qobject_cast<CToolBtn*>(view->ChildControl(id))->IsGrey()) << id;
}

TEST_F(SeriesViewWindowTest, TheLiveBlocksRedrawOverTheOldTrace) {
    auto view = OpenView(1);
    const PixelRect plot = view->PlotArea();
    auto rowOf = [&](int sample) {
        const int h = plot.Height();
        return plot.bottom - std::clamp(int(sample / 32767.0 * 100 * h * 0.5 / 100 + h / 2.0), 1, h - 1);
    };
    QImage image = Picture(*view);
    EXPECT_GT(Count(image, PixelRect{plot.left, rowOf(8000), plot.right, rowOf(8000) + 1}, kRed), plot.Width() / 2);
    // The next block: the old trace is painted over, the new one drawn.
    std::fill_n(reinterpret_cast<int16_t*>(left->m_pSamples), 4096, int16_t(-16000));
    view->RedrawPlot(0.1f);
    image = Picture(*view);
    EXPECT_EQ(Count(image, PixelRect{plot.left, rowOf(8000), plot.right, rowOf(8000) + 1}, kRed), 0);
    EXPECT_GT(Count(image, PixelRect{plot.left, rowOf(-16000), plot.right, rowOf(-16000) + 1}, kRed), plot.Width() / 2);
}

TEST_F(SeriesViewWindowTest, ManyBlocksBetweenTwoTurnsOfTheEventLoopAreDrawnAndPaintedOnce) {
    for (int channels : {0, 2}) {  // the left channel in one pane; both in two
        SCOPED_TRACE(channels);
        settings.PlotChannel = int16_t(channels);
        auto view = OpenView<plot_test::LiveDrawCounting<TSeriesPlot>>(1);
        view->ShowLogo(false);
        plot_test::PaintCount count(*view);
        const int draws = view->liveDraws;
        for (int block = 0; block < 100; ++block) {
            WriteSwings(block, 16, 30);
            view->RedrawPlot(0.01f * float(block + 1));
        }
        // The newest data, drawn once, as a full repaint draws it.
        ExpectOneLiveDrawAsAFullRepaint(*view, count, draws);
    }
}

// Traces through the logo, drawn live block after block, one pane and two: where the logo
// stands the picture is the one a full repaint draws, logo and all.
TEST_F(SeriesViewWindowTest, ALiveDrawingLeavesTheLogoAsAFullRepaintDrawsIt) {
    for (int channels : {0, 2}) {
        SCOPED_TRACE(channels);
        settings.PlotChannel = int16_t(channels);
        auto view = OpenView(1);
        ASSERT_FALSE(view->WatermarkRect().IsEmpty());
        plot_test::PaintCount count(*view);
        for (int block = 0; block < 20; ++block) {
            WriteSwings(block, 32, 64);  // full scale, up through the top right corner
            view->RedrawPlot(0.01f * float(block + 1));
            ASSERT_TRUE(plot_test::LetLiveDrawRun(*view, count, count.paints));
        }
        ExpectTheLogoAsAFullRepaintDrawsIt(*view);
    }
}

// Traces that grow and shrink from frame to frame, each drawn live over the one before, in one
// pane and two, the logo shown: every tenth frame the picture and what the window shows are what
// a full repaint draws.
TEST_F(SeriesViewWindowTest, ManyLiveFramesOfChangingTracesLeaveWhatAFullRepaintDraws) {
    for (int channels : {0, 2}) {
        SCOPED_TRACE(channels);
        settings.PlotChannel = int16_t(channels);
        auto view = OpenView(1);
        plot_test::PaintCount count(*view);
        for (int block = 0; block < 60; ++block) {
            SCOPED_TRACE(block);
            WriteSwings(block, 1 + block % 7 * 5, 2 + block % 4 * 20);
            view->RedrawPlot(0.01f * float(block + 1));
            ASSERT_TRUE(plot_test::LetLiveDrawRun(*view, count, count.paints));
            if (block % 10 != 9) continue;
            const QImage live = Picture(*view);
            EXPECT_EQ(testing_support::NotShown(*view->Window(), live), 0);
            view->Invalidate(true);
            EXPECT_EQ(Differing(live, Picture(*view)), 0);
        }
    }
}

TEST_F(SeriesViewWindowTest, TheMarkerIsInvertedAndMovesWithoutTraces) {
    auto view = OpenView(0);
    view->MoveTimeMarker(0.0f);
    const QImage start = Picture(*view);
    view->MoveTimeMarker(0.5f);
    EXPECT_DOUBLE_EQ(view->DrawnMarkerTime(), 0.5);
    const QImage middle = Picture(*view);
    const int x = view->PlotArea().left + view->TimeToColumn(0.5);
    // Two inverted columns over the plot height at the new place, none left at the old one.
    EXPECT_EQ(Differing(start, middle), 2 * 2 * view->PlotArea().Height());
    EXPECT_NE(At(start, x, 60), At(middle, x, 60));
    EXPECT_EQ(At(middle, x, 60), 0xFFFFFF ^ At(start, x, 60));
    // Outside the span: the old marker goes and none is drawn.
    view->OnStripCommand(403);
    view->MoveTimeMarker(0.1f);
    view->MoveTimeMarker(0.9f);
    EXPECT_DOUBLE_EQ(view->DrawnMarkerTime(), TSeriesPlot::kNoMarker);
    // The live blocks have no marker.
    settings.SourceKind = 1;
    view->RefreshPlot();
    const QImage live = Picture(*view);
    view->MoveTimeMarker(0.01f);
    EXPECT_EQ(Differing(live, Picture(*view)), 0);
}

TEST_F(SeriesViewWindowTest, TheStripFieldsSetTheAmplitudeAxis) {
    auto view = OpenView(0);
    auto* top = qobject_cast<QLineEdit*>(view->ChildControl(kSeriesPlotTopEdit));
    auto* center = qobject_cast<QLineEdit*>(view->ChildControl(kSeriesPlotCenterEdit));
    auto* range = qobject_cast<QLineEdit*>(view->ChildControl(kSeriesPlotRangeEdit));
    auto* topSpin = qobject_cast<TLimitScroll*>(view->ChildControl(kSeriesPlotTopSpin));
    auto* centerSpin = qobject_cast<TLimitScroll*>(view->ChildControl(kSeriesPlotCenterSpin));
    ASSERT_TRUE(top && center && range && topSpin && centerSpin);
    EXPECT_EQ(top->text(), "100.000000");
    EXPECT_TRUE(center->isVisible());
    EXPECT_FALSE(range->isVisible());
    // A small Plot Top: a fine step with five decimals on both spins, and new ticks.
    top->setText("0.05");
    EXPECT_FLOAT_EQ(settings.PlotTop, 0.05f);
    EXPECT_FLOAT_EQ(topSpin->m_Step, 0.01f);
    EXPECT_FLOAT_EQ(centerSpin->m_Step, 0.01f);
    EXPECT_STREQ(topSpin->GetFormat(), "%1.5f");
    EXPECT_EQ(view->AmplitudeTicks().front().Text, "0.05");
    // A Plot Center at or above Plot Top lifts Plot Top to 1.1 times it; a Plot Top below Plot
    // Center puts Plot Center back to 0.
    top->setText("4");
    center->setText("5");
    EXPECT_FLOAT_EQ(settings.PlotCenter, 5.0f);
    EXPECT_FLOAT_EQ(settings.PlotTop, 5.5f);
    top->setText("3");
    EXPECT_FLOAT_EQ(settings.PlotTop, 3.0f);
    EXPECT_FLOAT_EQ(settings.PlotCenter, 0.0f);
    // The spin arrow steps the field.
    topSpin->StepUp();
    EXPECT_FLOAT_EQ(settings.PlotTop, 4.0f);

    // dB: the Range pair instead of the Center pair, and a range below 0.1 made 0.1.
    settings.AmpScaleType = 1;
    settings.PlotTop = 0.0f;
    view->RefreshPlot();
    EXPECT_TRUE(range->isVisible());
    EXPECT_FALSE(center->isVisible());
    EXPECT_EQ(top->text(), "0.0");
    range->setText("0.01");
    EXPECT_FLOAT_EQ(settings.PlotRange, 0.1f);
    EXPECT_EQ(range->text(), "0.1");
}

TEST_F(SeriesViewWindowTest, TheListChoosesTheModeAndTheSmallButtonHidesTheStrip) {
    auto view = OpenView(0);
    auto* list = qobject_cast<QComboBox*>(view->ChildControl(kSeriesChannelList));
    auto* toggle = qobject_cast<QPushButton*>(view->ChildControl(kSeriesToggleStripButton));
    ASSERT_TRUE(list && toggle);
    EXPECT_EQ(list->count(), 8);
    EXPECT_EQ(list->itemText(6), "Left vs Right (X/Y)");
    list->setCurrentIndex(2);
    EXPECT_EQ(settings.PlotChannel, 2);
    EXPECT_EQ(view->PaneCount(), 2);
    EXPECT_EQ(toggle->text(), "-");

    const int plotTop = view->PlotArea().top;
    toggle->click();
    EXPECT_EQ(settings.ShowToolbar, 0);
    EXPECT_EQ(toggle->text(), "+");
    EXPECT_TRUE(toggle->isVisible());
    EXPECT_EQ(view->PlotArea().top, plotTop - 30);
    for (int id : {401, 410, kSeriesPlotTopEdit, kSeriesPlotCenterEdit, kSeriesChannelList})
        EXPECT_FALSE(view->ChildControl(id)->isVisible()) << id;
    toggle->click();
    EXPECT_EQ(settings.ShowToolbar, 1);
    EXPECT_EQ(view->PlotArea().top, plotTop);
    EXPECT_TRUE(view->ChildControl(kSeriesChannelList)->isVisible());
}

// At the smallest size the view allows, in each pane layout, with and without the strip, every
// tick label, axis title, pane title, strip caption and control stands apart inside the window,
// and each pane keeps room for a trace.
TEST_F(SeriesViewWindowTest, AtItsSmallestSizeTheTextsStandApart) {
    struct Case {
        const char* name;
        int source;
        int channel;
        int ampScale;
        int strip;
        bool dated;
    };
    const Case cases[] = {
        {"wave, one pane, dated", 0, 0, 0, 1, true},
        {"blocks, both panes", 1, 2, 0, 1, false},
        {"wave, both panes in dB, no strip", 0, 2, 1, 0, true},
        {"blocks, X/Y", 1, 6, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wave->m_bUseTimeOffset = c.dated ? 1 : 0;
        wave->m_TimeOffset = c.dated ? 0.5f : 0.0f;
        wave->m_TimeStamp = 1765000000;
        auto view = OpenView(c.source);
        settings.PlotChannel = int16_t(c.channel);
        settings.AmpScaleType = int16_t(c.ampScale);
        settings.ShowToolbar = uint8_t(c.strip);
        view->RefreshPlot();
        plot_test::ShrinkToLeast(*view);
        plot_test::ExpectLayoutApart(*view);
        for (const PixelRect& pane : view->PaneCount() == 2 ? std::vector{view->UpperPaneRect(), view->LowerPaneRect()}
                                                            : std::vector{view->PlotArea()}) {
            EXPECT_GE(pane.Width(), 200);
            EXPECT_GE(pane.Height(), 4 * view->ReadoutFontHeight());
        }
    }
}

// A view whose readout font a test sets, as a larger screen font would make it.
class SeriesInFont : public TSeriesPlot {
public:
    void SetFontHeight(int height) {
        m_ReadoutFont.height = height;
        m_ReadoutFontHeight = height;
        RefreshPlot();
    }
};

// Without a scroll bar the scale's lowest label sits beside the first time label: both stay
// drawn, apart; and the time labels keep apart however wide the font makes them, at every size.
TEST_F(SeriesViewWindowTest, TheLowestAmplitudeLabelAndTheTimeLabelsStandApartAtEverySize) {
    settings = TimeSeriesPlotSettings::Defaults();  // the first start's scale
    const std::string lowest = FormatScaleLabel(settings.PlotTop - 2 * (settings.PlotTop - settings.PlotCenter));
    for (const auto& [source, font] : {std::pair{0, 15}, std::pair{1, 15}, std::pair{0, 19}, std::pair{1, 24}}) {
        // The strip's captions stand at fixed places made for the 15-pixel font: in the larger
        // fonts the view goes without it, and may be narrower.
        settings.ShowToolbar = font == 15 ? 1 : 0;
        auto view = OpenView<SeriesInFont>(source);
        view->SetFontHeight(font);
        ASSERT_FALSE(view->IsScrollBarShown());
        for (const QSize size : {QSize(460, 300), QSize(560, 300), QSize(700, 380), QSize(kWidth, kHeight), QSize(1010, 620)}) {
            QWidget* outer = view->Window()->OuterWindow();
            outer->resize(outer->size() + size - view->Window()->size());
            QCoreApplication::processEvents();
            SCOPED_TRACE((source == 0 ? "wave, " : "live blocks, ") + std::to_string(font) + " px, " +
                         std::to_string(view->Window()->width()) + "x" + std::to_string(view->Window()->height()));
            const std::vector<platform::DrawnText> texts = plot_test::TextsOfAPaint(*view);
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                                    [&](const platform::DrawnText& t) { return t.text == lowest; }))
                << lowest << " is not drawn";
            // The axes' labels; the whole layout in the font it is made for.
            std::vector<platform::DrawnText> labels;
            for (const platform::DrawnText& t : texts) {
                const bool timeLabel = std::any_of(view->TimeTicks().begin(), view->TimeTicks().end(),
                                                   [&](const AxisLabel& tick) { return tick.Text == t.text; });
                const bool amplitudeLabel =
                    std::any_of(view->AmplitudeTicks().begin(), view->AmplitudeTicks().end(),
                                [&](const AxisLabel& tick) { return tick.Text == t.text; });
                if (timeLabel || amplitudeLabel) labels.push_back(t);
            }
            int timeLabels = 0;
            for (const AxisLabel& tick : view->TimeTicks()) timeLabels += !tick.Text.empty();
            EXPECT_GE(timeLabels, 3);
            plot_test::ExpectTextsApart(labels, QRect(QPoint(0, 0), view->Window()->size()));
            if (font == 15) plot_test::ExpectLayoutApart(*view);
        }
    }
}

TEST_F(SeriesViewWindowTest, APrintedPageHoldsThePlotBetweenItsMarginsWithItsTrace) {
    auto view = OpenView<plot_test::WithBaseState<TSeriesPlot>>(0);
    QImage page(1700, 2200, QImage::Format_RGB32);
    page.setDotsPerMeterX(int(200 / 0.0254 + 0.5));  // 200 dpi
    page.setDotsPerMeterY(int(200 / 0.0254 + 0.5));
    page.fill(Qt::white);
    platform::Canvas dc(page);
    PrintOptions options;
    options.MarginLeft = options.MarginRight = options.MarginTop = options.MarginBottom = 1.0f;
    view->m_bPrinting = 1;
    view->LayoutPrintPage(dc, options);
    // 1 inch + 0.75 on the left, 1 + 1.2 at the top, 1 + 0.5 on the right and at the bottom.
    EXPECT_EQ(view->PlotArea(), (PixelRect{350, 440, 1700 - 300, 2200 - 300}));
    EXPECT_EQ(view->ColumnMap().size(), std::size_t(view->PlotArea().Width()));
    EXPECT_EQ(view->UpperCount(), 2 * view->PlotArea().Width());
    view->PaintPlot(dc, 1, PixelRect{0, 0, 1700, 2200});
    view->m_bPrinting = 0;
    EXPECT_GT(Count(page, view->PlotArea(), kRed), 1000);
}

}  // namespace
