// The time-series view's painting: the panes by channel mode, the traces and their live redraw
// over the previous points, the grids, the threshold line, the inverted position marker and
// selection, the axes and the titles.
#include <QMdiSubWindow>
#include <QPaintDevice>

#include <algorithm>

#include "analysis/FftSettings.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/SystemColours.h"
#include "plots/FrameActions.h"
#include "plots/SeriesAxes.h"
#include "plots/TSeriesPlot.h"
#include "plots/TimeSeriesPlotSettings.h"
#include "plots/TimeViewWindow.h"
#include "utilities/CDataView.h"
#include "wavedata/CalibrationSettings.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

using platform::Canvas;
using platform::PixelRect;

namespace {

constexpr uint32_t kBlack = 0x000000;
// Printed grids use this fixed grey in place of the grid colour from the settings.
constexpr uint32_t kPrintedGrid = 0x808080;
// Points per polyline call in DrawTrace, on the screen and, below, on paper.
constexpr int kScreenChunk = 8192;
constexpr int kPrinterChunk = 256;

void Line(Canvas& dc, int x0, int y0, int x1, int y1) {
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
}

// A grid line as Line draws it. On the screen it goes as a two-point polyline, which the canvas
// strokes straight into the pixels when the line lies in its clip; the pen ends where Line leaves it.
void GridLine(Canvas& dc, bool printing, int x0, int y0, int x1, int y1) {
    if (printing) return Line(dc, x0, y0, x1, y1);
    const QPoint ends[2] = {QPoint(x0, y0), QPoint(x1, y1)};
    dc.Polyline(ends, 2);
    dc.MoveTo(x1, y1);
}

// The system colour suits the desktop's own background, not paper, so printed text is black.
uint32_t TextColour(const Canvas&, bool printing) {
    return printing ? kBlack : platform::SystemColour(platform::SystemColourRole::ButtonText);
}

}  // namespace

// The rectangles that a band across the plot must cover, one for each visible pane; the marker and
// selection methods loop over them.
std::vector<PixelRect> TSeriesPlot::Panes() const {
    if (m_PaneCount == 2) return {m_UpperPaneRect, m_LowerPaneRect};
    return {m_PlotArea};
}

// ---- points

void TSeriesPlot::AllocatePointArrays() {
    // An X/Y trace plots one channel against the other, so its point count follows the block
    // length and not the width of the plot area.
    const bool xy = m_pSettings && (m_pSettings->PlotChannel == 6 || m_pSettings->PlotChannel == 7);
    int capacity = m_PlotArea.Width() * kPointsPerColumn;
    if (xy) capacity = m_pFftSettings ? m_pFftSettings->FFTsize : int(SeriesBlockCount(Source()));
    // A collapsed plot area could give a negative width, which the size casts below would turn
    // into a huge allocation. A capacity of 0 makes PaintPlot, DrawLive and ComputePanePoints
    // return at once.
    m_PointCapacity = std::max(capacity, 0);
    const QPoint upperRest(m_UpperPaneRect.left, m_UpperPaneRect.top + m_PlotArea.Height() / 2);
    const QPoint lowerRest(m_LowerPaneRect.left, m_LowerPaneRect.top + m_PlotArea.Height() / 2);
    m_Upper.assign(std::size_t(m_PointCapacity), upperRest);
    m_Lower.assign(std::size_t(m_PointCapacity), lowerRest);
    m_PreviousUpper.assign(std::size_t(m_PointCapacity), QPoint());
    m_PreviousLower.assign(std::size_t(m_PointCapacity), QPoint());
    // Points computed for an earlier layout must not be drawn or erased in the new one; with a
    // count of 0 DrawTrace returns immediately.
    m_UpperCount = m_LowerCount = 0;
    m_PreviousUpperCount = m_PreviousLowerCount = 0;
}

