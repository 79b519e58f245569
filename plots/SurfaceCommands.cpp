// The 3-D surface view's readouts, slanted cursors, level indicator, frequency zoom, time
// selection, field changes, menus and commands. A point of the pane names no row by itself: the
// level read from its colour gives its height above a row's base line, and that base line gives
// the row (its time) and the column (its frequency).
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "analysis/TSpectralData.h"
#include "app/CToolBtn.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/QtText.h"
#include "platform/ui/RgbColour.h"
#include "plots/FrameActions.h"
#include "plots/SurfacePlotSettings.h"
#include "plots/TSurfacePlot.h"
#include "plots/TimeViewReadouts.h"

using platform::Canvas;
using platform::PixelRect;

namespace {

void Line(Canvas& dc, int x0, int y0, int x1, int y1) {
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
}

}  // namespace

// ---- levels and positions

SpectrogramLevelScale TSurfacePlot::LevelScale() const {
    // The scale is built anew on each call, so it follows an edit of Plot Top or Plot Range at
    // once. Without settings both values are 0.
    const float top = m_pSettings ? m_pSettings->PlotTop : 0.0f, range = m_pSettings ? m_pSettings->PlotRange : 0.0f;
    return SpectrogramLevelScale(m_Scaling.AmpScaleType, top, range, m_ColorCount);
}

// Reads the level back from the drawn picture: the pane under the point selects the picture, the
// pixel there gives a colour, and the colour's index in m_Colors gives the level. The result is
// therefore no finer than one colour step. A point outside the panes or beyond the picture gives
// -999.9, which callers get as an ordinary number.
double TSurfacePlot::GetLevelAtPoint(int x, int y) {
    const PixelRect pane = GetPaneRectAt(x, y);
    if (!pane.Contains(x, y)) return -999.9;
    // The second picture belongs to the lower pane and counts only while two panes are shown;
    // otherwise the first one is read.
    const QImage& bitmap = ((PaneCountShown() == 2 && pane == m_LowerPaneRect) ? m_RowPicture2 : m_RowPicture).Image();
    // The pane test above keeps bx and by from being negative, so the next check needs the upper
    // bounds only. The picture can be smaller than its pane.
    const int bx = x - pane.left, by = y - pane.top;
    if (bitmap.isNull() || bx >= bitmap.width() || by >= bitmap.height()) return -999.9;
    const uint32_t colour =
        SurfacePointColour(bx, by, bitmap.height(), GetBackgroundColor(),
                           [&bitmap](int px, int py) { return platform::FromQRgb(bitmap.pixel(px, py)); });
    return LevelScale().LevelOfColorIndex(ColorIndexOf(m_Colors, colour));
}

// Height in pixels that a level lifts the surface above its row's base line. A row rises at most a
// third of the first pane's height: a pane 300 high gives H = 100, and a height of 120 comes back
// as 100. The same H serves points in the lower pane. Without settings, a usable scale or a pane
// of 3 pixels or more the result is 0.
int TSurfacePlot::LevelToHeight(double level) const {
    const int H = PaneRect(0).Height() / 3;
    if (H <= 0 || !m_pSettings) return 0;
    const std::optional<SurfaceLevelScale> scale =
        SurfaceLevelScale::Make(m_Scaling.AmpScaleType, m_pSettings->PlotTop, m_pSettings->PlotRange, H);
    // The clamp keeps the result in 0 … H for whatever level comes in, the -999.9 of a failed
    // reading included.
    return scale ? std::clamp(scale->Height(level), 0, H) : 0;
}

// Frequency under the point: the level's height is found first, because SurfaceColumnAt needs it
// to get from the point on the surface to the column on the base line. The result 0.0 also means
// that there is no frequency to give, and GetHarmonicCount relies on that.
double TSurfacePlot::GetXValueAt(int x, int y) {
    if (!m_pSpectrum || m_Columns.empty()) return 0.0;
    const int h = LevelToHeight(GetLevelAtPoint(x, y));
    // A point outside the panes is measured against the whole plot area, so the column search has
    // a rectangle to work with in any case.
    const PixelRect pane = GetPaneRectAt(x, y).IsEmpty() ? m_PlotArea : GetPaneRectAt(x, y);
    const int c = SurfaceColumnAt(x, y, pane, h, m_RowSpacing);
    return c >= 0 && c < int(m_Columns.size()) ? m_Columns[std::size_t(c)].Frequency : 0.0;
}

