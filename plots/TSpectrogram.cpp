/*
 * Turns spectra into lines of coloured pixels, one off-screen picture per pane, and keeps beside
 * them a history with one record per pixel along the time axis. A live block enters at
 * AddLiveSpectrum, which paints through DrawLiveLine and PaintLine, stores times and levels, and
 * leaves the changed rectangles for DrawLive to copy to the screen. A rebuilt picture comes in
 * through DrawSpectrumColumn and the same PaintLine. RefreshPlot settles margins, panes, colours,
 * pictures and history length in that order, because the later steps measure what the earlier ones
 * laid out. Both panes share one frequency map and one colour table. The creating and refreshing
 * flags keep refreshes from nesting.
 */
#include "plots/TSpectrogram.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "analysis/RangeMaxima.h"
#include "analysis/TSpectralData.h"
#include "app/CToolBtn.h"
#include "app/TLimitScroll.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/QtText.h"
#include "platform/ui/RgbColour.h"
#include "platform/ui/SystemColours.h"
#include "plots/FrameActions.h"
#include "plots/MarkerSettings.h"
#include "plots/SpectrogramLines.h"
#include "plots/SpectrogramPlotSettings.h"
#include "plots/StripButtons.h"
#include "wavedata/SharedUtilities.h"

using platform::Canvas;
using platform::PixelRect;

namespace {

// Moves the picture `by` pixels away from the newest edge of a direction; what comes in at the
// newest edge keeps its old pixels until the new line covers them.
void ScrollPicture(platform::ScrollingPicture& picture, int direction, int by) {
    if (by <= 0) return;
    // Direction 0 has its newest edge at the right, 1 at the left, 2 at the bottom and anything
    // above 2 at the top. A 2-pixel line in direction 0 gives (-2, 0), in direction 3 (0, 2).
    const int dx = direction == 0 ? -by : direction == 1 ? by : 0;
    const int dy = direction == 2 ? -by : direction > 2 ? by : 0;
    picture.Scroll(dx, dy, platform::ScrollingPicture::Uncovered::Kept);
}

// Whole seconds of the system clock. The caller only tests whether the value differs from the last
// one, so a clock set back counts as a change too.
long long WallSecond() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

namespace {

// With the 30-pixel strip shown, 50 leaves the same 20 pixels above the plot as without the strip.
constexpr int kTopMargin = 50;
constexpr int kTopMarginWithoutStrip = 20;
constexpr int kToggleSize = 10;

// In the order of the view's button members.
constexpr StripButtonSpec kToolButtons[] = {
    {TSpectrogram::kZoomInButton, "ZoomInUp", "ZoomInDn", "ZoomInGry", "Zoom in along frequency axis"},
    {TSpectrogram::kZoomFullButton, "ZoomFullUp", "ZoomFullDn", "ZoomFullGry", "Zoom out to show full frequency span"},
    {TSpectrogram::kZoom2xInButton, "Zoom2XInUp", "Zoom2XInDn", "Zoom2XInGry", "Zoom in by a factor of 2x"},
    {TSpectrogram::kZoom2xOutButton, "Zoom2XOutUp", "Zoom2XOutDn", "Zoom2XOutGry", "Zoom out by a factor of 2x"},
    {TSpectrogram::kSelectButton, "SelectUp", "SelectDn", "SelectGry", "Select a time segment for editing"},
    {TSpectrogram::kPlayButton, "SelectPlayUp", "SelectStopUp", "SelectPlayGry",
     "Playback currently selected time segment"},
    {TSpectrogram::kFilterButton, "SelectFilterUp", "SelectFilterDn", "SelectFilterGry",
     "Filter currently selected time segment"},
    {TSpectrogram::kOptionsButton, "OptionsUp", "OptionsDn", nullptr, "Set additional spectrogram display options"},
    {TSpectrogram::kAutoScaleButton, "AutoScaleUp", "AutoScaleDn", "AutoGr", "Autoscale Spectrogram"},
};

}  // namespace

TSpectrogram::TSpectrogram() {
    // The default colour table keeps m_Colors filled before any settings are bound; BuildPalette
    // replaces it when the plot is created and at each refresh.
    m_Colors = SpectrogramColorTable(SpectrogramPlotSettings{});
    m_XBoxWidth = 78;
    m_YBoxWidth = 78;
}

TSpectrogram::~TSpectrogram() {
    // The children go before the view, so that none of them reaches it once it is gone; they
    // are gone already when the window went first.
    if (!Window()) return;
    // Null members are left out of the list, and the toggle button is not in it, so that one is
    // deleted on its own.
    for (QWidget* w : StripControls()) delete w;
    delete m_pToggleBtn;
}

// The toggle button is left out on purpose: ShowControls hides everything in this list, and the
// toggle has to stay to bring the strip back. Before the controls exist the list is empty.
std::vector<QWidget*> TSpectrogram::StripControls() const {
    std::vector<QWidget*> controls;
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_pZoomInBtn, m_pZoomFullBtn, m_pZoom2XInBtn, m_pZoom2XOutBtn, m_pSelectBtn, m_pPlayBtn, m_pFilterBtn,
             m_pOptionsBtn, m_pAutoScaleBtn, m_Fields.top, m_Fields.topSpin, m_Fields.range, m_Fields.rangeSpin})
        if (w) controls.push_back(w);
    return controls;
}

