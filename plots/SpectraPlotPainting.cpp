// The spectrum view's painting: the traces, overlay curves, grid, axes, titles, RMS readout,
// power meter, markers and overlay legend, and the live redraw that erases only what changed.
#include <strings.h>
#include <QPaintDevice>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <climits>
#include <cstring>
#include <limits>
#include <optional>

#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"
#include "analysis/TSpectralData.h"
#include "platform/core/IniFile.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/SystemColours.h"
#include "plots/MarkerSettings.h"
#include "plots/OverlaySlots.h"
#include "plots/PaneTraceLine.h"
#include "plots/SpectrumPlotSettings.h"
#include "plots/TSpectraPlot.h"
#include "utilities/CDataView.h"

using platform::Canvas;
using platform::PixelRect;

namespace {

constexpr uint32_t kBlackColour = 0x000000;
constexpr uint32_t kWhiteColour = 0xFFFFFF;
constexpr uint32_t kPrintedWhite = 0xC0C0C0;  // white does not show on paper
constexpr uint32_t kPrintedGrid = 0x808080;
constexpr int kPrintedTraceWidth = 4;
constexpr int kLegendRowStep = 16;
// Neighbouring pieces share an end point, so a wide trace steps 3 points for each piece of 4.
// Eight points go out as 0 to 3, 3 to 6 and 6 to 7, the last piece cut to what remains. The value
// must stay above 1, or the loop in DrawPointTrace would not advance.
constexpr int kThickPiecePoints = 4;

const char* const kWeightingNames[] = {"Pwr", "Pwr A", "Pwr B", "Pwr C"};

// A weighting outside 0 to 3 falls back to plain "Pwr". The parameter is unsigned, so a negative
// setting arrives as a huge number and takes the same way out instead of indexing before the
// table.
const char* WeightingName(unsigned weighting) {
    return weighting < 4 ? kWeightingNames[weighting] : kWeightingNames[0];
}

// The format must ask for exactly as many doubles as the overload takes, since the compiler cannot
// check a format passed in as a pointer. Text beyond 95 characters is cut off, and the result is
// still terminated.
std::string Printf(const char* format, double a) {
    char text[96];
    std::snprintf(text, sizeof text, format, a);
    return text;
}
std::string Printf(const char* format, double a, double b) {
    char text[96];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// A colour as it goes on paper: white turns light grey on a colour printer, everything black
// on a monochrome one.
uint32_t OnPaper(const Canvas& dc, uint32_t colour) {
    // The printer test comes first, so on a monochrome printer white becomes black too and not
    // light grey.
    if (!dc.IsColour()) return kBlackColour;
    return colour == kWhiteColour ? kPrintedWhite : colour;
}

// The dash styles that tell printed overlays apart on a monochrome printer (slots 0 to 3).
platform::PenStyle PrintedTraceStyle(int kind) {
    // The kinds are DrawPointTrace's pen kinds: the live trace (-1) and the peak hold (-2) reach
    // the default and print solid.
    switch (kind) {
    case 0: return platform::PenStyle::Dash;
    case 1: return platform::PenStyle::Dot;
    case 2: return platform::PenStyle::DashDot;
    case 3: return platform::PenStyle::DashDotDot;
    default: return platform::PenStyle::Solid;
    }
}

// The legend's sample lines, by slot index (overlay number - 1).
platform::PenStyle LegendSampleStyle(int slot) {
    switch (slot) {
    case 0:
    case 4: return platform::PenStyle::Dash;
    case 1:
    case 5: return platform::PenStyle::Dot;
    case 2: return platform::PenStyle::DashDot;
    case 3:
    case 6: return platform::PenStyle::DashDotDot;
    default: return platform::PenStyle::Solid;
    }
}

PixelRect Grown(const PixelRect& r, int by) { return PixelRect{r.left - by, r.top - by, r.right + by, r.bottom + by}; }

void Line(Canvas& dc, int x0, int y0, int x1, int y1) {
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
}

// The marker's arrow, tip at `tip`, and its stem.
void MarkerArrow(Canvas& dc, const QPoint& tip) {
    // With the tip at (100, 200) the head's corners are (97, 192) and (103, 192) and the stem runs
    // up to y 180. InvalidateMarkers and FindRedrawDamage spell out this reach in numbers of their
    // own, so a new shape here has to be carried over to both, or parts of old markers stay on the
    // screen.
    const int x = tip.x();
    const int y = tip.y() + 1;
    dc.MoveTo(x, tip.y());
    dc.LineTo(x - 3, y - 9);
    dc.LineTo(x + 3, y - 9);
    dc.LineTo(x, tip.y());
    Line(dc, x, y - 9, x, tip.y() - 20);
}

// The margin a 2-pixel pen adds round what a marker stores, so that erasing leaves nothing.
int MarkerPenSpill(bool thick) { return thick ? 1 : 0; }

}  // namespace

// ---- panes

PixelRect TSpectraPlot::PaneRect(int pane) const {
    // With one pane the index is ignored and the whole plot area is used. With two, 1 is the lower
    // pane and other values give the upper one.
    if (m_PaneCount == 1) return m_PlotArea;
    return pane == 1 ? m_LowerPaneRect : m_UpperPaneRect;
}

// The result may be null for either pane, so callers test it before using it.
const TSpectralData* TSpectraPlot::PaneSpectrum(int pane) const { return pane == 1 ? m_PSecondSpectrum : m_PSpectrum; }

// Gathers what the point builders need to turn values into pixels: the rectangle, the amplitude
// axis (with its own scale for a coherence pane), the plot type and whether the frequency axis is
// in octaves. It reads the scaling, FFT and option settings without testing them, so callers must
// have checked those pointers first.
TracePane TSpectraPlot::PaneShape(int pane) const {
    TracePane shape;
    shape.rect = PaneRect(pane);
    shape.axis = MakeAmplitudeAxis(AmplitudeScale(), m_PScaling->AmpScaleType, IsCoherencePane(*m_PFftSettings, pane));
    shape.plotType = m_POptions->PlotType;
    shape.octaveAxis = m_PScaling->FreqScaleType == kFreqScaleOctave;
    return shape;
}

void TSpectraPlot::FillPaneBackground(Canvas& dc, int pane, const PixelRect& update) {
    const PixelRect rect = PaneRect(pane);
    // Paper keeps its own background, so nothing is filled when printing.
    if (m_bPrinting || !rect.Intersects(update)) return;
    dc.FillRect(rect, m_POptions->BackgroundColor);
}

// ---- points

void TSpectraPlot::BuildPanePoints(int pane) {
    PaneTraces& t = m_Traces[pane];
    const TSpectralData* s = PaneSpectrum(pane);
    // The counts are cleared before the first way out, so a pane without a spectrum draws no
    // points left from an earlier build. With peak hold off, peakCount also stays 0, and the code
    // that copies or compares peak points then has nothing to do.
    t.liveCount = t.peakCount = 0;
    if (!s || m_PointCapacity == 0) return;
    const TracePane shape = PaneShape(pane);
    const bool peak = m_POptions->PeakHold != 0;
    // On an octave axis the traces go through overlays of the spectrum, except for bars.
    if (shape.octaveAxis && shape.plotType != kBarGraph) {
        // Entry 0 of the pane's pair carries the live values and entry 1 the held ones, picked by
        // the last argument of FromSpectrum.
        TOverlayData& live = m_TraceOverlays[pane][0];
        live.FromSpectrum(0.0f, s, false);
        // The leading :: is needed: inside the class the plain name finds the member
        // BuildOverlayPoints, which takes different arguments.
        t.liveCount = ::BuildOverlayPoints(live, *s, m_Scales.Columns, shape, t.live.data(), m_PointCapacity);
        if (peak) {
            TOverlayData& held = m_TraceOverlays[pane][1];
            held.FromSpectrum(0.0f, s, true);
            t.peakCount = ::BuildOverlayPoints(held, *s, m_Scales.Columns, shape, t.peak.data(), m_PointCapacity);
        }
        return;
    }
    // The builders write straight into the vectors' storage, up to m_PointCapacity points, so live
    // and peak must already be at least that long. The member BuildOverlayPoints differs here: it
    // resizes its vector itself.
    t.liveCount = ::BuildTracePoints(*s, m_Scales.Columns, shape, false, t.live.data(), m_PointCapacity);
    if (peak) t.peakCount = ::BuildTracePoints(*s, m_Scales.Columns, shape, true, t.peak.data(), m_PointCapacity);
}

// Computes an overlay's points against the pane's current spectrum and axes. The count is zeroed
// first, so every early return leaves a curve that draws nothing. After success, count tells how
// many points are valid; the vector's size is merely the capacity.
void TSpectraPlot::BuildOverlayPoints(TOverlayData& overlay, int pane, std::vector<QPoint>& points, int& count) {
    count = 0;
    const TSpectralData* s = PaneSpectrum(pane);
    if (!s || !m_POptions || !m_PScaling || !m_PFftSettings || m_PointCapacity == 0) return;
    points.resize(std::size_t(m_PointCapacity));
    count = ::BuildOverlayPoints(overlay, *s, m_Scales.Columns, PaneShape(pane), points.data(), m_PointCapacity);
}

// ---- drawing a trace

void TSpectraPlot::DrawPointTrace(Canvas& dc, int pane, const PixelRect& update, const QPoint* points, int count,
                                  uint32_t colour, int penKind) {
    // penKind says whose trace this is: -1 the live one, -2 the peak hold, 0 and up the overlay
    // slot. It chooses the width setting, the dash style on paper and whether bars apply. Both
    // early tests stand before Save, so every Save here is matched by a Restore on each way out.
    const PixelRect rect = PaneRect(pane);
    if (count <= 0 || (!m_bPrinting && !rect.Intersects(update))) return;
    const SpectrumPlotSettings& o = *m_POptions;
    dc.Save();
    dc.SetDrawMode(platform::DrawMode::Copy);
    const bool thick = penKind == -1 ? o.DrawThickSpectrum : penKind == -2 ? o.DrawThickPeakHold : o.DrawThickOverlays;
    // Overlays have a kind of 0 or more, so they stay lines even where the live and held traces
    // are drawn as octave bars.
    const bool bars = penKind < 0 && o.PlotType == kBarGraph && m_PScaling->FreqScaleType == kFreqScaleOctave;
    // The common case, a thin line on the screen, goes to DrawPaneTraceLine with the pane's
    // rectangle and sets no clip here. Printing, bars and wide pens take the slower way below,
    // which clips to the pane.
    if (!m_bPrinting && !thick && !bars) {
        dc.SetPen(platform::Pen{colour, 1, platform::PenStyle::Solid});
        DrawPaneTraceLine(dc, rect, points, count, m_TraceEdgeColumns);
        dc.Restore();
        return;
    }
    dc.IntersectClipRect(rect);
    if (m_bPrinting) {
        platform::Pen pen{OnPaper(dc, colour), kPrintedTraceWidth, platform::PenStyle::Solid};
        // OnPaper has turned every colour black on a monochrome printer, so the dash style is what
        // still tells the overlays apart.
        if (!dc.IsColour()) pen.style = PrintedTraceStyle(penKind);
        pen.geometric = true;
        dc.SetPen(pen);
        dc.SetBackTransparent(true);
        // In two halves, the second from the first one's last point.
        const int half = count / 2;
        // With 7 points half is 3: the first call draws points 0 to 2, the second starts at point
        // 2 and draws 5 points, 2 to 6, so no gap is left. A single point gives half 0, where
        // starting at half - 1 would read before the array; that case passes the whole count
        // instead.
        dc.Polyline(points, half);
        if (half > 0)
            dc.Polyline(points + half - 1, count - half + 1);
        else
            dc.Polyline(points, count);
        dc.Restore();
        return;
    }
    if (bars) {
        for (int k = 0; k < BarCount(count); ++k) dc.FillRect(BarRect(points, count, k), colour);
    } else {
        dc.SetPen(platform::Pen{colour, 2, platform::PenStyle::Solid});
        // A wide pen is stroked as one outline; a jagged trace of thousands of points makes
        // that outline slow to fill, so it goes in short pieces, each from the last one's end.
        for (int from = 0; from + 1 < count; from += kThickPiecePoints - 1)
            dc.Polyline(points + from, std::min(kThickPiecePoints, count - from));
    }
    dc.Restore();
}

// ---- painting

void TSpectraPlot::PaintPlot(Canvas& dc, int flag, const PixelRect& update) {
    // The full paint works from back to front: background, title, grid and axes, meter, peak hold,
    // live trace, legend, overlays, markers, RMS readout. It draws the points and meter heights
    // already stored in m_Traces and m_Overlays and computes none, so a live update has to have
    // filled them. The settings are tested once here because the drawing methods below use them
    // unchecked.
    TPlotBase::PaintPlot(dc, flag, update);
    if (m_PointCapacity > 0 && m_PSpectrum && m_POptions && m_PScaling && m_PFftSettings) {
        const SpectrumPlotSettings& o = *m_POptions;
        const bool octaveBars = o.PlotType == kBarGraph && m_PScaling->FreqScaleType == kFreqScaleOctave;
        for (int pane = 0; pane < m_PaneCount; ++pane) {
            // A second pane without a spectrum is left out altogether, background included.
            if (pane == 1 && !m_PSecondSpectrum) break;
            FillPaneBackground(dc, pane, update);
            DrawPaneTitle(dc, pane, update);
            // In a stack of two panes the frequency axis is drawn once, under the lower one, and
            // serves both.
            if (m_PaneCount == 1) {
                DrawVerticalGrid(dc, pane, update);
                DrawHorizontalGrid(dc, pane, update);
                DrawAmplitudeAxis(dc, pane, update);
                DrawFrequencyAxis(dc, pane, update);
            } else {
                DrawAmplitudeAxis(dc, pane, update);
                if (pane == 1) DrawFrequencyAxis(dc, pane, update);
                DrawVerticalGrid(dc, pane, update);
                DrawHorizontalGrid(dc, pane, update);
            }
            DrawPowerMeterScale(dc, pane, update);
            DrawPowerMeter(dc, pane, update);
            const PaneTraces& t = m_Traces[pane];
            // The peak hold goes first so that the live trace lies over it.
            if (o.PeakHold != 0) DrawPointTrace(dc, pane, update, t.peak.data(), t.peakCount, o.PeakColor, -2);
            DrawPointTrace(dc, pane, update, t.live.data(), t.liveCount, o.LineColor, -1);
            // Filled bars hide the grid drawn before them, so the grid goes on once more over the
            // bars.
            if (octaveBars) {
                DrawVerticalGrid(dc, pane, update);
                DrawHorizontalGrid(dc, pane, update);
            }
            DrawOverlayLegend(dc, pane, update);
            const OverlaySlotSettings* paneSlots = PaneSlots(pane);
            for (int n = 0; n < kOverlaySlots; ++n) {
                const OverlayState& overlay = m_Overlays[pane][n];
                if (paneSlots[n].Shown)
                    DrawPointTrace(dc, pane, update, overlay.points.data(), overlay.count, paneSlots[n].Color, n);
            }
            DrawMarkers(dc, pane, update);
            DrawRmsLevel(dc, pane, update);
        }
    }
    // This stands outside the test above, so the watermark is drawn even when there is no spectrum
    // yet.
    DrawWatermark(dc, m_WatermarkRect, update);
}

// ---- live redraw

void TSpectraPlot::RedrawPlot(float time) {
    // Nothing is drawn here. The call is dropped when a setting is missing or AcceptRedrawTime
    // refuses the time; otherwise the data view's values are marked out of date and a live draw is
    // requested, which DrawLive carries out.
    if (!m_PSpectrum || !m_POptions || !m_PScaling || !m_PFftSettings) return;
    const SpectrumPlotSettings& o = *m_POptions;
    if (!AcceptRedrawTime(o.IntervalFlag != 0, o.IntervalSecs, time)) return;
    if (m_PDataView) m_PDataView->InvalidateValues();
    // The traces are drawn once a display frame, from the newest spectrum.
    RequestLiveDraw();
}

void TSpectraPlot::DrawLive() {
    // Draws first and reports afterwards: DrawLiveUpdate leaves notes in m_PaneBackgrounds and in
    // the meterDrawn flags about what it changed, and the loop below turns them into touched
    // rectangles. A change drawn without such a note would not be reported here.
    if (!m_PSpectrum || !m_POptions || !m_PScaling || !m_PFftSettings) return;
    const SpectrumPlotSettings& o = *m_POptions;
    platform::PlotWindow* window = Window();
    if (m_PointCapacity == 0 || !window || window->OuterWindow()->isMinimized()) return;
    WindowCanvas dc(*this);
    if (!dc) return;
    DrawLiveUpdate(*dc);
    // What a live redraw touches: the panes, or the strips of them it changed, and the meter
    // beside them.
    for (int pane = 0; pane < m_PaneCount; ++pane) {
        const PaneBackground& kept = m_PaneBackgrounds[pane];
        if (!kept.changedInStrips) {
            dc.Touched(PaneRect(pane));
        } else {
            // Neighbouring runs go to the screen as one rectangle where that copies few pixels
            // more: each rectangle costs a region step, a copy and a request to the window
            // system of its own.
            constexpr long kRectangleCost = 8192;  // in pixels copied
            auto area = [](const PixelRect& r) { return long(r.Width()) * r.Height(); };
            // pending collects runs until joining the next one costs too much. It is still empty
            // at the first run, and stays empty if no strip changed, so TouchedApart has to accept
            // an empty rectangle.
            PixelRect pending;
            ForEachStripRun(PaneRect(pane), kept.changedTop, kept.changedBottom, [&](const PixelRect& r) {
                const PixelRect joined{std::min(pending.left, r.left), std::min(pending.top, r.top),
                                       std::max(pending.right, r.right), std::max(pending.bottom, r.bottom)};
                // Two neighbouring runs 32 wide, rows 100 to 200 and 150 to 250, have 3200 pixels
                // each; joined they make 64 by 150, or 9600, below 3200 + 3200 + 8192, so they go
                // as one. With rows 0 to 100 and 500 to 600 the joined area is 38400, and they
                // stay apart.
                if (!pending.IsEmpty() && area(joined) <= area(pending) + area(r) + kRectangleCost) {
                    pending = joined;
                    return;
                }
                dc.TouchedApart(pending);
                pending = r;
            });
            dc.TouchedApart(pending);
        }
        // meterDrawn is set when a row or a tick was really painted, so a meter that did not
        // change costs no copy.
        if (o.ShowPowerMeter && m_Traces[pane].meterDrawn) dc.Touched(PowerMeterRect(pane));
    }
    if (m_bShowLogo && !m_bLogoHidden) dc.TouchedApart(m_WatermarkRect);
    // A steady signal often leaves every pixel as it was: then nothing goes to the screen.
    dc.ShowsOnlyTouched();
}

// Takes one of three ways: for paper it computes without drawing, octave bars go to
// RedrawTracesFull, and line traces are erased and redrawn pane by pane. For lines there are again
// three degrees, from cheapest to dearest: only around moved segments, over a kept picture of the
// background, or by painting the old trace in the background colour.
void TSpectraPlot::DrawLiveUpdate(Canvas& dc) {
    const SpectrumPlotSettings& o = *m_POptions;
    // DrawLive reads these flags after the update, so they are cleared before any way out; a stale
    // one would report strips from an earlier redraw.
    for (PaneBackground& kept : m_PaneBackgrounds) kept.changedInStrips = kept.changedAroundSegments = false;
    for (PaneTraces& t : m_Traces) t.meterDrawn = false;
    if (m_bPrinting) {
        // On paper only the points and the meter's heights are needed; the paint draws them.
        for (int pane = 0; pane < m_PaneCount; ++pane) {
            // The points built now belong to the page. Clearing this keeps the next screen redraw
            // off the segment comparison, which relies on the screen holding the previous traces.
            m_PaneBackgrounds[pane].holdsPreviousTraces = false;
            BuildPanePoints(pane);
            UpdatePowerMeter(dc, pane);
        }
        return;
    }
    if (o.PlotType == kBarGraph && m_PScaling->FreqScaleType == kFreqScaleOctave) {
        for (PaneBackground& kept : m_PaneBackgrounds) kept.holdsPreviousTraces = false;
        RedrawTracesFull(dc);
        RepaintUnderLogo(dc);
        return;
    }
    const bool peak = o.PeakHold != 0;
    for (int pane = 0; pane < m_PaneCount; ++pane) {
        PaneBackground& kept = m_PaneBackgrounds[pane];
        // Asked before the points are rebuilt, but it depends on tracking and the logo alone, not
        // on the points.
        const bool restore = MayRestorePaneBackground(pane);
        if (!PaneSpectrum(pane)) continue;
        BuildPanePoints(pane);
        const PixelRect rect = PaneRect(pane);
        PaneTraces& t = m_Traces[pane];
        if (restore && MayRedrawAroundSegments(pane)) {
            // A steady signal moves few points, often none: only the strips around the moved
            // segments are drawn again.
            kept.changedInStrips = kept.changedAroundSegments = true;
            // When no point moved, the pane is left alone, and its changed strips stay empty so
            // DrawLive reports nothing for it. The RMS readout and the meter are still brought up
            // to date, since the total power can change without moving a point by a pixel.
            if (!NoteChangedSegments(pane)) {
                if (o.ShowRMSLevel) InvalidateRmsLevel(pane);
                UpdatePowerMeter(dc, pane);
                continue;
            }
            StartPaneRedraw(dc, pane, true);
            // The strips get their background and grid back, then both traces are drawn in full.
            // Outside the strips this repeats the pixels already there, because
            // MayRedrawAroundSegments has made sure that colours and widths are the same.
            CopyBackStrips(dc, pane, kept.changedTop, kept.changedBottom);
            if (peak) DrawPointTrace(dc, pane, rect, t.peak.data(), t.peakCount, o.PeakColor, -2);
            DrawPointTrace(dc, pane, rect, t.live.data(), t.liveCount, o.LineColor, -1);
            FinishPaneRedraw(dc, pane);
            NotePaneHoldsTraces(pane);
            continue;
        }
        if (restore) NoteRedrawDamage(pane);  // before the markers are erased and forgotten
        StartPaneRedraw(dc, pane, true);
        if (restore) {
            // False means the whole pane was painted afresh, and DrawLive then reports the full
            // rectangle instead of strips.
            kept.changedInStrips = RestorePaneBackground(dc, pane);
        } else {
            // Without a kept picture, the old traces are erased by drawing them again in the
            // background colour. That also cuts through the grid lines, so the grid has to follow
            // before the new traces go on.
            if (peak) DrawPointTrace(dc, pane, rect, t.previousPeak.data(), t.previousPeakCount, o.BackgroundColor, -2);
            DrawPointTrace(dc, pane, rect, t.previousLive.data(), t.previousLiveCount, o.BackgroundColor, -1);
            DrawVerticalGrid(dc, pane, rect);
            DrawHorizontalGrid(dc, pane, rect);
        }
        if (peak) DrawPointTrace(dc, pane, rect, t.peak.data(), t.peakCount, o.PeakColor, -2);
        DrawPointTrace(dc, pane, rect, t.live.data(), t.liveCount, o.LineColor, -1);
        FinishPaneRedraw(dc, pane);
        if (restore)
            NotePaneHoldsTraces(pane);
        else
            kept.holdsPreviousTraces = false;
    }
    // The order matters: NoteChangedStrips measures the reach of the previous traces, which must
    // by now be the ones just drawn, and it sets damageNoted, which KeepAsPrevious clears. Panes
    // redrawn around segments already have their changed strips and are passed over.
    for (PaneTraces& t : m_Traces) KeepAsPrevious(t);
    for (int pane = 0; pane < m_PaneCount; ++pane)
        if (m_PaneBackgrounds[pane].changedInStrips && !m_PaneBackgrounds[pane].changedAroundSegments)
            NoteChangedStrips(pane);
    RepaintUnderLogo(dc);
}

// Opens a Save and a clip to the pane that FinishPaneRedraw closes, so the two must be called as a
// pair. Line traces have their markers painted over at once; with bars the marker areas are
// invalidated instead, as the plain background colour would leave holes in the bars.
void TSpectraPlot::StartPaneRedraw(Canvas& dc, int pane, bool eraseMarkers) {
    dc.Save();
    dc.IntersectClipRect(PaneRect(pane));
    if (eraseMarkers)
        EraseMarkers(dc, pane);
    else
        InvalidateMarkers(pane);
}

// Records how the traces now on the screen were drawn. MayRedrawAroundSegments compares these with
// the current options: after a change of line colour, for example, even points that stayed put
// need new pixels, and the segment comparison would miss them.
void TSpectraPlot::NotePaneHoldsTraces(int pane) {
    const SpectrumPlotSettings& o = *m_POptions;
    PaneBackground& kept = m_PaneBackgrounds[pane];
    kept.holdsPreviousTraces = true;
    kept.lineColour = o.LineColor;
    kept.peakColour = o.PeakColor;
    kept.thickLine = o.DrawThickSpectrum != 0;
    kept.thickPeak = o.DrawThickPeakHold != 0;
    kept.markersDrawn = MarkersOn();
}

// Allows the cheapest redraw when the screen surely shows the previous traces in today's style
// over a background that still holds. Equal counts are required because NoteChangedSegments
// compares point by point under one index. Markers, whether on now or at the last drawing, rule it
// out.
bool TSpectraPlot::MayRedrawAroundSegments(int pane) const {
    const SpectrumPlotSettings& o = *m_POptions;
    const PaneBackground& kept = m_PaneBackgrounds[pane];
    const PaneTraces& t = m_Traces[pane];
    if (!kept.holdsPreviousTraces || kept.lineColour != o.LineColor || kept.peakColour != o.PeakColor ||
        kept.thickLine != (o.DrawThickSpectrum != 0) || kept.thickPeak != (o.DrawThickPeakHold != 0) ||
        kept.markersDrawn != 0 || MarkersOn() != 0 || t.liveCount != t.previousLiveCount ||
        t.peakCount != t.previousPeakCount || !KeptBackgroundHolds(pane))
        return false;
    // A shown overlay rules it out as well: a pane in which no trace point moved is not drawn at
    // all, and a changed overlay curve would then not appear.
    const OverlaySlotSettings* paneSlots = PaneSlots(pane);
    return std::none_of(paneSlots, paneSlots + kOverlaySlots,
                        [](const OverlaySlotSettings& slot) { return slot.Shown; });
}

// Collects the strips touched by segments that moved, at both their old and their new place, and
// returns whether there were any. A segment counts as still when both its ends are. If point 5
// alone moved, segments 4 and 5 are added, since both end there.
bool TSpectraPlot::NoteChangedSegments(int pane) {
    PaneBackground& kept = m_PaneBackgrounds[pane];
    const PixelRect rect = PaneRect(pane);
    const int strips = RestoreStripCount(rect);
    // The largest int as top and the smallest as bottom mean an empty strip: the first rectangle
    // added replaces both by min and max, and ForEachStripRun skips strips whose top is not above
    // their bottom.
    kept.changedTop.assign(std::size_t(strips), std::numeric_limits<int>::max());
    kept.changedBottom.assign(std::size_t(strips), std::numeric_limits<int>::min());
    bool moved = false;
    auto addMoved = [&](const std::vector<QPoint>& now, const std::vector<QPoint>& before, int count) {
        for (int i = 0; i < count; ++i) {
            if (now[std::size_t(i)] == before[std::size_t(i)] &&
                (i + 1 == count || now[std::size_t(i + 1)] == before[std::size_t(i + 1)]))
                continue;
            AddToStrips(rect, kept.changedTop, kept.changedBottom, SegmentReach(before, count, i));
            AddToStrips(rect, kept.changedTop, kept.changedBottom, SegmentReach(now, count, i));
            moved = true;
        }
    };
    const PaneTraces& t = m_Traces[pane];
    addMoved(t.live, t.previousLive, t.liveCount);
    addMoved(t.peak, t.previousPeak, t.peakCount);
    return moved;
}

// Overlays and markers belong inside the pane's clip, so they come before Restore, which undoes
// StartPaneRedraw's Save. The RMS readout and the meter lie outside the pane; under the clip the
// meter's fills would be cut away.
void TSpectraPlot::FinishPaneRedraw(Canvas& dc, int pane) {
    const SpectrumPlotSettings& o = *m_POptions;
    const PixelRect rect = PaneRect(pane);
    const OverlaySlotSettings* paneSlots = PaneSlots(pane);
    for (int n = 0; n < kOverlaySlots; ++n) {
        const OverlayState& overlay = m_Overlays[pane][n];
        if (paneSlots[n].Shown)
            DrawPointTrace(dc, pane, rect, overlay.points.data(), overlay.count, paneSlots[n].Color, n);
    }
    DrawMarkers(dc, pane, rect);
    dc.Restore();
    if (o.ShowRMSLevel) InvalidateRmsLevel(pane);
    UpdatePowerMeter(dc, pane);
}

// Refuses the kept picture while m_bTracking is set, and where the watermark overlaps the pane.
// DrawLiveUpdate then falls back to erasing the old traces with the background colour.
bool TSpectraPlot::MayRestorePaneBackground(int pane) const {
    if (m_bTracking) return false;
    return !m_bShowLogo || !m_WatermarkRect.Intersects(PaneRect(pane));
}

// Walks the strips from left to right and hands visit one rectangle per run of neighbours with
// equal rows. Strips with rows 100-200, 100-200 and 120-200 give two rectangles, the first two
// strips wide. Rows are cut to the pane, empty strips are skipped, and the last strip ends at the
// pane's right edge even if it is narrower.
template <typename Visit>
void TSpectraPlot::ForEachStripRun(const PixelRect& rect, const std::vector<int>& top, const std::vector<int>& bottom,
                                   Visit visit) {
    const int strips = int(top.size());
    for (int s = 0; s < strips;) {
        const int rowsTop = std::max(top[std::size_t(s)], rect.top);
        const int rowsBottom = std::min(bottom[std::size_t(s)], rect.bottom);
        int end = s + 1;
        while (end < strips && top[std::size_t(end)] == top[std::size_t(s)] &&
               bottom[std::size_t(end)] == bottom[std::size_t(s)])
            ++end;
        const int left = rect.left + s * kRestoreStripWidth;
        const int right = std::min(rect.left + end * kRestoreStripWidth, rect.right);
        if (rowsTop < rowsBottom) visit(PixelRect{left, rowsTop, right, rowsBottom});
        s = end;
    }
}

// Tells whether the kept picture still equals what background and grid would look like now.
// Everything those are drawn from is compared: rectangle, colours, grid switches and tick
// positions. A new setting that alters the grid must be added here and stored in
// RestorePaneBackground, or an outdated grid would be copied back.
bool TSpectraPlot::KeptBackgroundHolds(int pane) const {
    const SpectrumPlotSettings& o = *m_POptions;
    const PixelRect rect = PaneRect(pane);
    const std::vector<AxisLabel>& rows =
        IsCoherencePane(*m_PFftSettings, pane) ? m_Scales.CoherenceTicks : m_Scales.AmplitudeTicks;
    auto samePositions = [](const std::vector<int>& kept, const std::vector<AxisLabel>& ticks) {
        // Given both ends of both ranges, std::equal also fails on a different number of ticks.
        return std::equal(kept.begin(), kept.end(), ticks.begin(), ticks.end(),
                          [](int position, const AxisLabel& tick) { return position == tick.Position; });
    };
    const PaneBackground& kept = m_PaneBackgrounds[pane];
    return !kept.picture.isNull() && kept.rect == rect && kept.background == o.BackgroundColor &&
           kept.grid == o.GridColor && kept.gridX == (o.GridXEnabled != 0) && kept.gridY == (o.GridYEnabled != 0) &&
           samePositions(kept.columns, m_Scales.FrequencyTicks) && samePositions(kept.rows, rows) &&
           int(kept.damageTop.size()) == RestoreStripCount(rect);
}

// The kept picture has its own origin at the pane's top left corner, so the source rectangle is
// shifted. In a pane at (50, 20), the run 82 to 114 by 100 to 140 is read from 32 to 64 by 80 to
// 120.
void TSpectraPlot::CopyBackStrips(Canvas& dc, int pane, const std::vector<int>& top, const std::vector<int>& bottom) {
    const PixelRect rect = PaneRect(pane);
    const QImage& picture = m_PaneBackgrounds[pane].picture;
    // A run of strips with the same rows goes back in one copy.
    ForEachStripRun(rect, top, bottom, [&](const PixelRect& r) {
        dc.CopyFrom(picture, PixelRect{r.left - rect.left, r.top - rect.top, r.right - rect.left, r.bottom - rect.top},
                    r.left, r.top);
    });
}

// Returns true if copying strips was enough, false if the pane was painted whole and a new picture
// kept. NoteRedrawDamage must have run before, as the damage strips say what to copy back.
bool TSpectraPlot::RestorePaneBackground(Canvas& dc, int pane) {
    const SpectrumPlotSettings& o = *m_POptions;
    const PixelRect rect = PaneRect(pane);
    const std::vector<AxisLabel>& rows =
        IsCoherencePane(*m_PFftSettings, pane) ? m_Scales.CoherenceTicks : m_Scales.AmplitudeTicks;
    PaneBackground& kept = m_PaneBackgrounds[pane];
    if (KeptBackgroundHolds(pane)) {
        // Only the strips the last traces and markers reached.
        CopyBackStrips(dc, pane, kept.damageTop, kept.damageBottom);
        return true;
    }
    dc.FillRect(rect, o.BackgroundColor);
    DrawVerticalGrid(dc, pane, rect);
    DrawHorizontalGrid(dc, pane, rect);
    // The picture has to be taken here, after the grid and before any trace, or old curves would
    // come back with each restore.
    kept.picture = dc.CopyOut(rect);
    kept.rect = rect;
    kept.background = o.BackgroundColor;
    kept.grid = o.GridColor;
    kept.gridX = o.GridXEnabled != 0;
    kept.gridY = o.GridYEnabled != 0;
    kept.columns.clear();
    for (const AxisLabel& tick : m_Scales.FrequencyTicks) kept.columns.push_back(tick.Position);
    kept.rows.clear();
    for (const AxisLabel& tick : rows) kept.rows.push_back(tick.Position);
    return false;
}

int TSpectraPlot::RestoreStripCount(const PixelRect& rect) {
    // Rounds up, so a narrower rest at the right gets a strip of its own: with strips 32 wide, 100
    // pixels need 4. At least one strip is returned even for an empty pane, which keeps the index
    // range in AddToStrips valid.
    return std::max(1, (rect.Width() + kRestoreStripWidth - 1) / kRestoreStripWidth);
}

// One bit per marker, so that two states can be compared in one step: markers 0 and 2 on give 5.
// Without marker settings the result is 0.
unsigned TSpectraPlot::MarkersOn() const {
    unsigned on = 0;
    if (m_PMarkers)
        for (int n = 0; n < kMarkerCount; ++n)
            if (m_PMarkers->MarkerEnable[n]) on |= 1u << n;
    return on;
}

// Skips the search when the damage found at the end of the last redraw still applies. Drawing,
// erasing or invalidating a marker and taking over new previous points all clear damageNoted, so
// whatever moves something in these strips must do so too.
void TSpectraPlot::NoteRedrawDamage(int pane) {
    // A marker switched on or off since counts or stops counting where it was drawn.
    if (m_Traces[pane].damageNoted && m_PaneBackgrounds[pane].damageMarkers == MarkersOn()) return;
    FindRedrawDamage(pane);
}

// Starts from empty strips and adds the reach of each segment of the previous traces and of each
// marker that is enabled and drawn. It reads the previous points, not the live ones, so its result
// depends on whether KeepAsPrevious has run.
void TSpectraPlot::FindRedrawDamage(int pane) {
    PaneBackground& kept = m_PaneBackgrounds[pane];
    kept.damageMarkers = MarkersOn();
    const PixelRect rect = PaneRect(pane);
    const int strips = RestoreStripCount(rect);
    kept.damageTop.assign(std::size_t(strips), std::numeric_limits<int>::max());
    kept.damageBottom.assign(std::size_t(strips), std::numeric_limits<int>::min());
    auto add = [&](const PixelRect& r) { AddToStrips(rect, kept.damageTop, kept.damageBottom, r); };
    auto addTrace = [&](const std::vector<QPoint>& points, int count) {
        for (int i = 0; i < count; ++i) add(SegmentReach(points, count, i));
    };
    const PaneTraces& t = m_Traces[pane];
    addTrace(t.previousLive, t.previousLiveCount);
    addTrace(t.previousPeak, t.previousPeakCount);
    // The markers as EraseMarkers covers them, with a pixel to spare.
    if (m_PMarkers) {
        const int spill = MarkerPenSpill(m_POptions->DrawThickMarkers != 0) + 1;
        for (int n = 0; n < kMarkerCount; ++n) {
            const MarkerState& state = m_MarkerStates[pane][n];
            if (!m_PMarkers->MarkerEnable[n] || !state.drawn) continue;
            const int x = state.tip.x();
            const int y = state.tip.y();
            // For a thin pen spill is 1, and a tip at (100, 200) gives 95 to 106 by 178 to 203,
            // around an arrow that covers 97 to 103 by 180 to 200.
            add(PixelRect{x - 4 - spill, y - 21 - spill, x + 5 + spill, y + 2 + spill});
            if (!state.label.IsEmpty()) add(Grown(state.label, 2 + spill));
        }
    }
}

// Widens the rows of each strip that r touches. r.right is exclusive, hence the - 1. With strips
// 32 wide and a pane starting at 50, a rectangle from 80 to 120 touches strips 0 to 2. Columns
// beyond the pane are clamped to the end strips; rows are kept as given, and ForEachStripRun cuts
// them later.
void TSpectraPlot::AddToStrips(const PixelRect& pane, std::vector<int>& top, std::vector<int>& bottom,
                               const PixelRect& r) {
    const int strips = int(top.size());
    const int first = std::clamp((r.left - pane.left) / kRestoreStripWidth, 0, strips - 1);
    const int last = std::clamp((r.right - 1 - pane.left) / kRestoreStripWidth, 0, strips - 1);
    for (int s = first; s <= last; ++s) {
        top[std::size_t(s)] = std::min(top[std::size_t(s)], r.top);
        bottom[std::size_t(s)] = std::max(bottom[std::size_t(s)], r.bottom);
    }
}

// The box around the segment from point i to the next, with 3 pixels to spare for the pen's width.
// The last point has no next one and is boxed alone. From (10, 40) to (11, 60) the result is 7 to
// 15 by 37 to 64, right and bottom being exclusive.
PixelRect TSpectraPlot::SegmentReach(const std::vector<QPoint>& points, int count, int i) {
    constexpr int kReach = 3;
    const QPoint a = points[std::size_t(i)];
    const QPoint b = i + 1 < count ? points[std::size_t(i + 1)] : a;
    return PixelRect{std::min(a.x(), b.x()) - kReach, std::min(a.y(), b.y()) - kReach,
                     std::max(a.x(), b.x()) + kReach + 1, std::max(a.y(), b.y()) + kReach + 1};
}

void TSpectraPlot::NoteChangedStrips(int pane) {
    PaneBackground& kept = m_PaneBackgrounds[pane];
    // The damage strips still describe what was just restored, that is, where the old traces were.
    // They are set aside before FindRedrawDamage overwrites them with the reach of the new ones;
    // the union of both is what changed on the screen.
    kept.changedTop = kept.damageTop;
    kept.changedBottom = kept.damageBottom;
    // The traces just drawn are the next redraw's previous ones: what is found here serves it.
    FindRedrawDamage(pane);
    m_Traces[pane].damageNoted = true;
    for (std::size_t s = 0; s < kept.changedTop.size(); ++s) {
        kept.changedTop[s] = std::min(kept.changedTop[s], kept.damageTop[s]);
        kept.changedBottom[s] = std::max(kept.changedBottom[s], kept.damageBottom[s]);
    }
}

void TSpectraPlot::KeepAsPrevious(PaneTraces& t) {
    // Only the points in use: nothing reads past the counts.
    t.damageNoted = false;
    // The points are copied, not swapped, because PaintPlot goes on drawing from live and peak
    // until the next build.
    std::copy_n(t.live.begin(), t.liveCount, t.previousLive.begin());
    std::copy_n(t.peak.begin(), t.peakCount, t.previousPeak.begin());
    t.previousLiveCount = t.liveCount;
    t.previousPeakCount = t.peakCount;
}

void TSpectraPlot::RedrawTracesFull(Canvas& dc) {
    // Bars are updated without blanking the pane: just the part by which a bar shrank is filled,
    // then the new bars are drawn over the rest. This needs the previous points, so KeepAsPrevious
    // comes last for each pane.
    const SpectrumPlotSettings& o = *m_POptions;
    const bool peak = o.PeakHold != 0;
    for (int pane = 0; pane < m_PaneCount; ++pane) {
        if (!PaneSpectrum(pane)) continue;
        StartPaneRedraw(dc, pane, false);
        BuildPanePoints(pane);
        const PixelRect rect = PaneRect(pane);
        PaneTraces& t = m_Traces[pane];
        // Where an old bar stood above the new one, what now shows there.
        auto removeExcess = [&](const std::vector<QPoint>& before, int beforeCount, const std::vector<QPoint>& after,
                                int afterCount, uint32_t colour) {
            for (int k = 0; k < BarCount(beforeCount); ++k) {
                const PixelRect old = BarRect(before.data(), beforeCount, k);
                const PixelRect now = BarRect(after.data(), afterCount, k);
                // Rows count downwards. An old bar from row 100 and a new one from row 140 leave
                // rows 100 to 140 to be filled; a bar that grew leaves nothing. If the new bar is
                // empty, the old one is filled over its full height.
                const int newTop = now.IsEmpty() ? old.bottom : now.top;
                if (old.top < newTop) dc.FillRect(PixelRect{old.left, old.top, old.right, newTop}, colour);
            }
        };
        if (peak) {
            // Where the live bar sank, the peak bar behind it comes into view, so that part takes
            // the peak colour. The part above a lowered peak bar is cleared second, so the
            // background wins where the two overlap.
            removeExcess(t.previousLive, t.previousLiveCount, t.live, t.liveCount, o.PeakColor);
            removeExcess(t.previousPeak, t.previousPeakCount, t.peak, t.peakCount, o.BackgroundColor);
            DrawPointTrace(dc, pane, rect, t.peak.data(), t.peakCount, o.PeakColor, -2);
        } else {
            removeExcess(t.previousLive, t.previousLiveCount, t.live, t.liveCount, o.BackgroundColor);
        }
        DrawPointTrace(dc, pane, rect, t.live.data(), t.liveCount, o.LineColor, -1);
        // The bars have covered the grid, so it is drawn again on top of them, as in PaintPlot.
        DrawVerticalGrid(dc, pane, rect);
        DrawHorizontalGrid(dc, pane, rect);
        FinishPaneRedraw(dc, pane);
        KeepAsPrevious(t);
    }
}

// ---- grid and axes

void TSpectraPlot::DrawVerticalGrid(Canvas& dc, int pane, const PixelRect& update) {
    const PixelRect rect = PaneRect(pane);
    if (!m_POptions->GridXEnabled || (!m_bPrinting && !rect.Intersects(update))) return;
    dc.Save();
    dc.SetDrawMode(platform::DrawMode::Copy);
    dc.SetPen(platform::Pen{m_bPrinting ? kPrintedGrid : m_POptions->GridColor, 1, platform::PenStyle::Solid});
    // Tick positions are offsets from the pane's edge, which lets one list serve both panes.
    for (const AxisLabel& tick : m_Scales.FrequencyTicks)
        Line(dc, rect.left + tick.Position, rect.top, rect.left + tick.Position, rect.bottom);
    dc.Restore();
}

void TSpectraPlot::DrawHorizontalGrid(Canvas& dc, int pane, const PixelRect& update) {
    const PixelRect rect = PaneRect(pane);
    if (!m_POptions->GridYEnabled || (!m_bPrinting && !rect.Intersects(update))) return;
    // A coherence pane has its own value range and therefore its own ticks; DrawAmplitudeAxis and
    // the kept background choose the same way, and the three must agree for labels and lines to
    // meet.
    const auto& ticks = IsCoherencePane(*m_PFftSettings, pane) ? m_Scales.CoherenceTicks : m_Scales.AmplitudeTicks;
    dc.Save();
    dc.SetDrawMode(platform::DrawMode::Copy);
    dc.SetPen(platform::Pen{m_bPrinting ? kPrintedGrid : m_POptions->GridColor, 1, platform::PenStyle::Solid});
    for (const AxisLabel& tick : ticks)
        Line(dc, rect.left, rect.top + tick.Position, rect.right, rect.top + tick.Position);
    dc.Restore();
}

// An empty title stands for a missing spectrum. DrawAmplitudeAxis also compares the titles of the
// two panes to decide whether they can share one.
std::string TSpectraPlot::AmplitudeTitle(int pane) const {
    if (IsCoherencePane(*m_PFftSettings, pane)) return "Coherence";
    const TSpectralData* s = PaneSpectrum(pane);
    return s ? s->GetUnitsLabel(false) : std::string();
}

void TSpectraPlot::DrawAmplitudeAxis(Canvas& dc, int pane, const PixelRect& update) {
    const PixelRect rect = PaneRect(pane);
    // The tested area reaches one text height above and below the pane because the labels of the
    // end ticks are centred on their ticks and stick out.
    if (!m_bPrinting &&
        !PixelRect{0, rect.top - m_ReadoutFontHeight, rect.left, rect.bottom + m_ReadoutFontHeight}.Intersects(update))
        return;
    const bool coherence = IsCoherencePane(*m_PFftSettings, pane);
    const std::vector<AxisLabel>& ticks = coherence ? m_Scales.CoherenceTicks : m_Scales.AmplitudeTicks;
    dc.Save();
    dc.SetDrawMode(platform::DrawMode::Copy);
    dc.SetTextColour(m_bPrinting ? kBlackColour : platform::SystemColour(platform::SystemColourRole::ButtonText));
    dc.SetBackTransparent(true);
    dc.SetFont(m_ReadoutFont);
    const int labelX = rect.left - (m_bPrinting ? PaperX(dc, 80) : 6);
    const int titleX = AxisTitleX(dc, rect.left, labelX, ticks);
    const std::string unit = AmplitudeTitle(pane);
    if (m_bPrinting) {
        platform::FontSpec rotated = m_ReadoutFont;
        rotated.escapement = 900;
        dc.SetFont(rotated);
        dc.SetTextAlign(platform::TextHAlign::Center, platform::TextVAlign::Top);
        dc.TextOut(titleX, (rect.top + rect.bottom) / 2 + 6, unit);
    } else {
        // A short window leaves a pane less room than its title needs. The title may reach into
        // the margins, from under the strip's toggle button to the window's bottom; two panes
        // of one unit share one title over both, two units part at the middle of the gap.
        const PixelRect client = GetClientRect();
        int low = m_ControlStripHeight + kStripToggleClearance;
        int high = client.bottom;
        int centre = (rect.top + rect.bottom) / 2 + 6;
        bool drawn = true;
        if (m_PaneCount == 2) {
            // With the upper pane ending at 200 and the lower starting at 240 the split is at 220:
            // the upper title may run down to it and the lower title up to it, so they cannot
            // overlap.
            const int split = (m_UpperPaneRect.bottom + m_LowerPaneRect.top) / 2;
            if (AmplitudeTitle(0) == AmplitudeTitle(1)) {
                centre = (m_PlotArea.top + m_PlotArea.bottom) / 2 + 6;
                drawn = pane == 0;  // the lower pane's is the upper pane's
            } else if (pane == 0) {
                high = split;
            } else {
                low = split;
            }
        }
        if (drawn) DrawTurnedTitle(dc, m_ReadoutFont, titleX, centre, low, high, unit);
    }
    // The title may have left a turned font selected, so the upright one is set again for the
    // labels.
    dc.SetFont(m_ReadoutFont);
    dc.SetPen(platform::Pen{kBlackColour, 1, platform::PenStyle::Solid});
    dc.SetTextAlign(platform::TextHAlign::Right, platform::TextVAlign::Top);
    for (const AxisLabel& tick : ticks) {
        const int y = rect.top + tick.Position;
        Line(dc, rect.left - 3, y, rect.left, y);
        if (!tick.Text.empty()) dc.TextOut(labelX, y - m_ReadoutFontHeight / 2, tick.Text);
    }
    dc.Restore();
}

void TSpectraPlot::DrawFrequencyAxis(Canvas& dc, int pane, const PixelRect& update) {
    const PixelRect rect = PaneRect(pane);
    const PixelRect client = GetClientRect();
    // On the screen the scroll bar may sit right under the pane; the axis starts below it.
    const int line = rect.bottom + GetScrollBarHeight();
    if (!m_bPrinting &&
        !PixelRect{0, rect.bottom, std::max(client.right, rect.right + m_RightMargin), client.bottom}.Intersects(
            update))
        return;
    dc.Save();
    dc.SetDrawMode(platform::DrawMode::Copy);
    dc.SetTextColour(m_bPrinting ? kBlackColour : platform::SystemColour(platform::SystemColourRole::ButtonText));
    dc.SetBackTransparent(true);
    dc.SetFont(m_ReadoutFont);
    dc.SetPen(platform::Pen{kBlackColour, 1, platform::PenStyle::Solid});
    dc.SetTextAlign(platform::TextHAlign::Center, platform::TextVAlign::Top);
    // A label at the pane's right end stays under the pane: centred there it would run into
    // what stands right of it (the power meter's weighting). Moved left, it may reach the label
    // before it, which then gives way.
    auto labelCentre = [&](const AxisLabel& tick) {
        // With the pane ending at 500, a label 40 wide is centred no further right than 480.
        return std::min(rect.left + tick.Position, rect.right - dc.TextExtent(tick.Text).width / 2);
    };
    const AxisLabel* last = nullptr;
    for (const AxisLabel& tick : m_Scales.FrequencyTicks)
        if (!tick.Text.empty()) last = &tick;
    // The last labelled tick is found ahead of the drawing because it takes priority over its
    // neighbours. With its left edge at 460, a label 41 wide centred at 430 ends at 453 with its
    // gap and is drawn; centred at 440 it would reach 463 and is left out. Its tick line is drawn
    // in either case.
    const int lastLeft = last ? labelCentre(*last) - dc.TextExtent(last->Text).width / 2 : INT_MAX;
    for (const AxisLabel& tick : m_Scales.FrequencyTicks) {
        const int x = rect.left + tick.Position;
        Line(dc, x, line, x, line + 3);
        if (tick.Text.empty()) continue;
        const int labelX = labelCentre(tick);
        if (&tick != last && labelX + (dc.TextExtent(tick.Text).width + 1) / 2 + 2 > lastLeft) continue;
        dc.TextOut(labelX, line + (m_bPrinting ? PaperY(dc, 20) : 3), tick.Text);
    }
    const char* title = m_QuefrencyMode ? "Quefrency (msec)" : "Frequency (Hz)";
    if (m_bPrinting)
        dc.TextOut((rect.left + rect.right) / 2, line + m_ReadoutFontHeight + PaperY(dc, 50), title);
    else
        dc.TextOut(client.right / 2, client.bottom - m_ReadoutFontHeight, title);
    dc.Restore();
}

// ---- title and RMS readout

void TSpectraPlot::DrawPaneTitle(Canvas& dc, int pane, const PixelRect& update) {
    const PixelRect rect = PaneRect(pane);
    const TSpectralData* s = PaneSpectrum(pane);
    // The title stands above the pane, so an update that starts at or below the pane's top cannot
    // touch it.
    if (!s || (!m_bPrinting && update.top >= rect.top)) return;
    if (m_bPrinting) {
        const std::string print = platform::IniFile(ProgramIniPath()).ReadString("FileIO", "PrintPlotTitle", "TRUE");
        // Only the word FALSE, in any case, suppresses the printed title; a missing entry reads as
        // TRUE.
        if (strcasecmp(print.c_str(), "FALSE") == 0) return;
    }
    const SpectrumPlotSettings& o = *m_POptions;
    const ScalingSettings& sc = *m_PScaling;
    const int y = rect.top - m_ReadoutFontHeight - 3;
    dc.Save();
    dc.SetFont(m_ReadoutFont);
    dc.SetTextColour(m_bPrinting ? kBlackColour : platform::SystemColour(platform::SystemColourRole::ButtonText));
    dc.SetBackTransparent(true);
    // Up to three texts share this row: the RMS readout at the left, the density label at the
    // right, and the name in what is free. The name is centred with neither or both of the others,
    // goes right beside the readout alone, and left beside the density label alone.
    platform::TextHAlign titleAlign = o.ShowRMSLevel ? platform::TextHAlign::Right : platform::TextHAlign::Center;
    if (sc.SpectralDensityFlag) {
        const bool db = sc.AmpScaleType == kAmpScaleDb;
        // Type 1 is an amplitude per root hertz and so takes 20*Log; the other is its square, a
        // power per hertz, and takes 10*Log. Both give the same number of decibels.
        const char* label = sc.SpectralDensityType == 1 ? (db ? "PSD: 20*Log(Units/Sqrt(Hz))" : "PSD: Units/Sqrt(Hz)")
                                                        : (db ? "PSD: 10*Log(Units^2/Hz)" : "PSD: Units^2/Hz");
        dc.SetTextAlign(platform::TextHAlign::Right, platform::TextVAlign::Top);
        dc.TextOut(rect.right, y, label);
        titleAlign = o.ShowRMSLevel ? platform::TextHAlign::Center : platform::TextHAlign::Left;
    }
    dc.SetTextAlign(titleAlign, platform::TextVAlign::Top);
    const int x = titleAlign == platform::TextHAlign::Left    ? rect.left
                  : titleAlign == platform::TextHAlign::Right ? rect.right
                                                              : (rect.left + rect.right) / 2;
    dc.TextOut(x, y, s->m_Name);
    dc.Restore();
}

void TSpectraPlot::DrawRmsLevel(Canvas& dc, int pane, const PixelRect& update) {
    const PixelRect rect = PaneRect(pane);
    const TSpectralData* s = PaneSpectrum(pane);
    const SpectrumPlotSettings& o = *m_POptions;
    if (!s || !o.ShowRMSLevel || (!m_bPrinting && update.top >= rect.top)) return;
    const unsigned weighting = m_PScaling->StandardWeighting;
    // The power is summed over the visible bins, so the readout follows the span on display. The
    // text comes out like "Pwr A =-12.34 (-10.00 Peak Hold)", the bracket appearing with peak hold
    // on.
    const float live = s->GetTotalPower(m_FirstVisible, m_LastVisible, m_PScaling->AmpScaleType, int(weighting), false);
    std::string text;
    if (o.PeakHold != 0) {
        const float held = s->GetPeakHoldTotalPower(m_FirstVisible, m_LastVisible, int(weighting));
        text = std::string(WeightingName(weighting)) + Printf(" =%1.2f (%1.2f Peak Hold)", live, held);
    } else {
        text = std::string(WeightingName(weighting)) + Printf(" =%1.2f", live);
    }
    dc.Save();
    dc.SetFont(m_ReadoutFont);
    dc.SetTextColour(m_bPrinting ? kBlackColour : platform::SystemColour(platform::SystemColourRole::ButtonText));
    dc.SetBackTransparent(true);
    dc.SetTextAlign(platform::TextHAlign::Left, platform::TextVAlign::Top);
    dc.TextOut(rect.left, rect.top - m_ReadoutFontHeight - 3, text);
    dc.Restore();
}

void TSpectraPlot::InvalidateRmsLevel(int pane) {
    const PixelRect rect = PaneRect(pane);
    const int y = rect.top - m_ReadoutFontHeight - 3;
    // A live redraw does not draw the readout itself but asks for a paint of its row. The
    // rectangle ends 3 pixels above the pane, so that paint passes DrawRmsLevel's test without
    // drawing the traces again.
    InvalidateRect(PixelRect{rect.left + 20, y, (rect.left + rect.right) / 2, y + m_ReadoutFontHeight}, true);
}

// ---- power meter

PixelRect TSpectraPlot::PowerMeterRect(int pane) const {
    const PixelRect rect = PaneRect(pane);
    // The column is 20 pixels wide on the screen, 10 right of the pane. On paper both edges move
    // with the resolution: at 300 dpi it runs from 47 to 105 right of the pane.
    if (!m_bPrinting) return PixelRect{rect.right + 10, rect.top, rect.right + 30, rect.bottom};
    const int px = m_PrintDpiX;
    return PixelRect{rect.right + 10 + px / 8, rect.top, rect.right + 30 + px / 4, rect.bottom};
}

void TSpectraPlot::DrawPowerMeterScale(Canvas& dc, int pane, const PixelRect& update) {
    const SpectrumPlotSettings& o = *m_POptions;
    if (!o.ShowPowerMeter) return;
    const PixelRect rect = PaneRect(pane);
    const PixelRect meter = PowerMeterRect(pane);
    const int scrollBar = GetScrollBarHeight();
    if (!m_bPrinting &&
        !PixelRect{rect.right, rect.top - m_ReadoutFontHeight, rect.right + m_RightMargin, rect.bottom + scrollBar + 40}
             .Intersects(update))
        return;
    PixelRect frame = meter;
    frame.bottom += scrollBar;
    DrawPaneFrame(dc, Grown(frame, 1));
    dc.Save();
    dc.SetDrawMode(platform::DrawMode::Copy);
    dc.SetFont(m_ReadoutFont);
    dc.SetTextColour(m_bPrinting ? kBlackColour : platform::SystemColour(platform::SystemColourRole::ButtonText));
    dc.SetBackTransparent(true);
    dc.SetPen(platform::Pen{kBlackColour, 1, platform::PenStyle::Solid});
    dc.SetTextAlign(platform::TextHAlign::Left, platform::TextVAlign::Top);
    const int labelX = meter.right + (m_bPrinting ? PaperX(dc, 60) : 6);
    // The amplitude ticks are used in a coherence pane as well, since the meter shows total power;
    // UpdatePowerMeter builds its axis to match.
    for (const AxisLabel& tick : m_Scales.AmplitudeTicks) {
        const int y = meter.top + tick.Position;
        Line(dc, meter.right, y, meter.right + 3, y);
        if (!tick.Text.empty()) dc.TextOut(labelX, y - m_ReadoutFontHeight / 2, tick.Text);
    }
    dc.SetTextAlign(platform::TextHAlign::Center, platform::TextVAlign::Top);
    dc.TextOut((meter.left + meter.right) / 2, rect.bottom + scrollBar + (m_bPrinting ? PaperY(dc, 20) : 3),
               WeightingName(m_PScaling->TotalPowerWeighting));
    dc.Restore();
    // This clears the column, so DrawPowerMeter has to come after it.
    if (!m_bPrinting) dc.FillRect(meter, o.BackgroundColor);
}

void TSpectraPlot::DrawPowerMeter(Canvas& dc, int pane, const PixelRect& update) {
    const SpectrumPlotSettings& o = *m_POptions;
    const PixelRect meter = PowerMeterRect(pane);
    if (!o.ShowPowerMeter || (!m_bPrinting && !meter.Intersects(update))) return;
    const PaneTraces& t = m_Traces[pane];
    const int bottom = meter.bottom - 1;
    // On a monochrome printer filled bars would merge into one black block, so each is drawn as an
    // outline open at the bottom.
    auto bar = [&](int height, uint32_t colour) {
        const PixelRect r{meter.left + 2, bottom - height, meter.right - 2, bottom};
        if (m_bPrinting && !dc.IsColour()) {
            dc.SetPen(platform::Pen{kBlackColour, 1, platform::PenStyle::Solid});
            dc.MoveTo(r.left, r.bottom);
            dc.LineTo(r.left, r.top);
            dc.LineTo(r.right, r.top);
            dc.LineTo(r.right, r.bottom);
        } else {
            dc.FillRect(r, m_bPrinting ? OnPaper(dc, colour) : colour);
        }
    };
    dc.Save();
    dc.SetDrawMode(platform::DrawMode::Copy);
    // The stored peak is at least as high as the live value, so drawing it first leaves its excess
    // visible above the live bar.
    if (o.PeakHold != 0) bar(t.meterPeak, o.PeakColor);
    bar(t.meterLive, o.LineColor);
    dc.Restore();
    DrawMeterTicks(dc, pane);
}

bool TSpectraPlot::DrawMeterTicks(Canvas& dc, int pane) {
    const SpectrumPlotSettings& o = *m_POptions;
    const PixelRect meter = PowerMeterRect(pane);
    const OverlaySlotSettings* paneSlots = PaneSlots(pane);
    bool drew = false;
    dc.Save();
    dc.SetDrawMode(platform::DrawMode::Copy);
    for (int n = 0; n < kOverlaySlots; ++n) {
        const int tick = m_Overlays[pane][n].meterTick;
        // -999 marks a slot whose power is unknown or lies off the meter.
        if (!paneSlots[n].Shown || tick == -999) continue;
        const uint32_t colour = m_bPrinting ? OnPaper(dc, paneSlots[n].Color) : paneSlots[n].Color;
        dc.SetPen(platform::Pen{colour, o.DrawThickOverlays ? 2 : 1, platform::PenStyle::Solid});
        Line(dc, meter.left, meter.bottom - 1 - tick, meter.right, meter.bottom - 1 - tick);
        drew = true;
    }
    dc.Restore();
    return drew;
}

// Computes the new heights and, on the screen, repaints only the rows between the old and the new
// ones. Without an image to draw into, or when printing, the heights are just stored for
// DrawPowerMeter.
void TSpectraPlot::UpdatePowerMeter(Canvas& dc, int pane) {
    const SpectrumPlotSettings& o = *m_POptions;
    const TSpectralData* s = PaneSpectrum(pane);
    if (!s || !o.ShowPowerMeter) return;
    const PixelRect meter = PowerMeterRect(pane);
    const int height = meter.Height();
    const AmplitudeAxis axis = MakeAmplitudeAxis(AmplitudeScale(), m_PScaling->AmpScaleType, false);
    const bool peak = o.PeakHold != 0;
    const std::optional<double> live = ValueToHeight(axis, s->m_TotalPower, height);
    const std::optional<double> held = ValueToHeight(axis, peak ? s->m_HeldTotalPower : -999.9f, height);
    // The clamp below runs from 1 to height - 2, which needs a height of at least 3; with less,
    // its upper limit would fall under the lower one.
    if (!live || !held || height < 3) return;
    // NaN passes through std::clamp unchanged and cannot be converted to int, so it is turned into
    // the lowest height first.
    auto clamped = [&](double h) { return int(std::clamp(std::isnan(h) ? 1.0 : h, 1.0, double(height - 2))); };
    const int newLive = clamped(*live);
    // The held bar is lifted to the live one if it would be lower. With peak hold off, the low
    // placeholder passed above makes both equal.
    const int newPeak = std::max(clamped(*held), newLive);
    const OverlaySlotSettings* paneSlots = PaneSlots(pane);
    for (int n = 0; n < kOverlaySlots; ++n) {
        OverlayState& overlay = m_Overlays[pane][n];
        overlay.meterTick = -999;
        if (!paneSlots[n].Shown || overlay.totalPower <= TOverlayData::kUnknownPower) continue;
        // The slot's offset is in decibels and makes no sense on a linear scale, so it is left out
        // there.
        const double v = m_PScaling->AmpScaleType == kAmpScaleLinear ? overlay.totalPower
                                                                     : overlay.totalPower + paneSlots[n].OffsetDb;
        const std::optional<double> tick = ValueToHeight(axis, v, height);
        if (tick && *tick >= 0 && *tick < height) overlay.meterTick = int(*tick);
    }
    PaneTraces& t = m_Traces[pane];
    if (!m_bPrinting && dc.Image()) {
        const int bottom = meter.bottom - 1;
        const int left = meter.left + 2;
        const int right = meter.right - 2;
        // Fills the rows from height `from` up to `to` (exclusive) in a colour, inside the
        // column (heights stored for another column, a printed page's, are cut to it).
        auto rows = [&](int from, int to, uint32_t colour) {
            from = std::clamp(from, 0, height);
            to = std::clamp(to, 0, height);
            if (to <= from) return;
            dc.FillRect(PixelRect{left, bottom - to, right, bottom - from}, colour);
            t.meterDrawn = true;
        };
        // Live falling from 50 to 30 and peak from 80 to 70: rows 70 to 80 get the background and
        // rows 30 to 50 the peak colour, while 50 to 70 already show it. A call whose range is
        // reversed does nothing, so rising and falling need no separate branches.
        if (peak) {
            rows(t.meterPeak, newPeak, o.PeakColor);
            rows(newPeak, t.meterPeak, o.BackgroundColor);
        }
        rows(t.meterLive, newLive, o.LineColor);
        if (peak) {
            rows(newLive, std::min(t.meterLive, newPeak), o.PeakColor);
            rows(std::max(newLive, newPeak), t.meterLive, o.BackgroundColor);
        } else {
            rows(newLive, t.meterLive, o.BackgroundColor);
        }
        if (DrawMeterTicks(dc, pane)) t.meterDrawn = true;
    }
    // The stored heights change after the drawing because the fills above compare against the old
    // ones.
    t.previousMeterLive = t.meterLive;
    t.previousMeterPeak = t.meterPeak;
    t.meterLive = newLive;
    t.meterPeak = newPeak;
}

// ---- markers

std::string TSpectraPlot::MarkerLabel(int n, double v) const {
    const MarkerSettings& m = *m_PMarkers;
    const bool db = m_PScaling->AmpScaleType == kAmpScaleDb;
    std::string text;
    switch (m.LabelType[n]) {
    case 1: text = Printf("%3.2f Hz", m.MarkerFreq[n]); break;
    case 2: text = Printf(db ? "%3.2f dB" : "%3.2f", v); break;
    case 3: text = Printf(db ? "%3.2f Hz/%3.2f dB" : "%3.2f Hz/%3.2f", m.MarkerFreq[n], v); break;
    // The custom label may fill its field without a terminator, so the length is bounded by the
    // field's size.
    case 4: text.assign(m.CustomLabel[n], strnlen(m.CustomLabel[n], kMarkerLabelChars)); break;
    default: break;
    }
    // A single space stands in for an empty label, so the box still gets a text size.
    return text.empty() ? std::string(" ") : text;
}

void TSpectraPlot::DrawMarkers(Canvas& dc, int pane, const PixelRect& update) {
    const PixelRect rect = PaneRect(pane);
    const TSpectralData* s = PaneSpectrum(pane);
    if (!m_PMarkers || !s) return;
    // The column table must cover the pane's width before frequencies can be looked up on the
    // screen; a shorter one means it does not fit this pane.
    if (!m_bPrinting && (int(m_Scales.Columns.size()) < rect.Width() || !rect.Intersects(update))) return;
    const MarkerSettings& m = *m_PMarkers;
    // Every live drawing comes here; with no marker on, the font and pen need not be set up.
    if (std::none_of(std::begin(m.MarkerEnable), std::end(m.MarkerEnable), [](int32_t on) { return on != 0; }))
        return;
    const AmplitudeAxis axis = PaneShape(pane).axis;
    if (axis.IsEmpty()) return;
    const SpectrumPlotSettings& o = *m_POptions;
    const bool thick = o.DrawThickMarkers != 0;
    const uint32_t colour = m_bPrinting && !dc.IsColour() ? kBlackColour : o.MarkerColor;
    dc.Save();
    if (!m_bPrinting) dc.IntersectClipRect(rect);
    dc.SetDrawMode(platform::DrawMode::Copy);
    dc.SetPen(platform::Pen{colour, thick ? 2 : 1, platform::PenStyle::Solid});
    dc.SetBrush(platform::Brush::Hollow());
    platform::FontSpec font{"Arial", m_ReadoutFontHeight + (thick ? 2 : 0)};
    dc.SetFont(font);
    dc.SetTextColour(colour);
    dc.SetBackTransparent(true);
    dc.SetTextAlign(platform::TextHAlign::Center, platform::TextVAlign::Top);
    const int fontHeight = dc.Metrics().height;
    for (int n = 0; n < kMarkerCount; ++n) {
        if (!m.MarkerEnable[n]) continue;
        const float f = m.MarkerFreq[n];
        const int column = FrequencyToColumn(m_Scales.Columns, f);
        // A marker outside the span has no column: it is not drawn, on screen or on paper.
        if (column == kNoColumn) continue;
        const int x = rect.left + column;
        const unsigned bin = s->FrequencyToBin(f);
        // The held value is used when both the marker setting and peak hold itself are on.
        const double v = m.PeakHoldFlag && o.PeakHold != 0 ? s->GetPeakHoldValue(bin) : s->GetValue(bin, false);
        // A value with no bar height puts the marker at the pane's bottom. With the bottom at 400
        // and a height of 120 the tip is at 279, one pixel above the bar's top.
        const int y = rect.bottom - BarHeight(axis, v, rect.Height()).value_or(0);
        const QPoint tip(x, y - 1);
        MarkerArrow(dc, tip);
        MarkerState& state = m_MarkerStates[pane][n];
        if (!m_bPrinting) {
            // The remembered place is what EraseMarkers and InvalidateMarkers work from, so it
            // describes the screen and a printed page must not overwrite it. The label box is
            // emptied here because a marker without a label leaves the loop before setting one.
            m_Traces[pane].damageNoted = false;
            state.tip = tip;
            state.drawn = true;
            state.label = PixelRect{};
        }
        if (m.LabelType[n] == 0) continue;
        const std::string text = MarkerLabel(n, v);
        // The text sits at the stem's upper end: with a font height of 14 and the tip at 279 it
        // starts at 246 and ends near 260, where the stem begins at 259.
        const int top = tip.y() - fontHeight - 19;
        dc.TextOut(x, top, text);
        const platform::TextSize extent = dc.TextExtent(text);
        const PixelRect box{x - extent.width / 2 - 2, top, x - extent.width / 2 + extent.width + 2,
                            top + extent.height - 1};
        dc.Rectangle(box);
        if (!m_bPrinting) state.label = box;
    }
    dc.Restore();
}

// Paints the arrows and label boxes over in the background colour, which also wipes the grid and
// traces beneath. It therefore has to run before those are restored or drawn.
void TSpectraPlot::EraseMarkers(Canvas& dc, int pane) {
    if (!m_PMarkers) return;
    const SpectrumPlotSettings& o = *m_POptions;
    const bool thick = o.DrawThickMarkers != 0;
    const int spill = MarkerPenSpill(thick);
    dc.Save();
    dc.SetDrawMode(platform::DrawMode::Copy);
    dc.SetPen(platform::Pen{o.BackgroundColor, thick ? 2 : 1, platform::PenStyle::Solid});
    for (int n = 0; n < kMarkerCount; ++n) {
        MarkerState& state = m_MarkerStates[pane][n];
        if (!m_PMarkers->MarkerEnable[n] || !state.drawn) continue;
        MarkerArrow(dc, state.tip);
        if (m_PMarkers->LabelType[n] != 0 && !state.label.IsEmpty()) {
            const PixelRect& r = state.label;
            // The fill's right and bottom edges are exclusive, so one more pixel is added there to
            // take in the box's border, plus the spill of a wide pen.
            dc.FillRect(PixelRect{r.left - spill, r.top - spill, r.right + 1 + spill, r.bottom + 1 + spill},
                        o.BackgroundColor);
        }
        // Once marked as not drawn, the marker is not erased a second time at this place, where
        // new content may stand by then.
        state.drawn = false;
        m_Traces[pane].damageNoted = false;
    }
    dc.Restore();
}

void TSpectraPlot::InvalidateMarkers(int pane) {
    if (!m_PMarkers) return;
    const int spill = MarkerPenSpill(m_POptions->DrawThickMarkers != 0);
    for (int n = 0; n < kMarkerCount; ++n) {
        MarkerState& state = m_MarkerStates[pane][n];
        if (!m_PMarkers->MarkerEnable[n] || !state.drawn) continue;
        const int x = state.tip.x();
        const int y = state.tip.y();
        // For a thin pen and a tip at (100, 200) this is 97 to 104 by 180 to 201, exactly the
        // arrow's pixels.
        InvalidateRect(PixelRect{x - 3 - spill, y - 20 - spill, x + 4 + spill, y + 1 + spill}, true);
        if (!state.label.IsEmpty()) InvalidateRect(Grown(state.label, 1 + spill), true);
        state.drawn = false;
        m_Traces[pane].damageNoted = false;
    }
}

// ---- overlay legend

void TSpectraPlot::DrawOverlayLegend(Canvas& dc, int pane, const PixelRect& update) {
    const SpectrumPlotSettings& o = *m_POptions;
    const PixelRect rect = PaneRect(pane);
    // On the screen the legend labels the overlay controls and goes away with them; on paper it
    // does not depend on them.
    if (!m_PSpectrum || (!o.ShowOverlayControls && !m_bPrinting)) return;
    if (!m_bPrinting && update.right <= rect.right) return;
    const OverlaySlotSettings* paneSlots = PaneSlots(pane);
    const int dpiX = m_bPrinting ? m_PrintDpiX : 0;
    const int dpiY = m_bPrinting ? m_PrintDpiY : 0;
    const int fontHeight = m_ReadoutFontHeight;
    dc.Save();
    dc.SetDrawMode(platform::DrawMode::Copy);
    dc.SetBackTransparent(true);
    if (!m_bPrinting && pane == 0) {
        platform::FontSpec heading{"Arial", fontHeight};
        heading.underline = true;
        dc.SetFont(heading);
        dc.SetTextColour(platform::SystemColour(platform::SystemColourRole::ButtonText));
        dc.SetTextAlign(platform::TextHAlign::Center, platform::TextVAlign::Top);
        dc.TextOut(rect.right + m_RightMargin / 2 + (o.ShowPowerMeter ? 36 : 0), rect.top - fontHeight - 2, "Overlays");
    }
    // On paper the legend stands where the controls would, whether they are shown or not.
    OverlayControlsLayout printed;
    if (m_bPrinting) {
        // The layout is worked out from a copy with the controls switched on, so the user's own
        // setting stays as it is.
        SpectrumPlotSettings shown = o;
        shown.ShowOverlayControls = 1;
        printed = ::LayoutOverlayControls(shown, PaneGeometry());
    }
    // This refers into one of the two layouts without copying, which is why printed is declared
    // outside the block that fills it.
    const OverlayRowPlace& first = (m_bPrinting ? printed : m_OverlayLayout).rows[pane][0];
    const int x = first.check.left;
    // On paper the rows follow the resolution: 600 dpi gives a step of 90.
    const int step = m_bPrinting ? int(0.15 * dpiY) : kLegendRowStep;
    dc.SetFont(platform::FontSpec{"Arial", fontHeight});
    dc.SetTextAlign(platform::TextHAlign::Left, platform::TextVAlign::Top);
    for (int n = 0; n < kOverlaySlots; ++n) {
        const int y = first.check.top + n * step;
        // Rows that would start outside the pane are dropped, so a short pane lists fewer
        // overlays.
        if (y < rect.top || y >= rect.bottom) continue;
        // Paper lists just the shown overlays, yet each keeps the row of its slot, so gaps can
        // remain between them.
        if (m_bPrinting && !paneSlots[n].Shown) continue;
        const std::string name = OverlayLegendName(n, TOverlayData(0.0f, OverlayFile(pane, n), 0, true, false).Name());
        dc.SetTextColour(m_bPrinting ? OnPaper(dc, paneSlots[n].Color) : paneSlots[n].Color);
        if (m_bPrinting) {
            dc.TextOut(x + int(0.6 * dpiX), y + fontHeight / 2 - 8, name);
            // In colour the line's own colour identifies the overlay; without it the dash pattern
            // has to.
            const platform::PenStyle style = dc.IsColour() ? platform::PenStyle::Solid : LegendSampleStyle(n);
            dc.SetPen(platform::Pen{OnPaper(dc, paneSlots[n].Color), kPrintedTraceWidth, style, true});
            const int sampleY = y + int(0.1 * dpiY);
            Line(dc, x + int(0.55 * dpiX), sampleY, x + int(0.58 * dpiX), sampleY);
        } else {
            dc.TextOut(x + 16, y + fontHeight / 2 - 8, name);
        }
    }
    if (!m_bPrinting && m_OverlayLayout.paneShown[pane]) {
        platform::FontSpec small{"Arial", fontHeight - 2};
        small.escapement = 900;
        dc.SetFont(small);
        dc.SetTextColour(platform::SystemColour(platform::SystemColourRole::ButtonText));
        dc.SetTextAlign(platform::TextHAlign::Left, platform::TextVAlign::Top);
        const int above = first.button.top - 2;
        dc.TextOut(first.button.left + 4, above, "Set");
        dc.TextOut(first.button.left + 22, above, "On");
    }
    dc.Restore();
}
