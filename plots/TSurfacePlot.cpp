/*
 * Shows successive spectra as a receding surface: each new one moves a pane's picture a pixel
 * right and a row spacing up, hides what lies behind its profile and is then outlined and coloured
 * by height. Spectra set by SetSpectralData are drawn through AddLiveSpectrum, which also records
 * a history row, while AddSpectrum draws without adding one. Drawing goes to off-screen pictures
 * and only marks panes and labels as due; DrawLive later brings them to the window. The row
 * history feeds the time labels, autoscaling and the valid time range that rebuilds depend on.
 * RefreshPlot lays out the view and makes the pictures and history afresh, so it has to run before
 * rows can be drawn, and m_bCreating and m_bRefreshing keep it from being entered too early or
 * twice.
 */
#include "plots/TSurfacePlot.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QPolygon>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>

#include "analysis/RangeMaxima.h"
#include "analysis/TSpectralData.h"
#include "app/CToolBtn.h"
#include "app/TLimitScroll.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/QtText.h"
#include "platform/ui/RgbColour.h"
#include "platform/ui/ThinLines.h"
#include "plots/FrameActions.h"
#include "plots/LimitScrollStep.h"
#include "plots/PhaseScales.h"
#include "plots/StripButtons.h"
#include "plots/SurfacePlotSettings.h"
#include "plots/TimeViewControls.h"
#include "plots/TimeViewWindow.h"
#include "wavedata/SharedUtilities.h"

using platform::PixelRect;

namespace {

constexpr int kStripHeight = 30;
// The strip's 30 pixels plus the 20 kept without it, so the gap above the plot is the same whether
// or not the strip is shown.
constexpr int kTopMargin = 50;
constexpr int kTopMarginWithoutStrip = 20;
constexpr int kToggleSize = 10;
constexpr int kLeftMargin = 84;  // the least: a wider font widens these
constexpr int kRightMargin = 76;

// In the order of the view's button members.
constexpr StripButtonSpec kToolButtons[] = {
    {TSurfacePlot::kSelectButton, "SelectUp", "SelectDn", "SelectGry", "Select a time segment for editing"},
    {TSurfacePlot::kPlayButton, "SelectPlayUp", "SelectStopUp", "SelectPlayGry",
     "Playback currently selected time segment"},
    {TSurfacePlot::kFilterButton, "SelectFilterUp", "SelectFilterDn", "SelectFilterGry",
     "Filter currently selected time segment"},
    {TSurfacePlot::kOptionsButton, "OptionsUp", "OptionsDn", nullptr, "Set additional 3-D Surface display options"},
    {TSurfacePlot::kZoomInButton, "ZoomInUp", "ZoomInDn", "ZoomInGry", "Zoom in along frequency axis"},
    {TSurfacePlot::kZoomFullButton, "ZoomFullUp", "ZoomFullDn", "ZoomFullGry", "Zoom out to show full frequency span"},
    {TSurfacePlot::kZoom2xInButton, "Zoom2XInUp", "Zoom2XInDn", "Zoom2XInGry", "Zoom in by a factor of 2x"},
    {TSurfacePlot::kZoom2xOutButton, "Zoom2XOutUp", "Zoom2XOutDn", "Zoom2XOutGry", "Zoom out by a factor of 2x"},
    {TSurfacePlot::kAutoScaleButton, "AutoScaleUp", "AutoScaleDn", "AutoGr", "Autoscale 3-D Surface"},
};

}  // namespace

TSurfacePlot::TSurfacePlot() {
    m_ControlStripHeight = kStripHeight;
    m_TopMargin = kTopMargin;
    m_BottomMargin = 30;
    m_LeftMargin = kLeftMargin;
    m_RightMargin = kRightMargin;
    m_PaneGap = 20;
    m_XBoxWidth = 78;
    m_YBoxWidth = 78;
    m_XFormat = 2;
    m_YFormat = 201;
    m_XUnit = " Hz";
}

TSurfacePlot::~TSurfacePlot() {
    // The children go before the view, so that none of them reaches it once it is gone; they
    // are gone already when the window went first.
    if (!Window()) return;
    for (QWidget* w : StripControls()) delete w;
    // Deleting a null pointer does nothing, so neither of these needs a check.
    delete m_pToggleBtn;
    delete m_pRebuildTimer;
}

// Leaves out controls that do not exist, so callers can use each entry unchecked. The toggle is
// not in the list: it has to stay visible when the strip is hidden, as it is what brings the strip
// back.
std::vector<QWidget*> TSurfacePlot::StripControls() const {
    std::vector<QWidget*> controls;
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_pSelectBtn, m_pPlayBtn, m_pFilterBtn, m_pOptionsBtn, m_pZoomInBtn, m_pZoomFullBtn, m_pZoom2XInBtn,
             m_pZoom2XOutBtn, m_pAutoScaleBtn, m_pTopEdit, m_pTopSpin, m_pRangeEdit, m_pRangeSpin})
        if (w) controls.push_back(w);
    return controls;
}

// A view without an actions object counts as stopped.
bool TSurfacePlot::Running() const { return m_pActions && m_pActions->IsRunning(); }

// ---- creation