// Finds the row as GetXValueAt finds the column, by way of the level's height, and returns that
// row's Stamp. The double click and the selection use the Elapsed value of the row instead.
double TSurfacePlot::GetYValueAt(int x, int y) {
    if (m_Rows.Count() == 0) return 0.0;
    const int h = LevelToHeight(GetLevelAtPoint(x, y));
    const PixelRect pane = GetPaneRectAt(x, y).IsEmpty() ? m_PlotArea : GetPaneRectAt(x, y);
    return m_Rows.Row(SurfaceRowAt(y, pane, h, m_Rows.Count())).Stamp;
}

// Number of multiples of the pointed frequency up to the spectrum's upper limit, the frequency
// itself included: a limit of 1000 Hz and a pointer at 300 Hz give 3.
int TSurfacePlot::GetHarmonicCount(int x, int y) {
    if (!m_pSpectrum) return 0;
    const double f = GetXValueAt(x, y);
    // A frequency of 0 would divide by zero below.
    if (f == 0.0) return 0;
    return int(m_pSpectrum->GetUpperFrequencyLimit() / f);
}

// The frequency is multiplied, not the pixel distance, so the position also holds on an axis that
// is not linear. The resulting x is where the harmonic stands on the pane's bottom edge, which is
// where SlantedLine starts.
void TSurfacePlot::GetHarmonicPosition(QPoint& point, int k, int x, int y) {
    point = QPoint(m_PlotArea.left + ColumnOfFrequency(m_Columns, GetXValueAt(x, y) * k), y);
}

// The spacing is the absolute distance in hertz between pointer and anchor, so dragging to either
// side of the anchor gives the same set. With the anchor at 100 Hz and the pointer at 110 Hz, k =
// 2 stands at 120 Hz here and at 80 Hz in the lower counterpart.
void TSurfacePlot::GetUpperSidebandPosition(QPoint& point, int k, int anchorX, int anchorY, int x, int y) {
    const double f0 = GetXValueAt(anchorX, anchorY), d = std::fabs(GetXValueAt(x, y) - f0);
    point = QPoint(m_PlotArea.left + ColumnOfFrequency(m_Columns, f0 + k * d), y);
}

void TSurfacePlot::GetLowerSidebandPosition(QPoint& point, int k, int anchorX, int anchorY, int x, int y) {
    const double f0 = GetXValueAt(anchorX, anchorY), d = std::fabs(GetXValueAt(x, y) - f0);
    point = QPoint(m_PlotArea.left + ColumnOfFrequency(m_Columns, f0 - k * d), y);
}

// ---- cursor lines and the x readout

void TSurfacePlot::SlantedLine(Canvas& dc, const PixelRect& pane, int x) {
    // The line leans right by one pixel for each m_RowSpacing pixels of height, the slant of the
    // surface's columns: a pane 300 high with a spacing of 3 shifts the top end by 100. The
    // spacing is a divisor here and in the other cursor methods, so it must not be 0.
    Line(dc, x, pane.bottom, x + (pane.bottom - pane.top) / m_RowSpacing, pane.top);
}

void TSurfacePlot::DrawCrosshair(Canvas& dc, const PixelRect& pane, int x, int y) {
    dc.Save();
    // The slanted lines can end beyond the pane's sides; the clip cuts them off there.
    dc.IntersectClipRect(pane);
    Line(dc, pane.left, y, pane.right, y);
    // Unlike SlantedLine this line must pass through the point itself, so it is extended from
    // there both ways. With the pane from 0 to 300, y = 200 and a spacing of 2, it runs from x -
    // 50 at the bottom to x + 100 at the top.
    Line(dc, x - (pane.bottom - y) / m_RowSpacing, pane.bottom, x + (y - pane.top) / m_RowSpacing, pane.top);
    dc.Restore();
}

void TSurfacePlot::DrawHarmonicCursor(Canvas& dc, const PixelRect& pane, int x, int y) {
    const int count = GetHarmonicCount(x, y);
    // A count of 1 is the pointed frequency alone and leaves no harmonic to draw.
    if (count <= 1) return;
    dc.Save();
    dc.IntersectClipRect(pane);
    // The lines begin with the second harmonic, since k = 1 is the pointed frequency. The limit
    // matters near the low end of the axis, where a small frequency has a great many multiples.
    for (int k = 2; k <= std::min(count, kMaxHarmonicLines); ++k) {
        QPoint p;
        GetHarmonicPosition(p, k, x, y);
        SlantedLine(dc, pane, p.x());
    }
    dc.Restore();
}