// Describes one side's data for ComputeSeriesTrace, as a wave file channel or as a display block
// depending on the source. The calibration comes from the block in both cases, which is why a wave
// channel needs its block too. The result borrows these pointers and owns nothing.
SeriesChannel TSeriesPlot::ChannelOf(bool right) const {
    const TSampleBlock* block = right ? m_pRightBlock : m_pLeftBlock;
    SeriesChannel c;
    c.Calibration = block ? &block->m_Calibration : nullptr;
    if (Source().Kind == 0) {
        c.Wave = m_pWaveFile;
        c.Channel = right ? 1 : 0;
        // Without the block of its side there is no channel to draw.
        if (!block) c.Wave = nullptr;
    } else {
        c.Block = block;
    }
    return c;
}

// Fills `points`, which must already hold m_PointCapacity entries, and sets `count` on success. On
// failure it returns false and leaves `count` alone. It can also correct PlotTop or PlotCenter in
// the shared settings, so the change outlasts the call.
bool TSeriesPlot::ComputePanePoints(bool lower, std::vector<QPoint>& points, int& count) {
    if (!m_pSettings || m_PointCapacity == 0) return false;
    TimeSeriesPlotSettings& s = *m_pSettings;
    const PixelRect pane = lower ? m_LowerPaneRect : (m_PaneCount == 2 ? m_UpperPaneRect : m_PlotArea);
    int n = -1;
    if (s.PlotChannel == 6 || s.PlotChannel == 7) {
        // A linear X/Y plot needs a positive top to scale by.
        if (s.AmpScaleType == 0 && s.PlotTop <= 0.0f) s.PlotTop = 1.0f;
        // Mode 6 puts the left channel on the horizontal axis and the right on the vertical; mode
        // 7 swaps them.
        const TSampleBlock* x = s.PlotChannel == 6 ? m_pLeftBlock : m_pRightBlock;
        const TSampleBlock* y = s.PlotChannel == 6 ? m_pRightBlock : m_pLeftBlock;
        n = ComputeSeriesXYTrace(x, y, pane, s.PlotTop, points.data(), m_PointCapacity);
    } else {
        // Keeps the top above the center so that the linear axis has a height: with both at 5 the
        // center becomes 4.
        if (s.AmpScaleType == 0 && s.PlotTop <= s.PlotCenter) s.PlotCenter = s.PlotTop - 1.0f;
        const int mode = s.PlotChannel;
        // The first channel is the one drawn alone or, in the difference modes, the one subtracted
        // from. Right minus left (4) therefore starts with the right channel, as do mode 1 and the
        // lower pane of mode 2.
        const bool rightFirst = mode == 1 || mode == 4 || (mode == 2 && lower);
        const SeriesChannel a = ChannelOf(rightFirst);
        const bool combined = mode == 3 || mode == 4 || mode == 5;
        const SeriesChannel b = ChannelOf(!rightFirst);
        const SeriesTraceScale scale{
            s.AmpScaleType, s.PlotTop, s.PlotRange, s.PlotCenter, s.DisplayMaxMinRangeAsRMS != 0, mode};
        // The second channel is handed over in the sum and difference modes alone; elsewhere a
        // null pointer says that one channel is traced.
        n = ComputeSeriesTrace(a, combined ? &b : nullptr, m_ColumnMap, pane, scale, points.data(), m_PointCapacity);
    }
    if (n < 0) return false;
    count = n;
    return true;
}

// ---- live redraw

void TSeriesPlot::RedrawPlot(float time) {
    // A time refused by the interval setting changes nothing: the marker time, the data view and
    // the trace stay as they were.
    if (m_pSettings && !AcceptRedrawTime(m_pSettings->IntervalFlag != 0, m_pSettings->IntervalSecs, time)) return;
    m_MarkerTime = time;
    if (m_pDataView) m_pDataView->InvalidateValues();
    // The traces are drawn once a display frame, from the newest block.
    RequestLiveDraw();
}

void TSeriesPlot::DrawLive() {
    platform::PlotWindow* window = Window();
    // Without room for points or a visible window there is nothing to draw, and the stored points
    // remain for the next paint.
    if (m_PointCapacity == 0 || !window || window->OuterWindow()->isMinimized()) return;
    WindowCanvas dc(*this);
    if (!dc) return;
    FastRedraw(*dc);
    // The traces may have run across the logo, so it is repaired after them.
    RepaintUnderLogo(*dc);
    for (const PixelRect& pane : Panes()) dc.Touched(pane);
}