// ---- spans, maps and labels

void TSpectrogram::VisibleSpan(float& low, float& high) const {
    // Reads the main spectrum without a null check, so callers test m_pSpectrum first.
    low = m_pSpectrum->GetLowerFrequencyLimit();
    high = m_pSpectrum->GetUpperFrequencyLimit();
    if (!m_pSettings || m_pSettings->UseFullSpan) return;
    // With limits 0 to 10000 Hz, a stored span of 2000 to 50000 gives 2000 to 10000. A stored
    // start of 12000 leaves l above h, and the full limits stay.
    const float l = std::max(low, m_pSettings->StartFreq), h = std::min(high, m_pSettings->StopFreq);
    if (l < h) {
        low = l;
        high = h;
    }
}

// Pixels along the time axis, which RefreshPlot takes as the number of history records. With two
// panes and time along y, the upper pane's height stands for both, since they share one history.
int TSpectrogram::TimeSide() const {
    const bool alongX = !m_pSettings || TimeAlongX(m_pSettings->Direction);
    if (alongX) return m_PlotArea.Width();
    return m_PaneCount == 2 ? m_UpperPaneRect.Height() : m_PlotArea.Height();
}

// The counterpart of TimeSide: the number of entries asked of the frequency map. Two panes with
// frequency along y again use the upper pane's height for both.
int TSpectrogram::FrequencySide() const {
    const bool alongX = !m_pSettings || TimeAlongX(m_pSettings->Direction);
    if (!alongX) return m_PlotArea.Width();
    return m_PaneCount == 2 ? m_UpperPaneRect.Height() : m_PlotArea.Height();
}

void TSpectrogram::ResetVisibleRange() {
    if (!m_pSpectrum) return;
    float low, high;
    VisibleSpan(low, high);
    HidePlotScrollBar();
    m_FirstVisible = m_pSpectrum->FrequencyToBin(low);
    m_LastVisible = m_pSpectrum->FrequencyToBin(high);
    // The map comes before the frequency labels, which are placed by looking frequencies up in it.
    BuildFrequencyMap();
    BuildFrequencyLabels();
    BuildLevelLabels();
}

void TSpectrogram::UpdateScrollLimit() { m_ScrollPos = 0; }

int TSpectrogram::GetFrequencyAxis() { return !m_pSettings || TimeAlongX(m_pSettings->Direction) ? 1 : 0; }

void TSpectrogram::BuildFrequencyMap() {
    if (!m_pSpectrum) return;
    float low = m_pSpectrum->GetLowerFrequencyLimit(), high = m_pSpectrum->GetUpperFrequencyLimit();
    // A stored span that is empty or reversed would turn the map round: the visible span
    // stands in for it.
    if (m_pSettings && !m_pSettings->UseFullSpan) {
        if (m_pSettings->StartFreq < m_pSettings->StopFreq) {
            low = m_pSettings->StartFreq;
            high = m_pSettings->StopFreq;
        } else {
            VisibleSpan(low, high);
        }
    }
    // The bins come from the main spectrum alone, yet the second pane's lines are read through the
    // same map.
    const TSpectralData* s = m_pSpectrum;
    m_FreqMap = BuildSpectrogramFrequencyMap(FrequencySide(), low, high, m_Scaling.FreqScaleType,
                                             [s](float f) { return s->FrequencyToBin(f); });
}

void TSpectrogram::BuildFrequencyLabels() {
    m_FreqLabels.clear();
    // The old labels are cleared before this test, so a view without a spectrum or with a map of
    // fewer than two entries shows none rather than stale ones.
    if (!m_pSpectrum || m_FreqMap.size() < 2) return;
    float low, high;
    VisibleSpan(low, high);
    // Here the name means that frequency runs along x, the opposite of the alongX in the other
    // methods, where it is time. Without settings it is false, as time then runs along x.
    const bool alongX = m_pSettings && !TimeAlongX(m_pSettings->Direction);
    // Labels along x at least a label's width apart (and the rule's 30 pixels), along y a font
    // height apart.
    const int gap = alongX ? FrequencyLabelSpacing(m_ReadoutFont) : m_ReadoutFontHeight + 2;
    m_FreqLabels = BuildFrequencyTicks(low, high, m_FreqMap, m_Scaling.FreqScaleType, m_FreqMap.size(), gap);
}