// Draws the slanted line through the anchor, a level line at the pointer's height and
// kSidebandLines pairs of lines round the anchor. The pointer's distance from the anchor sets the
// spacing of the pairs.
void TSurfacePlot::DrawSidebandCursor(Canvas& dc, const PixelRect& pane, int x, int y) {
    dc.Save();
    dc.IntersectClipRect(pane);
    const int ax = m_Anchor.x(), ay = m_Anchor.y();
    Line(dc, ax - (pane.bottom - ay) / m_RowSpacing, pane.bottom, ax + (ay - pane.top) / m_RowSpacing, pane.top);
    Line(dc, pane.left, y, pane.right, y);
    for (int k = 1; k <= kSidebandLines; ++k) {
        QPoint p;
        GetUpperSidebandPosition(p, k, ax, ay, x, y);
        SlantedLine(dc, pane, p.x());
        GetLowerSidebandPosition(p, k, ax, ay, x, y);
        SlantedLine(dc, pane, p.x());
    }
    dc.Restore();
}

// Centre of the readout box: the x at which the slanted cursor line through the point meets the
// pane's top, as in DrawCrosshair, moved inwards until the box fits. With a box 80 wide, a pane
// from 0 to 600, x = 580, y 200 below the top and a spacing of 4, the line ends at 630 and the
// centre becomes 560.
int TSurfacePlot::ReadoutCentre(const PixelRect& pane, int x, int y) const {
    const int half = m_XBoxWidth / 2;
    // std::clamp needs an upper bound no smaller than the lower one; the std::max below ensures it
    // when the box is wider than the pane.
    return std::clamp(x + (y - pane.top) / m_RowSpacing, pane.left + half,
                      std::max(pane.left + half, pane.right - half));
}

void TSurfacePlot::DrawXReadout(Canvas& dc, const PixelRect& pane, int x, int y, double value) {
    if (x == 0 || y == 0) return;
    TPlotBase::DrawXReadout(dc, pane, ReadoutCentre(pane, x, y), y, value);
}

// Must find the same centre as DrawXReadout for the same point, or parts of the box would stay on
// the screen. Both therefore go through ReadoutCentre and both skip a point with a zero
// coordinate.
void TSurfacePlot::EraseXReadout(Canvas& dc, const PixelRect& pane, int x, int y) {
    if (x == 0 || y == 0) return;
    TPlotBase::EraseXReadout(dc, pane, ReadoutCentre(pane, x, y), y);
}

// ---- the level indicator and the mouse

bool TSurfacePlot::IndicatorShown() const { return !m_bZoomMode && m_pSettings && m_pSettings->ColorMode != 1; }

// Outside zoom mode a press in a pane reads the level and shows it on the indicator. In delta mode
// that level becomes the reference for the drag, and the indicator starts from 0.
void TSurfacePlot::OnLButtonDown(unsigned flags, int x, int y) {
    TPlotBase::OnLButtonDown(flags, x, y);
    if (m_bZoomMode || !GetPaneRectAt(x, y).Contains(x, y)) return;
    const double level = GetLevelAtPoint(x, y);
    m_LevelValue = level;
    if (m_bDeltaMode) m_DeltaAnchorLevel = level;
    if (IndicatorShown())
        ShowLevelIndicator(*this, m_Indicator, LevelScale(), level, m_bDeltaMode ? 0.0 : level,
                           m_Scaling.AmpScaleType == 1);
}

void TSurfacePlot::OnPlotMouseMove(unsigned flags, int x, int y) {
    TPlotBase::OnPlotMouseMove(flags, x, y);
    if (m_bZoomMode || !m_bTracking || !GetPaneRectAt(x, y).Contains(x, y)) return;
    // In delta mode the value is the difference from the level at the press: a reference of -40
    // and a reading of -55 give -15.
    m_LevelValue = GetLevelAtPoint(x, y) - (m_bDeltaMode ? m_DeltaAnchorLevel : 0.0);
    if (IndicatorShown())
        ShowLevelIndicator(*this, m_Indicator, LevelScale(), m_LevelValue, m_LevelValue, m_Scaling.AmpScaleType == 1);
}

void TSurfacePlot::OnLButtonUp(unsigned flags, int x, int y) {
    // ZoomToRect clears m_bZoomMode, so the flag is read before the base class handles the
    // release. Otherwise the end of a zoom box could pass for the end of a cursor drag.
    const bool zooming = m_bZoomMode != 0;
    TPlotBase::OnLButtonUp(flags, x, y);
    if (zooming || !GetPaneRectAt(x, y).Contains(x, y)) return;
    HideLevelIndicator(*this, m_Indicator);
    InvalidateReadoutCorners(*this, PaneCountShown());
}