void TSurfacePlot::OnCreatePlot() {
    // Holds off RefreshPlot, and the rebuilds that resizing or the timer would ask for, until the
    // controls, colours and pictures exist. It must be cleared before the RefreshPlot at the end,
    // which would otherwise return at once.
    m_bCreating = 1;
    TPlotBase::OnCreatePlot();
    // An existing select button means the controls were made by an earlier call, so a second call
    // does not make them twice.
    if (QWidget* parent = Window(); parent && !m_pSelectBtn) {
        const QFont font = platform::ResolveFont(m_ReadoutFont);
        // Matched by position with kToolButtons: a button added or moved in one list needs the
        // same change in the other.
        CToolBtn** const buttons[] = {&m_pSelectBtn,   &m_pPlayBtn,      &m_pFilterBtn,
                                      &m_pOptionsBtn,  &m_pZoomInBtn,    &m_pZoomFullBtn,
                                      &m_pZoom2XInBtn, &m_pZoom2XOutBtn, &m_pAutoScaleBtn};
        MakeStripButtons(parent, kToolButtons, buttons, [this](int id) { OnCommand(id); });
        const ScaleFields fields = MakeScaleFields(parent, font, [this](int id) {
            if (id == kPlotTopEdit)
                OnPlotTopChange();
            else
                OnPlotRangeChange();
        });
        m_pTopEdit = fields.top;
        m_pTopSpin = fields.topSpin;
        m_pRangeEdit = fields.range;
        m_pRangeSpin = fields.rangeSpin;
        ApplyAmplitudeFields(true);
        for (QWidget* w : StripControls()) w->setVisible(m_pSettings && m_pSettings->ShowToolbar);
        m_pToggleBtn = MakeStripToggle(parent, font, [this] { OnCommand(kToggleButton); });

        m_pRebuildTimer = new QTimer(parent);
        m_pRebuildTimer->setObjectName(QString::number(kRebuildTimer));
        m_pRebuildTimer->setSingleShot(true);
        QObject::connect(m_pRebuildTimer, &QTimer::timeout, parent, [this] { OnTimer(kRebuildTimer); });
    }
    BuildColorTable();
    CreateRowBitmaps();
    SetWindowTitle(m_Title);
    m_bCreating = 0;
    RefreshPlot();
}

// The last argument is true while creating, on amplitude scale type 2, or when the top field's
// text does not read back as PlotTop. In the remaining case the field already agrees with the
// setting.
void TSurfacePlot::ApplyAmplitudeFields(bool creating) {
    if (!m_pTopEdit || !m_pRangeEdit || !m_pSettings) return;
    const TimeViewFieldSettings f =
        TimeViewAmplitudeFields(m_Scaling.AmpScaleType, m_pSettings->PlotTop, m_pSettings->PlotRange, creating);
    const bool logScale = m_Scaling.AmpScaleType == 2;
    ShowScaleFields(
        Fields(), f,
        creating || logScale || ReadLimitScrollValue(m_pTopEdit->text().toStdString()) != m_pSettings->PlotTop);
}

// ---- refresh, controls and resizing

void TSurfacePlot::RefreshPlot() {
    if (m_bCreating || m_bRefreshing) return;
    // The steps below can lead back here or into OnSize, so the flag stays set until the last of
    // them is done. While it is set OnSize does not start the rebuild timer either.
    m_bRefreshing = 1;
    // The live interval is counted from zero again, so with an interval set the next row is due
    // once the elapsed time reaches IntervalSecs.
    m_LastLiveTime = 0.0f;
    // Sets the margins for the strip's present state, so it comes ahead of the layout steps.
    ShowControls(m_pSettings && m_pSettings->ShowToolbar);
    PlaceWatermark();
    SetPaneLayout(PaneCountShown());
    ApplyAmplitudeFields(false);
    if (m_pZoomInBtn) m_pZoomInBtn->SetPressed(0);
    if (m_pSelectBtn) {
        m_pSelectBtn->SetPressed(0);
        m_pSelectBtn->SetGrey(false);
    }
    m_bZoomMode = 0;
    if (m_pPlayBtn) m_pPlayBtn->SetGrey(true);
    if (m_pFilterBtn) m_pFilterBtn->SetGrey(true);
    TPlotBase::RefreshPlot();
    ClearSelection();
    m_XFormat = 2;
    m_YFormat = 201;
    if (m_pToggleBtn) {
        const PixelRect client = GetClientRect();
        m_pToggleBtn->setGeometry(client.left + 4, client.top + m_ControlStripHeight + 4, kToggleSize, kToggleSize);
        m_pToggleBtn->setText(m_pSettings && m_pSettings->ShowToolbar ? QStringLiteral("-") : QStringLiteral("+"));
    }
    PlaceWatermark();
    LayoutControls();
    BuildColorTable();
    CreateRowBitmaps();
    // One history row for each pixel line of the pane, so a row's index is also its distance in
    // pixels above the pane's bottom line. TimeLabelLine relies on this.
    m_Rows.Resize(PaneRect(0).Height());
    UpdateTimeAxisLabels();
    const int capacity = 2 * m_PlotArea.Width();
    // Two outline points for each pixel of width: a plot 500 wide allows 1000 points if
    // kMaxPolygonPoints permits that many. A width outside the limits stores 0, which makes
    // DrawRowInto refuse to draw.
    m_PolygonCapacity = capacity >= 1 && capacity <= kMaxPolygonPoints ? capacity : 0;
    Invalidate(true);
    UpdateWindow();
    m_bRefreshing = 0;
}

