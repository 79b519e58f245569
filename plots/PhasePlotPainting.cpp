// The phase view's painting (background, axes with labels and grid, titles, the phase trace and
// the frequency markers), its live redraw, and its answers to the cursors.
#include <strings.h>
#include <QLineEdit>
#include <algorithm>

#include "analysis/TSpectralData.h"
#include "platform/core/IniFile.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/SystemColours.h"
#include "plots/MarkerSettings.h"
#include "plots/PhasePlotSettings.h"
#include "plots/TPhasePlot.h"
#include "utilities/CDataView.h"

using platform::Canvas;
using platform::PixelRect;

namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kPrintedGrid = 0x808080;

void Line(Canvas& dc, int x0, int y0, int x1, int y1) {
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
}

uint32_t AxisTextColour(bool printing) {
    return printing ? kBlack : platform::SystemColour(platform::SystemColourRole::ButtonText);
}

}  // namespace

// ---- painting

void TPhasePlot::PaintPlot(Canvas& dc, int flag, const PixelRect& update) {
    // The base class paints first, so that the panes lie over its work. Without a spectrum or
    // settings, only this call and the watermark below take effect.
    TPlotBase::PaintPlot(dc, flag, update);
    if (m_pSpectrum && m_pSettings) {
        if (m_PaneCount == 1) {
            const PixelRect pane = m_PlotArea;
            FillPlotBackground(dc, pane, update);
            DrawPhaseAxis(dc, pane, update);
            DrawFrequencyAxis(dc, pane, update);
            DrawVerticalGrid(dc, pane, update);
            DrawHorizontalGrid(dc, pane, update);
            DrawPlotTitle(dc, pane, m_pSpectrum, update);
            DrawPhaseTrace(dc, pane, m_pSpectrum, update);
            DrawMarkers(dc, pane, m_pSpectrum, update);
        } else {
            // Within a pane the background comes first and the trace and markers last, so that
            // neither the fill nor the grid covers them.
            for (int p = 0; p < 2; ++p) {
                const PixelRect pane = PaneRect(p);
                const TSpectralData* spectrum = PaneSpectrum(p);
                FillPlotBackground(dc, pane, update);
                DrawPlotTitle(dc, pane, spectrum, update);
                DrawPhaseAxis(dc, pane, update);
                // Both panes share one frequency axis, drawn under the lower pane.
                if (p == 1) DrawFrequencyAxis(dc, pane, update);
                DrawVerticalGrid(dc, pane, update);
                DrawHorizontalGrid(dc, pane, update);
                DrawPhaseTrace(dc, pane, spectrum, update);
                DrawMarkers(dc, pane, spectrum, update);
            }
        }
    }
    DrawWatermark(dc, m_WatermarkRect, update);
}

void TPhasePlot::FillPlotBackground(Canvas& dc, const PixelRect& pane, const PixelRect& update) {
    // On paper no background is filled, so the sheet itself shows behind the plot.
    if (m_bPrinting || !m_pSettings || !pane.Intersects(update)) return;
    dc.FillRect(pane, m_pSettings->BackgroundColor);
}

void TPhasePlot::PaintControlStrip(Canvas& dc, int flag, const PixelRect& update) {
    if (m_bPrinting) return;
    const PixelRect strip{0, 0, GetClientRect().right, m_ControlStripHeight};
    if (!strip.Intersects(update)) return;
    TPlotBase::PaintControlStrip(dc, flag, update);
    if (!m_pSettings || !m_pSettings->ShowToolbar || !m_pTopEdit) return;
    dc.Save();
    dc.SetFont(m_ReadoutFont);
    dc.SetTextColour(AxisTextColour(false));
    dc.SetBackTransparent(true);
    dc.SetTextAlign(platform::TextHAlign::Right, platform::TextVAlign::Top);
    // Right-aligned text ends at the given x, so the caption stops 3 pixels short of the edit
    // field whatever its width.
    dc.TextOut(m_pTopEdit->x() - 3, m_pTopEdit->y() + m_ReadoutFontHeight / 2 - 4, "Plot Top");
    dc.Restore();
}