// Analyses and shows the block at the Elapsed time of the row under the pointer. With an empty
// history both actions still run, at time 0.
void TSurfacePlot::OnLButtonDblClk(unsigned, int x, int y) {
    if (!m_PlotArea.Contains(x, y) || !m_pActions) return;
    double t = 0.0;
    if (m_Rows.Count() > 0) {
        const int h = LevelToHeight(GetLevelAtPoint(x, y));
        const PixelRect pane = GetPaneRectAt(x, y).IsEmpty() ? m_PlotArea : GetPaneRectAt(x, y);
        t = m_Rows.Row(SurfaceRowAt(y, pane, h, m_Rows.Count())).Elapsed;
    }
    m_pActions->AnalyzeBlockAtTime(float(t));
    m_pActions->ShowBlockInTimeSeries(float(t));
    ActivatePlotWindow();
}

std::vector<PlotMenuItem> TSurfacePlot::ContextMenu() { return TimeViewContextMenu(true, CanPlaySelection()); }

void TSurfacePlot::OnRButtonDown(unsigned, int x, int y) {
    // A right click during a cursor drag opens the cursor menu; without a drag the view's context
    // menu opens further down.
    if (m_bTracking) {
        RunCursorMenu(false, x, y, [this](int chosen) {
            if (chosen == kPlotCopyCursorValues) {
                // ColorMode 1 has no level indicator either (see IndicatorShown), so the copied
                // text gets no level.
                const bool solid = m_pSettings && m_pSettings->ColorMode == 1;
                PutTextOnClipboard(TimeViewCursorText(false, m_XValue, m_YValue,
                                                      solid ? std::nullopt : std::optional<double>(m_LevelValue)));
            } else if (chosen == kPlotCopyBitmap || chosen == kPlotWriteBitmapFile) {
                OnTimeViewCommand(chosen);
            }
        });
        return;
    }
    if (!GetPaneRectAt(x, y).Contains(x, y)) return;
    ActivatePlotWindow();
    // A result of 0 means that nothing was chosen, and no command runs.
    if (const int chosen = TrackPopupMenu(ContextMenu(), QPoint(x, y))) OnCommand(chosen);
}

// ---- zoom and selection

void TSurfacePlot::OnSelect() {
    // The old selection goes before the button is tested, so a call with the button greyed still
    // clears it.
    ClearSelection();
    if (ButtonGreyed(m_pSelectBtn)) return;
    // A second press while the button is latched leaves the mode. The selection is gone by then,
    // so Play and Filter are greyed.
    if (ButtonLatched(m_pSelectBtn)) {
        LatchButton(m_pSelectBtn, false);
        m_bZoomMode = 0;
        GreyButton(m_pPlayBtn, true);
        GreyButton(m_pFilterBtn, true);
        return;
    }
    m_SelectionAxis = 1;
    // ZoomToRect looks at m_MouseMode to tell the two uses of the box apart: 0 marks a time
    // selection, 1 (set by OnZoomIn) a frequency zoom.
    m_MouseMode = 0;
    m_bZoomMode = 1;
    LatchButton(m_pSelectBtn, true);
    // With the marked box empty, GetSelectedSampleRange returns zeros until a new box is drawn.
    m_MarkedRect = PixelRect{};
}

// Toggles like OnSelect, but puts the box into frequency mode. Without a spectrum it clears the
// selection and does nothing more.
void TSurfacePlot::OnZoomIn() {
    ClearSelection();
    if (!m_pSpectrum || ButtonGreyed(m_pZoomInBtn)) return;
    if (ButtonLatched(m_pZoomInBtn)) {
        LatchButton(m_pZoomInBtn, false);
        m_bZoomMode = 0;
        return;
    }
    m_SelectionAxis = 0;
    m_MouseMode = 1;
    m_bZoomMode = 1;
    LatchButton(m_pZoomInBtn, true);
}