// Replaces the trace without clearing the pane: the previous points are painted over, the grid is
// restored and the new points go on top. The previous arrays must therefore match what is on the
// screen, in points and in count.
void TSeriesPlot::FastRedraw(Canvas& dc) {
    if (!m_pSettings || !m_pLeftBlock) return;
    const TimeSeriesPlotSettings& s = *m_pSettings;
    auto redrawPane = [&](const PixelRect& pane, const std::vector<QPoint>& current, int count,
                          std::vector<QPoint>& previous, int& previousCount) {
        // On paper the paint draws the points; there is nothing to paint over.
        if (!m_bPrinting) {
            // The old trace goes in the background colour, as many points as were drawn.
            DrawTrace(dc, pane, pane, previous.data(), previousCount, s.BackgroundColor);
            // Erasing the old trace also cuts gaps in the grid lines it crossed, so both grids are
            // drawn again before the new trace.
            DrawVerticalGrid(dc, pane, pane);
            DrawHorizontalGrid(dc, pane, pane);
            DrawTrace(dc, pane, pane, current.data(), count, s.LineColor);
        }
        // AllocatePointArrays gives the current and previous arrays the same size, so `count`
        // points fit.
        std::copy_n(current.begin(), count, previous.begin());
        previousCount = count;
    };
    if (m_PaneCount == 2 && s.PlotChannel == 2) {
        // A failed computation leaves the pane's old trace on the screen and its previous points
        // intact, so the next successful redraw can still erase it.
        if (!ComputePanePoints(false, m_Upper, m_UpperCount)) return;
        redrawPane(m_UpperPaneRect, m_Upper, m_UpperCount, m_PreviousUpper, m_PreviousUpperCount);
        if (!ComputePanePoints(true, m_Lower, m_LowerCount)) return;
        redrawPane(m_LowerPaneRect, m_Lower, m_LowerCount, m_PreviousLower, m_PreviousLowerCount);
        return;
    }
    // Every layout other than the two-pane one keeps its single trace in the upper arrays.
    if (!ComputePanePoints(false, m_Upper, m_UpperCount)) return;
    redrawPane(m_PlotArea, m_Upper, m_UpperCount, m_PreviousUpper, m_PreviousUpperCount);
}

// ---- painting

void TSeriesPlot::PaintPlot(Canvas& dc, int flag, const PixelRect& update) {
    if (m_PointCapacity == 0) return;
    PaintPaneFrames(dc, flag, update);
    PaintControlStrip(dc, flag, update);
    if (!m_pLeftBlock || !m_pSettings) return;
    const int mode = m_pSettings->PlotChannel;
    const CalibrationSettings* left = &m_pLeftBlock->m_Calibration;
    // Stays null without a right block; the title function receives it that way.
    const CalibrationSettings* right = m_pRightBlock ? &m_pRightBlock->m_Calibration : nullptr;
    const bool xy = mode == 6 || mode == 7;
    // The order matters: the background would cover anything drawn earlier, the trace must lie
    // over the grid, and the marker inverts the finished pixels beneath it.
    auto paintPane = [&](const PixelRect& pane, bool lower, bool timeAxis, const QPoint* points, int count) {
        FillPaneBackground(dc, pane, update);
        DrawPaneTitle(dc, pane, update, SeriesPaneTitle(mode, lower, left, right));
        DrawAmplitudeAxis(dc, pane, update);
        if (timeAxis) DrawTimeAxis(dc, pane, update);
        DrawVerticalGrid(dc, pane, update);
        DrawHorizontalGrid(dc, pane, update);
        DrawTrace(dc, pane, update, points, count, m_pSettings->LineColor);
        // In the X/Y modes the horizontal axis is a level, so a time has no position on it.
        if (!xy) DrawPositionMarker(dc, pane, update);
        DrawThresholdLine(dc, pane);
    };
    if (m_PaneCount == 2 && mode == 2) {
        // The panes share one time axis, drawn under the lower one.
        paintPane(m_UpperPaneRect, false, false, m_Upper.data(), m_UpperCount);
        paintPane(m_LowerPaneRect, true, true, m_Lower.data(), m_LowerCount);
    } else {
        paintPane(m_PlotArea, false, true, m_Upper.data(), m_UpperCount);
    }
    // The selection inverts what is already there, so it has to follow the painting of all panes.
    DrawSelection(dc, update);
    DrawWatermark(dc, m_WatermarkRect, update);
}