void TPhasePlot::DrawPlotTitle(Canvas& dc, const PixelRect& pane, const TSpectralData* spectrum,
                               const PixelRect& update) {
    if (!spectrum) return;
    if (m_bPrinting) {
        // The setting is read anew for each printed title. Only "FALSE", in any letter case,
        // suppresses it; a missing entry counts as "TRUE".
        const std::string print = platform::IniFile(ProgramIniPath()).ReadString("FileIO", "PrintPlotTitle", "TRUE");
        if (strcasecmp(print.c_str(), "FALSE") == 0) return;
    } else if (pane.top < update.top) {
        // The title lies wholly above the pane's top edge, so an update that begins below that
        // edge cannot touch it.
        return;
    }
    dc.Save();
    dc.SetFont(m_ReadoutFont);
    dc.SetTextColour(AxisTextColour(m_bPrinting));
    dc.SetBackTransparent(true);
    dc.SetTextAlign(platform::TextHAlign::Center, platform::TextVAlign::Top);
    // The title is centred on the client area, not on the pane, and its y leaves a gap of 3 pixels
    // above the pane.
    dc.TextOut(GetClientRect().Width() / 2, pane.top - m_ReadoutFontHeight - 3, spectrum->m_Name);
    dc.Restore();
}

void TPhasePlot::DrawPhaseAxis(Canvas& dc, const PixelRect& pane, const PixelRect& update) {
    // Title, labels and ticks stand to the left of the pane, so an update that begins right of its
    // left edge needs none of them.
    if (m_PhaseLabels.empty() || (!m_bPrinting && update.left > pane.left)) return;
    dc.Save();
    dc.SetDrawMode(platform::DrawMode::Copy);
    dc.SetTextColour(AxisTextColour(m_bPrinting));
    dc.SetBackTransparent(true);
    // The turned title is placed by m_PlotArea rather than by the pane, so with two panes both
    // calls put it in the same spot.
    DrawTurnedTitle(dc, PhaseTitleFont(), 4, (m_PlotArea.top + m_PlotArea.bottom) / 2 + 6, m_PlotArea.top,
                    m_PlotArea.bottom, kPhaseTitle);
    dc.SetFont(m_ReadoutFont);
    dc.SetPen(platform::Pen{kBlack, 1, platform::PenStyle::Solid});
    dc.SetTextAlign(platform::TextHAlign::Right, platform::TextVAlign::Top);
    for (const AxisLabel& label : m_PhaseLabels) {
        // Positions are pixel offsets from the pane's top edge, which lets one label list serve
        // both panes.
        const int y = pane.top + label.Position;
        Line(dc, pane.left - 3, y, pane.left, y);
        // A label with empty text keeps its tick and loses only the number.
        if (!label.Text.empty()) dc.TextOut(pane.left - 6, y - m_ReadoutFontHeight / 2, label.Text);
    }
    dc.Restore();
}

void TPhasePlot::DrawFrequencyAxis(Canvas& dc, const PixelRect& pane, const PixelRect& update) {
    if (!m_pSpectrum || (!m_bPrinting && update.bottom < pane.bottom)) return;
    // The ticks start below the scroll bar's height rather than at the pane's edge, so the scale
    // stays clear of the bar.
    const int line = pane.bottom + GetScrollBarHeight();
    const PixelRect client = GetClientRect();
    dc.Save();
    dc.SetDrawMode(platform::DrawMode::Copy);
    dc.SetTextColour(AxisTextColour(m_bPrinting));
    dc.SetBackTransparent(true);
    dc.SetFont(m_ReadoutFont);
    dc.SetPen(platform::Pen{kBlack, 1, platform::PenStyle::Solid});
    dc.SetTextAlign(platform::TextHAlign::Center, platform::TextVAlign::Top);
    for (const AxisLabel& label : m_FreqLabels) {
        const int x = pane.left + label.Position;
        Line(dc, x, line, x, line + 3);
        if (!label.Text.empty()) dc.TextOut(x, line + 3, label.Text);
    }
    dc.TextOut(client.Width() / 2, client.bottom - m_ReadoutFontHeight, "Frequency (Hz)");
    dc.Restore();
}

void TPhasePlot::DrawHorizontalGrid(Canvas& dc, const PixelRect& pane, const PixelRect& update) {
    // m_pSettings is used here without a test. PaintPlot calls the grid, trace and marker methods
    // only after checking it, and another caller must do the same.
    if (!m_pSettings->GridYEnabled || m_PhaseLabels.empty() || (!m_bPrinting && !pane.Intersects(update))) return;
    dc.Save();
    dc.SetDrawMode(platform::DrawMode::Copy);
    dc.SetPen(platform::Pen{m_bPrinting ? kPrintedGrid : m_pSettings->GridColor, 1, platform::PenStyle::Solid});
    for (const AxisLabel& label : m_PhaseLabels)
        Line(dc, pane.left, pane.top + label.Position, pane.right, pane.top + label.Position);
    dc.Restore();
}