SpectrogramLevelScale TSpectrogram::LevelScale() const {
    const float top = m_pSettings ? m_pSettings->PlotTop : 0.0f, range = m_pSettings ? m_pSettings->PlotRange : 0.0f;
    // Built afresh at each call, so a changed top, range or scale type takes effect with the next
    // line. m_ColorCount has to match m_Colors, because the indices found with this scale pick
    // entries of that table.
    return SpectrogramLevelScale(m_Scaling.AmpScaleType, top, range, m_ColorCount);
}

void TSpectrogram::BuildLevelLabels() {
    if (!m_pSpectrum) return;
    // Labels a font height apart at least, so that none runs into the next.
    const int spacing = m_bPrinting ? 120 : std::max(12, m_ReadoutFontHeight + 1);
    // When the scale can give no labels, the previous ones stay. On screen a font height of 14
    // spaces them 15 pixels apart, and a height of 8 still gives 12.
    if (auto labels = LevelScale().Labels(m_PlotArea.Height(), spacing)) m_LevelLabels = std::move(*labels);
}

std::string TSpectrogram::TimeAxisTitle() const {
    return "Time" + SpectrogramTimeDivision(double(m_TimeRangeEnd) - double(m_TimeRangeStart)).caption;
}

// ---- colours and pictures

void TSpectrogram::BuildPalette() {
    // A true-colour display: colours that come out equal count once.
    m_Colors = DistinctColors(SpectrogramColorTable(m_pSettings ? *m_pSettings : SpectrogramPlotSettings{}));
    // Merging equal colours can shorten the table, so the count is taken again here; a larger
    // count would let LineColors index past the end.
    m_ColorCount = int(m_Colors.size());
}

void TSpectrogram::CreatePaneBitmaps() {
    // The lines move along the time axis: the picture has as much room again to scroll that way.
    const bool alongX = !m_pSettings || TimeAlongX(m_pSettings->Direction);
    const auto make = [alongX](platform::ScrollingPicture& picture, const PixelRect& pane) {
        // The old picture goes first, so a pane that is empty, too large or out of memory ends up
        // with a null picture, which the drawing methods skip.
        picture.Reset();
        if (pane.IsEmpty() || pane.Width() > kMaxPaneSide || pane.Height() >= kMaxPaneSide) return;
        if (!picture.Create(pane.Width(), pane.Height(), alongX ? pane.Width() : 0, alongX ? 0 : pane.Height()))
            platform::ShowErrorMessage("Spectrogram Plot - Insufficient memory available for bitmap image");
    };
    // New pictures are not filled here; RefreshPlot clears them to the background once both are
    // made.
    make(m_PanePicture, PaneRect(0));
    if (m_PaneCount == 2)
        make(m_PanePicture2, PaneRect(1));
    else
        m_PanePicture2.Reset();
}

void TSpectrogram::ClearPaneBitmap(platform::ScrollingPicture& picture) {
    picture.Fill(platform::ToQRgb(SpectrogramBackground(m_pSettings ? *m_pSettings : SpectrogramPlotSettings{})));
}

PixelRect TSpectrogram::PaneRect(int pane) const {
    if (m_PaneCount != 2) return m_PlotArea;
    return pane == 0 ? m_UpperPaneRect : m_LowerPaneRect;
}

const TSpectralData* TSpectrogram::PaneSpectrum(int pane) const { return pane == 0 ? m_pSpectrum : m_pSpectrum2; }

// ---- creation and refresh