void TSeriesPlot::FillPaneBackground(Canvas& dc, const PixelRect& pane, const PixelRect& update) {
    if (m_bPrinting || !m_pSettings || !pane.Intersects(update)) return;
    // Fills the whole pane even if `update` covers part of it; the grids and the trace are
    // likewise redrawn whole.
    dc.FillRect(pane, m_pSettings->BackgroundColor);
}

// Draws a trace in any colour, including the background colour with which FastRedraw erases. Line
// and squares depend on `count`, so erasing needs the same count as drawing did.
void TSeriesPlot::DrawTrace(Canvas& dc, const PixelRect& pane, const PixelRect& update, const QPoint* points, int count,
                            uint32_t colour) {
    if (!points || count <= 0 || (!m_bPrinting && !pane.Intersects(update))) return;
    dc.Save();
    // Copy mode replaces pixels outright, which erasing in the background colour relies on.
    dc.SetDrawMode(platform::DrawMode::Copy);
    if (m_bPrinting) {
        dc.ClearClip();
        // Paper gets a wider pen, and a device without colour gets black.
        dc.SetPen(platform::Pen{dc.IsColour() ? colour : kBlack, 4, platform::PenStyle::Solid});
    } else {
        // Keeps points outside the amplitude range from running over axes and neighbouring panes;
        // Restore lifts the clip again.
        dc.IntersectClipRect(pane);
        dc.SetPen(platform::Pen{colour, 1, platform::PenStyle::Solid});
    }
    // Long polylines go in chunks that share their end points.
    const int chunk = m_bPrinting ? kPrinterChunk : kScreenChunk;
    int from = 0;
    if (count > chunk) {
        // Advancing by one less than the chunk repeats the joining point, so no gap appears. On
        // paper 600 points go as 0 to 255 and 255 to 510, leaving 510 to 599 for the call below.
        for (int k = 0; k < count / chunk && from + chunk <= count; ++k, from += chunk - 1)
            dc.Polyline(points + from, chunk);
    }
    dc.Polyline(points + from, count - from);
    // Sparse data: each sample gets a small square.
    if (4 * count < pane.Width()) {
        for (int i = 0; i < count; ++i) {
            const int x = points[i].x();
            const int y = points[i].y();
            dc.MoveTo(x - 1, y - 1);
            dc.LineTo(x + 1, y - 1);
            dc.LineTo(x + 1, y + 1);
            dc.LineTo(x - 1, y + 1);
            dc.LineTo(x - 1, y - 1);
        }
    }
    dc.Restore();
}

void TSeriesPlot::DrawVerticalGrid(Canvas& dc, const PixelRect& pane, const PixelRect& update) {
    if (!m_pSettings || !m_pSettings->GridXEnabled || m_TimeTicks.empty()) return;
    if (!m_bPrinting && !pane.Intersects(update)) return;
    dc.Save();
    dc.SetDrawMode(platform::DrawMode::Copy);
    dc.SetPen(platform::Pen{m_bPrinting ? kPrintedGrid : m_pSettings->GridColor, 1, platform::PenStyle::Solid});
    // Tick positions count from the pane's left edge, so one list serves both panes.
    for (const AxisLabel& tick : m_TimeTicks)
        GridLine(dc, m_bPrinting, pane.left + tick.Position, pane.top, pane.left + tick.Position, pane.bottom);
    dc.Restore();
}