// Unlike the horizontal grid, this one ignores the update rectangle and is drawn on every call.
void TPhasePlot::DrawVerticalGrid(Canvas& dc, const PixelRect& pane, const PixelRect&) {
    if (!m_pSettings->GridXEnabled || m_FreqLabels.empty()) return;
    dc.Save();
    dc.SetDrawMode(platform::DrawMode::Copy);
    dc.SetPen(platform::Pen{m_bPrinting ? kPrintedGrid : m_pSettings->GridColor, 1, platform::PenStyle::Solid});
    for (const AxisLabel& label : m_FreqLabels)
        Line(dc, pane.left + label.Position, pane.top, pane.left + label.Position, pane.bottom);
    dc.Restore();
}

void TPhasePlot::DrawPhaseTrace(Canvas& dc, const PixelRect& pane, const TSpectralData* spectrum,
                                const PixelRect& update) {
    // The trace looks up one entry of m_Columns per pixel of pane width, so nothing is drawn while
    // the table is shorter than the pane.
    if (!spectrum || int(m_Columns.size()) < pane.Width() || (!m_bPrinting && !pane.Intersects(update))) return;
    const std::vector<platform::ScreenPoint> trace = BuildPhaseTrace(*spectrum, m_Columns, pane, Axis());
    if (trace.size() < 2) return;
    std::vector<QPoint> points;
    points.reserve(trace.size());
    for (const platform::ScreenPoint& p : trace) points.emplace_back(p.x, p.y);
    // A printer without colour gets black, since a light line colour could come out too faint to
    // see.
    const uint32_t colour = m_bPrinting && !dc.IsColour() ? kBlack : m_pSettings->LineColor;
    dc.Save();
    // On screen the trace stays inside its pane: at -180 degrees it would fall on the pane's
    // frame, which a live repaint of the pane never clears.
    if (!m_bPrinting) dc.IntersectClipRect(pane);
    dc.SetDrawMode(platform::DrawMode::Copy);
    // On paper the thinnest line the printer draws.
    dc.SetPen(platform::Pen{colour, m_bPrinting ? 0 : 1, platform::PenStyle::Solid});
    dc.Polyline(points.data(), int(points.size()));
    dc.Restore();
}

void TPhasePlot::DrawMarkers(Canvas& dc, const PixelRect& pane, const TSpectralData* spectrum,
                             const PixelRect& update) {
    if (!spectrum || !m_pMarkers || int(m_Columns.size()) < pane.Width() || (!m_bPrinting && !pane.Intersects(update)))
        return;
    // The markers use the same column table and axis as the trace, so each tip lines up with the
    // curve at its frequency.
    const std::vector<PhaseMarker> markers = BuildPhaseMarkers(*m_pMarkers, *spectrum, m_Columns, pane, Axis());
    if (markers.empty()) return;
    const uint32_t colour = m_bPrinting && !dc.IsColour() ? kBlack : m_pSettings->MarkerColor;
    dc.Save();
    if (!m_bPrinting) dc.IntersectClipRect(pane);
    dc.SetDrawMode(platform::DrawMode::Copy);
    dc.SetPen(platform::Pen{colour, 1, platform::PenStyle::Solid});
    dc.SetBrush(platform::Brush::Hollow());
    dc.SetFont(platform::FontSpec{"Arial", m_ReadoutFontHeight});
    dc.SetTextColour(colour);
    dc.SetBackColour(m_pSettings->BackgroundColor);
    // Label text is drawn opaque in the plot's background colour, so the trace and grid do not run
    // through the characters.
    dc.SetBackTransparent(false);
    dc.SetTextAlign(platform::TextHAlign::Center, platform::TextVAlign::Top);
    const int fontHeight = dc.Metrics().height;
    for (const PhaseMarker& m : markers) {
        // The marker is a triangle pointing down at the trace, with a stem above it. With Tip at
        // 100 the triangle's base is at y 92 and the stem runs up to y 80; a font 14 pixels high
        // then puts the label's top at 100 - 14 - 19 = 67, so the text ends about where the stem
        // does.
        dc.MoveTo(m.X, m.Tip);
        dc.LineTo(m.X - 3, m.Tip - 8);
        dc.LineTo(m.X + 3, m.Tip - 8);
        dc.LineTo(m.X, m.Tip);
        Line(dc, m.X, m.Tip - 8, m.X, m.Tip - 20);
        if (!m.Labelled) continue;
        const int top = m.Tip - fontHeight - 19;
        dc.TextOut(m.X, top, m.Label);
        const platform::TextSize extent = dc.TextExtent(m.Label);
        // The text is centred on X, so its left edge is half its width back. For X 200 and a width
        // of 40 that is 180, and the frame is given the sides 178 and 222, a margin of 2 pixels
        // each way.
        const int left = m.X - extent.width / 2;
        dc.Rectangle(PixelRect{left - 2, top, left + extent.width + 2, top + extent.height - 1});
    }
    dc.Restore();
}