// Also writes the state back to the settings, and sets the strip height and the margins that go
// with it. The margins are computed here only, so a change of font or of level labels takes effect
// at the next call.
void TSurfacePlot::ShowControls(bool show) {
    if (m_pSettings) m_pSettings->ShowToolbar = show ? 1 : 0;
    m_ControlStripHeight = show ? kStripHeight : 0;
    m_TopMargin = show ? kTopMargin : kTopMarginWithoutStrip;
    // While the readout font has no height yet, the side and bottom margins keep the values they
    // had.
    if (m_ReadoutFontHeight > 0) {
        // Left of the plot: the turned time title and, clear of it, the time labels.
        const QFontMetrics metrics(platform::ResolveFont(m_ReadoutFont));
        // As wide as a time of day makes them, so that no run's labels reach the title.
        int widest = metrics.horizontalAdvance(QStringLiteral("00:00:00.000"));
        for (const std::string& label : {m_FirstTimeLabel, m_LastTimeLabel})
            widest = std::max(widest, metrics.horizontalAdvance(platform::ToQString(label)));
        // With a font height of 12 and labels 70 wide this is 8 + 12 + 4 + 70 + 6 = 100; with
        // labels 50 wide the sum is 80 and the least margin of 84 holds.
        m_LeftMargin = std::max(kLeftMargin, 8 + m_ReadoutFontHeight + 4 + widest + 6);
        // Right of it the colour bar with its labels and units; below it a row of frequency
        // labels and the axis title under them.
        m_RightMargin = std::max(kRightMargin, ColorBarMargin(m_ReadoutFont, m_ReadoutFontHeight, m_LevelLabels));
        // A font height of 12 gives 30, the same as the constructor's starting value.
        m_BottomMargin = 2 * m_ReadoutFontHeight + 6;
    }
    for (QWidget* w : StripControls()) w->setVisible(show);
    if (show) LayoutControls();
}

// Works from the margins ShowControls last set. Without settings or a spectrum there is nothing to
// measure, and 0 by 0 sets no minimum.
platform::ScreenSize TSurfacePlot::MinimumClientSize() const {
    if (!m_pSettings || !m_pSpectrum) return {0, 0};
    const QFontMetrics metrics(platform::ResolveFont(m_ReadoutFont));
    auto advance = [&](const std::string& text) { return metrics.horizontalAdvance(platform::ToQString(text)); };
    const int panes = PaneCountShown();
    // Along the plot the turned time title, and in each pane its two time labels apart; the
    // colour bar's turned units are shortened to the bar.
    const int plotHeight = std::max(advance("Time (sec)") + 8, LeastPanesHeight(panes));
    const int height = m_TopMargin + plotHeight + m_BottomMargin;
    // Across: a few frequency labels, and each pane's title, beside the spectral-density caption
    // when it is shown, else centred on the window clear of the strip toggle.
    int plot = 200;
    int width = 0;
    for (const TSpectralData* spectrum : {m_pSpectrum, m_pSpectrum2}) {
        if (!spectrum) continue;
        // Without the density caption a title 120 wide needs 120 + 2 * (10 + 8) = 156 pixels: it
        // is centred, so the room kept for the toggle on the left must be kept on the right too.
        // That is compared with the window's width, whereas a title with its caption has to fit
        // the plot's width.
        const int title = advance(spectrum->m_Name);
        if (m_Scaling.SpectralDensityFlag)
            plot = std::max(
                plot,
                title + 8 + advance(m_Scaling.SpectralDensityType == 0 ? "PSD: Units^2/Hz" : "PSD: Units/sqrt(Hz)"));
        else
            width = std::max(width, title + 2 * (kToggleSize + 8));
    }
    width = std::max({width, m_LeftMargin + plot + m_RightMargin, advance("Frequency (Hz) ") + 8});
    if (m_pSettings->ShowToolbar)
        for (const StripControlPlace& p : LayoutTimeViewStrip(kStripHeight)) width = std::max(width, p.rect.right + 4);
    return {width, height};
}

void TSurfacePlot::LayoutControls() {
    if (!m_pSettings || !m_pSettings->ShowToolbar || !m_pSelectBtn) return;
    PlaceTimeViewStrip(*this, m_ControlStripHeight, {m_pZoomInBtn, m_pSelectBtn, m_pPlayBtn, m_pFilterBtn});
    // Placing the strip ends zoom mode, as a refresh does.
    m_bZoomMode = 0;
}

void TSurfacePlot::OnSize(int type, int cx, int cy) {
    TPlotBase::OnSize(type, cx, cy);  // refreshes, places the watermark, repaints
    if (m_bCreating) return;
    constexpr int kMinimized = 1;
    // Starting a running timer begins its delay again, so a window being dragged asks for one
    // rebuild, kRebuildDelayMs after its last change of size. No rebuild is asked for while
    // running or when minimized.
    if (type != kMinimized && !Running() && !m_bRefreshing && m_pRebuildTimer) m_pRebuildTimer->start(kRebuildDelayMs);
    LayoutControls();
    ClearSelection();
}

void TSurfacePlot::OnTimer(int id) {
    if (id != kRebuildTimer) return;
    if (m_pRebuildTimer) m_pRebuildTimer->stop();
    if (m_bCreating || m_bRefreshing) return;
    // Without a valid time range the history holds nothing to rebuild from.
    if (m_TimeRange.IsValid() && m_pActions) m_pActions->RebuildSurfacePlot(m_Channel);
}

void TSurfacePlot::OnCommand(int id) {
    switch (id) {
    case kToggleButton:
        // RefreshPlot would return at once in these states, so flipping the setting first would
        // leave it out of step with the strip on screen.
        if (m_bCreating || m_bRefreshing || !m_pSettings) return;
        m_pSettings->ShowToolbar = m_pSettings->ShowToolbar ? 0 : 1;
        RefreshPlot();
        // The refresh has emptied the pictures. When stopped, the recorded rows have to be asked
        // for again; while running, new spectra fill the panes.
        if (!Running() && m_pActions) m_pActions->RebuildSurfacePlot(m_Channel);
        if (m_pSelectBtn) m_pSelectBtn->setFocus();
        break;
    case kAutoScaleButton:
    case kAutoscaleCommand: OnAutoscale(); break;
    default: OnTimeViewCommand(id); break;
    }
}

