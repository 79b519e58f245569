// The spectrogram view's control strip, commands, time selection, frequency zoom, readouts,
// level indicator, menus and annotations.
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "analysis/TSpectralData.h"
#include "app/CToolBtn.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/QtText.h"
#include "plots/FrameActions.h"
#include "plots/SpectrogramLines.h"
#include "plots/SpectrogramPlotSettings.h"
#include "plots/TSpectrogram.h"
#include "plots/TimeViewReadouts.h"

using platform::Canvas;
using platform::PixelRect;

// Implements the interactive side of the spectrogram view: commands change the level scale, the
// frequency range or the time selection, and mouse handlers turn pixels into times, frequencies
// and levels. A drag tool is armed by OnSelect or OnZoomIn, which set m_MouseMode and m_bZoomMode;
// ZoomToRect later hands the dragged rectangle to FinishSelection or ZoomToFrequencyBox according
// to m_MouseMode. Pixel positions become indices into m_History for time and into m_FreqMap for
// frequency, with the direction setting deciding which axis is which. Most setting changes end in
// RefreshPlot, followed by a rebuild through m_pActions when it is not running. This counter is
// shared by all views, so annotation numbers continue from one view to the next.
int TSpectrogram::s_AnnotationCount = 0;

// ---- the control strip

void TSpectrogram::LayoutControls() {
    // With the toolbar hidden or the buttons not yet created there is nothing to place, and an
    // armed drag tool stays armed. Otherwise laying out the strip also disarms it.
    if (!m_pSettings || !m_pSettings->ShowToolbar || !m_pSelectBtn) return;
    PlaceTimeViewStrip(*this, m_ControlStripHeight, {m_pZoomInBtn, m_pSelectBtn, m_pPlayBtn, m_pFilterBtn});
    m_bZoomMode = 0;
}

void TSpectrogram::PaintControlStrip(Canvas& dc, int flag, const PixelRect& update) {
    if (m_bPrinting || update.top > m_ControlStripHeight) return;
    // The base class paints before the toolbar test, so its part of the strip appears even when
    // the toolbar is hidden; only the captions depend on ShowToolbar.
    TPlotBase::PaintControlStrip(dc, flag, update);
    if (!m_pSettings || !m_pSettings->ShowToolbar) return;
    DrawScaleCaptions(dc, m_ReadoutFont, m_ReadoutFontHeight, m_ControlStripHeight, m_Scaling.AmpScaleType);
}

void TSpectrogram::UpdateColors() {
    TPlotBase::UpdateColors();
    for (CToolBtn* b : {m_pZoomInBtn, m_pZoomFullBtn, m_pZoom2XInBtn, m_pZoom2XOutBtn, m_pSelectBtn, m_pPlayBtn,
                        m_pFilterBtn, m_pOptionsBtn, m_pAutoScaleBtn})
        if (b) b->LoadBitmaps();
}

void TSpectrogram::ScaleChanged() {
    // The labels are rebuilt before the area right of the plot is invalidated, because
    // UpdateWindow repaints at once and would otherwise show the old ones. The plot itself is
    // rebuilt only when the analyser is idle; during a run this method refreshes just that
    // right-hand area.
    BuildLevelLabels();
    const PixelRect client = GetClientRect();
    InvalidateRect(PixelRect{m_PlotArea.right + 1, 0, client.right, client.bottom}, true);
    UpdateWindow();
    if (m_pActions && !m_pActions->IsRunning()) {
        RefreshPlot();
        m_pActions->RebuildSpectrogramOf(this, m_Channel);
    }
}

void TSpectrogram::OnPlotTopChange() {
    // Edits that arrive while the view is being created or refreshed are dropped before they can
    // reach the settings or start another refresh through ScaleChanged.
    if (m_bCreating || m_bRefreshing || !m_pSettings || !m_Fields.top) return;
    EditPlotTop(m_Fields.top, m_Fields.topSpin, m_Scaling.AmpScaleType, m_pSettings->PlotTop, m_pSettings->PlotRange);
    ScaleChanged();
}

void TSpectrogram::OnPlotRangeChange() {
    if (m_bCreating || m_bRefreshing || !m_pSettings || !m_Fields.range) return;
    EditPlotRange(m_Fields.range, m_Fields.rangeSpin, m_Scaling.AmpScaleType, m_pSettings->PlotRange,
                  m_pSettings->PlotTop);
    ScaleChanged();
}