void TSpectrogram::OnCreatePlot() {
    // While this is set RefreshPlot returns at once and OnSize starts no rebuild, so half-made
    // controls are never laid out by a refresh. The refresh at the end then does the work once.
    m_bCreating = 1;
    TPlotBase::OnCreatePlot();
    m_LineWidth = kLineWidth;
    m_WritePos = 0;
    BuildPalette();
    // The select button stands for the whole set: once it exists, a second call makes no
    // duplicates. Without a window no controls are made, hence the null checks elsewhere.
    if (QWidget* parent = Window(); parent && !m_pSelectBtn) {
        const QFont font = platform::ResolveFont(m_ReadoutFont);
        CToolBtn** const buttons[] = {&m_pZoomInBtn, &m_pZoomFullBtn, &m_pZoom2XInBtn, &m_pZoom2XOutBtn, &m_pSelectBtn,
                                      &m_pPlayBtn,   &m_pFilterBtn,   &m_pOptionsBtn,  &m_pAutoScaleBtn};
        MakeStripButtons(parent, kToolButtons, buttons, [this](int id) { OnCommand(id); });
        m_Fields = MakeScaleFields(parent, font, [this](int id) {
            if (id == kPlotTopEdit)
                OnPlotTopChange();
            else
                OnPlotRangeChange();
        });
        // The creating flag forces the text to be written, as the new fields hold nothing to
        // compare with PlotTop yet.
        ApplyScaleFields(true);
        for (QWidget* w : StripControls()) w->setVisible(m_pSettings && m_pSettings->ShowToolbar);
        m_pToggleBtn = MakeStripToggle(parent, font, [this] { OnToggleControls(); });
    }
    if (platform::PlotWindow* w = Window()) {
        m_pRebuildTimer = std::make_unique<QTimer>();
        m_pRebuildTimer->setSingleShot(true);
        // With the window as context object, Qt drops the connection when the window is destroyed,
        // so a late timeout does not reach a view without one.
        QObject::connect(m_pRebuildTimer.get(), &QTimer::timeout, w, [this] { OnTimer(kRebuildTimer); });
    }
    SetWindowTitle(m_Title);
    m_bCreating = 0;
    RefreshPlot();
}

platform::ScreenSize TSpectrogram::MinimumClientSize() const {
    const QFontMetrics metrics(platform::ResolveFont(m_ReadoutFont));
    // The plot holds the turned axis title along its height (the longest the time axis can
    // have, when time runs along it), two labels apart in each pane and a few labels along its
    // width.
    const int panes = m_pSpectrum && m_pSpectrum2 ? 2 : 1;
    int turned = metrics.horizontalAdvance(QStringLiteral("Frequency (Hz)"));
    if (m_pSettings && !TimeAlongX(m_pSettings->Direction))
        for (const std::string& caption : SpectrogramTimeCaptions())
            turned = std::max(turned, metrics.horizontalAdvance(platform::ToQString("Time" + caption)));
    const int plotHeight = std::max(turned + 8, LeastPanesHeight(panes));
    // Room for six frequency labels with 4 pixels between them: a label 40 pixels wide gives 6 *
    // 44 = 264.
    const int plotWidth = 6 * (metrics.horizontalAdvance(QStringLiteral("-20.0k")) + 4);
    int width = m_LeftMargin + plotWidth + std::max(m_RightMargin, ColorBarMargin());
    // A shown strip keeps its controls and captions inside the window.
    if (m_pSettings && m_pSettings->ShowToolbar)
        for (const StripControlPlace& p : LayoutTimeViewStrip(kStripHeight)) width = std::max(width, p.rect.right + 4);
    // The least bottom margin is the one RefreshPlot sets, so both have to change together. A font
    // height of 14 gives 9 + 28 + 2 = 39.
    return {width, m_TopMargin + plotHeight + std::max(m_BottomMargin, 9 + 2 * m_ReadoutFontHeight + 2)};
}

int TSpectrogram::ColorBarMargin() const { return ::ColorBarMargin(m_ReadoutFont, m_ReadoutFontHeight, m_LevelLabels); }

