// The spectrum view's painting, offscreen at 800 × 600: the default colours, the grid at the
// tick columns and rows, the power meter's column; live redraws that leave exactly what a full
// repaint draws; the update interval; coherence panes; marker labels; the power meter's bars
// and labels; the pane titles; and what printing puts on paper.
#include <gtest/gtest.h>
#include <QPainter>
#include <QPrinter>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "analysis/SpectrumTestSupport.h"
#include "app/TestFiles.h"
#include "platform/core/ClipboardService.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PlotWindow.h"
#include "plots/RecordingDevice.h"
#include "plots/SpectrumViewWindowFixture.h"
#include "plots/TSpectraPlot.h"
#include "plots/TestPlotView.h"
#include "support/RunProgram.h"
#include "support/ShownPixels.h"

namespace {

using platform::MakeRgb;
using platform::PixelRect;

// A view that counts its live redraws.
class CountingView : public TSpectraPlot {
public:
    using TSpectraPlot::TSpectraPlot;
    void DrawLiveUpdate(platform::Canvas& dc) override {
        ++draws;
        TSpectraPlot::DrawLiveUpdate(dc);
    }
    int draws = 0;
};

std::string Format(const char* format, double a, double b = 0) {
    char text[96];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// A trace style of the live-redraw cases.
struct TraceCase {
    const char* name;
    unsigned short freqScale;
    int type;
    bool thick;
    bool stereo;
};

// The trace styles of the redraws compared with the erasing redraw.
const TraceCase kRedrawCases[] = {
    {"line, logarithmic axis, two panes", kFreqScaleLogarithmic, kLineGraph, false, true},
    {"line, linear axis, thick pens", kFreqScaleLinear, kLineGraph, true, false},
    {"stepped bars, logarithmic axis, thick pens, two panes", kFreqScaleLogarithmic, kSteppedBarGraph, true, true},
    {"bars, linear axis", kFreqScaleLinear, kBarGraph, false, false},
    {"line, octave axis", kFreqScaleOctave, kLineGraph, false, true},
};

class SpectrumViewPaintingTest : public plot_test::SpectrumViewWindowFixture {
protected:
    // The defaults with a case's trace style, peak hold on and no marker.
    void StartTraceCase(const TraceCase& c) {
        scaling.FreqScaleType = c.freqScale;
        MakeSpectra();
        options = SpectrumPlotSettings::Defaults();
        options.ShowOverlayControls = 0;
        options.PlotType = int16_t(c.type);
        options.PeakHold = 4;
        options.DrawThickSpectrum = options.DrawThickPeakHold = c.thick;
        markers = MarkerSettings{};
    }
    // A view in a window of its own held on the erasing redraw (its cursor flag set, as while a
    // held cursor crosses the pane).
    std::unique_ptr<plot_test::WithBaseState<TSpectraPlot>> OpenErasingView(bool stereo) {
        auto erasing = Make<plot_test::WithBaseState<TSpectraPlot>>(stereo);
        Open(*erasing, *OtherArea(), kWidth, kHeight);
        erasing->m_bTracking = 1;
        return erasing;
    }

    void SetUp() override {
        SpectrumViewWindowFixture::SetUp();
        options.PlotTop = 0.0f;
        options.PlotRange = 120.0f;
        options.StartFreq = 0.0f;
        options.StopFreq = 24000.0f;
        options.ShowOverlayControls = 0;
    }

    // Named, at -100 dB live and held.
    void MakeSpectra() override {
        SpectrumViewWindowFixture::MakeSpectra();
        left->SetName("Left Spectrum");
        right->SetName("Right Spectrum");
        SetFlat(*left, -100.0f, -100.0f);
        SetFlat(*right, -100.0f, -100.0f);
    }

    static unsigned Count(const TSpectralData& s) { return s.IsOctaveMode() ? s.m_NumBands : s.m_NumBins; }
    static void SetLevel(TSpectralData& s, unsigned k, float live, float held) {
        float* levels = s.IsOctaveMode() ? s.m_pBandDb : s.m_pAvgDb;  // dB spectra only
        if (levels) levels[k] = live;
        s.m_pPeakHold[k].Value = held;
    }
    static void SetFlat(TSpectralData& s, float live, float held) {
        for (unsigned k = 0; k < Count(s); ++k) SetLevel(s, k, live, held);
    }
    // A new block in both spectra: random live levels, held levels never below them, and totals.
    void NewRandomBlock(std::mt19937& random, std::uniform_real_distribution<float>& level) {
        for (TSpectralData* s : {left.get(), right.get()}) {
            for (unsigned k = 0; k < Count(*s); ++k) {
                const float live = level(random);
                SetLevel(*s, k, live, std::max(live, level(random)));
            }
            s->m_TotalPower = level(random);
            s->m_HeldTotalPower = std::max(s->m_TotalPower, level(random));
        }
    }

    // A stereo view as in a run (peak hold on, no marker, no logo) that has drawn two random
    // blocks live after a full repaint.
    std::unique_ptr<TSpectraPlot> OpenViewAfterTwoBlocks(std::mt19937& random, bool powerMeter = true) {
        MakeSpectra();
        options = SpectrumPlotSettings::Defaults();
        options.ShowOverlayControls = 0;
        options.PeakHold = 4;
        options.ShowPowerMeter = powerMeter ? 1 : 0;
        markers = MarkerSettings{};
        auto view = OpenView(true);
        view->ShowLogo(false);
        FullRepaint(*view);
        std::uniform_real_distribution<float> level(-115.0f, -5.0f);
        for (int block = 0; block < 2; ++block) {
            NewRandomBlock(random, level);
            view->RedrawPlot(0.0f);
            view->FlushLiveDraw();
        }
        return view;
    }

    // Slot n of a pane holds the curve of a spectrum at `level` (the slot's offset 3 dB) with
    // the given total power; the view refreshes and loads it from its file.
    void LoadOverlay(TSpectraPlot& view, int pane, int n, float level, float totalPower) {
        TSpectralData reference(fft, scaling, 0, false);
        SetFlat(reference, level, level);
        reference.m_TotalPower = totalPower;
        TOverlayData curve;
        curve.FromSpectrum(0.0f, &reference, false);
        ASSERT_TRUE(curve.WriteFile(view.OverlayFile(pane, n), "Overlay " + std::to_string(n + 1)));
        (pane == 0 ? options.Overlays1 : options.Overlays2)[n].OffsetDb = 3.0f;
        view.RefreshPlot();
    }

    // The picture after a full repaint of the whole window.
    static QImage FullRepaint(TSpectraPlot& view) {
        view.Invalidate(true);
        return Picture(view);
    }

    // The y of a value on the pane's dB axis (0 … -120 dB).
    static int RowOf(const PixelRect& pane, double db) {
        return pane.bottom - int((db + 120.0) * pane.Height() / 120.0);
    }
};

// ---- colours, grid, meter

TEST_F(SpectrumViewPaintingTest, DefaultOptionsPaintTheirColoursGridAndMeter) {
    options.PeakHold = 4;
    SetFlat(*left, -90.0f, -30.0f);
    auto view = OpenView();
    view->ShowLogo(false);
    view->RefreshPlot();
    const QImage picture = FullRepaint(*view);
    const PixelRect pane = view->PlotArea();
    const SpectrumScaleTables& scales = view->ScaleTables();
    ASSERT_FALSE(scales.FrequencyTicks.empty());
    ASSERT_FALSE(scales.AmplitudeTicks.empty());

    const uint32_t background = MakeRgb(255, 255, 220);
    const uint32_t grid = MakeRgb(128, 128, 128);
    auto isTick = [](const std::vector<AxisLabel>& ticks, int position) {
        return std::any_of(ticks.begin(), ticks.end(), [&](const AxisLabel& t) { return t.Position == position; });
    };
    const int liveRow = RowOf(pane, -90.0);
    const int peakRow = RowOf(pane, -30.0);
    // Away from the traces every pixel is the grid's at a tick column or row, else background.
    int gridPixels = 0;
    for (int y = pane.top; y < pane.bottom; ++y) {
        if (std::abs(y - liveRow) <= 1 || std::abs(y - peakRow) <= 1) continue;
        for (int x = pane.left; x < pane.right; ++x) {
            const bool onGrid =
                isTick(scales.FrequencyTicks, x - pane.left) || isTick(scales.AmplitudeTicks, y - pane.top);
            ASSERT_EQ(At(picture, x, y), onGrid ? grid : background) << x << ", " << y;
            gridPixels += onGrid;
        }
    }
    EXPECT_GT(gridPixels, 0);
    // The flat traces: live blue, peak hold red, across the pane (between the grid lines).
    int liveX = pane.left + 5;
    while (isTick(scales.FrequencyTicks, liveX - pane.left)) ++liveX;
    EXPECT_EQ(At(picture, liveX, liveRow), MakeRgb(0, 0, 255));
    EXPECT_EQ(At(picture, liveX, peakRow), MakeRgb(255, 0, 0));
    int rightX = pane.right - 8;
    while (isTick(scales.FrequencyTicks, rightX - pane.left)) --rightX;
    EXPECT_EQ(At(picture, rightX, liveRow), MakeRgb(0, 0, 255));

    // The meter's column from pane right + 10 to + 30, framed one pixel outside.
    const int middle = (pane.top + pane.bottom) / 2;
    EXPECT_EQ(At(picture, pane.right + 10, pane.top + 1), background);
    EXPECT_EQ(At(picture, pane.right + 29, pane.top + 1), background);
    EXPECT_NE(At(picture, pane.right + 9, middle), background);
    EXPECT_NE(At(picture, pane.right + 30, middle), background);
}

// ---- live redraws leave what a full repaint draws

TEST_F(SpectrumViewPaintingTest, TwentyLiveRedrawsLeaveWhatAFullRepaintDraws) {
    const TraceCase cases[] = {
        {"line, linear axis", kFreqScaleLinear, kLineGraph, false, false},
        {"line, linear axis, thick pens, two panes", kFreqScaleLinear, kLineGraph, true, true},
        {"stepped bars, logarithmic axis", kFreqScaleLogarithmic, kSteppedBarGraph, false, false},
        {"bars, logarithmic axis, thick pens", kFreqScaleLogarithmic, kBarGraph, true, false},
        {"line, octave axis", kFreqScaleOctave, kLineGraph, true, false},
        {"bars, octave axis", kFreqScaleOctave, kBarGraph, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scaling.FreqScaleType = c.freqScale;
        MakeSpectra();
        options.PlotType = int16_t(c.type);
        options.PeakHold = 4;
        options.ShowRMSLevel = 1;
        options.DrawThickSpectrum = options.DrawThickPeakHold = options.DrawThickOverlays = c.thick;
        options.DrawThickMarkers = c.thick;
        options.StartFreq = 20.0f;
        const struct {
            float f;
            int label;
        } placed[] = {{1000.0f, 1}, {5000.0f, 2}, {12000.0f, 4}, {80.0f, 3}};
        markers = MarkerSettings{};
        for (int n = 0; n < 4; ++n) {
            markers.MarkerEnable[n] = 1;
            markers.MarkerFreq[n] = placed[n].f;
            markers.LabelType[n] = placed[n].label;
        }
        std::snprintf(markers.CustomLabel[2], kMarkerLabelChars, "Mains");
        options.Overlays1[1].Shown = 1;
        options.Overlays1[1].Color = MakeRgb(0, 160, 0);
        auto view = OpenView(c.stereo);
        view->ShowLogo(false);  // as in a run
        // An overlay of a spectrum 10 dB over the floor, with a tick on the meter.
        LoadOverlay(*view, 0, 1, -60.0f, -40.0f);
        ASSERT_GT(view->Overlay(0, 1).count, 0);
        FullRepaint(*view);

        std::mt19937 random(7);
        std::uniform_real_distribution<float> level(-115.0f, -5.0f);
        for (int block = 0; block < 20; ++block) {
            NewRandomBlock(random, level);
            view->RedrawPlot(0.0f);
        }
        const QImage live = Picture(*view);
        const QImage full = FullRepaint(*view);
        EXPECT_EQ(Differing(live, full), 0);
        // Something was drawn: the traces and the meter's bars.
        EXPECT_GT(view->Traces(0).liveCount, 0);
        EXPECT_GT(view->Traces(0).meterLive, 1);
    }
}

// A live redraw starts a pane from the background and grid it kept, instead of erasing the old
// traces and drawing the grid again: block after block it leaves the picture a view held on the
// erasing path leaves (its cursor flag set, as while a held cursor crosses the pane), also after
// the changes that make the kept background stale; and each window shows its whole picture,
// though a redraw from the kept background shows only the strips it changed.
TEST_F(SpectrumViewPaintingTest, ARedrawFromTheKeptBackgroundPaintsWhatTheErasingRedrawPaints) {
    for (const auto& c : kRedrawCases) {
        SCOPED_TRACE(c.name);
        StartTraceCase(c);
        options.ShowRMSLevel = 1;
        options.DrawThickMarkers = c.thick;
        for (int n = 0; n < 3; ++n) {
            markers.MarkerEnable[n] = 1;
            markers.MarkerFreq[n] = 500.0f * float(n + 1);
            markers.LabelType[n] = n + 1;
        }
        options.Overlays1[2].Shown = 1;
        auto restoring = OpenView(c.stereo);
        auto erasing = OpenErasingView(c.stereo);
        LoadOverlay(*restoring, 0, 2, -70.0f, -50.0f);
        erasing->RefreshPlot();
        restoring->ShowLogo(false);  // as in a run
        erasing->ShowLogo(false);
        std::mt19937 random(13);
        std::uniform_real_distribution<float> level(-125.0f, 5.0f);
        // What the program does after a change of the options or the window: a refresh and a
        // full repaint.
        auto refreshBoth = [&] {
            for (TSpectraPlot* view : {restoring.get(), static_cast<TSpectraPlot*>(erasing.get())}) {
                view->RefreshPlot();
                FullRepaint(*view);
            }
        };
        refreshBoth();
        for (int block = 0; block < 24; ++block) {
            SCOPED_TRACE(block);
            if (block == 6) {
                options.GridColor = MakeRgb(0, 128, 255);
                refreshBoth();
            } else if (block == 8) {
                options.BackgroundColor = MakeRgb(255, 255, 255);
                refreshBoth();
            } else if (block == 10) {
                options.GridXEnabled = 0;
                refreshBoth();
            } else if (block == 12) {
                options.GridXEnabled = 1;
                refreshBoth();
            } else if (block == 14) {
                options.PlotRange = 90.0f;  // other amplitude rows
                refreshBoth();
            } else if (block == 16) {
                options.StartFreq = 100.0f;  // other frequency columns
                refreshBoth();
            } else if (block == 18) {
                for (TSpectraPlot* view : {restoring.get(), static_cast<TSpectraPlot*>(erasing.get())}) {
                    QWidget* outer = view->Window()->OuterWindow();
                    outer->resize(outer->size() - QSize(90, 70));
                    FullRepaint(*view);
                }
            } else if (block == 20) {
                // A marker moved: the repaint draws it where the next live redraw must clear it.
                markers.MarkerFreq[0] = 3000.0f;
                FullRepaint(*restoring);
                FullRepaint(*erasing);
            }
            // Noise all over the pane, or a quiet floor with a few lines standing out, as a tone
            // and its harmonics do, so that most strips of the pane need no copying back.
            if (block % 3 == 0) {
                NewRandomBlock(random, level);
            } else {
                std::uniform_int_distribution<unsigned> bin(0, Count(*left) - 1);
                for (TSpectralData* s : {left.get(), right.get()}) {
                    for (unsigned k = 0; k < Count(*s); ++k) SetLevel(*s, k, -118.0f, -112.0f - float(block % 2));
                    for (int line = 0; line < 4; ++line) {
                        const unsigned k = bin(random);
                        SetLevel(*s, k, level(random), 0.0f);
                    }
                    s->m_TotalPower = level(random);
                    s->m_HeldTotalPower = s->m_TotalPower;
                }
            }
            restoring->RedrawPlot(0.0f);
            erasing->RedrawPlot(0.0f);
            restoring->FlushLiveDraw();
            erasing->FlushLiveDraw();
            const QImage fromKept = Picture(*restoring);
            ASSERT_EQ(fromKept.size(), Picture(*erasing).size());
            ASSERT_EQ(Differing(fromKept, Picture(*erasing)), 0);
            // What the window shows is its picture: the live redraw showed all it changed.
            EXPECT_EQ(testing_support::NotShown(*restoring->Window(), fromKept), 0);
            EXPECT_EQ(testing_support::NotShown(*erasing->Window(), fromKept), 0);
        }
        EXPECT_FALSE(restoring->KeptBackground(0).picture.isNull());  // the kept background was used
        EXPECT_TRUE(erasing->KeptBackground(0).picture.isNull());
        EXPECT_EQ(Differing(Picture(*restoring), FullRepaint(*restoring)), 0);
    }
}

// A block whose points are the last block's, as a steady tone gives, leaves the panes as they
// are and shows only the meters; a change of what else the traces and markers are drawn from,
// made since the last redraw without a repaint, makes the redraw draw the panes whole again.
TEST_F(SpectrumViewPaintingTest, ABlockWithTheLastPointsRedrawsOnlyWhatElseChanged) {
    const struct {
        const char* name;
        std::function<void(SpectrumPlotSettings&, MarkerSettings&)> change;
        bool unchanged;
    } cases[] = {
        {"nothing but the total power", [](SpectrumPlotSettings&, MarkerSettings&) {}, true},
        {"the line colour", [](SpectrumPlotSettings& o, MarkerSettings&) { o.LineColor = MakeRgb(200, 0, 0); }, false},
        {"the peak colour", [](SpectrumPlotSettings& o, MarkerSettings&) { o.PeakColor = MakeRgb(0, 200, 0); }, false},
        {"a thick line", [](SpectrumPlotSettings& o, MarkerSettings&) { o.DrawThickSpectrum = 1; }, false},
        {"a thick peak trace", [](SpectrumPlotSettings& o, MarkerSettings&) { o.DrawThickPeakHold = 1; }, false},
        {"a marker switched on",
         [](SpectrumPlotSettings&, MarkerSettings& m) {
             m.MarkerEnable[0] = 1;
             m.MarkerFreq[0] = 1000.0f;
             m.LabelType[0] = 1;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(5);
        auto view = OpenViewAfterTwoBlocks(random);
        const QImage before = Picture(*view);

        c.change(options, markers);
        for (TSpectralData* s : {left.get(), right.get()}) {
            s->m_TotalPower -= 20.0f;
            s->m_HeldTotalPower -= 10.0f;
        }
        view->RedrawPlot(0.0f);
        view->FlushLiveDraw();
        const QImage repeated = Picture(*view);
        for (int pane = 0; pane < 2; ++pane) EXPECT_EQ(view->KeptBackground(pane).changedAroundSegments, c.unchanged);
        EXPECT_EQ(testing_support::NotShown(*view->Window(), repeated), 0);
        if (c.unchanged) {
            // Only the meters moved.
            for (const PixelRect& pane : {view->UpperPaneRect(), view->LowerPaneRect()})
                EXPECT_EQ(Differing(repeated, before, &pane), 0);
            EXPECT_GT(Differing(repeated, before), 0);
        }
        // The panes as a full repaint draws them (the meters draw only the rows that moved, in
        // the colours of the moment).
        const QImage full = FullRepaint(*view);
        for (const PixelRect& pane : {view->UpperPaneRect(), view->LowerPaneRect()})
            EXPECT_EQ(Differing(repeated, full, &pane), 0);
    }
}

// A block that repeats the last block's points and totals, as a steady tone gives, leaves every
// pixel as it was and sends nothing to the screen, with or without the power meter; a block
// whose totals alone move then shows the meters' column and nothing else.
TEST_F(SpectrumViewPaintingTest, ABlockThatChangesNoPixelPaintsNothing) {
    for (const bool meter : {true, false}) {
        SCOPED_TRACE(meter ? "power meter" : "no power meter");
        std::mt19937 random(9);
        auto view = OpenViewAfterTwoBlocks(random, meter);
        const QImage before = Picture(*view);

        plot_test::PaintCount count(*view);
        view->RedrawPlot(0.0f);
        view->FlushLiveDraw();
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(count.paints, 0);
        EXPECT_EQ(Differing(Picture(*view), before), 0);
        if (!meter) continue;

        for (TSpectralData* s : {left.get(), right.get()}) s->m_TotalPower -= 20.0f;
        view->RedrawPlot(0.0f);
        ASSERT_TRUE(plot_test::LetLiveDrawRun(*view, count, 0));
        EXPECT_EQ(count.paints, 1);
        // The column of both meters, one rectangle for both.
        const PixelRect upper = view->UpperPaneRect(), lower = view->LowerPaneRect();
        const QRect meters(upper.right + 10, upper.top, 20, lower.bottom - upper.top);
        EXPECT_TRUE(count.painted.subtracted(meters).isEmpty());
        EXPECT_EQ(testing_support::NotShown(*view->Window(), Picture(*view)), 0);
    }
}

// Blocks that move a few points of a quiet floor, or none, or all of them, redrawn around the
// moved segments only, leave block after block the picture the erasing redraw leaves, and show
// all they changed.
TEST_F(SpectrumViewPaintingTest, ARedrawAroundTheMovedSegmentsPaintsWhatTheErasingRedrawPaints) {
    for (const auto& c : kRedrawCases) {
        SCOPED_TRACE(c.name);
        StartTraceCase(c);
        auto moving = OpenView(c.stereo);
        auto erasing = OpenErasingView(c.stereo);
        moving->ShowLogo(false);  // as in a run
        erasing->ShowLogo(false);
        for (TSpectraPlot* view : {moving.get(), static_cast<TSpectraPlot*>(erasing.get())}) {
            view->RefreshPlot();
            FullRepaint(*view);
        }
        std::mt19937 random(21);
        std::uniform_real_distribution<float> level(-125.0f, 5.0f);
        std::uniform_int_distribution<unsigned> bin(0, Count(*left) - 1);
        int aroundSegments = 0;
        for (int block = 0; block < 16; ++block) {
            SCOPED_TRACE(block);
            if (block % 5 == 0) {
                NewRandomBlock(random, level);
            } else if (block % 5 != 3) {  // every fifth block from the third repeats the last
                for (TSpectralData* s : {left.get(), right.get()}) {
                    if (block % 5 == 1)
                        for (unsigned k = 0; k < Count(*s); ++k) SetLevel(*s, k, -118.0f, -112.0f);
                    for (int line = 0; line < 2; ++line) SetLevel(*s, bin(random), level(random), 0.0f);
                    s->m_TotalPower = level(random);
                }
            }
            moving->RedrawPlot(0.0f);
            erasing->RedrawPlot(0.0f);
            moving->FlushLiveDraw();
            erasing->FlushLiveDraw();
            if (moving->KeptBackground(0).changedAroundSegments) ++aroundSegments;
            const QImage drawn = Picture(*moving);
            ASSERT_EQ(Differing(drawn, Picture(*erasing)), 0);
            EXPECT_EQ(testing_support::NotShown(*moving->Window(), drawn), 0);
        }
        EXPECT_GT(aroundSegments, 4);
        EXPECT_EQ(Differing(Picture(*moving), FullRepaint(*moving)), 0);
    }
}

TEST_F(SpectrumViewPaintingTest, ManyBlocksBetweenTwoTurnsOfTheEventLoopAreDrawnAndPaintedOnce) {
    options.PeakHold = 4;
    for (bool stereo : {false, true}) {
        SCOPED_TRACE(stereo);
        auto view = OpenView<plot_test::LiveDrawCounting<TSpectraPlot>>(stereo);
        view->ShowLogo(false);
        plot_test::PaintCount count(*view);
        const int draws = view->liveDraws;
        std::mt19937 random(11);
        std::uniform_real_distribution<float> level(-115.0f, -5.0f);
        for (int block = 0; block < 100; ++block) {
            for (TSpectralData* s : {left.get(), right.get()}) {
                for (unsigned k = 0; k < Count(*s); ++k) SetLevel(*s, k, level(random), level(random));
                s->m_TotalPower = level(random);
            }
            view->RedrawPlot(0.01f * float(block + 1));
        }
        // The newest data, drawn once, as a full repaint draws it.
        ExpectOneLiveDrawAsAFullRepaint(*view, count, draws);
    }
}

// The logo stands in the pane's top right corner, where the traces pass: live redraws, each
// painted, leave it as a full repaint draws it, blended once over the traces.
TEST_F(SpectrumViewPaintingTest, LiveRedrawsLeaveTheLogoAsAFullRepaintDrawsIt) {
    options.PeakHold = 4;
    for (bool stereo : {false, true}) {
        SCOPED_TRACE(stereo);
        auto view = OpenView(stereo);
        ASSERT_FALSE(view->WatermarkRect().IsEmpty());
        plot_test::PaintCount count(*view);
        std::mt19937 random(3);
        std::uniform_real_distribution<float> level(-40.0f, -5.0f);  // high, through the logo
        for (int block = 0; block < 20; ++block) {
            for (TSpectralData* s : {left.get(), right.get()}) {
                for (unsigned k = 0; k < Count(*s); ++k) SetLevel(*s, k, level(random), level(random));
                s->m_TotalPower = level(random);
            }
            view->RedrawPlot(0.0f);
            ASSERT_TRUE(plot_test::LetLiveDrawRun(*view, count, count.paints));
        }
        const QImage live = Picture(*view);
        EXPECT_EQ(Differing(live, ExpectTheLogoAsAFullRepaintDrawsIt(*view)), 0);
    }
}

// A picture copied or saved right after live redraws, before the event loop has drawn them,
// shows the newest data: it is the picture saved once the loop has run.
TEST_F(SpectrumViewPaintingTest, APictureTakenRightAfterLiveRedrawsShowsTheNewestData) {
    for (bool stereo : {false, true}) {
        SCOPED_TRACE(stereo);
        auto view = OpenView(stereo);
        view->ShowLogo(false);
        plot_test::PaintCount count(*view);
        const std::string settled = dir.File("settled.png");
        ASSERT_TRUE(view->WriteBitmapFile(settled.c_str()));
        const QImage before(QString::fromStdString(settled));

        std::mt19937 random(5);
        std::uniform_real_distribution<float> level(-115.0f, -5.0f);
        for (int block = 0; block < 3; ++block) {
            NewRandomBlock(random, level);
            view->RedrawPlot(0.0f);
        }
        ASSERT_TRUE(view->IsLiveDrawPending());
        const std::string now = dir.File("now.png");
        ASSERT_TRUE(view->WriteBitmapFile(now.c_str()));
        const QImage saved(QString::fromStdString(now));
        NewRandomBlock(random, level);
        view->RedrawPlot(0.0f);
        ASSERT_TRUE(view->CopyBitmapToClipboard());
        QImage copied;
        {
            platform::ClipboardSession session;
            const auto bytes = session->GetData(platform::kClipboardImage);
            ASSERT_TRUE(bytes.has_value());
            copied = QImage::fromData(bytes->data(), int(bytes->size())).convertToFormat(QImage::Format_RGB32);
        }
        ASSERT_TRUE(plot_test::LetLiveDrawRun(*view, count, count.paints));
        const std::string later = dir.File("later.png");
        ASSERT_TRUE(view->WriteBitmapFile(later.c_str()));
        const QImage afterLoop(QString::fromStdString(later));
        ASSERT_EQ(copied.size(), afterLoop.size());
        EXPECT_EQ(Differing(copied, afterLoop), 0);
        // The file saved before the last block showed the three before it: the traces moved.
        EXPECT_GT(Differing(saved, before), 1000);
        EXPECT_GT(Differing(saved, afterLoop), 1000);
    }
}

// A cursor held across live drawings and repaints leaves nothing behind when it is let go:
// the picture is then what a full repaint of the newest data draws, in every cursor mode and
// for a zoom box.
TEST_F(SpectrumViewPaintingTest, ADragAcrossLiveDrawingsLeavesNoPixelChangedAfterTheRelease) {
    const struct {
        const char* name;
        Qt::KeyboardModifiers keys;
        bool zoom;
    } cases[] = {
        {"plain", {}, false},
        {"delta", Qt::ControlModifier, false},
        {"harmonic", Qt::ShiftModifier, false},
        {"sideband", Qt::ControlModifier | Qt::ShiftModifier, false},
        {"zoom box", {}, true},
    };
    options.PeakHold = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = OpenView();
        FullRepaint(*view);
        if (c.zoom) QTest::mouseClick(view->Control(kZoomInButton), Qt::LeftButton);
        ASSERT_EQ(view->IsZoomMode(), c.zoom);
        const PixelRect pane = view->UpperPaneRect();
        const QPoint centre((pane.left + pane.right) / 2, (pane.top + pane.bottom) / 2);
        std::mt19937 random(3);
        std::uniform_real_distribution<float> level(-115.0f, -5.0f);
        const auto liveBlock = [&] {
            NewRandomBlock(random, level);
            view->RedrawPlot(0.0f);
            ASSERT_TRUE(view->IsLiveDrawPending());
            Picture(*view);
        };
        QTest::mousePress(view->Window(), Qt::LeftButton, c.keys, centre);
        ASSERT_TRUE(view->IsTracking());
        QTest::mouseMove(view->Window(), centre + QPoint(40, -30));
        liveBlock();
        // A repaint of the panes while held, as when a window moves off them.
        view->Invalidate(true);
        Picture(*view);
        QTest::mouseMove(view->Window(), centre + QPoint(90, 20));
        liveBlock();
        liveBlock();
        QTest::mouseRelease(view->Window(), Qt::LeftButton, c.keys, centre + QPoint(90, 20));
        EXPECT_FALSE(view->IsTracking());
        const QImage released = Picture(*view);
        EXPECT_EQ(Differing(released, FullRepaint(*view)), 0);
    }
}

// ---- the update interval

TEST_F(SpectrumViewPaintingTest, TheUpdateIntervalLimitsRedrawsToOneAnInterval) {
    options.IntervalFlag = 1;
    options.IntervalSecs = 0.5f;
    auto view = OpenView<CountingView>();
    const struct {
        const char* name;
        std::vector<float> times;
        std::vector<float> drawn;
    } runs[] = {
        {"a run", {0.1f, 0.3f, 0.6f, 0.9f, 1.2f}, {0.6f, 1.2f}},
        {"the next run skips its first block and counts anew", {0.1f, 0.3f, 0.6f}, {0.6f}},
        {"time 0 always draws", {0.0f, 0.0f, 0.7f}, {0.0f, 0.0f}},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.name);
        std::vector<float> drawn;
        for (float t : r.times) {
            const int before = view->draws;
            view->RedrawPlot(t);
            view->UpdateWindow();  // the live drawing, now rather than at the next frame
            if (view->draws > before) drawn.push_back(t);
        }
        EXPECT_EQ(drawn, r.drawn);
    }
    options.IntervalFlag = 0;
    const int before = view->draws;
    view->RedrawPlot(0.05f);
    view->UpdateWindow();
    EXPECT_EQ(view->draws, before + 1) << "without the interval every block draws";
}

// ---- coherence

TEST_F(SpectrumViewPaintingTest, ACoherencePaneDrawsEveryValueOnItsOwnScale) {
    fft.ChannelProcessing = 10;
    const struct {
        unsigned short ampScale;
        float coherence;
    } cases[] = {{kAmpScaleDb, 0.6f}, {kAmpScaleLinear, 0.3f}, {kAmpScaleLogMagnitude, 0.9f}, {kAmpScaleDb, 1.2f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.ampScale) + " " + std::to_string(c.coherence));
        scaling.AmpScaleType = c.ampScale;
        MakeSpectra();
        left->m_bCoherenceResult = true;
        for (unsigned k = 0; k < left->m_NumBins; ++k) left->m_pAvgPower[k] = c.coherence * c.coherence;
        auto view = OpenView();
        const PixelRect pane = view->PlotArea();
        const auto& t = view->Traces(0);
        ASSERT_GT(t.liveCount, 2);
        const int expected = pane.bottom - std::clamp(int(pane.Height() * c.coherence / 1.2f), 1, pane.Height());
        for (int i = 1; i < t.liveCount; ++i) EXPECT_EQ(t.live[std::size_t(i)].y(), expected) << i;
    }
}

// ---- markers

TEST_F(SpectrumViewPaintingTest, MarkerLabelsShowTheirTexts) {
    SetFlat(*left, -40.0f, -12.5f);
    left->m_pAvgDb[171] = -6.02f;  // 1001.95 Hz
    options.PeakHold = 4;
    const struct {
        const char* name;
        unsigned short ampScale;
        int label;
        const char* custom;
        uint8_t peakHoldFlag;
        int16_t peakHold;
        std::string text;
    } cases[] = {
        {"frequency", kAmpScaleDb, 1, "", 0, 4, "1001.95 Hz"},
        {"level on dB", kAmpScaleDb, 2, "", 0, 4, "-6.02 dB"},
        {"level on linear", kAmpScaleLinear, 2, "", 0, 4, Format("%3.2f", 0.0)},
        {"both on dB", kAmpScaleDb, 3, "", 0, 4, "1001.95 Hz/-6.02 dB"},
        {"custom", kAmpScaleDb, 4, "Fundamental", 0, 4, "Fundamental"},
        {"empty custom", kAmpScaleDb, 4, "", 0, 4, " "},
        {"unknown type", kAmpScaleDb, 9, "", 0, 4, " "},
        {"peak-hold value", kAmpScaleDb, 2, "", 1, 4, "-12.50 dB"},
        {"peak-hold flag without peak hold", kAmpScaleDb, 2, "", 1, 0, "-6.02 dB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scaling.AmpScaleType = c.ampScale;
        options.PeakHold = c.peakHold;
        options.PlotTop = c.ampScale == kAmpScaleDb ? 0.0f : 100.0f;
        markers = MarkerSettings{};
        markers.MarkerEnable[5] = 1;
        markers.MarkerFreq[5] = 1001.95f;
        markers.LabelType[5] = c.label;
        markers.PeakHoldFlag = c.peakHoldFlag;
        std::snprintf(markers.CustomLabel[5], kMarkerLabelChars, "%s", c.custom);
        auto view = OpenView();
        plot_test::RecordingDevice device(kWidth, kHeight, 96);
        {
            platform::Canvas dc(device, true);
            view->PaintPlot(dc, 1, view->GetClientRect());
        }
        const std::string text = c.ampScale == kAmpScaleLinear ? Format("%3.2f", left->GetValue(171, false)) : c.text;
        EXPECT_NE(device.Find(text), nullptr) << text;
    }
}

// Markers switched on and off between runs of live drawings, as the marker commands do (a
// change, then a full repaint): the live drawings leave what a full repaint draws, whichever
// markers are on, none of them or only later ones.
TEST_F(SpectrumViewPaintingTest, LiveDrawingsDrawTheMarkersThatAreOnAndNoneWhenAllAreOff) {
    const struct {
        const char* name;
        std::vector<int> on;  // marker numbers, each with a label
        bool thick;
    } phases[] = {
        {"none", {}, false},
        {"only the sixth", {5}, false},
        {"the first and the last, thick", {0, 7}, true},
        {"none again", {}, true},
        {"only the last", {7}, false},
    };
    options.PeakHold = 4;
    options.MarkerColor = MakeRgb(255, 0, 255);
    auto view = OpenView(true);
    view->ShowLogo(false);  // as in a run
    std::mt19937 random(3);
    std::uniform_real_distribution<float> level(-110.0f, -10.0f);
    for (const auto& phase : phases) {
        SCOPED_TRACE(phase.name);
        markers = MarkerSettings{};
        for (int n : phase.on) {
            markers.MarkerEnable[n] = 1;
            markers.MarkerFreq[n] = 1500.0f * float(n + 1);
            markers.LabelType[n] = 1 + n % 3;
        }
        options.DrawThickMarkers = phase.thick;
        view->RefreshPlot();
        FullRepaint(*view);
        for (int block = 0; block < 6; ++block) {
            NewRandomBlock(random, level);
            view->RedrawPlot(0.0f);
            view->FlushLiveDraw();
        }
        const QImage live = Picture(*view);
        EXPECT_EQ(Differing(live, FullRepaint(*view)), 0);
        int marked = 0;
        for (int y = 0; y < live.height(); ++y)
            for (int x = 0; x < live.width(); ++x) marked += platform::FromQRgb(live.pixel(x, y)) == options.MarkerColor;
        if (phase.on.empty())
            EXPECT_EQ(marked, 0);
        else
            EXPECT_GT(marked, 40 * int(phase.on.size()));
    }
}

TEST_F(SpectrumViewPaintingTest, AMarkerOutsideTheSpanIsDrawnNeitherOnScreenNorOnPaper) {
    options.StartFreq = 1000.0f;
    options.StopFreq = 5000.0f;
    markers.MarkerEnable[0] = 1;
    markers.MarkerFreq[0] = 20000.0f;
    markers.LabelType[0] = 4;
    std::snprintf(markers.CustomLabel[0], kMarkerLabelChars, "Outside");
    auto view = OpenView();
    // What is drawn with the marker enabled and without it.
    auto record = [&](bool paper, bool enabled) {
        markers.MarkerEnable[0] = enabled;
        auto device = std::make_unique<plot_test::RecordingDevice>(2400, 3300, 300);
        platform::Canvas dc(*device, true);
        if (paper)
            view->PrintPlot(dc, PrintOptions{}, true, 0);
        else
            view->PaintPlot(dc, 1, view->GetClientRect());
        return device;
    };
    for (bool paper : {false, true}) {
        SCOPED_TRACE(paper ? "paper" : "screen");
        const auto with = record(paper, true);
        const auto without = record(paper, false);
        EXPECT_EQ(with->Find("Outside"), nullptr);
        EXPECT_EQ(with->strokes.size(), without->strokes.size());
        EXPECT_EQ(with->texts.size(), without->texts.size());
    }
    // Inside the span the same marker is drawn.
    options.StopFreq = 24000.0f;
    view->RefreshPlot();
    EXPECT_NE(record(true, true)->Find("Outside"), nullptr);
}

// ---- power meter

TEST_F(SpectrumViewPaintingTest, ThePowerMeterBarsStayInsideTheColumn) {
    const struct {
        const char* name;
        float live, held;
        int16_t peakHold;
        int liveHeight, peakHeight;  // -1: H - 2
    } cases[] = {
        {"above the top", 30.0f, 40.0f, 4, -1, -1},
        {"below the bottom", -500.0f, -400.0f, 4, 1, 1},
        {"a held total below the live one", -30.0f, -90.0f, 4, 0, 0},
        {"inside", -60.0f, -30.0f, 4, 0, 0},
        {"peak hold off", -60.0f, -30.0f, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        options.PeakHold = c.peakHold;
        left->m_TotalPower = c.live;
        left->m_HeldTotalPower = c.held;
        auto view = OpenView();
        view->ShowLogo(false);
        view->RedrawPlot(0.0f);
        const PixelRect meter = view->PowerMeterRect(0);
        const int h = meter.Height();
        const auto& t = view->Traces(0);
        auto height = [&](float p) { return std::clamp(int((p + 120.0) * h / 120.0), 1, h - 2); };
        const int live = c.liveHeight == -1 ? h - 2 : c.liveHeight ? c.liveHeight : height(c.live);
        EXPECT_EQ(t.meterLive, live);
        if (c.peakHold) {
            const int peak = c.peakHeight == -1 ? h - 2 : c.peakHeight ? c.peakHeight : std::max(height(c.held), live);
            EXPECT_EQ(t.meterPeak, peak);
        }
        // The picture: blue up to the live height, red above it to the peak with peak hold only.
        const QImage picture = FullRepaint(*view);
        const int x = (meter.left + meter.right) / 2;
        const int bottom = meter.bottom - 1;
        EXPECT_EQ(At(picture, x, bottom - 1), MakeRgb(0, 0, 255));
        EXPECT_EQ(At(picture, x, bottom - t.meterLive), MakeRgb(0, 0, 255));
        const uint32_t above = At(picture, x, bottom - t.meterLive - 1);
        if (c.peakHold && t.meterPeak > t.meterLive)
            EXPECT_EQ(above, MakeRgb(255, 0, 0));
        else
            EXPECT_EQ(above, MakeRgb(255, 255, 220));
        EXPECT_EQ(At(picture, meter.left + 1, bottom - 1), MakeRgb(255, 255, 220)) << "two pixels of margin";
    }
}

TEST_F(SpectrumViewPaintingTest, TheMeterAndTheReadoutNameTheirOwnWeightings) {
    scaling.TotalPowerWeighting = 1;
    scaling.StandardWeighting = 2;
    options.ShowRMSLevel = 1;
    for (int16_t peakHold : {int16_t(0), int16_t(4)}) {
        SCOPED_TRACE(peakHold);
        options.PeakHold = peakHold;
        auto view = OpenView();
        plot_test::RecordingDevice device(kWidth, kHeight, 96);
        {
            platform::Canvas dc(device, true);
            view->PaintPlot(dc, 1, view->GetClientRect());
        }
        EXPECT_NE(device.Find("Pwr A"), nullptr);
        const float live = left->GetTotalPower(view->FirstVisible(), view->LastVisible(), kAmpScaleDb, 2, false);
        const float held = left->GetPeakHoldTotalPower(view->FirstVisible(), view->LastVisible(), 2);
        const std::string readout =
            peakHold ? Format("Pwr B =%1.2f (%1.2f Peak Hold)", live, held) : Format("Pwr B =%1.2f", live);
        EXPECT_NE(device.Find(readout), nullptr) << readout;
    }
}

// ---- titles

TEST_F(SpectrumViewPaintingTest, ThePaneTitleAndDensityLabelTakeTheirPlaces) {
    enum Align { Left, Centre, Right };
    const struct {
        uint8_t density;
        uint16_t densityType;
        unsigned short ampScale;
        uint8_t rms;
        const char* label;
        Align title;
    } cases[] = {
        {1, 0, kAmpScaleDb, 1, "PSD: 10*Log(Units^2/Hz)", Centre},
        {1, 0, kAmpScaleLinear, 0, "PSD: Units^2/Hz", Left},
        {1, 1, kAmpScaleDb, 0, "PSD: 20*Log(Units/Sqrt(Hz))", Left},
        {1, 1, kAmpScaleLogMagnitude, 1, "PSD: Units/Sqrt(Hz)", Centre},
        {0, 0, kAmpScaleDb, 1, nullptr, Right},
        {0, 0, kAmpScaleDb, 0, nullptr, Centre},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.label ? c.label : "no density label") + (c.rms ? ", RMS readout" : ""));
        scaling.SpectralDensityFlag = c.density;
        scaling.SpectralDensityType = c.densityType;
        scaling.AmpScaleType = c.ampScale;
        options.ShowRMSLevel = c.rms;
        options.PlotTop = c.ampScale == kAmpScaleDb ? 0.0f : 100.0f;
        auto view = OpenView();
        plot_test::RecordingDevice device(kWidth, kHeight, 96);
        {
            platform::Canvas dc(device, true);
            view->PaintPlot(dc, 1, view->GetClientRect());
        }
        const PixelRect pane = view->PlotArea();
        if (c.label) {
            const auto* label = device.Find(c.label);
            ASSERT_NE(label, nullptr);
            EXPECT_NEAR(label->at.x() + label->width, pane.right, 1.0);
        }
        const auto* title = device.Find("Left Spectrum");
        ASSERT_NE(title, nullptr);
        const double left = title->at.x(), right = left + title->width;
        switch (c.title) {
        case Left: EXPECT_NEAR(left, pane.left, 1.0); break;
        case Centre: EXPECT_NEAR((left + right) / 2, (pane.left + pane.right) / 2.0, 1.0); break;
        case Right: EXPECT_NEAR(right, pane.right, 1.0); break;
        }
        EXPECT_LT(title->at.y(), pane.top) << "above the pane";
    }
}

TEST_F(SpectrumViewPaintingTest, TheAxesCarryTheirTitlesAndTheUnitLabel) {
    fft.ChannelProcessing = 0;
    auto view = OpenView();
    plot_test::RecordingDevice device(kWidth, kHeight, 96);
    {
        platform::Canvas dc(device, true);
        view->PaintPlot(dc, 1, view->GetClientRect());
    }
    EXPECT_NE(device.Find("Frequency (Hz)"), nullptr);
    EXPECT_NE(device.Find(left->GetUnitsLabel(false)), nullptr);
    view->SetQuefrencyMode(true);
    plot_test::RecordingDevice quefrency(kWidth, kHeight, 96);
    {
        platform::Canvas dc(quefrency, true);
        view->PaintPlot(dc, 1, view->GetClientRect());
    }
    EXPECT_NE(quefrency.Find("Quefrency (msec)"), nullptr);
}

// ---- printing

TEST_F(SpectrumViewPaintingTest, AMonochromePrinterTellsTheOverlaysApartByTheirDashes) {
    options.Overlays1[0].Shown = 1;
    options.Overlays1[0].Color = MakeRgb(0, 160, 0);
    options.Overlays1[1].Shown = 1;
    options.Overlays1[1].Color = MakeRgb(160, 0, 160);
    auto view = OpenView();
    LoadOverlay(*view, 0, 0, -50.0f, -30.0f);
    LoadOverlay(*view, 0, 1, -70.0f, -35.0f);
    plot_test::RecordingDevice device(2550, 3300, 300);
    {
        platform::Canvas dc(device, false);
        view->PrintPlot(dc, PrintOptions{}, true, 0);
    }
    // The traces: four units wide, black, overlay 1 dashed and overlay 2 dotted; the live and
    // peak-hold traces solid.
    auto strokes = [&](Qt::PenStyle style) {
        int n = 0;
        for (const auto& stroke : device.strokes)
            if (stroke.pen.style() == style && stroke.pen.widthF() == 4.0 && stroke.pen.color() == Qt::black &&
                stroke.points.size() > 100)
                ++n;
        return n;
    };
    EXPECT_EQ(strokes(Qt::DashLine), 2) << "two halves";
    EXPECT_EQ(strokes(Qt::DotLine), 2);
    EXPECT_EQ(strokes(Qt::SolidLine), 4);
    // Every legend name is black on paper, and only the shown slots are named.
    for (const char* name : {"Overlay 1", "Overlay 2"}) EXPECT_NE(device.Find(name), nullptr) << name;
    EXPECT_EQ(device.Find("Overlay 3"), nullptr);
}

TEST_F(SpectrumViewPaintingTest, APrintedPageCarriesTheAxisTitleAndShowsWhiteTracesGrey) {
    for (bool colour : {false, true}) {
        SCOPED_TRACE(colour ? "colour" : "grey scale");
        options.LineColor = colour ? MakeRgb(255, 255, 255) : MakeRgb(0, 0, 255);
        SetFlat(*left, -60.0f, -60.0f);
        auto view = OpenView();
        const std::string pdf = dir.File(colour ? "colour.pdf" : "grey.pdf");
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf));
            printer.setResolution(300);
            printer.setColorMode(colour ? QPrinter::Color : QPrinter::GrayScale);
            platform::Canvas dc(printer, printer.colorMode() == QPrinter::Color);
            view->PrintPlot(dc, PrintOptions{}, true, 0);
        }
        const std::string text = dir.File("page.txt");
        ASSERT_EQ(testing_support::RunProgram({"/usr/bin/pdftotext", pdf, text}), 0);
        EXPECT_NE(ReadAll(text).find("Frequency (Hz)"), std::string::npos);
        if (!colour) continue;
        const std::string prefix = dir.File("page");
        ASSERT_EQ(testing_support::RunProgram({"/usr/bin/pdftoppm", "-r", "100", "-png", "-singlefile", pdf, prefix}),
                  0);
        const QImage page(QString::fromStdString(prefix + ".png"));
        ASSERT_FALSE(page.isNull());
        int grey = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                grey += platform::FromQRgb(page.pixel(x, y)) == MakeRgb(192, 192, 192);
        EXPECT_GT(grey, 200) << "the white trace, printed light grey";
    }
}

}  // namespace