void TSeriesPlot::DrawHorizontalGrid(Canvas& dc, const PixelRect& pane, const PixelRect& update) {
    if (!m_pSettings || !m_pSettings->GridYEnabled || m_AmplitudeTicks.empty()) return;
    if (!m_bPrinting && !pane.Intersects(update)) return;
    dc.Save();
    dc.SetDrawMode(platform::DrawMode::Copy);
    if (!m_bPrinting) dc.IntersectClipRect(pane);
    dc.SetPen(platform::Pen{m_bPrinting ? kPrintedGrid : m_pSettings->GridColor, 1, platform::PenStyle::Solid});
    // Positions count from the pane's top, so both panes show the same levels at the same heights.
    for (const AxisLabel& tick : m_AmplitudeTicks)
        GridLine(dc, m_bPrinting, pane.left, pane.top + tick.Position, pane.right, pane.top + tick.Position);
    dc.Restore();
}

void TSeriesPlot::DrawThresholdLine(Canvas& dc, const PixelRect& pane) {
    if (!m_pSettings || !m_pSettings->ShowThresholdLine) return;
    const TimeSeriesPlotSettings& s = *m_pSettings;
    const double range = SeriesAmplitudeRange(s.AmpScaleType, s.PlotTop, s.PlotRange, s.PlotCenter);
    // The scale below divides by this range.
    if (range <= 0.0) return;
    dc.Save();
    dc.SetDrawMode(platform::DrawMode::Copy);
    dc.SetPen(platform::Pen{s.ThresholdColor, 1, platform::PenStyle::Dash});
    dc.SetBackTransparent(true);
    const double perUnit = pane.Height() / range;
    auto lineAt = [&](double level) {
        // With PlotTop 100, a range of 200 and a pane 400 high, a unit is 2 pixels: level 50 lies
        // 100 below the top and its mirror -50 lies 300 below.
        const int y = pane.top + int((double(s.PlotTop) - level) * perUnit);
        // Levels outside the axis get no line, nor do those falling exactly on the pane's border.
        if (pane.top < y && y < pane.bottom) Line(dc, pane.left + 2, y, pane.right - 2, y);
    };
    lineAt(s.ThresholdLevel);
    // A linear trace swings to both sides of zero, so the threshold is mirrored; the dB scale
    // shows magnitudes and needs one line.
    if (s.AmpScaleType == 0) lineAt(-double(s.ThresholdLevel));
    dc.Restore();
}

// ---- the marker and the selection

void TSeriesPlot::DrawPositionMarker(Canvas& dc, const PixelRect& pane, const PixelRect& update) {
    // The marker belongs to a wave file's time axis; display blocks and X/Y plots have none.
    if (Source().Kind == 1 || IsXYMode() || !pane.Intersects(update)) return;
    const int c = TimeToColumn(m_MarkerTime);
    const int x = pane.left + c;
    if (c >= 0 && x >= 0) {
        InvertBand(dc, PixelRect{x - 1, pane.top, x + 1, pane.bottom});
        // Remembers where the band is, because MoveTimeMarker removes it by inverting the same
        // place again.
        m_DrawnMarkerTime = m_MarkerTime;
    } else {
        // A time without a column leaves no band, and a later move must not try to remove one.
        m_DrawnMarkerTime = kNoMarker;
    }
}

// Draws the band or, called a second time for the same time, removes it, since inverting twice
// restores the pixels. Returns false, having drawn nothing, when the time has no column.
bool TSeriesPlot::InvertMarker(Canvas& dc, double t) {
    const int c = TimeToColumn(t);
    if (c < 0) return false;
    const int x = m_PlotArea.left + c;
    for (const PixelRect& pane : Panes()) InvertBand(dc, PixelRect{x - 1, pane.top, x + 1, pane.bottom});
    return true;
}

void TSeriesPlot::MoveTimeMarker(float time) {
    if (Source().Kind == 1 || IsXYMode()) return;
    {
        WindowCanvas dc(*this);
        if (dc) {
            // The old band must go before the new one is drawn, and at its drawn time, which can
            // differ from m_MarkerTime after RedrawPlot.
            if (m_DrawnMarkerTime != kNoMarker && InvertMarker(*dc, m_DrawnMarkerTime)) m_DrawnMarkerTime = kNoMarker;
            // Records the new time only if a band was really drawn, so the next move inverts
            // nothing that is not there.
            m_DrawnMarkerTime = InvertMarker(*dc, time) ? double(time) : kNoMarker;
            // The band starts a column left of its time: at the first column, on the frame.
            for (const PixelRect& pane : Panes())
                dc.Touched(PixelRect{pane.left - 1, pane.top, pane.right, pane.bottom});
        }
    }
    // Set even when no canvas was available, so the next full paint puts the marker at the new
    // time.
    m_MarkerTime = time;
}