// Fits the scale to the levels kept in the row history, not to the current spectrum alone. Those
// levels cover the frequencies that were visible when each row was recorded.
void TSurfacePlot::OnAutoscale() {
    if (!m_pSpectrum || !m_pSettings || (m_PaneCount == 2 && !m_pSpectrum2)) return;
    // Starting values for the search; with an empty history they reach TimeViewAutoscale
    // unchanged.
    double highest = -999.9, lowest = 999.9;
    for (int k = 0; k < m_Rows.Count(); ++k) {  // rows no block filled count with their zeros
        highest = std::max(highest, m_Rows.Row(k).Peak);
        lowest = std::min(lowest, m_Rows.Row(k).Minimum);
    }
    SurfacePlotSettings& o = *m_pSettings;
    const std::optional<TimeViewScale> scale =
        TimeViewAutoscale(m_Scaling.AmpScaleType, highest, lowest, o.PlotTop, o.PlotRange);
    // No scale, or the one already set, ends here and spares the pictures a needless refresh and
    // rebuild.
    if (!scale || (scale->PlotTop == o.PlotTop && scale->PlotRange == o.PlotRange)) return;
    o.PlotTop = scale->PlotTop;
    o.PlotRange = scale->PlotRange;
    // While running, a refresh would wipe the rows on screen. Only the labels, the area right of
    // the plot and the two fields are brought up to date; rows already drawn keep their old scale
    // and the next ones use the new one.
    if (Running()) {
        BuildLevelLabels();
        const PixelRect client = GetClientRect();
        InvalidateRect(PixelRect{m_PlotArea.right + 1, 0, client.right, client.bottom}, true);
        UpdateWindow();
        const AutoscaleTexts texts = AutoscaleFieldTexts(m_Scaling.AmpScaleType, o.PlotTop, o.PlotRange, false);
        if (m_pTopEdit) m_pTopEdit->setText(platform::ToQString(texts.top));
        if (m_pRangeEdit && texts.range) m_pRangeEdit->setText(platform::ToQString(*texts.range));
        return;
    }
    // When stopped, the pictures are emptied and the recorded rows redrawn, so that the whole
    // surface has one scale.
    RefreshPlot();
    if (m_TimeRange.IsValid() && m_pActions) m_pActions->RebuildSurfacePlot(m_Channel);
}

// ---- selection (the commands that make one come with the mouse handling)

bool TSurfacePlot::HasMarkedRect() { return !m_SelectionRect.IsEmpty(); }
bool TSurfacePlot::CanCut() { return HasMarkedRect(); }
bool TSurfacePlot::CanCopy() { return HasMarkedRect(); }
bool TSurfacePlot::CanPlaySelection() { return HasMarkedRect(); }

// ResetVisibleRange hides the scroll bar, so the position is held at 0.
void TSurfacePlot::UpdateScrollLimit() { m_ScrollPos = 0; }

// ---- spectra in

void TSurfacePlot::SetSpectralData(const TSpectralData* main, const TSpectralData* second) {
    m_pSpectrum = main;
    m_pSpectrum2 = second;
}

void TSurfacePlot::ShowAnalysedBlock(const AnalysedBlockTimes& times) {
    AddLiveSpectrum(times.history, times.historyLabel);
}

// Fills in a row's times but not its levels, which AddSpectrum sets for the newest row. Marking
// the row as written lets the time labels take it into account. m_TimeRange does not follow until
// UpdateTimeRange is called, so a batch of rows needs that call once at its end.
void TSurfacePlot::WriteRowTimes(int index, int tag, double elapsed, double stamp) {
    SurfaceHistoryRow& row = m_Rows.Row(index);
    row.Tag = tag;
    row.Elapsed = elapsed;
    row.Stamp = stamp;
    row.Spare = 0.0;
    m_Rows.MarkWritten(index);
}

void TSurfacePlot::UpdateTimeRange() { m_TimeRange = m_Rows.TimeRange(); }

// With no rows left, live spectra are not recorded and the time labels stay as they are until
// RefreshPlot gives the history its size again.
void TSurfacePlot::ResetHistory() {
    m_Rows.Clear();
    m_Rows.Resize(0);
    m_TimeRange = SurfaceTimeRange{};
}

// With a single pane the whole plot area is pane 0, and pane 1 gets an empty rectangle.
PixelRect TSurfacePlot::PaneRect(int pane) const {
    if (PaneCountShown() == 1) return pane == 0 ? m_PlotArea : PixelRect{};
    return pane == 0 ? m_UpperPaneRect : m_LowerPaneRect;
}

void TSurfacePlot::VisibleSpan(float& start, float& stop) const {
    start = stop = 0.0f;
    if (!m_pSpectrum) return;
    const float lo = m_pSpectrum->GetLowerFrequencyLimit(), hi = m_pSpectrum->GetUpperFrequencyLimit();
    start = lo;
    stop = hi;
    if (!m_pSettings || m_pSettings->UseFullSpan) return;
    // Both ends are brought inside the spectrum's own limits. For a spectrum of 0 to 1000 Hz,
    // settings of 200 to 5000 give 200 to 1000; settings of 2000 to 3000 both become 1000, which
    // is no span, so the full range stays.
    const float a = std::clamp(m_pSettings->StartFreq, lo, hi), b = std::clamp(m_pSettings->StopFreq, lo, hi);
    if (a < b) {
        start = a;
        stop = b;
    }
}