// Takes the finished box for both modes. In select mode it becomes one band per pane and enables
// Play and Filter; in zoom mode its left and right edges become the new frequency range.
void TSurfacePlot::ZoomToRect(const PixelRect& rect) {
    if (m_MouseMode == 0) {
        LatchButton(m_pSelectBtn, false);
        m_bZoomMode = 0;
        GreyButton(m_pPlayBtn, false);
        GreyButton(m_pFilterBtn, false);
        const SelectionBands bands = SplitSelection(rect, PaneCountShown(), false, m_UpperPaneRect, m_LowerPaneRect);
        m_SelectionRect = bands.first;
        m_SelectionRect2 = bands.second;
        // The bands are drawn straight onto the window here, without waiting for a repaint.
        WindowCanvas dc(*this);
        if (dc) {
            DrawSelection(*dc, m_PlotArea);
            dc.Touched(m_PlotArea);
        }
        return;
    }
    if (!m_pSpectrum || !m_pSettings) return;
    LatchButton(m_pZoomInBtn, false);
    m_bZoomMode = 0;
    // Both edges are read at the box's bottom, so the two frequencies come from points at the same
    // height.
    const double f1 = GetXValueAt(rect.left, rect.bottom), f2 = GetXValueAt(rect.right, rect.bottom);
    const int b1 = int(m_pSpectrum->FrequencyToBin(float(f1))), b2 = int(m_pSpectrum->FrequencyToBin(float(f2)));
    // Bins 40 and 43 are too close and change nothing; 40 and 44 zoom. Edges in reverse order give
    // a negative difference and are refused too. The button is already released by now, so a
    // refused box also ends zoom mode.
    if (b2 - b1 < 4) return;
    // The range is kept twice, as bins and as settings frequencies. Both are written before
    // RefreshPlot, so the refresh finds them in step.
    m_FirstVisible = uint32_t(b1);
    m_LastVisible = uint32_t(b2);
    m_pSettings->StartFreq = float(f1);
    m_pSettings->StopFreq = float(f2);
    m_pSettings->UseFullSpan = 0;
    RefreshPlot();
    if (!Running() && m_pActions) m_pActions->RebuildSurfacePlot(m_Channel);
    ClearSelection();
}

// A selection covers a span of time, so each band is widened to the full plot width. The
// rectangles are remembered as drawn, because ClearSelection removes a band by inverting exactly
// the same pixels again.
void TSurfacePlot::DrawSelection(Canvas& dc, const PixelRect& update) {
    if (!update.Intersects(m_PlotArea) || m_SelectionRect.IsEmpty()) return;
    const auto band = [this](const PixelRect& r) {
        return PixelRect{m_PlotArea.left, r.top, m_PlotArea.right, r.bottom};
    };
    m_DrawnSelection = band(m_SelectionRect);
    InvertBand(dc, m_DrawnSelection);
    if (PaneCountShown() == 2 && !m_SelectionRect2.IsEmpty()) {
        m_DrawnSelection2 = band(m_SelectionRect2);
        InvertBand(dc, m_DrawnSelection2);
    }
}

void TSurfacePlot::ClearSelection() {
    TPlotBase::ClearSelection();
    m_SelectionRect = m_SelectionRect2 = PixelRect{};
    // Inverting without a drawn band would mark the plot instead of clearing it, so nothing more
    // happens when neither band is on the screen.
    if (m_DrawnSelection.IsEmpty() && m_DrawnSelection2.IsEmpty()) return;
    {
        WindowCanvas dc(*this);
        if (dc) {
            InvertBand(*dc, m_DrawnSelection);
            InvertBand(*dc, m_DrawnSelection2);
            dc.Touched(m_PlotArea);
        }
    }
    // Forgetting the rectangles keeps a second call from inverting them once more.
    m_DrawnSelection = m_DrawnSelection2 = PixelRect{};
}

// Gives the Elapsed values of the first and last row under the marked box, not sample numbers.
// Either pointer may be null, and both results are 0 when there is no box or no history.
void TSurfacePlot::GetSelectedSampleRange(float* start, float* end) {
    if (start) *start = 0.0f;
    if (end) *end = 0.0f;
    if (m_MarkedRect.IsEmpty() || m_Rows.Count() == 0) return;
    // Puts the edges in order, left before right and top before bottom, before the rows are looked
    // up.
    const PixelRect m{std::min(m_MarkedRect.left, m_MarkedRect.right), std::min(m_MarkedRect.top, m_MarkedRect.bottom),
                      std::max(m_MarkedRect.left, m_MarkedRect.right), std::max(m_MarkedRect.top, m_MarkedRect.bottom)};
    // Rows are counted from the bottom of a pane. With two panes that is the pane holding the
    // box's top left corner, or the whole plot area if the corner lies in neither.
    PixelRect pane = m_PlotArea;
    if (PaneCountShown() == 2) {
        const PixelRect holding = GetPaneRectAt(m.left, m.top);
        if (!holding.IsEmpty()) pane = holding;
    }
    const HistorySpan rows = SurfaceSelectionRows(pane.bottom, m, m_Rows.Count());
    if (start) *start = float(m_Rows.Row(rows.start).Elapsed);
    if (end) *end = float(m_Rows.Row(rows.end).Elapsed);
}