void TSpectrogram::RefreshPlot() {
    // ShowControls both calls this method and is called by it; the guard turns the inner call into
    // nothing and ends the recursion.
    if (m_bCreating || m_bRefreshing) return;
    m_bRefreshing = 1;
    m_Gate.Restart();
    // Sets the strip height and top margin, so it has to come before the base's refresh.
    if (m_pSettings) ShowControls(m_pSettings->ShowToolbar != 0);
    PlaceWatermark();
    // The pane count is decided here and not in SetSpectralData, so new spectra need a refresh
    // before a second pane appears or goes.
    SetPaneLayout(m_pSpectrum && m_pSpectrum2 ? 2 : 1);
    ApplyScaleFields(false);
    if (m_pZoomInBtn) m_pZoomInBtn->SetPressed(0);
    if (m_pSelectBtn) {
        m_pSelectBtn->SetPressed(0);
        m_pSelectBtn->SetGrey(false);
    }
    m_bZoomMode = 0;
    if (m_pPlayBtn) m_pPlayBtn->SetGrey(true);
    if (m_pFilterBtn) m_pFilterBtn->SetGrey(true);
    m_RightMargin = std::max(m_RightMargin, ColorBarMargin());
    // Left of the plot, with time along y: the turned title and, clear of it, the time labels
    // as wide as a time of day makes them.
    if (m_CreationLeftMargin < 0) m_CreationLeftMargin = m_LeftMargin;
    // The left margin starts again from its first value at each refresh, so it shrinks back when
    // time returns to the x axis. The right and bottom margins only grow.
    m_LeftMargin = m_CreationLeftMargin;
    if (m_pSettings && !TimeAlongX(m_pSettings->Direction)) {
        const QFontMetrics metrics(platform::ResolveFont(m_ReadoutFont));
        int widest = metrics.horizontalAdvance(QStringLiteral("00:00:00.000"));
        for (const std::string& label : {m_FirstTimeLabel, m_LastTimeLabel})
            widest = std::max(widest, metrics.horizontalAdvance(platform::ToQString(label)));
        // With a font height of 14 and a widest label of 70 this is 8 + 14 + 4 + 70 + 8 = 104. The
        // labels measured are those of the last update, as new ones are formatted further down.
        m_LeftMargin = std::max(m_LeftMargin, 8 + m_ReadoutFontHeight + 4 + widest + 8);
    }
    // Below the plot: the time or frequency labels, and the axis title under them.
    m_BottomMargin = std::max(m_BottomMargin, 9 + 2 * m_ReadoutFontHeight + 2);
    // All four margins have to be settled by now, and the plot geometry read below is taken after
    // this call.
    TPlotBase::RefreshPlot();
    ClearSelection();
    PlaceWatermark();
    const bool alongX = !m_pSettings || TimeAlongX(m_pSettings->Direction);
    if (m_pToggleBtn) {
        const PixelRect client = GetClientRect();
        // The toggle sits 4 pixels under the strip: 34 from the top with the strip shown, 4
        // without it.
        m_pToggleBtn->setGeometry(client.left + 4, client.top + m_ControlStripHeight + 4, kToggleSize, kToggleSize);
        m_pToggleBtn->setText(m_pSettings && m_pSettings->ShowToolbar ? QStringLiteral("-") : QStringLiteral("+"));
    }
    // The two format codes change places with the axes: 201 goes with time and 2 with frequency.
    m_XFormat = alongX ? 201 : 2;
    m_YFormat = alongX ? 2 : 201;
    LayoutControls();
    BuildPalette();
    CreatePaneBitmaps();
    // One record per pixel of the time side, so a record's index is also a distance from the
    // newest edge. A negative side would become a huge size, hence the clamp.
    m_History.Resize(std::size_t(std::max(0, TimeSide())));
    UpdateTimeAxisLabels();
    ClearPaneBitmap(m_PanePicture);
    ClearPaneBitmap(m_PanePicture2);
    // The picture is empty again, so overlapped scrolling starts over at the newest edge.
    m_WritePos = 0;
    Invalidate(true);
    UpdateWindow();
    // Cleared only after the repaint, so a refresh or resize arriving during it starts nothing
    // new.
    m_bRefreshing = 0;
}

void TSpectrogram::OnSize(int type, int cx, int cy) {
    TPlotBase::OnSize(type, cx, cy);
    if (m_bCreating) return;
    const bool minimized = type == 1;
    const bool running = m_pActions && m_pActions->IsRunning();
    // Starting a running QTimer restarts it, so a window being dragged larger gives one rebuild
    // after the last step and not one per step. During a run the live lines fill the picture
    // instead.
    if (m_pRebuildTimer && !minimized && !running && !m_bRefreshing) m_pRebuildTimer->start(kRebuildDelayMs);
    ClearSelection();
}

void TSpectrogram::OnTimer(int id) {
    if (id != kRebuildTimer) return;
    if (m_pRebuildTimer) m_pRebuildTimer->stop();
    // After ResetHistory both ends are 0, so there is no stretch of the recording to rebuild and
    // nothing is asked of the frame.
    if (m_pActions && m_TimeRangeStart < m_TimeRangeEnd) m_pActions->RebuildSpectrogramOf(this, m_Channel);
}

// Only stores the pointers. Map, labels and pane count still describe the old spectra until they
// are built again, so a refresh has to follow.
void TSpectrogram::SetSpectralData(const TSpectralData* main, const TSpectralData* second) {
    m_pSpectrum = main;
    m_pSpectrum2 = second;
}

void TSpectrogram::ShowAnalysedBlock(const AnalysedBlockTimes& times) {
    AddLiveSpectrum(times.history, times.historyLabel);
}

void TSpectrogram::ShowControls(bool show) {
    // Stored before the refresh below, which reads it back and would otherwise undo the change.
    if (m_pSettings) m_pSettings->ShowToolbar = show ? 1 : 0;
    m_ControlStripHeight = show ? kStripHeight : 0;
    m_TopMargin = show ? kTopMargin : kTopMarginWithoutStrip;
    for (QWidget* w : StripControls()) w->setVisible(show);
    if (show) LayoutControls();
    RefreshPlot();  // nothing when the refresh itself is the caller
}