void TSeriesPlot::DrawSelection(Canvas& dc, const PixelRect& update) {
    // While zooming the marked rectangle is the zoom box, which the plot base draws itself.
    if (IsXYMode() || m_bZoomMode || !update.Intersects(m_PlotArea) || m_MarkedRect.IsEmpty()) return;
    // A mark dragged from right to left has its edges swapped; the band needs them in order.
    const int left = std::min(m_MarkedRect.left, m_MarkedRect.right);
    const int right = std::max(m_MarkedRect.left, m_MarkedRect.right);
    // A selection is a span of time, so it fills each pane's height whatever the vertical extent
    // of the mark.
    for (const PixelRect& pane : Panes()) InvertBand(dc, PixelRect{left, pane.top, right, pane.bottom});
    // Kept as a single rectangle over the whole plot area, even when the band was drawn in two
    // panes.
    m_DrawnSelection = PixelRect{left, m_PlotArea.top, right, m_PlotArea.bottom};
}

// ---- axes and titles

void TSeriesPlot::DrawPaneTitle(Canvas& dc, const PixelRect& pane, const PixelRect& update, const std::string& text) {
    if (!PlotTitleShown(pane, update)) return;
    dc.Save();
    dc.SetFont(m_ReadoutFont);
    dc.SetTextColour(TextColour(dc, m_bPrinting));
    dc.SetBackTransparent(true);
    dc.SetTextAlign(platform::TextHAlign::Center, platform::TextVAlign::Top);
    // Centred above the pane with a gap of 3: a font height of 14 over a pane top of 40 puts the
    // text at 23.
    dc.TextOut(pane.left + pane.Width() / 2, pane.top - m_ReadoutFontHeight - 3, text);
    dc.Restore();
}

void TSeriesPlot::DrawAmplitudeAxis(Canvas& dc, const PixelRect& pane, const PixelRect& update) {
    if (m_AmplitudeTicks.empty() || !m_pLeftBlock || !m_pSettings) return;
    // The labels stand left of the pane, so an update that starts to the right of its edge cannot
    // touch them.
    if (!m_bPrinting && pane.left < update.left) return;
    const TimeSeriesPlotSettings& s = *m_pSettings;
    const bool db = s.AmpScaleType == 1;
    const std::string leftTitle = SeriesUnitTitle(&m_pLeftBlock->m_Calibration, db, m_bCselTrace != 0);
    // Without a right block the left calibration stands in, so the title still has a unit.
    const std::string rightTitle = SeriesUnitTitle(
        m_pRightBlock ? &m_pRightBlock->m_Calibration : &m_pLeftBlock->m_Calibration, db, m_bCselTrace != 0);
    const bool independent = m_pFftSettings && m_pFftSettings->IndependentScalingAndCalibration == 1;
    // Both panes come through this method; the top edge tells the lower one apart.
    const bool lower = m_PaneCount == 2 && pane.top == m_LowerPaneRect.top;
    std::string title = SeriesAmplitudeAxisTitle(leftTitle, rightTitle, s.PlotChannel, independent);
    // A pane showing the right channel alone takes that channel's unit, overriding the title made
    // for the channel mode.
    if ((m_PaneCount == 1 && s.PlotChannel == 1) || lower) title = rightTitle;
    dc.Save();
    dc.SetDrawMode(platform::DrawMode::Copy);
    dc.SetTextColour(TextColour(dc, m_bPrinting));
    dc.SetBackTransparent(true);
    dc.SetFont(m_ReadoutFont);
    // The right edge of the labels, which are right-aligned and so grow away from the pane.
    const int labelX = pane.left - (m_bPrinting ? PaperX(dc, 80) : 6);
    const int titleX = AxisTitleX(dc, pane.left, labelX, m_AmplitudeTicks);
    if (m_bPrinting) {
        platform::FontSpec rotated = AmplitudeTitleFont();
        // Escapement counts tenths of a degree, so 900 makes the title read upward.
        rotated.escapement = 900;
        dc.SetFont(rotated);
        dc.SetTextAlign(platform::TextHAlign::Center, platform::TextVAlign::Top);
        dc.TextOut(titleX, (pane.top + pane.bottom) / 2 + 6, title);
    } else {
        // Within its pane, smaller where a short window leaves the pane less room than it needs.
        DrawTurnedTitle(dc, AmplitudeTitleFont(), titleX, (pane.top + pane.bottom) / 2 + 6, pane.top, pane.bottom, title);
    }
    // The title used another font, so the readout font is chosen again for the labels.
    dc.SetFont(m_ReadoutFont);
    dc.SetPen(platform::Pen{kBlack, 1, platform::PenStyle::Solid});
    dc.SetTextAlign(platform::TextHAlign::Right, platform::TextVAlign::Top);
    for (const AxisLabel& tick : m_AmplitudeTicks) {
        const int y = pane.top + tick.Position;
        Line(dc, pane.left, y, pane.left - 3, y);
        // Ticks without text keep their short mark but get no label.
        if (!tick.Text.empty()) dc.TextOut(labelX, pane.top + AmplitudeLabelTop(tick.Position), tick.Text);
    }
    dc.Restore();
}