// ---- the fields

void TSurfacePlot::ScaleChanged() {
    BuildLevelLabels();
    const PixelRect client = GetClientRect();
    // The colour bar and its labels stand to the right of the plot, so just that strip is
    // repainted, after the labels have been rebuilt.
    InvalidateRect(PixelRect{m_PlotArea.right + 1, 0, client.right, client.bottom}, true);
    UpdateWindow();
    // The picture is rebuilt for the new scale from here only while Running() is false.
    if (!Running()) {
        RefreshPlot();
        if (m_pActions) m_pActions->RebuildSurfacePlot(m_Channel);
    }
}

void TSurfacePlot::OnPlotTopChange() {
    // Text that the view itself puts into the field during creation or a refresh must not be taken
    // for an edit and written back to the settings.
    if (m_bCreating || m_bRefreshing || !m_pSettings || !m_pTopEdit) return;
    EditPlotTop(m_pTopEdit, m_pTopSpin, m_Scaling.AmpScaleType, m_pSettings->PlotTop, m_pSettings->PlotRange);
    ScaleChanged();
}

void TSurfacePlot::OnPlotRangeChange() {
    if (m_bCreating || m_bRefreshing || !m_pSettings || !m_pRangeEdit) return;
    // The value being edited comes first, so PlotRange and PlotTop stand in the opposite order to
    // the call in OnPlotTopChange.
    EditPlotRange(m_pRangeEdit, m_pRangeSpin, m_Scaling.AmpScaleType, m_pSettings->PlotRange, m_pSettings->PlotTop);
    ScaleChanged();
}

// ---- commands

void TSurfacePlot::OnPlaySelection() {
    if (ButtonGreyed(m_pPlayBtn) || !m_pActions) return;
    float start = 0.0f, end = 0.0f;
    GetSelectedSampleRange(&start, &end);
    PlayTimeViewSegment(*m_pActions, m_pPlayBtn, start, end);
}

void TSurfacePlot::ReleasePlayButton() {
    if (m_pPlayBtn) m_pPlayBtn->SetPressed(0);
}

void TSurfacePlot::OnFilterSelection() {
    if (ButtonGreyed(m_pFilterBtn) || !m_pActions) return;
    m_pActions->OnEditFilter();
}

// Takes the ids of strip buttons and menu entries alike. Zoom, select, play and filter are handled
// here; other ids go on to RunTimeViewCommand.
void TSurfacePlot::OnTimeViewCommand(int id) {
    switch (id) {
    case kZoomInButton: OnZoomIn(); return;
    case kZoomFullButton:
    case kZoom2xInButton:
    case kZoom2xOutButton: {
        const CToolBtn* button = id == kZoomFullButton   ? m_pZoomFullBtn
                                 : id == kZoom2xInButton ? m_pZoom2XInBtn
                                                         : m_pZoom2XOutBtn;
        if (!m_pSettings || ButtonGreyed(button)) return;
        SurfacePlotSettings& o = *m_pSettings;
        // The call changes the settings and the visible bins in place; false means that nothing
        // changed and no refresh is needed.
        if (!TimeViewZoomButton(id, m_pSpectrum, o.StartFreq, o.StopFreq, o.UseFullSpan, m_FirstVisible, m_LastVisible))
            return;
        RefreshPlot();
        if (!Running() && m_pActions) m_pActions->RebuildSurfacePlot(m_Channel);
        return;
    }
    case kSelectButton: OnSelect(); return;
    case kPlayButton:
    case kTimeViewPlay: OnPlaySelection(); return;
    case kFilterButton:
    case kTimeViewFilter: OnFilterSelection(); return;
    default: break;
    }
    float start = 0.0f, end = 0.0f;
    // The test relies on the ids from kTimeViewTimeSeries to kTimeViewSurface being consecutive.
    // Commands outside that range get 0 for both times.
    if (id >= kTimeViewTimeSeries && id <= kTimeViewSurface) GetSelectedSampleRange(&start, &end);
    RunTimeViewCommand(*this, m_pToggleBtn, id, m_Channel, kHelpTopic, start, end);
}