void TSpectrogram::ApplyScaleFields(bool creating) {
    if (!m_Fields.top || !m_pSettings) return;
    const TimeViewFieldSettings f =
        TimeViewAmplitudeFields(m_Scaling.AmpScaleType, m_pSettings->PlotTop, m_pSettings->PlotRange, creating);
    // Text that already reads as PlotTop is left alone, so a refresh does not rewrite what the
    // user typed. Scale type 2 rewrites it each time.
    const bool rewrite = creating || m_Scaling.AmpScaleType == 2 ||
                         ReadLimitScrollValue(m_Fields.top->text().toStdString()) != m_pSettings->PlotTop;
    ShowScaleFields(m_Fields, f, rewrite);
}

// ---- history

void TSpectrogram::ResetHistory() {
    m_History.Clear();
    m_TimeRangeStart = 0.0f;
    m_TimeRangeEnd = 0.0f;
}

void TSpectrogram::ShiftHistoryTimes(double seconds) {
    m_History.ShiftTimes(seconds);
    UpdateTimeAxisLabels();
}

void TSpectrogram::WriteHistoryTimes(std::size_t index, int tag, double elapsed, double stamp) {
    SpectrogramHistoryColumn& record = m_History[index];
    record.tag = tag;
    record.elapsed = elapsed;
    record.stamp = stamp;
    record.spare = 0.0;
    // Unmarked records do not count towards the written span, so without this the end labels would
    // pass over the new times. Peak and minimum are not touched here; RecordLevels fills them.
    m_History.MarkWritten(index);
}

void TSpectrogram::UpdateTimeRange() {
    const SpectrogramHistory::TimeRange range = m_History.ElapsedRange(std::size_t(m_LineWidth));
    m_TimeRangeStart = float(range.start);
    m_TimeRangeEnd = float(range.end);
}

void TSpectrogram::RecordLevels(std::size_t first, std::size_t end) {
    // A line at the end of the history is cut to the records that exist; a range wholly beyond it
    // writes nothing.
    end = std::min(end, m_History.Size());
    if (!m_pSpectrum || first >= end) return;
    float low, high;
    VisibleSpan(low, high);
    const unsigned firstBin = m_pSpectrum->FrequencyToBin(low), lastBin = m_pSpectrum->FrequencyToBin(high);
    // Both start at 0, so a search that writes no result leaves 0 in the records.
    float peak = 0.0f, minimum = 0.0f;
    if (m_pSpectrum->IsOctaveMode())
        m_pSpectrum->FindNthPeakBand(firstBin, lastBin, nullptr, &peak, 0);
    else
        m_pSpectrum->FindNthPeakBin(firstBin, lastBin, nullptr, &peak, 0, m_PeakCandidates);
    m_pSpectrum->FindMinimum(firstBin, lastBin, nullptr, &minimum);
    for (std::size_t k = first; k < end; ++k) {
        m_History[k].peak = peak;
        m_History[k].minimum = minimum;
    }
}

void TSpectrogram::RecordColumns(float elapsed, float stamp) {
    if (m_History.Size() == 0 || !m_pSpectrum) return;
    const int scrollType = m_pSettings ? m_pSettings->ScrollType : 0;
    if (scrollType == 0) {
        if (m_History[0].elapsed > elapsed && m_pActions && m_pActions->IsPostProcessMode())
            RefreshPlot();  // the data began again from an earlier time
        // Moves the records by one line, just as the picture scrolls: with a width of 2, record 0
        // becomes record 2 and the two oldest drop out.
        m_History.Shift(std::size_t(m_LineWidth));
    }
    for (int i = 0; i < m_LineWidth; ++i) {
        const std::size_t k = std::size_t(m_WritePos + i);
        if (k >= m_History.Size()) break;
        SpectrogramHistoryColumn& r = m_History[k];
        // The tag is the column's place within its line, 0 or 1 at a width of 2.
        r.tag = i;
        r.elapsed = elapsed;
        r.stamp = stamp;
        r.spare = 0.0;
        m_History.MarkWritten(k);
    }
    // Levels are searched once per line and shared by its records; the time range follows once the
    // new times are in.
    RecordLevels(std::size_t(m_WritePos), std::size_t(m_WritePos) + std::size_t(m_LineWidth));
    UpdateTimeRange();
}

// ---- lines