void TSpectrogram::OnAutoscale() {
    // At least one history entry must exist, otherwise the seed values below would be taken for
    // measured levels. A two-pane view also needs its second spectrum.
    if (!m_pSpectrum || !m_pSettings || (m_PaneCount == 2 && !m_pSpectrum2) || m_History.Size() == 0) return;
    double highest = -999.9, lowest = 999.9;
    // The scan covers the whole history, taking the highest peak and the lowest minimum, so one
    // loud or quiet column is enough to move the scale.
    for (std::size_t k = 0; k < m_History.Size(); ++k) {
        highest = std::max(highest, m_History[k].peak);
        lowest = std::min(lowest, m_History[k].minimum);
    }
    SpectrogramPlotSettings& o = *m_pSettings;
    const int type = m_Scaling.AmpScaleType;
    const std::optional<TimeViewScale> scale = TimeViewAutoscale(type, highest, lowest, o.PlotTop, o.PlotRange);
    // For amplitude type 0 only the top decides whether anything changed; for the other types a
    // new range alone is enough. Returning here avoids a pointless rebuild when the scale already
    // fits.
    if (!scale || (scale->PlotTop == o.PlotTop && (type == 0 || scale->PlotRange == o.PlotRange))) return;
    o.PlotTop = scale->PlotTop;
    o.PlotRange = scale->PlotRange;
    // During a run the picture is not rebuilt: the labels and the area beside the plot are
    // refreshed, and the edit fields are given the new values directly. The range field is left
    // alone when no range text is supplied.
    if (m_pActions && m_pActions->IsRunning()) {
        BuildLevelLabels();
        const PixelRect client = GetClientRect();
        InvalidateRect(PixelRect{m_PlotArea.right + 1, 0, client.right, client.bottom}, true);
        UpdateWindow();
        const AutoscaleTexts texts = AutoscaleFieldTexts(type, o.PlotTop, o.PlotRange, true);
        if (m_Fields.top) m_Fields.top->setText(platform::ToQString(texts.top));
        if (m_Fields.range && texts.range) m_Fields.range->setText(platform::ToQString(*texts.range));
        return;
    }
    RefreshPlot();
    // An idle view is rebuilt from the wave over its current time range; an empty or reversed
    // range skips this step.
    if (m_pActions && m_TimeRangeStart < m_TimeRangeEnd)
        m_pActions->RebuildSpectrogramFromWave(m_TimeRangeStart, m_TimeRangeEnd, m_Channel, false);
}

void TSpectrogram::OnToggleControls() {
    if (m_bCreating || m_bRefreshing || !m_pSettings) return;
    m_pSettings->ShowToolbar = m_pSettings->ShowToolbar ? 0 : 1;
    // Showing or hiding the strip changes the layout, so the plot is refreshed first and the
    // picture rebuilt afterwards to match it.
    RefreshPlot();
    if (m_pActions && !m_pActions->IsRunning()) m_pActions->RebuildSpectrogramOf(this, m_Channel);
    if (m_pSelectBtn) m_pSelectBtn->setFocus();
}

void TSpectrogram::OnCommand(int id) {
    switch (id) {
    case kZoomInButton: OnZoomIn(); return;
    case kZoomFullButton:
    case kZoom2xInButton:
    case kZoom2xOutButton: OnZoomButton(id); return;
    case kSelectButton: OnSelect(); return;
    case kPlayButton:
    case kTimeViewPlay: OnPlaySelection(); return;
    case kFilterButton:
    case kTimeViewFilter: OnFilterSelection(); return;
    case kAutoScaleButton:
    case kTimeViewAutoscale: OnAutoscale(); return;
    case kToggleButton: OnToggleControls(); return;
    default: break;
    }
    float start = 0.0f, end = 0.0f;
    // The selection is read only for ids from kTimeViewTimeSeries to kTimeViewSurface, since
    // reading it can raise an error message. Other commands receive 0 for both times. The test
    // relies on those ids staying contiguous.
    if (id >= kTimeViewTimeSeries && id <= kTimeViewSurface) GetSelectedSampleRange(&start, &end);
    RunTimeViewCommand(*this, m_pToggleBtn, id, m_Channel, kHelpTopic, start, end);
}