// Reads the levels inside the visible span only, so that a peak outside the zoomed frequencies
// does not affect autoscaling. Octave spectra are searched by band, the others by bin.
void TSurfacePlot::VisibleLevels(const TSpectralData& spectrum, double& peak, double& minimum) {
    float start = 0.0f, stop = 0.0f;
    VisibleSpan(start, stop);
    const unsigned a = spectrum.FrequencyToBin(start), b = spectrum.FrequencyToBin(stop);
    float peakLevel = 0.0f, minLevel = 0.0f;
    if (spectrum.IsOctaveMode())
        spectrum.FindNthPeakBand(a, b, nullptr, &peakLevel, 0);
    else
        spectrum.FindNthPeakBin(a, b, nullptr, &peakLevel, 0, m_PeakCandidates);
    spectrum.FindMinimum(a, b, nullptr, &minLevel);
    peak = peakLevel;
    minimum = minLevel;
}

void TSurfacePlot::AddLiveSpectrum(float elapsed, float stamp) {
    if (!m_pSpectrum || !m_pSettings) return;
    // With IntervalSecs at 0.5 and the last row at 0.6, spectra before 1.1 are dropped. The next
    // interval counts from the time of the row that was accepted, not from a fixed grid.
    if (m_pSettings->IntervalFlag) {
        if (elapsed >= m_LastLiveTime + m_pSettings->IntervalSecs) {
            m_LastLiveTime = elapsed;
        } else {
            // A time before the last accepted one means that time has started over. Counting from
            // zero again lets later spectra through; without it none would pass until the old time
            // was reached. The present spectrum is still dropped.
            if (elapsed < m_LastLiveTime) m_LastLiveTime = 0.0f;
            return;
        }
    }
    ClearSelection();
    DrawRow(m_RowPicture, m_pSpectrum);
    if (PaneCountShown() == 2) DrawRow(m_RowPicture2, m_pSpectrum2);
    RecordRowHistory(elapsed, stamp);
    // The labels' texts now; their places are repainted with the next live drawing.
    m_LabelsDue |= RelabelTimeAxis();
    // Changes gather in m_LabelsDue until DrawLive, so several spectra between two live drawings
    // cost one repaint of the labels.
    if (m_LabelsDue) RequestLiveDraw();
}

// Pushes no history row: the levels go to the row that is already the newest, and the times come
// from WriteRowTimes. A null second spectrum just leaves the second pane as it is.
void TSurfacePlot::AddSpectrum(const TSpectralData* main, const TSpectralData* second) {
    if (!main) return;
    ClearSelection();
    DrawRow(m_RowPicture, main);
    if (PaneCountShown() == 2) DrawRow(m_RowPicture2, second);
    double peak = 0.0, minimum = 0.0;
    VisibleLevels(*main, peak, minimum);
    m_Rows.SetNewestLevels(peak, minimum);
}

void TSurfacePlot::RecordRowHistory(float elapsed, float stamp) {
    if (m_Rows.Count() == 0 || !m_pSpectrum) return;
    // Row 0 is the newest. In post-process mode an earlier time than its own means a new pass has
    // begun, and the refresh empties the pictures before that pass is recorded.
    if (m_Rows.Row(0).Elapsed > elapsed && m_pActions && m_pActions->IsPostProcessMode()) RefreshPlot();
    double peak = 0.0, minimum = 0.0;
    VisibleLevels(*m_pSpectrum, peak, minimum);
    m_Rows.Push(elapsed, stamp, peak, minimum);
    m_TimeRange = m_Rows.TimeRange();
}

// ---- the rows

uint32_t TSurfacePlot::GetBackgroundColor() const {
    if (!m_pSettings) return 0;
    return SurfaceBackgroundColour(m_pSettings->ColorMode, m_pSettings->BackgroundColor, m_pSettings->MinCustomColor);
}

void TSurfacePlot::BuildColorTable() {
    // Mode 1 draws its lines in one colour and DrawRowInto does not consult the table then, so an
    // earlier mode's table may stay.
    if (!m_pSettings || m_pSettings->ColorMode == 1) return;
    const auto table =
        BuildSurfaceColorTable(m_pSettings->ColorMode, m_pSettings->MinCustomColor, m_pSettings->MaxCustomColor);
    // A true-colour picture shows every colour as it is; merging equal neighbours keeps the
    // count honest for tables with repeated entries.
    m_Colors = MergeDisplayColours(table, [](uint32_t c) { return c; });
    m_ColorCount = int(m_Colors.size());
}

// Has to follow any change of the pane sizes or the row spacing, since the pictures are made to
// fit both. The rows already drawn are lost.
void TSurfacePlot::CreateRowBitmaps() {
    auto make = [this](platform::ScrollingPicture& picture, const PixelRect& pane) {
        const int w = pane.Width(), h = pane.Height();
        // A row moves the picture a pixel right and a row spacing up.
        if (w < 1 || w > 3000 || h < 1 || h > 2999 || !picture.Create(w, h, kScrollRoom, kScrollRoom * m_RowSpacing)) {
            // A null picture makes DrawRowInto refuse and DrawLive pass over the pane, so a pane
            // of unusable size simply shows no rows.
            picture.Reset();
            return;
        }
        picture.Fill(platform::ToQRgb(GetBackgroundColor()));
    };
    make(m_RowPicture, PaneRect(0));
    if (PaneCountShown() == 2)
        make(m_RowPicture2, PaneRect(1));
    else
        m_RowPicture2.Reset();
}