bool TSpectrogram::LineColors(const TSpectralData& spectrum) {
    // For scale type 0 a top of zero or less is replaced by 1 in the settings themselves, so the
    // LevelScale call below and later readers see the new value.
    if (m_pSettings && m_Scaling.AmpScaleType == 0 && m_pSettings->PlotTop <= 0.0f) m_pSettings->PlotTop = 1.0f;
    // Each map entry gets its level from the spectrum's maxima, the level becomes an index into
    // m_Colors, and the index a pixel. The three buffers are reused from line to line.
    LineLevels(m_FreqMap, RangeMaxima(spectrum), m_LineLevels);
    if (!LineColorIndices(m_LineLevels, LevelScale(), m_LineIndices)) return false;
    m_LineColours.resize(m_LineIndices.size());
    for (std::size_t d = 0; d < m_LineColours.size(); ++d)
        m_LineColours[d] = platform::ToQRgb(m_Colors[std::size_t(m_LineIndices[d])]);
    return true;
}

void TSpectrogram::DrawLiveLine(platform::ScrollingPicture& picture, const TSpectralData* spectrum) {
    if (!spectrum || picture.IsNull() || m_FreqMap.empty()) return;
    const int direction = m_pSettings ? m_pSettings->Direction : 0;
    const int scrollType = m_pSettings ? m_pSettings->ScrollType : 0;
    if (scrollType == 0) {
        // Scrolling comes before painting, so the new line lands in the strip freed at the newest
        // edge. If the scale cannot place the levels, that strip keeps its old pixels.
        ScrollPicture(picture, direction, m_LineWidth);
        // Every line of the picture moved.
        MarkChanged(picture, PixelRect{0, 0, picture.Width(), picture.Height()});
    }
    PaintLine(picture, *spectrum, scrollType == 0 ? 0 : m_WritePos);
}

void TSpectrogram::MarkChanged(const platform::ScrollingPicture& picture, const PixelRect& rect) {
    if (rect.IsEmpty()) return;
    // The pane is known by the picture's address, so callers must pass the member itself and not a
    // copy. Rectangles grow to their common bounds: columns 10 to 12 and 20 to 22 become 10 to 22.
    PixelRect& changed = m_PaneChanged[&picture == &m_PanePicture2 ? 1 : 0];
    changed = changed.IsEmpty() ? rect
                                : PixelRect{std::min(changed.left, rect.left), std::min(changed.top, rect.top),
                                            std::max(changed.right, rect.right), std::max(changed.bottom, rect.bottom)};
    RequestLiveDraw();
}

void TSpectrogram::DrawLive() {
    WindowCanvas canvas(*this);
    for (int pane = 0; pane < 2; ++pane) {
        const QImage& bitmap = (pane == 0 ? m_PanePicture : m_PanePicture2).Image();
        const PixelRect& noted = m_PaneChanged[pane];
        // The picture may have been made again at a smaller size since the rectangle was noted, so
        // it is clipped to the present one.
        const PixelRect changed{std::max(noted.left, 0), std::max(noted.top, 0), std::min(noted.right, bitmap.width()),
                                std::min(noted.bottom, bitmap.height())};
        // Cleared even when the pane is skipped below, so that no old rectangle is carried over to
        // a later picture.
        m_PaneChanged[pane] = PixelRect{};
        if (!canvas || changed.IsEmpty() || bitmap.isNull() || pane >= m_PaneCount) continue;
        // Only what changed in the picture since the last drawing reaches the screen.
        const PixelRect screen = PaneRect(pane);
        // Picture coordinates move by the pane's corner: with the pane at x 80, columns 598 to 600
        // go to 678 to 680.
        const PixelRect copied{screen.left + changed.left, screen.top + changed.top, screen.left + changed.right,
                               screen.top + changed.bottom};
        canvas->CopyFrom(bitmap, changed, copied.left, copied.top);
        // The copy overwrites the watermark there, so it is drawn again over the same rectangle.
        DrawWatermarkOverCopy(*canvas, copied);
        canvas.Touched(copied);
    }
    if (m_bLabelsDue) InvalidateTimeAxisLabels();
    m_bLabelsDue = 0;
}

void TSpectrogram::PaintLine(platform::ScrollingPicture& picture, const TSpectralData& spectrum, int offset) {
    if (!LineColors(spectrum)) return;
    const int direction = m_pSettings ? m_pSettings->Direction : 0;
    const int w = picture.Width(), h = picture.Height();
    QRgb* const pixels = picture.Pixels();
    const std::ptrdiff_t stride = picture.Stride();
    // Starts inside out, so the first pixel painted sets all four sides; right and bottom are one
    // past the last pixel.
    PixelRect painted{w, h, 0, 0};
    for (std::size_t d = 0; d < m_LineColours.size(); ++d) {
        const QRgb rgb = m_LineColours[d];
        for (int i = 0; i < m_LineWidth; ++i) {
            const LinePixel p = LinePixelAt(direction, w, h, offset, int(d), i);
            // The map's length follows the plot or the upper pane, so an entry may fall outside
            // this picture. Such pixels are skipped, as the write below has no check of its own.
            // The stride counts pixels, not bytes.
            if (p.x >= 0 && p.y >= 0 && p.x < w && p.y < h) {
                pixels[std::ptrdiff_t(p.y) * stride + p.x] = rgb;
                painted = PixelRect{std::min(painted.left, p.x), std::min(painted.top, p.y),
                                    std::max(painted.right, p.x + 1), std::max(painted.bottom, p.y + 1)};
            }
        }
    }
    // The screen gets the line with the next live drawing, once a display frame.
    MarkChanged(picture, painted);
}