void TSeriesPlot::DrawTimeAxis(Canvas& dc, const PixelRect& pane, const PixelRect& update) {
    if (m_TimeTicks.empty() || !m_pLeftBlock) return;
    // The axis lies below the pane, so an update ending above the pane's bottom leaves it
    // untouched.
    if (!m_bPrinting && update.bottom < pane.bottom) return;
    const int scrollBar = GetScrollBarHeight();
    // Ticks and labels start beneath the scroll bar, which sits directly under the pane.
    const int b = pane.bottom + scrollBar;
    dc.Save();
    dc.SetDrawMode(platform::DrawMode::Copy);
    dc.SetTextColour(TextColour(dc, m_bPrinting));
    dc.SetBackTransparent(true);
    dc.SetFont(m_ReadoutFont);
    dc.SetPen(platform::Pen{kBlack, 1, platform::PenStyle::Solid});
    dc.SetTextAlign(platform::TextHAlign::Center, platform::TextVAlign::Top);
    for (const AxisLabel& tick : m_TimeTicks) {
        const int x = pane.left + tick.Position;
        Line(dc, x, b, x, b + 3);
        if (!tick.Text.empty()) dc.TextOut(x, b + (m_bPrinting ? PaperY(dc, 20) : 3), tick.Text);
    }
    // In X/Y mode this axis carries a level, so its title comes from the calibration instead of
    // the time title.
    const std::string title = IsXYMode() ? SeriesXYAxisTitle(&m_pLeftBlock->m_Calibration) : m_XAxisTitle;
    std::string date;
    // The recording date appears only for a wave file that uses a time offset greater than 0.
    if (m_pWaveFile && m_pWaveFile->m_bUseTimeOffset && m_pWaveFile->m_TimeOffset > 0.0f)
        date = SeriesRecordingDate(m_pWaveFile->m_TimeStamp);
    const PixelRect client = GetClientRect();
    // On the screen title and date sit on the bottom edge of the window; on paper, below, they are
    // placed from the pane instead.
    int y = client.bottom - m_ReadoutFontHeight;
    int titleX = client.right / 2;
    int dateX = client.left + 4;
    if (m_bPrinting) {
        y = pane.bottom + m_ReadoutFontHeight + scrollBar + PaperY(dc, 50);
        titleX = pane.left + pane.Width() / 2;
        dateX = pane.left + PaperX(dc, 20);
    }
    dc.TextOut(titleX, y, title);
    if (!date.empty()) {
        // The title above needed centring, while the date starts at its left edge.
        dc.SetTextAlign(platform::TextHAlign::Left, platform::TextVAlign::Top);
        dc.TextOut(dateX, y, date);
    }
    dc.Restore();
}