// ---- live redraw

void TPhasePlot::RedrawPlot(float time) {
    // A spectrum turned down by the interval setting leaves the data view alone too, so the view
    // and the plot keep the same pace.
    if (m_pSettings && !AcceptRedrawTime(m_pSettings->IntervalFlag != 0, m_pSettings->IntervalSecs, time)) return;
    if (m_pDataView) m_pDataView->InvalidateValues();
    // The panes are repainted once a display frame, from the newest spectrum.
    RequestLiveDraw();
}

void TPhasePlot::DrawLive() {
    if (m_PaneCount == 1) {
        InvalidateRect(m_PlotArea, false);
    } else {
        // The two pane rectangles are invalidated separately, so nothing outside the panes is
        // marked for repainting here.
        InvalidateRect(m_UpperPaneRect, false);
        InvalidateRect(m_LowerPaneRect, false);
    }
    UpdateWindow();
}

// ---- the cursors

double TPhasePlot::GetXValueAt(int x, int) {
    if (!m_pSpectrum) return 0.0;
    const int c = x - m_PlotArea.left;
    // Column 0 stands at m_PlotArea.left for both panes, so y plays no part. A position off the
    // table gives 0, which GetHarmonicCount turns into a count of no harmonics.
    return (c >= 0 && c < int(m_Columns.size())) ? m_Columns[std::size_t(c)].Frequency : 0.0;
}

double TPhasePlot::TracePhaseAt(int x, int pane) const {
    const TSpectralData* s = PaneSpectrum(pane);
    if (!s) return 0.0;
    const int c = x - m_PlotArea.left;
    // Left or right of the table this falls back to bin 0, so the result is that bin's phase and
    // not an error value.
    const int bin = (c >= 0 && c < int(m_Columns.size())) ? m_Columns[std::size_t(c)].Bin : 0;
    return s->GetPhase(bin);
}

double TPhasePlot::GetYValueAt(int x, int y) {
    if (!m_pSpectrum || !m_pSettings) return 0.0;
    const int pane = PaneIndexAt(x, y);
    // PaneIndexAt alone is not enough here: the point must also lie inside the pane's rectangle,
    // or the reading is 0 and m_YFormat stays as it was.
    if (pane < 0 || !PaneRect(pane).Contains(x, y)) return 0.0;
    m_YFormat = 2;
    // With the grab cursor on, the reading is the trace's phase at this column; otherwise it is
    // the phase that the cursor's own height stands for.
    if (m_pSettings->GrabCursorFlag) return TracePhaseAt(x, pane);
    return PhaseAtRow(Axis(), PaneRect(pane), y);
}

void TPhasePlot::SnapCursorToTrace(QPoint& point) {
    if (!m_pSpectrum || !m_pSettings || !m_pSettings->GrabCursorFlag) return;
    const int pane = PaneIndexAt(point.x(), point.y());
    if (pane < 0) return;
    // RowOfPhase limits its result to the pane's rows, so the pointer lands inside the pane even
    // when the phase is off the axis.
    point.setY(RowOfPhase(Axis(), PaneRect(pane), TracePhaseAt(point.x(), pane)));
    MovePointerTo(point);
}

int TPhasePlot::GetHarmonicCount(int x, int y) {
    if (!m_pSpectrum) return 0;
    // The count is how many times the cursor's frequency fits below the spectrum's upper limit:
    // with a limit of 22050 Hz and the cursor at 1000 Hz it is 22.
    return PhaseHarmonicCount(m_pSpectrum->GetUpperFrequencyLimit(), GetXValueAt(x, y));
}

void TPhasePlot::GetHarmonicPosition(QPoint& point, int k, int x, int y) {
    // Only the column changes: for k = 3 with the cursor at 1000 Hz the point moves to the column
    // of 3000 Hz and keeps the row y.
    point = QPoint(FrequencyToColumn(float(k * GetXValueAt(x, y))), y);
}