void TSpectrogram::AddLiveSpectrum(float elapsed, float stamp) {
    if (!m_pSpectrum) return;
    // A block the interval gate turns down leaves picture, history and selection as they were.
    if (!m_Gate.Accept(m_pSettings && m_pSettings->IntervalFlag, m_pSettings ? m_pSettings->IntervalSecs : 0.0f,
                       elapsed))
        return;
    ClearSelection();
    DrawLiveLine(m_PanePicture, m_pSpectrum);
    if (m_PaneCount == 2) DrawLiveLine(m_PanePicture2, m_pSpectrum2);
    const int scrollType = m_pSettings ? m_pSettings->ScrollType : 0;
    if (scrollType == 0) {
        m_WritePos = 0;
    } else {
        m_WritePos += m_LineWidth;
        // Back to the newest edge while a whole line still fits: with 600 records and a width of
        // 2, position 596 is followed by 598, which becomes 0.
        if (m_WritePos >= int(m_History.Size()) - m_LineWidth) m_WritePos = 0;
    }
    RecordColumns(elapsed, stamp);
    // The time labels follow the history once a wall-clock second, painted with the next live
    // drawing.
    const long long second = WallSecond();
    // The initial -1 differs from the clock's second, so the first accepted block updates the
    // labels at once.
    if (second != m_LabelSecond) {
        m_LabelSecond = second;
        if (FormatTimeAxisLabels()) {
            m_bLabelsDue = 1;
            RequestLiveDraw();
        }
    }
}

void TSpectrogram::DrawSpectrumColumn(int column, const TSpectralData* main, const TSpectralData* second) {
    if (!main) return;
    ClearSelection();
    // Column 5 at a width of 2 covers pixels 10 and 11 from the newest edge, and the same two
    // history records. Nothing scrolls here, so columns can be drawn in any order.
    const int x0 = column * m_LineWidth;
    const auto drawPane = [&](platform::ScrollingPicture& picture, const TSpectralData* spectrum) {
        if (spectrum && !picture.IsNull() && !m_FreqMap.empty()) PaintLine(picture, *spectrum, x0);
    };
    drawPane(m_PanePicture, main);
    if (m_PaneCount == 2) drawPane(m_PanePicture2, second);
    RecordLevels(std::size_t(x0), std::size_t(x0) + std::size_t(m_LineWidth));
}

void TSpectrogram::UpdateTimeAxisLabels() {
    // Repaints at once, unlike the live path, which formats the labels and leaves the invalidation
    // to DrawLive.
    if (!FormatTimeAxisLabels()) return;
    InvalidateTimeAxisLabels();
    UpdateWindow();
}

bool TSpectrogram::FormatTimeAxisLabels() {
    // An empty history has no record to read a stamp from; the earlier label texts stay.
    if (m_History.Size() == 0) return false;
    // A history still filling spans only its written records: the end labels stand at those,
    // not at the edges of the pane, where unwritten records would read time 0.
    m_TimeLabelSpan = m_History.WrittenSpan();
    m_FirstTimeLabel = FormatSeconds(true, false, m_History[m_TimeLabelSpan.newest].stamp, 0);
    m_LastTimeLabel = FormatSeconds(true, false, m_History[m_TimeLabelSpan.oldest].stamp, 0);
    return true;
}

void TSpectrogram::InvalidateTimeAxisLabels() {
    if (!Window()) return;
    const PixelRect client = GetClientRect();
    // With time along x the whole band below the plot is repainted. Along y it is the band left of
    // the plot, half a font height longer at each end, because an end label can reach past the
    // plot's edge.
    const bool alongX = !m_pSettings || TimeAlongX(m_pSettings->Direction);
    if (alongX)
        InvalidateRect({0, m_PlotArea.bottom, client.right, client.bottom}, true);
    else
        InvalidateRect(
            {0, m_PlotArea.top - m_ReadoutFontHeight / 2, m_PlotArea.left, m_PlotArea.bottom + m_ReadoutFontHeight / 2},
            true);
}