// ---- selection

bool TSpectrogram::HasMarkedRect() { return !m_MarkedRect.IsEmpty(); }
// These queries look at m_MarkedRect, the dragged rectangle, and not at the per-pane bands in
// m_SelectionRect and m_SelectionRect2.
bool TSpectrogram::CanCut() { return HasMarkedRect(); }
bool TSpectrogram::CanCopy() { return HasMarkedRect(); }
bool TSpectrogram::CanPlaySelection() { return HasMarkedRect(); }

void TSpectrogram::OnSelect() {
    // The old selection goes first, even if the button turns out to be greyed. This also greys the
    // play and filter buttons until a new drag is finished.
    ClearSelection();
    if (ButtonGreyed(m_pSelectBtn)) return;
    // A second press on the latched button cancels the tool instead of arming it again.
    if (ButtonLatched(m_pSelectBtn)) {
        LatchButton(m_pSelectBtn, false);
        m_bZoomMode = 0;
        GreyButton(m_pPlayBtn, true);
        GreyButton(m_pFilterBtn, true);
        return;
    }
    // Axis 0 is used when time runs along X and 1 when it runs along Y, so the drag selects a
    // stretch of time. OnZoomIn uses the opposite values to select frequencies. Missing settings
    // count as time along X.
    m_SelectionAxis = !m_pSettings || TimeAlongX(m_pSettings->Direction) ? 0 : 1;
    m_MouseMode = 0;
    m_bZoomMode = 1;
    LatchButton(m_pSelectBtn, true);
    m_MarkedRect = PixelRect{};
}

void TSpectrogram::ZoomToRect(const PixelRect& rect) {
    // m_MouseMode still holds what the last armed tool set: 0 for a time selection, 1 for a
    // frequency zoom.
    if (m_MouseMode == 0)
        FinishSelection(rect);
    else
        ZoomToFrequencyBox(rect);
}

void TSpectrogram::FinishSelection(const PixelRect& rect) {
    if (m_MouseMode == 1) return;
    LatchButton(m_pSelectBtn, false);
    m_bZoomMode = 0;
    GreyButton(m_pPlayBtn, false);
    GreyButton(m_pFilterBtn, false);
    const bool alongX = !m_pSettings || TimeAlongX(m_pSettings->Direction);
    // The dragged rectangle is split into bands for the panes, so that in a two-pane view the same
    // selection can be shown in both. The second band is drawn only when m_PaneCount is 2.
    const SelectionBands bands = SplitSelection(rect, m_PaneCount, alongX, m_UpperPaneRect, m_LowerPaneRect);
    m_SelectionRect = bands.first;
    m_SelectionRect2 = bands.second;
    WindowCanvas dc(*this);
    if (dc) {
        // The bands are drawn straight onto the window, without waiting for a repaint.
        PaintSelection(*dc, m_PlotArea);
        dc.Touched(m_PlotArea);
    }
}

void TSpectrogram::PaintSelection(Canvas& dc, const PixelRect& update) {
    if (!update.Intersects(m_PlotArea) || m_SelectionRect.IsEmpty()) return;
    InvertBand(dc, m_SelectionRect);
    // Remembers exactly which pixels were inverted. ClearSelection removes the band by inverting
    // the same rectangle again, which must work even after m_SelectionRect has been reset.
    m_DrawnSelection = m_SelectionRect;
    if (m_PaneCount == 2) {
        InvertBand(dc, m_SelectionRect2);
        m_DrawnSelection2 = m_SelectionRect2;
    }
}

void TSpectrogram::ClearSelection() {
    TPlotBase::ClearSelection();
    // The wanted bands are emptied before the drawn ones are erased, so PaintSelection has nothing
    // to draw from here on.
    m_SelectionRect = m_SelectionRect2 = PixelRect{};
    GreyButton(m_pPlayBtn, true);
    GreyButton(m_pFilterBtn, true);
    // Inversion undoes itself only when applied a second time. With nothing drawn, inverting would
    // add a band instead of removing one, so the method stops here.
    if (m_DrawnSelection.IsEmpty() && m_DrawnSelection2.IsEmpty()) return;
    {
        WindowCanvas dc(*this);
        if (dc) {
            InvertBand(*dc, m_DrawnSelection);
            if (m_PaneCount == 2) InvertBand(*dc, m_DrawnSelection2);
            dc.Touched(m_PlotArea);
        }
    }
    // Forgetting the drawn bands makes a repeated call harmless: the next one leaves at the test
    // above instead of inverting again.
    m_DrawnSelection = m_DrawnSelection2 = PixelRect{};
}