// One table, made from the main spectrum, serves both panes, so the second spectrum is read
// through the same columns.
void TSurfacePlot::BuildColumnTable() {
    m_Columns.clear();
    if (!m_pSpectrum) return;
    // Height and row spacing count as well as width, because a row moves a pixel right with every
    // step up and needs that room at the right.
    const int count = SurfaceColumnCount(m_PlotArea.Width(), PaneRect(0).Height(), m_RowSpacing);
    float start = 0.0f, stop = 0.0f;
    if (m_pSettings && !m_pSettings->UseFullSpan) {
        start = m_pSettings->StartFreq;
        stop = m_pSettings->StopFreq;
    } else {
        start = m_pSpectrum->GetLowerFrequencyLimit();
        stop = m_pSpectrum->GetUpperFrequencyLimit();
    }
    m_Columns = BuildPhaseColumns(*m_pSpectrum, start, stop, count, m_Scaling.FreqScaleType);
}

// Must be called again after a change of PlotTop, PlotRange or the plot's height. ShowControls
// measures these labels for the right margin.
void TSurfacePlot::BuildLevelLabels() {
    m_LevelLabels.clear();
    if (!m_pSpectrum || !m_pSettings) return;
    m_LevelLabels = BuildSurfaceLevelLabels(m_Scaling.AmpScaleType, m_pSettings->PlotTop, m_pSettings->PlotRange,
                                            m_PlotArea.Height(), m_bPrinting != 0, m_ReadoutFontHeight);
}

void TSurfacePlot::ResetVisibleRange() {
    if (!m_pSpectrum) return;
    float start = 0.0f, stop = 0.0f;
    VisibleSpan(start, stop);
    HidePlotScrollBar();
    m_FirstVisible = m_pSpectrum->FrequencyToBin(start);
    m_LastVisible = m_pSpectrum->FrequencyToBin(stop);
    // The columns come before the frequency ticks, which are placed by means of them.
    BuildColumnTable();
    m_XFormat = FrequencyReadoutFormat(m_Fft.Format.SamplingRate);
    // Labels at least a label's width apart, so that none runs into the next in a narrow plot.
    const std::size_t capacity = m_PlotArea.Width() > 1 ? std::size_t(m_PlotArea.Width() - 1) : 0;
    m_FreqLabels = BuildFrequencyTicks(start, stop, m_Columns, m_Scaling.FreqScaleType, capacity,
                                       FrequencyLabelSpacing(m_ReadoutFont));
    BuildLevelLabels();
}