double TSpectrogram::GetColumnElapsedTime(int index) const {
    if (m_History.Size() == 0) return 0.0;
    // Indices outside the history are clamped to its ends: with 100 entries, -5 reads entry 0 and
    // 250 reads entry 99. An empty history gives 0.0. Selections and double clicks use this
    // elapsed time, while the axis readouts use the stamp from GetColumnStampTime.
    return m_History[std::size_t(std::clamp(index, 0, int(m_History.Size()) - 1))].elapsed;
}

double TSpectrogram::GetColumnStampTime(int index) const {
    if (m_History.Size() == 0) return 0.0;
    return m_History[std::size_t(std::clamp(index, 0, int(m_History.Size()) - 1))].stamp;
}

// Tells whether elapsed time moves in a single direction between two columns, either rising or
// falling. Equal neighbours are ignored, so 5, 4, 4, 3 passes, while 5, 4, 6 fails at the change
// of sign. A single column passes.
bool TSpectrogram::ElapsedRunsOneWay(int first, int last) const {
    if (first > last) std::swap(first, last);
    int sign = 0;
    for (int k = first; k < last; ++k) {
        const double step = GetColumnElapsedTime(k + 1) - GetColumnElapsedTime(k);
        const int s = step > 0.0 ? 1 : step < 0.0 ? -1 : 0;
        if (s == 0) continue;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    return true;
}

void TSpectrogram::GetSelectedSampleRange(float* start, float* end) {
    // Both results start at 0, which is what callers get when nothing is marked. Either pointer
    // may be null. Despite the name, the values are elapsed times taken from the history, not
    // sample numbers.
    if (start) *start = 0.0f;
    if (end) *end = 0.0f;
    if (m_MarkedRect.IsEmpty()) return;
    // A drag can run in any direction, so the corners are sorted before they are turned into
    // indices.
    const PixelRect m{std::min(m_MarkedRect.left, m_MarkedRect.right), std::min(m_MarkedRect.top, m_MarkedRect.bottom),
                      std::max(m_MarkedRect.left, m_MarkedRect.right), std::max(m_MarkedRect.top, m_MarkedRect.bottom)};
    const int direction = m_pSettings ? m_pSettings->Direction : 0;
    const int scrollType = m_pSettings ? m_pSettings->ScrollType : 0;
    PixelRect pane = m_PlotArea;
    // When time runs vertically in a two-pane view, rows must be counted within one pane, so the
    // pane holding the top left corner of the mark is used. If that corner lies in neither pane,
    // the whole plot area serves.
    if (m_PaneCount == 2 && !TimeAlongX(direction)) {
        const PixelRect holding = GetPaneRectAt(m.left, m.top);
        if (!holding.IsEmpty()) pane = holding;
    }
    const HistorySpan span = SpectrogramSelectionIndices(direction, scrollType, pane, m);
    float a = float(GetColumnElapsedTime(span.start)), b = float(GetColumnElapsedTime(span.end));
    // A rebuilt picture lays its blocks out in column order, which for some directions and the
    // overlapped scroll runs against the order of a live one: a band over one unbroken stretch
    // of time still means that stretch, from its earlier edge on.
    if (a > b && ElapsedRunsOneWay(span.start, span.end)) std::swap(a, b);
    if (start) *start = a;
    if (end) *end = b;
    // Only a span whose time runs both ways can still be reversed here. Elapsed times 8, 9, 2, 3
    // give a = 8 and b = 3; the steps +1 and -7 differ in sign, so no swap took place, and with
    // scroll type 1 the user is asked to select again.
    if (scrollType == 1 && a > b)
        platform::ShowErrorMessage(
            "Spectrogram View: The selected time segment cannot cross the scroll boundary.  Please reselect the time "
            "segment.");
}

// ---- frequency zoom

void TSpectrogram::OnZoomIn() {
    ClearSelection();
    if (!m_pSpectrum || ButtonGreyed(m_pZoomInBtn)) return;
    if (ButtonLatched(m_pZoomInBtn)) {
        LatchButton(m_pZoomInBtn, false);
        m_bZoomMode = 0;
        return;
    }
    // The axis is the opposite of the one OnSelect picks, so this drag marks a band of
    // frequencies.
    m_SelectionAxis = !m_pSettings || TimeAlongX(m_pSettings->Direction) ? 1 : 0;
    m_MouseMode = 1;
    m_bZoomMode = 1;
    LatchButton(m_pZoomInBtn, true);
}

void TSpectrogram::ZoomToFrequencyBox(const PixelRect& rect) {
    if (m_MouseMode != 1 || !m_pSpectrum) return;
    // The tool is disarmed before the box is judged, so a box that is too small leaves the view
    // unchanged and the button must be pressed again.
    LatchButton(m_pZoomInBtn, false);
    m_bZoomMode = 0;
    const bool alongX = !m_pSettings || TimeAlongX(m_pSettings->Direction);
    // The bottom or left edge gives the lower frequency and the top or right edge the higher one,
    // because m_FreqMap is indexed upward from the bottom or the left.
    const double f1 = alongX ? GetYValueAt(rect.left, rect.bottom) : GetXValueAt(rect.left, rect.bottom);
    const double f2 = alongX ? GetYValueAt(rect.right, rect.top) : GetXValueAt(rect.right, rect.top);
    const int b1 = int(m_pSpectrum->FrequencyToBin(float(f1))), b2 = int(m_pSpectrum->FrequencyToBin(float(f2)));
    // The box must reach at least 4 bins up: 100 to 104 is accepted, 100 to 103 is not. A reversed
    // pair gives a negative difference and is refused as well.
    if (b2 - b1 < 4) return;
    // The visible bins and the stored frequencies describe the same range and are changed
    // together. Clearing UseFullSpan makes the settings record a partial range.
    m_FirstVisible = uint32_t(b1);
    m_LastVisible = uint32_t(b2);
    if (m_pSettings) {
        m_pSettings->StartFreq = float(f1);
        m_pSettings->StopFreq = float(f2);
        m_pSettings->UseFullSpan = 0;
    }
    RefreshPlot();
    if (m_pActions && !m_pActions->IsRunning()) m_pActions->RebuildSpectrogramOf(this, m_Channel);
    // The drag leaves its mark behind, which is dropped once the new range is in place.
    ClearSelection();
}

void TSpectrogram::OnZoomButton(int id) {
    const CToolBtn* button = id == kZoomFullButton   ? m_pZoomFullBtn
                             : id == kZoom2xInButton ? m_pZoom2XInBtn
                                                     : m_pZoom2XOutBtn;
    // Any id other than full or 2x in is treated as 2x out when choosing the button to test;
    // OnCommand passes just these three.
    if (!m_pSettings || ButtonGreyed(button)) return;
    SpectrogramPlotSettings& o = *m_pSettings;
    if (!TimeViewZoomButton(id, m_pSpectrum, o.StartFreq, o.StopFreq, o.UseFullSpan, m_FirstVisible, m_LastVisible))
        return;
    RefreshPlot();
    if (m_pActions && !m_pActions->IsRunning()) m_pActions->RebuildSpectrogramOf(this, m_Channel);
}

// ---- readouts

int TSpectrogram::PaneAt(int x, int y) const {
    // Returns 0 for the single or upper pane, 1 for the lower pane and -1 elsewhere, including any
    // gap between two panes.
    if (m_PaneCount != 2) return m_PlotArea.Contains(x, y) ? 0 : -1;
    if (m_UpperPaneRect.Contains(x, y)) return 0;
    if (m_LowerPaneRect.Contains(x, y)) return 1;
    return -1;
}

double TSpectrogram::GetXValueAt(int x, int y) {
    (void)y;
    if (!m_pSpectrum) return 0.0;
    const int direction = m_pSettings ? m_pSettings->Direction : 0;
    // Directions 0 and 1 put time on X, counted from the right or from the left edge. With a right
    // edge of 500 in direction 0, x = 499 is entry 0 and x = 490 is entry 9. Positions past the
    // history take its nearest end, whereas a frequency position outside m_FreqMap yields 0.0.
    if (direction == 0) return GetColumnStampTime(m_PlotArea.right - x - 1);
    if (direction == 1) return GetColumnStampTime(x - m_PlotArea.left);
    const int i = x - m_PlotArea.left;
    return i >= 0 && i < int(m_FreqMap.size()) ? m_FreqMap[std::size_t(i)].Frequency : 0.0;
}

double TSpectrogram::GetYValueAt(int x, int y) {
    // Rows are counted from the edge of the pane under the point, so both panes of a stacked view
    // give the same values at matching heights. A point in no pane is measured against the whole
    // plot area.
    const PixelRect pane = GetPaneRectAt(x, y).IsEmpty() ? m_PlotArea : GetPaneRectAt(x, y);
    const int direction = m_pSettings ? m_pSettings->Direction : 0;
    if (direction == 2) return GetColumnStampTime(pane.bottom - y - 1);
    if (direction == 3) return GetColumnStampTime(y - pane.top);
    if (!m_pSpectrum) return 0.0;
    const int i = pane.bottom - y - 1;
    return i >= 0 && i < int(m_FreqMap.size()) ? m_FreqMap[std::size_t(i)].Frequency : 0.0;
}

double TSpectrogram::FrequencyAt(int x, int y) {
    return GetFrequencyAxis() == 0 ? GetXValueAt(x, y) : GetYValueAt(x, y);
}

int TSpectrogram::GetHarmonicCount(int x, int y) {
    if (!m_pSpectrum) return 0;
    const double f = FrequencyAt(x, y);
    // A frequency of 0 also stands for a position outside the map, and it would otherwise divide
    // by zero. With an upper limit of 20000 and a cursor at 3000 the result is 6, the fundamental
    // included.
    if (f == 0.0) return 0;
    return int(m_pSpectrum->GetUpperFrequencyLimit() / f);
}

int TSpectrogram::FrequencyToRow(double hz) const {
    if (!m_pSpectrum) return -999;
    return ColumnOfFrequency(m_FreqMap, hz);
}

namespace {

// Replaces the frequency-axis coordinate of `point` by a row counted from the low-frequency edge.
void SetFrequencyCoordinate(QPoint& point, int frequencyAxis, int row) {
    if (frequencyAxis == 0)
        point.setX(row);
    else
        point.setY(row);
}

}  // namespace

void TSpectrogram::GetHarmonicPosition(QPoint& point, int k, int x, int y) {
    // The point keeps the cursor's coordinate on the time axis; only the frequency coordinate is
    // replaced, by the row for k times the cursor frequency.
    point = QPoint(x, y);
    SetFrequencyCoordinate(point, GetFrequencyAxis(), FrequencyToRow(k * FrequencyAt(x, y)));
}

void TSpectrogram::GetUpperSidebandPosition(QPoint& point, int k, int anchorX, int anchorY, int x, int y) {
    point = QPoint(x, y);
    const double fa = FrequencyAt(anchorX, anchorY), fc = FrequencyAt(x, y);
    // The spacing is the distance between anchor and cursor, whichever side the cursor is on. With
    // an anchor at 1000 and a cursor at 1050 or 950, k = 2 gives 1100 here and 900 in the lower
    // sideband method.
    SetFrequencyCoordinate(point, GetFrequencyAxis(), FrequencyToRow(fa + k * std::fabs(fc - fa)));
}

void TSpectrogram::GetLowerSidebandPosition(QPoint& point, int k, int anchorX, int anchorY, int x, int y) {
    point = QPoint(x, y);
    const double fa = FrequencyAt(anchorX, anchorY), fc = FrequencyAt(x, y);
    SetFrequencyCoordinate(point, GetFrequencyAxis(), FrequencyToRow(fa - k * std::fabs(fc - fa)));
}

// Reads the level back from the colour of the pane's picture instead of from the spectral data, so
// the result is no finer than one step of the colour table. Points outside the panes or beyond the
// picture give -999.9.
double TSpectrogram::GetLevelAt(int x, int y) {
    const int pane = PaneAt(x, y);
    if (pane < 0) return -999.9;
    const QImage& bitmap = (pane == 0 ? m_PanePicture : m_PanePicture2).Image();
    const PixelRect r = PaneRect(pane);
    const int bx = x - r.left, by = y - r.top;
    if (bitmap.isNull() || bx < 0 || by < 0 || bx >= bitmap.width() || by >= bitmap.height()) return -999.9;
    const int index = ColorIndexOf(m_Colors, platform::FromQRgb(bitmap.pixel(bx, by)));
    return LevelScale().LevelOfColorIndex(index);
}

SpectrogramLevelScale::BarPoint TSpectrogram::LevelToBarPosition(double level) const {
    return LevelScale().BarPosition(level, m_PlotArea, m_bDeltaMode != 0);
}

// ---- the mouse

void TSpectrogram::OnLButtonDown(unsigned flags, int x, int y) {
    TPlotBase::OnLButtonDown(flags, x, y);
    // While a drag tool is armed the mouse belongs to the selection, so no level is shown.
    if (m_bZoomMode || PaneAt(x, y) < 0) return;
    const double level = GetLevelAt(x, y);
    m_LevelValue = level;
    // In delta mode the pressed point becomes the reference and the indicator starts at 0. With a
    // reference of -40, moving to a level of -55 makes OnPlotMouseMove store and show -15.
    if (m_bDeltaMode) m_DeltaAnchorLevel = level;
    ShowLevelIndicator(*this, m_Indicator, LevelScale(), level, m_bDeltaMode ? 0.0 : level,
                       m_Scaling.AmpScaleType == 1);
}

void TSpectrogram::OnPlotMouseMove(unsigned flags, int x, int y) {
    TPlotBase::OnPlotMouseMove(flags, x, y);
    if (m_bZoomMode || !m_bTracking || PaneAt(x, y) < 0) return;
    m_LevelValue = GetLevelAt(x, y) - (m_bDeltaMode ? m_DeltaAnchorLevel : 0.0);
    ShowLevelIndicator(*this, m_Indicator, LevelScale(), m_LevelValue, m_LevelValue, m_Scaling.AmpScaleType == 1);
}

void TSpectrogram::OnLButtonUp(unsigned flags, int x, int y) {
    // The flag is read before the base class runs, because finishing a drag through ZoomToRect
    // clears m_bZoomMode and the release would then look like the end of cursor tracking.
    const bool zooming = m_bZoomMode != 0;
    TPlotBase::OnLButtonUp(flags, x, y);
    if (zooming || PaneAt(x, y) < 0) return;
    HideLevelIndicator(*this, m_Indicator);
    InvalidateReadoutCorners(*this, m_PaneCount);
}

std::vector<PlotMenuItem> TSpectrogram::ContextMenu() { return TimeViewContextMenu(false, CanPlaySelection()); }

void TSpectrogram::OnRButtonDown(unsigned, int x, int y) {
    const bool timeAlongX = !m_pSettings || TimeAlongX(m_pSettings->Direction);
    // While the cursor is being tracked, the right button offers commands on the cursor values in
    // place of the general menu.
    if (m_bTracking) {
        RunCursorMenu(true, x, y, [this, x, y, timeAlongX](int chosen) {
            if (chosen == kPlotCopyCursorValues) {
                PutTextOnClipboard(TimeViewCursorText(timeAlongX, m_XValue, m_YValue, m_LevelValue));
            } else if (chosen == kPlotCopyBitmap || chosen == kPlotWriteBitmapFile) {
                OnCommand(chosen);
            } else if (chosen == kPlotAnnotate) {
                if (const int pane = PaneAt(x, y); pane >= 0) {
                    // m_XValue and m_YValue follow the screen axes, so they are exchanged when
                    // time runs along Y.
                    const double time = timeAlongX ? m_XValue : m_YValue, hz = timeAlongX ? m_YValue : m_XValue;
                    Annotate(pane, x, y, time, hz, m_LevelValue);
                }
            }
        });
        return;
    }
    if (PaneAt(x, y) < 0) return;
    ActivatePlotWindow();
    // A result of 0 means that nothing was chosen.
    if (const int chosen = TrackPopupMenu(ContextMenu(), QPoint(x, y))) OnCommand(chosen);
}

void TSpectrogram::Annotate(int pane, int x, int y, double time, double frequency, double level) {
    platform::ScrollingPicture& picture = pane == 1 ? m_PanePicture2 : m_PanePicture;
    // The test comes before the counter is raised, so an annotation that cannot be drawn uses up
    // no number.
    if (m_PanePicture.IsNull() || picture.IsNull()) return;
    const AnnotationTexts texts =
        FormatAnnotation(++s_AnnotationCount, time, frequency, level, m_Scaling.AmpScaleType == 1);
    const uint32_t colour = m_pSettings ? m_pSettings->MaxCustomColor : 0xFFFFFF;
    platform::FontSpec font{
        "Arial", platform::IniFile(ProgramIniPath()).ReadInt("SpectrogramOpts", "SpecialAnnotationFontSize", 13)};
    // The same routine draws on the window and into the picture. At (100, 50) the ring spans 90 to
    // 110 by 40 to 60; frequency and level start at x = 113, while number and time end at x = 87,
    // in rows starting at 39 and 49. Save and Restore keep the caller's drawing state intact.
    const auto draw = [&](Canvas& dc, int px, int py) {
        dc.Save();
        dc.SetDrawMode(platform::DrawMode::Copy);
        dc.SetPen(platform::Pen{colour, 1});
        dc.SetBrush(platform::Brush::Hollow());
        dc.Ellipse(PixelRect{px - 10, py - 10, px + 10, py + 10});
        dc.SetFont(font);
        dc.SetTextColour(colour);
        dc.SetBackTransparent(true);
        dc.SetTextAlign(platform::TextHAlign::Left, platform::TextVAlign::Top);
        dc.TextOut(px + 13, py - 11, texts.frequency);
        dc.TextOut(px + 13, py - 1, texts.level);
        dc.SetTextAlign(platform::TextHAlign::Right, platform::TextVAlign::Top);
        dc.TextOut(px - 13, py - 11, texts.number);
        dc.TextOut(px - 13, py - 1, texts.time);
        dc.Restore();
    };
    const PixelRect r = PaneRect(pane);
    {
        WindowCanvas dc(*this);
        if (dc) {
            dc->Save();
            // Text beside a point near the edge could run out of the pane, so the window drawing
            // is clipped to it.
            dc->SetClipRect(r);
            draw(*dc, x, y);
            dc->Restore();
            dc.Touched(r);
        }
    }
    QImage target = picture.PaintTarget();
    Canvas onPicture(target);
    // The picture has its own origin at the pane's top left corner, hence the subtraction.
    draw(onPicture, x - r.left, y - r.top);
}

void TSpectrogram::OnPlaySelection() {
    // The menu command arrives here too, so the greyed button also blocks playing from the menu.
    if (ButtonGreyed(m_pPlayBtn) || !m_pActions) return;
    float start = 0.0f, end = 0.0f;
    GetSelectedSampleRange(&start, &end);
    PlayTimeViewSegment(*m_pActions, m_pPlayBtn, start, end);
}

void TSpectrogram::ReleasePlayButton() {
    if (m_pPlayBtn) m_pPlayBtn->SetPressed(0);
}

void TSpectrogram::OnFilterSelection() {
    // No times are passed on here, unlike for playing.
    if (ButtonGreyed(m_pFilterBtn) || !m_pActions) return;
    m_pActions->OnEditFilter();
}

void TSpectrogram::OnLButtonDblClk(unsigned, int x, int y) {
    ClearSelection();
    if (!m_PlotArea.Contains(x, y) || !m_pActions) return;
    const int direction = m_pSettings ? m_pSettings->Direction : 0;
    int index = 0;
    // Uses the same counting as the axis readouts: entry 0 lies at the right, left, bottom or top
    // edge for directions 0, 1, 2 and 3.
    switch (direction) {
    case 0: index = m_PlotArea.right - x - 1; break;
    case 1: index = x - m_PlotArea.left; break;
    case 2: index = m_PlotArea.bottom - y - 1; break;
    default: index = y - m_PlotArea.top; break;
    }
    // A click beyond the filled part of the plot falls back to the last history entry through
    // clamping. Both calls below receive the same time, so the analysed block and the one shown in
    // the time series agree.
    const float t = float(GetColumnElapsedTime(index));
    m_pActions->AnalyzeBlockAtTime(t);
    m_pActions->ShowBlockInTimeSeries(t);
    ActivatePlotWindow();
}