// Adds one spectrum as the front row. It needs the columns from ResetVisibleRange and the point
// capacity from RefreshPlot; fewer than two columns make no outline. DrawRow asks for a live
// drawing only when this returns true.
bool TSurfacePlot::DrawRowInto(platform::ScrollingPicture& picture, const TSpectralData& spectrum) {
    if (!m_pSettings || picture.IsNull() || m_Columns.size() < 2 || m_PolygonCapacity == 0) return false;
    SurfacePlotSettings& o = *m_pSettings;
    // The replacement is written to the settings themselves, so whatever reads PlotTop afterwards
    // sees the same value as this row.
    if (m_Scaling.AmpScaleType == 0 && o.PlotTop <= 0.0f) o.PlotTop = 1.0f;
    const bool solid = o.ColorMode == 1;
    const uint32_t background = GetBackgroundColor();
    const int W = picture.Width(), B = picture.Height();

    // The picture moves one pixel right and a spectrum's rows up; the strips it leaves are cleared.
    const QRgb backRgb = platform::ToQRgb(background);
    picture.Scroll(1, -m_RowSpacing, platform::ScrollingPicture::Uncovered::Background, backRgb);
    QRgb* const pixels = picture.Pixels();
    const std::ptrdiff_t stride = picture.Stride();
    // The stride counts pixels, not bytes, as it is added to a pixel pointer.
    const auto pixelRow = [pixels, stride](int y) { return pixels + std::ptrdiff_t(y) * stride; };
    // The scale is given a third of the picture: a pane 300 high passes 100 pixels, leaving the
    // upper part for the rows that have moved back.
    const std::optional<SurfaceLevelScale> scale =
        SurfaceLevelScale::Make(m_Scaling.AmpScaleType, o.PlotTop, o.PlotRange, B / 3);
    if (!scale) return false;
    const RangeMaxima maxima(spectrum);
    BuildRowOutline(m_Columns, maxima, *scale, B, m_Scaling.FreqScaleType == 2, solid, m_OutlinePoints);
    const std::vector<SurfacePoint>& outline = m_OutlinePoints;
    if (int(outline.size()) > m_PolygonCapacity) return false;

    // Outside solid mode the pen is black on a white background and white on any other. It must
    // differ from the background, because the colouring below finds the outline by its pen colour.
    const uint32_t pen = solid                                            ? o.LineColor
                         : background == platform::MakeRgb(255, 255, 255) ? 0
                                                                          : platform::MakeRgb(255, 255, 255);
    // The profile hides what lies behind it: filled here in the picture's own pixels (a general
    // polygon fill of so long an outline costs far more), then outlined in the pen colour, also in
    // its pixels (the painter's outline where the points lie beyond what it draws as they are).
    FillBelowOutline(outline, pixels, W, B, stride, backRgb, m_FillTops);
    m_Outline.resize(qsizetype(outline.size()));
    for (std::size_t k = 0; k < outline.size(); ++k) m_Outline[qsizetype(k)] = QPoint(outline[k].x, outline[k].y);
    if (!platform::StrokeThinPolygon(m_Outline.constData(), int(m_Outline.size()), pixels, stride, W, B,
                                     platform::ToQRgb(pen))) {
        // The painter ends with this block, so its drawing is finished before the pixels are read
        // directly below.
        QImage target = picture.PaintTarget();
        QPainter p(&target);
        p.setPen(QPen(platform::ToQColor(pen), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(m_Outline, Qt::WindingFill);
    }
    // Solid mode is finished with the plain outline; without a colour table the outline also stays
    // in the pen colour.
    if (solid || m_ColorCount <= 0) return true;
    // The outline coloured by height, and the vertical runs of pen colour through each point
    // with it, so that steep flanks shade from low to high.
    const QRgb penRgb = platform::ToQRgb(pen) & 0xFFFFFF;
    const int H = scale->FullHeight();
    // A colour depends on the pixel's row alone: one look-up a row, not one a pixel.
    m_RowColours.resize(std::size_t(B));
    for (int y = 0; y < B; ++y)
        m_RowColours[std::size_t(y)] =
            platform::ToQRgb(m_Colors[std::size_t(OutlineColourIndex(B, y, m_ColorCount, H))]);
    auto colourAt = [this](int y) { return m_RowColours[std::size_t(y)]; };
    // The last two points start no colouring of their own. Adding 2 to j, not subtracting it from
    // the unsigned size, keeps the test right for an outline of fewer than two points.
    for (std::size_t j = 0; j + 2 < outline.size(); ++j) {
        const int x = outline[j].x, y = outline[j].y;
        if (x < 0 || x >= W || y < 0 || y >= B) continue;
        pixelRow(y)[x] = colourAt(y);
        for (int v = y + 1; v < B && (pixelRow(v)[x] & 0xFFFFFF) == penRgb; ++v) pixelRow(v)[x] = colourAt(v);
        for (int v = y - 1; v >= 0 && (pixelRow(v)[x] & 0xFFFFFF) == penRgb; --v) pixelRow(v)[x] = colourAt(v);
    }
    return true;
}

// The pane is told from the picture's address, so the argument must be one of the two member
// pictures and not a copy.
void TSurfacePlot::DrawRow(platform::ScrollingPicture& picture, const TSpectralData* spectrum) {
    if (!spectrum || !DrawRowInto(picture, *spectrum)) return;
    // The whole picture moved; the screen gets it with the next live drawing.
    m_PaneChanged[&picture == &m_RowPicture2 ? 1 : 0] = true;
    RequestLiveDraw();
}

void TSurfacePlot::DrawLive() {
    {
        // The canvas is closed at the end of this block, before the labels are invalidated.
        WindowCanvas dc(*this);
        for (int pane = 0; pane < 2; ++pane) {
            const bool changed = m_PaneChanged[pane];
            // Cleared before the checks, so a pane that cannot be shown now is not tried again
            // until its next row is drawn.
            m_PaneChanged[pane] = false;
            const QImage& bitmap = (pane == 0 ? m_RowPicture : m_RowPicture2).Image();
            if (!dc || !changed || bitmap.isNull() || pane >= PaneCountShown()) continue;
            const PixelRect r = PaneRect(pane);
            dc->CopyFrom(bitmap, PixelRect{0, 0, bitmap.width(), bitmap.height()}, r.left, r.top);
            // The copy covers the pane, watermark included, so the watermark has to be drawn again
            // after it.
            DrawWatermarkOverCopy(*dc, PixelRect{r.left, r.top, r.left + bitmap.width(), r.top + bitmap.height()});
            dc.Touched(r);
        }
    }
    InvalidateTimeLabels(m_LabelsDue);
    m_LabelsDue = 0;
}

// Returns kNewestLabel and kOldestLabel as bits for the labels that changed, and 0 when neither
// did or there are no rows. It stores the new texts and rows but paints nothing; callers pass the
// bits to InvalidateTimeLabels.
int TSurfacePlot::RelabelTimeAxis() {
    if (m_Rows.Count() == 0) return 0;
    // A history still filling is read from its written rows: unwritten ones would name time 0 at
    // the top of a pane that shows no spectrum there.
    const SurfaceRowHistory::Span rows = m_Rows.WrittenSpan();
    // A spectrum takes up a whole row spacing, so the oldest one in a full history starts below
    // the top row. With 300 rows and a spacing of 4 the time is read from row 296, not 299; with
    // rows written only up to 40 it is read from row 40.
    const int oldestSpectrum = std::min(rows.Oldest, std::max(m_Rows.Count() - m_Rows.Spacing(), 0));
    const std::string first = FormatSeconds(true, false, m_Rows.Row(rows.Newest).Stamp, 0);
    const std::string last = FormatSeconds(true, false, m_Rows.Row(oldestSpectrum).Stamp, 0);
    // A label also counts as changed when only its row moved: while the history fills, the oldest
    // label climbs even if its text stays the same.
    const int changed =
        (first != m_FirstTimeLabel || rows.Newest != m_TimeLabelRows.Newest ? kNewestLabel : 0) |
        (last != m_LastTimeLabel || rows.Oldest != m_TimeLabelRows.Oldest ? kOldestLabel : 0);
    m_FirstTimeLabel = first;
    m_LastTimeLabel = last;
    m_TimeLabelRows = rows;
    return changed;
}

int TSurfacePlot::TimeLabelLine(const PixelRect& pane, int row) { return std::max(pane.bottom - 1 - row, pane.top); }

PixelRect TSurfacePlot::TimeLabelExtent(const QFontMetrics& metrics, const std::string& text) const {
    // As DrawTimeAxis places it: the text ends 6 pixels left of the pane, its top half a font
    // height above the line; the tick reaches the pane. A pixel more round the glyphs' ink.
    const int right = -6, top = -(m_ReadoutFontHeight / 2);
    const QString s = platform::ToQString(text);
    const int left = right - metrics.horizontalAdvance(s);
    const QRect ink = metrics.boundingRect(s).translated(left, top + metrics.ascent());
    // Ink can reach beyond the text's advance, so the wider of the two counts on each side. The 1
    // in the maximum keeps the tick's own line inside whatever the text's height.
    return PixelRect{std::min(left, ink.left()) - 1, std::min(top, ink.top()) - 1, 0,
                     std::max({top + metrics.height(), ink.bottom() + 1, 1}) + 1};
}

// Gets a label's extent from measurements of single characters, which are kept until the font or
// its height changes, so that a label with a new time need not be measured as a whole. Returns
// nothing when the text cannot be bounded this way, and the caller then measures it.
std::optional<PixelRect> TSurfacePlot::BoundTimeLabelExtent(const std::string& text) {
    if (!m_LabelCharacters || m_LabelCharactersFont != m_ReadoutFont ||
        m_LabelCharactersFontHeight != m_ReadoutFontHeight) {
        const QFont font = platform::ResolveFont(m_ReadoutFont);
        m_LabelCharacters.emplace(font, "0123456789:.-");
        m_LabelCharactersFont = m_ReadoutFont;
        m_LabelCharactersFontHeight = m_ReadoutFontHeight;
        const QFontMetrics metrics(font);
        m_LabelCharactersAscent = metrics.ascent();
        m_LabelCharactersHeight = metrics.height();
    }
    const std::optional<TextBoundFromCharacters::Bound> bound = m_LabelCharacters->Measure(text);
    if (!bound) return std::nullopt;
    // As TimeLabelExtent, each edge a pixel further out for the rounding of the shaped text's box.
    const int right = -6, top = -(m_ReadoutFontHeight / 2);
    // With a font height of 12 and an advance of 70, top is -6 and left is -76.
    const int left = right - bound->advance;
    const int baseline = top + m_LabelCharactersAscent;
    // Rounded outwards, down at the left and top and up at the bottom, so that no part of a glyph
    // falls outside the bound.
    const int inkLeft = left + int(std::floor(bound->ink.left())) - 1;
    const int inkTop = baseline + int(std::floor(bound->ink.top())) - 1;
    const int inkBottom = baseline + int(std::ceil(bound->ink.bottom())) + 1;
    return PixelRect{std::min(left, inkLeft) - 1, std::min(top, inkTop) - 1, 0,
                     std::max({top + m_LabelCharactersHeight, inkBottom, 1}) + 1};
}

// Tries the cheapest way first: the bound from single characters, then the kept measurement if
// text and font still match, and only then a full measurement. The metrics are made on first need
// and shared by the calls of one invalidation.
PixelRect TSurfacePlot::KeptTimeLabelExtent(std::optional<QFontMetrics>& metrics, const std::string& text,
                                            MeasuredLabel& kept) {
    if (const std::optional<PixelRect> bound = BoundTimeLabelExtent(text)) return *bound;
    if (kept.known && kept.text == text && kept.font == m_ReadoutFont && kept.fontHeight == m_ReadoutFontHeight)
        return kept.extent;
    if (!metrics) metrics.emplace(platform::ResolveFont(m_ReadoutFont));
    kept = MeasuredLabel{text, m_ReadoutFont, m_ReadoutFontHeight, TimeLabelExtent(*metrics, text), true};
    return kept.extent;
}

void TSurfacePlot::InvalidateTimeLabels(int labels) {
    if (labels == 0) return;
    std::optional<QFontMetrics> metrics;
    // Where each changed label stood with its old text, and where it stands with its new one.
    struct Place {
        int row;
        PixelRect extent;  // from the pane's left edge and the label's line
    };
    // Four at most: two labels, each with an old and a new place.
    std::array<Place, 4> places{};
    std::size_t count = 0;
    if (labels & kNewestLabel) {
        // The shown text is looked up before the new one. The kept measurement holds a single
        // text, normally the shown one from the last call, and the new text then takes its place.
        places[count++] = {m_ShownLabelRows.Newest,
                           KeptTimeLabelExtent(metrics, m_ShownFirstLabel, m_MeasuredFirstLabel)};
        places[count++] = {m_TimeLabelRows.Newest,
                           KeptTimeLabelExtent(metrics, m_FirstTimeLabel, m_MeasuredFirstLabel)};
    }
    if (labels & kOldestLabel) {
        places[count++] = {m_ShownLabelRows.Oldest,
                           KeptTimeLabelExtent(metrics, m_ShownLastLabel, m_MeasuredLastLabel)};
        places[count++] = {m_TimeLabelRows.Oldest, KeptTimeLabelExtent(metrics, m_LastTimeLabel, m_MeasuredLastLabel)};
    }
    for (int pane = 0; pane < PaneCountShown(); ++pane) {
        const PixelRect r = PaneRect(pane);
        for (std::size_t k = 0; k < count; ++k) {
            const int line = TimeLabelLine(r, places[k].row);
            const PixelRect& e = places[k].extent;
            InvalidateRect(PixelRect{r.left + e.left, line + e.top, r.left + e.right, line + e.bottom}, true);
        }
    }
    // Only now do the new labels count as shown; done earlier, the old places would be lost and
    // their texts left on the screen.
    m_ShownLabelRows = m_TimeLabelRows;
    m_ShownFirstLabel = m_FirstTimeLabel;
    m_ShownLastLabel = m_LastTimeLabel;
}

// The immediate way, used by RefreshPlot: the changed labels are repainted at once instead of
// waiting in m_LabelsDue for DrawLive.
void TSurfacePlot::UpdateTimeAxisLabels() {
    const int changed = RelabelTimeAxis();
    if (changed == 0) return;
    InvalidateTimeLabels(changed);
    UpdateWindow();
}
