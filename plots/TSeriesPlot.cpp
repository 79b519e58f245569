/*
 * Shows a wave's samples against time in one or two panes, with a strip of buttons and fields
 * above them. The visible span is a pair of sample indexes; from it come the column map, then the
 * time ticks, then the amplitude ticks, each step reading the one before. Scrolling, zooming and
 * field edits change the span or the shared settings and then call RefreshPlot, which brings
 * strip, panes and drawing into line with them. Two flags, m_Creating and m_Refreshing, keep the
 * field handlers and nested refreshes from running while the view is half built or already
 * refreshing. The arithmetic on spans, ticks and readouts is done by free functions that get the
 * data as a SeriesSource and, where needed, a SeriesSpan.
 */
#include "plots/TSeriesPlot.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

#include "analysis/FftSettings.h"
#include "app/CToolBtn.h"
#include "app/TLimitScroll.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/QtText.h"
#include "platform/ui/SystemColours.h"
#include "plots/FrameActions.h"
#include "plots/LimitScrollStep.h"
#include "plots/SeriesAxes.h"
#include "plots/SeriesControlStrip.h"
#include "plots/SpectrumViewLayout.h"
#include "plots/StripButtons.h"
#include "plots/TimeSeriesPlotSettings.h"
#include "utilities/CDataView.h"
#include "wavedata/CalibrationSettings.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

using platform::Canvas;
using platform::PixelRect;

namespace {

constexpr int kSelectButton = 410;
constexpr int kPlayButton = 411;
constexpr int kFilterButton = 412;
// The zoom, Options and Autoscale buttons keep the ids they have in the spectrum view.

constexpr int kStripHeight = 30;
// The strip's 30 pixels plus the 20 that remain when it is hidden, so toggling the strip moves the
// plot by exactly its height.
constexpr int kTopMarginWithStrip = 50;
constexpr int kTopMarginWithoutStrip = 20;

// The strip's buttons: id, up, down and grey pictures, tip; each 28 by 28 at y = 1 and the x
// of the same place below.
constexpr StripButtonSpec kToolButtons[] = {
    {kSelectButton, "SelectUp", "SelectDn", "SelectGry", "Select a time segment for editing"},
    {kPlayButton, "SelectPlayUp", "SelectStopUp", "SelectPlayGry", "Play currently selected time segment"},
    {kFilterButton, "SelectFilterUp", "SelectFilterDn", "SelectFilterGry", "Filter currently selected time segment"},
    {kZoomInButton, "ZoomInUp", "ZoomInDn", "ZoomInGry", "Zoom in along time axis"},
    {kZoom2xInButton, "Zoom2XInUp", "Zoom2XInDn", "Zoom2XInGry", "Zoom in by a factor of 2x"},
    {kZoom2xOutButton, "Zoom2XOutUp", "Zoom2XOutDn", "Zoom2XOutGry", "Zoom out by a factor of 2x"},
    {kZoomFullButton, "ZoomFullUp", "ZoomFullDn", "ZoomFullGry", "Zoom out to show entire data set"},
    {kOptionsButton, "OptionsUp", "OptionsDn", nullptr, "Set additional time series display options"},
    {kAutoScaleButton, "AutoScaleUp", "AutoScaleDn", "AutoGr", "Autoscale Time Series display"},
};
// Indexed in step with kToolButtons, ToolButtons() and the pointer array in CreateChildControls. A
// button added or moved in one must be added or moved in all four, or pictures, commands and
// places no longer belong together. Neighbours stand 30 apart, with wider gaps before 106, 240 and
// 277 that split the row into groups.
constexpr int kToolButtonX[] = {2, 32, 62, 106, 136, 166, 196, 240, 277};

// The button pointers may be null, because ResetVisibleRange and ClearSelection can run before
// CreateChildControls has made the strip.
void SetGrey(CToolBtn* button, bool grey) {
    if (button) button->SetGrey(grey);
}

}  // namespace

// Starting values for a view with its strip shown. ApplyControls sets the strip height and top
// margin again from ShowToolbar, and RefreshPlot sets the x format and unit again, so a change
// made only here does not last past the first refresh.
TSeriesPlot::TSeriesPlot() {
    m_LeftMargin = 72;
    m_RightMargin = 30;
    m_XBoxWidth = 112;
    m_XBoxHeight = 17;
    m_ControlStripHeight = kStripHeight;
    m_TopMargin = kTopMarginWithStrip;
    m_XFormat = 202;
    m_YFormat = 2;
    m_XUnit = " sec";
}

// The pointers are borrowed: the destructor deletes none of them, so their owners must keep them
// alive or take them back. Nothing is redrawn or recomputed here; the caller has to refresh.
void TSeriesPlot::Bind(const SeriesViewBinding& b) {
    m_pSettings = b.settings;
    m_pFftSettings = b.fft;
    m_pCalibration = b.calibration;
    m_pLeftBlock = b.leftBlock;
    m_pRightBlock = b.rightBlock;
    m_pWaveFile = b.wave;
}

// The values are listed by position, so their order must follow the member order of
// SeriesViewBinding.
SeriesViewBinding TSeriesPlot::Binding() const {
    return {m_pSettings, m_pFftSettings, m_pCalibration, m_pLeftBlock, m_pRightBlock, m_pWaveFile};
}

// Drops only the two sample blocks; settings, calibration and wave file stay bound. Afterwards
// ResetVisibleRange, full zoom, zooming out and MinimumClientSize stop early on the null left
// block.
void TSeriesPlot::DetachFromChain() { m_pLeftBlock = m_pRightBlock = nullptr; }

TSeriesPlot::~TSeriesPlot() {
    delete m_pDataView;
    m_pDataView = nullptr;
    // The children go before the view, so that none of them reaches it once it is gone; they
    // are gone already when the window went first.
    if (!Window()) return;
    for (QWidget* w : StripControls()) delete w;
    // Deleted by itself because StripControls leaves it out: it has to stay visible when the strip
    // is hidden.
    delete m_pToggleBtn;
}

// ---- the data and its span

SeriesSource TSeriesPlot::Source() const {
    // Built afresh on each call, so it follows changes of SourceKind and of the bound pointers.
    // Without settings the kind is 0.
    return SeriesSource{m_pSettings ? int(m_pSettings->SourceKind) : 0, m_pWaveFile, m_pLeftBlock};
}

// Channel modes 6 and 7. They force the linear amplitude scale, grey the Select button and disable
// the Range and Center fields.
bool TSeriesPlot::IsXYMode() const {
    return m_pSettings && (m_pSettings->PlotChannel == 6 || m_pSettings->PlotChannel == 7);
}

uint32_t TSeriesPlot::GetLastIndex() const { return SeriesLastIndex(Source()); }

uint32_t TSeriesPlot::SecondsToIndex(double seconds) const { return SeriesSecondsToIndex(Source(), seconds); }

// Depends on the span and on the plot width, so it must be rebuilt after either changes and before
// the ticks, the readouts or a zoom box use it.
void TSeriesPlot::BuildColumnMap() {
    m_ColumnMap = BuildSeriesColumnMap(Source(), SeriesSpan{m_FirstVisible, m_LastVisible}, m_PlotArea.Width());
}

int TSeriesPlot::TimeToColumn(double t) const { return SeriesTimeToColumn(m_ColumnMap, t); }

double TSeriesPlot::ColumnToSeconds(int x) const { return SeriesColumnToSeconds(m_ColumnMap, m_PlotArea.left, x); }

void TSeriesPlot::SetTimeSpan(float start, float end) {
    SeriesSpan span{m_FirstVisible, m_LastVisible};
    // A refused span leaves both members untouched, since the function works on a local copy.
    if (!SetSeriesTimeSpan(Source(), m_pLeftBlock != nullptr, start, end, span)) return;
    m_FirstVisible = span.First;
    m_LastVisible = span.Last;
}

void TSeriesPlot::UpdateScrollLimit() {
    m_ScrollLimit = SeriesScrollLimit(Source(), SeriesSpan{m_FirstVisible, m_LastVisible});
}

void TSeriesPlot::UpdateScrollBar() {
    TPlotBase::UpdateScrollBar();
    // The thumb stands at a fraction of the data, whatever its length.
    if (QScrollBar* bar = Window() ? Window()->ScrollBar() : nullptr) bar->setRange(0, kSeriesScrollRange);
}

// Fits the visible span to the data and channel mode, then rebuilds what is derived from it. Does
// nothing without a left block.
void TSeriesPlot::ResetVisibleRange() {
    if (!m_pLeftBlock) return;
    SeriesSpan span{m_FirstVisible, m_LastVisible};
    const SeriesSpanState state = ResetSeriesSpan(Source(), m_pSettings ? m_pSettings->PlotChannel : 0, span);
    m_FirstVisible = span.First;
    m_LastVisible = span.Last;
    // On paper the screen's scroll bar and buttons stay as they are.
    if (!m_bPrinting) {
        if (state.ScrollBarShown)
            ShowPlotScrollBar();
        else
            HidePlotScrollBar();
        m_ScrollPos = state.ScrollPosition;
        if (QScrollBar* bar = Window() ? Window()->ScrollBar() : nullptr) bar->setValue(state.ScrollPosition);
        SetGrey(m_pZoomInBtn, !state.ZoomInEnabled);
        SetGrey(m_pZoom2XInBtn, !state.Zoom2xInEnabled);
        SetGrey(m_pZoom2XOutBtn, !state.Zoom2xOutEnabled);
        SetGrey(m_pZoomFullBtn, !state.ZoomFullEnabled);
        if (!state.SelectEnabled) SetGrey(m_pSelectBtn, true);
    }
    // The order matters: the time ticks are placed through the column map, and the amplitude ticks
    // look at the first time label to avoid running into it.
    BuildColumnMap();
    BuildTimeTicks();
    BuildAmplitudeTicks();
    // Without a map (no window, or one too narrow) the stored span stays as it was, so that it
    // is not lost for the next time the view opens.
    if (m_pSettings && !m_ColumnMap.empty()) {
        // The stored times are those of the first and last mapped columns. OnCreatePlot hands them
        // back to SetTimeSpan, which is how a reopened view returns to the same stretch of data.
        m_pSettings->StartTime = float(m_ColumnMap.front().Seconds);
        m_pSettings->StopTime = float(m_ColumnMap.back().Seconds);
    }
}

void TSeriesPlot::OnHScroll(int code, int position) { OnTimeScroll(code, position); }

// Accepts scroll codes 0 to 5 and ignores others. The selection is cleared first, because its
// inverted pixels belong to the picture as it stands before the span moves; it is gone even if the
// scroll then turns out to change nothing.
void TSeriesPlot::OnTimeScroll(int code, int position) {
    if (code < 0 || code > 5) return;
    ClearSelection();
    QScrollBar* bar = Window() ? Window()->ScrollBar() : nullptr;
    // The bar's own value is preferred, and m_ScrollPos serves when there is no window or bar.
    const int current = bar ? bar->value() : m_ScrollPos;
    const std::optional<SeriesScroll> scroll =
        ScrollSeriesSpan(Source(), SeriesSpan{m_FirstVisible, m_LastVisible}, code, current, position);
    if (!scroll) return;
    m_ScrollPos = scroll->Position;
    if (bar) bar->setValue(scroll->Position);
    m_FirstVisible = scroll->Span.First;
    m_LastVisible = scroll->Span.Last;
    BuildColumnMap();
    BuildTimeTicks();
    RefreshPlot();
}

// Lets both latching buttons up and ends the marking mode together, so that no button looks
// pressed without a mode behind it. RefreshPlot and LayoutControls call it too, so a refresh or a
// resize cancels a zoom that was being marked.
void TSeriesPlot::ReleaseZoomIn() {
    if (m_pZoomInBtn) m_pZoomInBtn->SetPressed(0);
    if (m_pSelectBtn) m_pSelectBtn->SetPressed(0);
    m_bZoomMode = 0;
}

// Receives the marked box and decides by the latched button what it means: the base's own handling
// outside marking mode, a selection if only Select is down, otherwise a new time span.
void TSeriesPlot::ZoomToRect(const PixelRect& rect) {
    if (!m_bZoomMode) {
        TPlotBase::ZoomToRect(rect);
        return;
    }
    if (m_pSelectBtn && m_pSelectBtn->IsLatched() && !(m_pZoomInBtn && m_pZoomInBtn->IsLatched())) {
        // The marked segment becomes the selection, shown inverted.
        m_pSelectBtn->SetPressed(0);
        m_bZoomMode = 0;
        // The mode has already ended here, so an empty mark simply cancels. The selection is taken
        // from m_MarkedRect, not from the rect passed in.
        if (m_MarkedRect.IsEmpty()) return;
        SetGrey(m_pPlayBtn, false);
        SetGrey(m_pFilterBtn, false);
        WindowCanvas dc(*this);
        if (dc) DrawSelection(*dc, m_PlotArea);
        return;
    }
    const std::optional<SeriesSpan> span = SeriesZoomBox(Source(), m_ColumnMap, m_PlotArea.left, rect);
    if (!span) return;  // too narrow: the zoom goes on
    m_FirstVisible = span->First;
    m_LastVisible = span->Last;
    ReleaseZoomIn();
    // The box was measured in pixels of the old span and would cover other samples after the zoom.
    m_MarkedRect = PixelRect{};
    RefreshPlot();
}

void TSeriesPlot::OnZoomFull() {
    ClearSelection();
    if ((m_pZoomFullBtn && m_pZoomFullBtn->IsGrey()) || !m_pLeftBlock) return;
    if (m_pWaveFile && m_pSettings && !(m_pActions && m_pActions->IsRunning())) {
        // The source kind goes back to 0 before GetLastIndex is called, because the last index is
        // computed from Source(). This is left out while a frame action is running, and the
        // current source is then shown whole.
        m_pSettings->SourceKind = 0;
        SetTimeSpan(0.0f, kWholeSpanEnd);
    }
    m_FirstVisible = 0;
    m_LastVisible = GetLastIndex();
    m_bCselTrace = 0;
    RefreshPlot();
}

// Handles the zoom buttons here and passes every other id to OnCommand. The zoom cases clear the
// selection before looking at the grey state, so even a press on a greyed button removes it.
void TSeriesPlot::OnStripCommand(int id) {
    CToolBtn* button = qobject_cast<CToolBtn*>(ChildControl(id));
    switch (id) {
    case kZoomInButton: {
        ClearSelection();
        if (button && button->IsGrey()) return;
        // A second press on a latched Zoom In cancels it instead of starting again.
        if (m_pZoomInBtn && m_pZoomInBtn->IsLatched()) {
            ReleaseZoomIn();
            return;
        }
        // Select and Zoom In share m_bZoomMode, and ZoomToRect tells them apart by which button is
        // latched, so one must come up before the other goes down.
        if (m_pSelectBtn) m_pSelectBtn->SetPressed(0);
        m_MarkedRect = PixelRect{};
        m_bZoomMode = 1;
        if (m_pZoomInBtn) m_pZoomInBtn->SetPressed(1);
        return;
    }
    case kZoom2xInButton: {
        ClearSelection();
        if (button && button->IsGrey()) return;
        SeriesSpan span{m_FirstVisible, m_LastVisible};
        // False means the span was not halved, so there is nothing to redraw.
        if (!ZoomSeriesIn2x(span)) return;
        m_FirstVisible = span.First;
        m_LastVisible = span.Last;
        RefreshPlot();
        return;
    }
    case kZoom2xOutButton: {
        ClearSelection();
        if ((button && button->IsGrey()) || !m_pLeftBlock) return;
        SeriesSpan span{m_FirstVisible, m_LastVisible};
        ZoomSeriesOut2x(span);
        m_FirstVisible = span.First;
        m_LastVisible = span.Last;
        RefreshPlot();
        return;
    }
    case kZoomFullButton: OnZoomFull(); return;
    default: OnCommand(id); return;
    }
}

// ---- selection (the segment itself is marked by the plot base)

void TSeriesPlot::ClearSelection() {
    if (!m_DrawnSelection.IsEmpty()) {
        const PixelRect drawn = m_DrawnSelection;
        // Reset before drawing so that the same area is not inverted again by a later call.
        // Inverting twice gives back the original pixels, so an extra pass would make the
        // selection reappear.
        m_DrawnSelection = PixelRect{};
        WindowCanvas dc(*this);
        if (dc) {
            // The stored rectangle gives only the left and right edges; each pane supplies its own
            // top and bottom, so with two panes the segment is cleared in both.
            for (const PixelRect& pane : Panes()) {
                const PixelRect strip{drawn.left, pane.top, drawn.right, pane.bottom};
                dc->Save();
                dc->SetDrawMode(platform::DrawMode::Invert);
                dc->SetPen(platform::Pen{0, 1, platform::PenStyle::Null});
                dc->SetBrush(platform::Brush::Solid(0));
                dc->Rectangle(PixelRect{strip.left, strip.top, strip.right + 1, strip.bottom + 1});
                dc->Restore();
            }
        }
    }
    TPlotBase::ClearSelection();
    SetGrey(m_pPlayBtn, true);
    SetGrey(m_pFilterBtn, true);
}

bool TSeriesPlot::CanCut() { return !m_MarkedRect.IsEmpty(); }
bool TSeriesPlot::CanCopy() { return !m_MarkedRect.IsEmpty(); }
bool TSeriesPlot::IsTimeView() { return true; }
bool TSeriesPlot::HasMarkedRect() { return !m_MarkedRect.IsEmpty(); }
bool TSeriesPlot::CanPlaySelection() { return !m_MarkedRect.IsEmpty(); }

// ---- readouts

double TSeriesPlot::GetXValueAt(int x, int) {
    const SeriesReadout r =
        SeriesXReadout(Source(), m_ColumnMap, m_PlotArea, m_pSettings ? m_pSettings->PlotChannel : 0,
                       m_pSettings ? m_pSettings->PlotTop : 0.0f, x);
    m_XFormat = r.Format;
    return r.Value;
}

// Returns 0 outside the panes or without settings, and then leaves m_YFormat as it was. The pane
// under the point is used, not the whole plot area, because with two panes each has its own scale
// position.
double TSeriesPlot::GetYValueAt(int x, int y) {
    const PixelRect pane = GetPaneRectAt(x, y);
    if (pane.IsEmpty() || !m_pSettings) return 0.0;
    const TimeSeriesPlotSettings& s = *m_pSettings;
    const SeriesReadout r = SeriesYReadout(s.AmpScaleType, s.PlotTop, s.PlotRange, s.PlotCenter, pane, y);
    m_YFormat = r.Format;
    return r.Value;
}

// ---- creation, refresh and the strip

void TSeriesPlot::OnCreatePlot() {
    // While this is set the field handlers and RefreshPlot return at once, so filling the controls
    // cannot write back into the settings. It must be cleared before the final RefreshPlot, or
    // that call would do nothing.
    m_Creating = 1;
    TPlotBase::OnCreatePlot();
    CreateChildControls();
    AllocatePointArrays();
    if (m_pSettings) SetTimeSpan(m_pSettings->StartTime, m_pSettings->StopTime);
    SetWindowTitle(m_Title);
    m_Creating = 0;
    RefreshPlot();
}

std::array<CToolBtn*, 9> TSeriesPlot::ToolButtons() const {
    return {m_pSelectBtn,    m_pPlayBtn,     m_pFilterBtn,  m_pZoomInBtn,   m_pZoom2XInBtn,
            m_pZoom2XOutBtn, m_pZoomFullBtn, m_pOptionsBtn, m_pAutoScaleBtn};
}

void TSeriesPlot::CreateChildControls() {
    QWidget* parent = Window();
    // m_pSelectBtn stands for the whole strip: once it exists the controls are not made a second
    // time.
    if (!parent || m_pSelectBtn) return;
    CToolBtn** buttons[] = {&m_pSelectBtn,    &m_pPlayBtn,     &m_pFilterBtn,  &m_pZoomInBtn,   &m_pZoom2XInBtn,
                            &m_pZoom2XOutBtn, &m_pZoomFullBtn, &m_pOptionsBtn, &m_pAutoScaleBtn};
    MakeStripButtons(parent, kToolButtons, buttons, [this](int id) { OnStripCommand(id); });
    const QFont font = platform::ResolveFont(m_ReadoutFont);
    auto field = [&](int id) {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(QString::number(id));
        edit->setFont(font);
        return edit;
    };
    m_pTopEdit = field(kSeriesPlotTopEdit);
    m_pRangeEdit = field(kSeriesPlotRangeEdit);
    m_pCenterEdit = field(kSeriesPlotCenterEdit);
    m_pTopSpin = new TLimitScroll(parent, kSeriesPlotTopSpin, m_pTopEdit, 1000000.0f, -1000000.0f, 5.0f);
    m_pRangeSpin = new TLimitScroll(parent, kSeriesPlotRangeSpin, m_pRangeEdit, 400.0f, -400.0f, 5.0f);
    m_pCenterSpin = new TLimitScroll(parent, kSeriesPlotCenterSpin, m_pCenterEdit, 1000.0f, -1000.0f, 1.0f);
    // The window is the context object of these connections, so Qt drops them when the window is
    // destroyed and the lambdas are not called after that.
    QObject::connect(m_pTopEdit, &QLineEdit::textChanged, parent, [this] { OnPlotTopChange(); });
    QObject::connect(m_pRangeEdit, &QLineEdit::textChanged, parent, [this] { OnPlotRangeChange(); });
    QObject::connect(m_pCenterEdit, &QLineEdit::textChanged, parent, [this] { OnPlotCenterChange(); });
    m_pChannelList = new QComboBox(parent);
    m_pChannelList->setObjectName(QString::number(kSeriesChannelList));
    m_pChannelList->setFont(font);
    // The items are added before the signal is connected: the first item added to an empty combo
    // box changes its current index, which would otherwise call OnChannelModeChange.
    for (const char* mode : kSeriesChannelModes) m_pChannelList->addItem(QString::fromLatin1(mode));
    QObject::connect(m_pChannelList, &QComboBox::currentIndexChanged, parent,
                     [this](int selection) { OnChannelModeChange(selection); });
    m_pToggleBtn = new QPushButton(QStringLiteral("+"), parent);
    m_pToggleBtn->setObjectName(QString::number(kSeriesToggleStripButton));
    m_pToggleBtn->setFlat(true);
    m_pToggleBtn->setFocusPolicy(Qt::NoFocus);
    m_pToggleBtn->setFont(font);
    QObject::connect(m_pToggleBtn, &QPushButton::clicked, parent, [this] { OnToggleControls(); });
    m_pToggleBtn->show();
    // Everything starts hidden; RefreshPlot shows the strip through ApplyControls if the settings
    // ask for it.
    for (QWidget* w : StripControls()) w->setVisible(false);
    ApplyFields(true);
}

// The strip's existing controls without the toggle button. Both the destructor and the show and
// hide code rely on that omission.
std::vector<QWidget*> TSeriesPlot::StripControls() const {
    std::vector<QWidget*> controls;
    for (CToolBtn* b : ToolButtons())
        if (b) controls.push_back(b);
    for (QWidget* w : std::initializer_list<QWidget*>{m_pTopEdit, m_pTopSpin, m_pRangeEdit, m_pRangeSpin, m_pCenterEdit,
                                                      m_pCenterSpin, m_pChannelList})
        if (w) controls.push_back(w);
    return controls;
}

// Copies the settings into the fields, the channel list and their visibility. It must follow any
// loop that shows all strip controls, because it hides one of the Range and Center pairs again.
void TSeriesPlot::ApplyFields(bool creating) {
    if (!m_pSettings || !m_pTopEdit) return;
    const TimeSeriesPlotSettings& s = *m_pSettings;
    // Written without their handlers: the settings hold these values already.
    auto write = [&](QLineEdit* edit, float value, const std::string& text) {
        // Text that already reads as the stored value is left alone. A refresh comes after each
        // edit, and rewriting the field would reformat what the user is typing and move the
        // cursor; a user who has typed 5 keeps 5.
        if (!creating && ReadLimitScrollValue(edit->text().toStdString()) == value) return;
        const QSignalBlocker quiet(edit);
        edit->setText(platform::ToQString(text));
    };
    write(m_pTopEdit, s.PlotTop, SeriesPlotTopText(s.AmpScaleType, s.PlotTop));
    write(m_pRangeEdit, s.PlotRange, SeriesPlotRangeText(s.PlotRange));
    write(m_pCenterEdit, s.PlotCenter, SeriesPlotCenterText(s.PlotCenter));
    const bool shown = s.ShowToolbar != 0;
    const bool db = s.AmpScaleType == 1;
    m_pRangeEdit->setVisible(shown && db);
    m_pRangeSpin->setVisible(shown && db);
    m_pCenterEdit->setVisible(shown && !db);
    m_pCenterSpin->setVisible(shown && !db);
    for (QWidget* w : std::initializer_list<QWidget*>{m_pRangeEdit, m_pRangeSpin, m_pCenterEdit, m_pCenterSpin})
        w->setEnabled(!IsXYMode());
    // The channel count comes from the FFT settings when bound, otherwise from whether there is a
    // right block. With one channel the list shows entry 0 and is disabled, whatever PlotChannel
    // holds; otherwise the stored mode is held within 0 to 7.
    const unsigned channels = m_pFftSettings ? m_pFftSettings->Format.NumChannels : (m_pRightBlock ? 2 : 1);
    const QSignalBlocker quiet(m_pChannelList);
    m_pChannelList->setCurrentIndex(channels == 1 ? 0 : std::clamp(int(s.PlotChannel), 0, 7));
    m_pChannelList->setEnabled(channels != 1);
}

// Unlike the writer in ApplyFields this lets textChanged through. The Top and Center handlers use
// that to pass a correction on to each other, and the other handler then stores the value.
void TSeriesPlot::WriteField(QLineEdit* edit, const std::string& text) {
    if (edit) edit->setText(platform::ToQString(text));
}

// Stores the new top and adapts the spin controls to it: fixed steps of 5 within 400 either way in
// dB, otherwise a step and a number of decimals chosen by the size of the value, shared by Top and
// Center.
void TSeriesPlot::OnPlotTopChange() {
    if (m_Creating || !m_pSettings || !m_pTopEdit) return;
    TimeSeriesPlotSettings& s = *m_pSettings;
    const float value = ReadLimitScrollValue(m_pTopEdit->text().left(40).toStdString());
    if (s.AmpScaleType == 1) {
        m_pTopSpin->SetFormat("%1.0f");
        m_pTopSpin->m_Mode = kLimitScrollAdd;
        m_pTopSpin->m_Step = 5.0f;
        m_pTopSpin->m_Maximum = 400.0f;
        m_pTopSpin->m_Minimum = -400.0f;
        s.PlotTop = value;
    } else {
        const SeriesSpinStep step = SeriesPlotTopStep(value);
        for (TLimitScroll* spin : {m_pTopSpin, m_pCenterSpin}) {
            spin->m_Step = step.Step;
            spin->m_Mode = kLimitScrollAdd;
            spin->SetPrecision(step.Decimals);
            spin->m_Maximum = 10000000.0f;
            spin->m_Minimum = -10000000.0f;
        }
        s.PlotTop = value;
        // The top may not lie under the centre. With Center 5 and a new Top of 2, Center is
        // written as 0; its handler stores that, finds 0 below 2 and redraws, so this one returns
        // without drawing a second time.
        if (value < s.PlotCenter) {
            WriteField(m_pCenterEdit, "0.000000");
            return;
        }
    }
    BuildAmplitudeTicks();
    RefreshPlot();
}

void TSeriesPlot::OnPlotRangeChange() {
    if (m_Creating || m_Refreshing || !m_pSettings || !m_pRangeEdit || m_pSettings->AmpScaleType != 1) return;
    m_pRangeSpin->SetFormat("%1.2f");
    m_pRangeSpin->m_Mode = kLimitScrollAdd;
    m_pRangeSpin->m_Step = 5.0f;
    m_pRangeSpin->m_Maximum = 400.0f;
    m_pRangeSpin->m_Minimum = 0.1f;
    float value = ReadLimitScrollValue(m_pRangeEdit->text().left(40).toStdString());
    // The range is kept at 0.1 or more: 0.05 becomes 0.1 in both the field and the settings. The
    // signal is blocked so that the corrected text does not start this handler again.
    if (value < 0.1f) {
        value = 0.1f;
        const QSignalBlocker quiet(m_pRangeEdit);
        m_pRangeEdit->setText(QStringLiteral("0.1"));
    }
    m_pSettings->PlotRange = value;
    BuildAmplitudeTicks();
    RefreshPlot();
}

void TSeriesPlot::OnPlotCenterChange() {
    if (m_Creating || m_Refreshing || !m_pSettings || !m_pCenterEdit || m_pSettings->AmpScaleType == 1) return;
    TimeSeriesPlotSettings& s = *m_pSettings;
    m_pCenterSpin->SetFormat("%1.2f");
    m_pCenterSpin->m_Maximum = 1000000.0f;
    m_pCenterSpin->m_Minimum = -1000000.0f;
    const float value = ReadLimitScrollValue(m_pCenterEdit->text().left(40).toStdString());
    // Stored before Top is corrected, because the Top handler compares its new value with
    // PlotCenter.
    s.PlotCenter = value;
    if (value >= s.PlotTop) {
        // The top is moved a tenth above the centre: a Center of 100 writes Top as 110.00, and a
        // Center of 2 writes 2.200000. The Top handler then stores the value and redraws, hence
        // the return.
        const float top = value * 1.1f;
        char text[64];
        std::snprintf(text, sizeof text, top > 100.0f ? "%6.2f" : "%6.6f", double(top));
        WriteField(m_pTopEdit, text);
        return;
    }
    BuildAmplitudeTicks();
    RefreshPlot();
}

void TSeriesPlot::OnChannelModeChange(int selection) {
    if (m_Creating || !m_pSettings || selection < 0 || selection == m_pSettings->PlotChannel) return;
    m_pSettings->PlotChannel = int16_t(selection);
    Invalidate(true);
    RefreshPlot();
}

// Only the setting is flipped here; RefreshPlot reads it and shows or hides the strip through
// ApplyControls.
void TSeriesPlot::OnToggleControls() {
    if (m_Creating || !m_pSettings) return;
    m_pSettings->ShowToolbar = m_pSettings->ShowToolbar ? 0 : 1;
    RefreshPlot();
    if (m_pSelectBtn) m_pSelectBtn->setFocus();
}

// Draws the field captions, which are painted text and not widgets. Skipped on paper, with the
// strip hidden, and when the area to update begins below the strip.
void TSeriesPlot::PaintControlStrip(Canvas& dc, int flag, const PixelRect& update) {
    TPlotBase::PaintControlStrip(dc, flag, update);
    if (m_bPrinting || !m_pSettings || !m_pSettings->ShowToolbar) return;
    if (update.top >= m_ControlStripHeight) return;
    const bool db = m_pSettings->AmpScaleType == 1;
    const int h = m_ReadoutFontHeight;
    dc.Save();
    dc.SetFont(m_ReadoutFont);
    dc.SetTextColour(platform::SystemColour(platform::SystemColourRole::ButtonText));
    dc.SetBackTransparent(true);
    dc.SetTextAlign(platform::TextHAlign::Right, platform::TextVAlign::Top);
    // The captions take their places from the same SeriesStripPlace as the fields, and are right
    // aligned so that they end a few pixels before them.
    const PixelRect top = SeriesStripPlace(kSeriesPlotTopEdit, m_ControlStripHeight);
    dc.TextOut(top.left - 3, top.top + h / 2 - 4, "Plot Top");
    const PixelRect second = SeriesStripPlace(db ? kSeriesPlotRangeEdit : kSeriesPlotCenterEdit, m_ControlStripHeight);
    if (db)
        dc.TextOut(second.left - 3, second.top + h / 2 - 4, "Plot Range");
    else
        dc.TextOut(second.left - 5, second.top + h / 2 - 4, "Plot Center");
    dc.Restore();
}

void TSeriesPlot::ShowControls(bool show) {
    ApplyControls(show);
    RefreshPlot();
}

// Sets the margins and controls for a shown or hidden strip without refreshing, so RefreshPlot can
// call it from inside itself.
void TSeriesPlot::ApplyControls(bool show) {
    if (m_pSettings) m_pSettings->ShowToolbar = show ? 1 : 0;
    m_ControlStripHeight = show ? kStripHeight : 0;
    m_TopMargin = show ? kTopMarginWithStrip : kTopMarginWithoutStrip;
    // Below the plot: a row of time labels, and the axis title under them.
    if (m_ReadoutFontHeight > 0) m_BottomMargin = 2 * m_ReadoutFontHeight + 6;
    for (QWidget* w : StripControls()) w->setVisible(show);
    // One of the Range and Center pairs, by the amplitude scale.
    ApplyFields(false);
    if (show) LayoutControls();
}

// Puts the controls in their places. The buttons are used without a null check because
// m_pSelectBtn being set means that CreateChildControls has made all nine.
void TSeriesPlot::LayoutControls() {
    if (!m_pSettings || !m_pSettings->ShowToolbar || !m_pSelectBtn) return;
    const std::array<CToolBtn*, 9> buttons = ToolButtons();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        buttons[i]->setGeometry(kToolButtonX[i], 1, 28, 28);
        buttons[i]->update();
    }
    for (int id : {kSeriesPlotTopEdit, kSeriesPlotTopSpin, kSeriesPlotRangeEdit, kSeriesPlotRangeSpin,
                   kSeriesPlotCenterEdit, kSeriesPlotCenterSpin, kSeriesChannelList}) {
        const PixelRect r = SeriesStripPlace(id, m_ControlStripHeight);
        if (QWidget* w = ChildControl(id)) w->setGeometry(r.left, r.top, r.Width(), r.Height());
    }
    // The strip's last control, the channel list, is hidden while the window is too narrow for it.
    if (QWidget* list = ChildControl(kSeriesChannelList))
        list->setVisible(SeriesStripPlace(kSeriesChannelList, m_ControlStripHeight).right <= GetClientRect().right);
    ReleaseZoomIn();
    InvalidateRect(PixelRect{0, 0, GetClientRect().right, m_ControlStripHeight}, true);
}

void TSeriesPlot::UpdateColors() {
    TPlotBase::UpdateColors();
    for (CToolBtn* b : ToolButtons())
        if (b) b->LoadBitmaps();
}

// Brings the whole view into line with settings and data, and is the common end of nearly all
// changes. The m_Refreshing flag stops nested calls, and also the Range and Center handlers, until
// the last line clears it; an early return added in between would block later refreshes.
void TSeriesPlot::RefreshPlot() {
    if (m_Creating || m_Refreshing) return;
    m_Refreshing = 1;
    if (m_pDataView) m_pDataView->InvalidateValues();
    // The strip as ShowToolbar says (ShowControls's own refresh would return at once here).
    if (m_pSettings) ApplyControls(m_pSettings->ShowToolbar != 0);
    PlaceWatermark();
    m_XFormat = 202;
    const unsigned channels = m_pFftSettings ? m_pFftSettings->Format.NumChannels : (m_pRightBlock ? 2 : 1);
    // One channel permits only mode 0. This has to be settled before the pane layout and IsXYMode
    // look at PlotChannel.
    if (m_pSettings && channels == 1) m_pSettings->PlotChannel = 0;
    // Two panes appear only for two channels in mode 2; other combinations share one pane.
    SetPaneLayout(m_pSettings && channels == 2 && m_pSettings->PlotChannel == 2 ? 2 : 1);
    ReleaseZoomIn();
    m_XUnit = Source().Kind == 1 ? " msec" : " sec";
    if (IsXYMode()) {
        m_XUnit = " ";
        if (m_pSettings->AmpScaleType == 1) m_pSettings->AmpScaleType = 0;
    }
    // Runs again after ApplyControls because the channel mode and amplitude scale may just have
    // been corrected, and the fields and the visible pair depend on both.
    ApplyFields(false);
    TPlotBase::RefreshPlot();
    if (m_pSelectBtn) {
        m_pSelectBtn->SetPressed(0);
        m_pSelectBtn->SetGrey(!m_pWaveFile || IsXYMode());
    }
    SetGrey(m_pPlayBtn, true);
    SetGrey(m_pFilterBtn, true);
    // Play stays down while the frame plays the segment; stopping refreshes the view.
    if (m_pPlayBtn && !(m_pActions && m_pActions->IsPlaybackRunning())) m_pPlayBtn->SetPressed(0);
    if (m_pToggleBtn) {
        const PixelRect client = GetClientRect();
        m_pToggleBtn->setGeometry(client.left + 4, client.top + m_ControlStripHeight + 4, 10, 10);
        m_pToggleBtn->setText(m_pSettings && m_pSettings->ShowToolbar ? QStringLiteral("-") : QStringLiteral("+"));
    }
    PlaceWatermark();
    AllocatePointArrays();
    RedrawPlot(0.0f);
    ClearSelection();
    Invalidate(true);
    UpdateWindow();
    m_Refreshing = 0;
}

// Computes the smallest client area in which titles and labels still fit. Returns zero sizes when
// there are no settings or no left block to measure from.
platform::ScreenSize TSeriesPlot::MinimumClientSize() const {
    if (!m_pSettings || !m_pLeftBlock) return {0, 0};
    const TimeSeriesPlotSettings& s = *m_pSettings;
    const QFontMetrics metrics(platform::ResolveFont(m_ReadoutFont));
    auto advance = [&](const std::string& text) { return metrics.horizontalAdvance(platform::ToQString(text)); };
    const CalibrationSettings* left = &m_pLeftBlock->m_Calibration;
    // Without a right block the left calibration stands in, so both titles can be measured the
    // same way.
    const CalibrationSettings* right = m_pRightBlock ? &m_pRightBlock->m_Calibration : left;
    const bool db = s.AmpScaleType == 1;
    const unsigned channels = m_pFftSettings ? m_pFftSettings->Format.NumChannels : (m_pRightBlock ? 2 : 1);
    const int panes = channels == 2 && s.PlotChannel == 2 ? 2 : 1;
    // A pane holds its turned amplitude title, whichever of the channels' it shows, in the
    // smallest font it is drawn in, and a few amplitude labels.
    const std::string leftTitle = SeriesUnitTitle(left, db, m_bCselTrace != 0);
    const std::string rightTitle = SeriesUnitTitle(right, db, m_bCselTrace != 0);
    const platform::FontSpec titleFont = AmplitudeTitleFont();
    const int title = std::max({LeastTurnedTitleLength(titleFont, leftTitle), LeastTurnedTitleLength(titleFont, rightTitle),
                                LeastTurnedTitleLength(titleFont, SeriesAmplitudeAxisTitle(leftTitle, rightTitle,
                                                                                           s.PlotChannel, true))});
    // The larger of the title with 8 pixels to spare and four label rows; a font height of 12
    // makes the latter 52. The height then counts this once per pane, plus the gap between panes.
    const int pane = std::max(title + 8, 4 * (m_ReadoutFontHeight + 1));
    const int height = m_TopMargin + panes * pane + (panes - 1) * m_PaneGap + kScrollBarHeight + m_BottomMargin;
    // Across: a plot wide enough for its pane titles and a few time labels.
    int plot = 200;
    for (bool lower : {false, true})
        plot = std::max(plot, advance(SeriesPaneTitle(s.PlotChannel, lower, left, right)) + 8);
    int width = m_LeftMargin + plot + m_RightMargin;
    // Under it the axis title in the middle, the recording date at the left.
    const std::string axisTitle = IsXYMode() ? SeriesXYAxisTitle(left) : m_XAxisTitle;
    int date = 0;
    if (m_pWaveFile && m_pWaveFile->m_bUseTimeOffset && m_pWaveFile->m_TimeOffset > 0.0f)
        date = 4 + advance(SeriesRecordingDate(m_pWaveFile->m_TimeStamp)) + 8;
    // The title is centred, so the date's room is counted on both sides although it stands only at
    // the left: a date of 100 and a title of 80 need 288.
    width = std::max(width, 2 * date + advance(axisTitle) + 8);
    // The strip's fields stay; the channel list after them is hidden when it does not fit.
    if (s.ShowToolbar) width = std::max(width, SeriesStripPlace(kSeriesPlotRangeSpin, kStripHeight).right + 4);
    return {width, height};
}

void TSeriesPlot::OnSize(int type, int cx, int cy) {
    TPlotBase::OnSize(type, cx, cy);
    // During creation the layout is left to the refresh that ends OnCreatePlot.
    if (!m_Creating) LayoutControls();
}

// ---- the axis tables

void TSeriesPlot::BuildTimeTicks() {
    const TimeSeriesPlotSettings* s = m_pSettings;
    // Labels measured in the font they are drawn in; on paper the fixed gap holds them apart.
    std::function<int(const std::string&)> labelWidth;
    // Declared outside the block because the lambda holds it by reference and is called later, in
    // BuildSeriesTimeTicks.
    std::optional<QFontMetrics> metrics;
    if (!m_bPrinting && m_ReadoutFontHeight > 0) {
        metrics.emplace(platform::ResolveFont(m_ReadoutFont));
        labelWidth = [&metrics](const std::string& text) {
            return metrics->horizontalAdvance(platform::ToQString(text));
        };
    }
    std::optional<SeriesTimeAxis> axis =
        BuildSeriesTimeTicks(Source(), SeriesSpan{m_FirstVisible, m_LastVisible}, m_ColumnMap, s ? s->PlotChannel : 0,
                             s ? s->PlotTop : 0.0f, m_PlotArea.Width(), m_bPrinting != 0, labelWidth);
    // Without an axis the old ticks go but the last title stays.
    if (!axis) {
        m_TimeTicks.clear();
        return;
    }
    m_TimeTicks = std::move(axis->Ticks);
    m_XAxisTitle = std::move(axis->Title);
}

// Builds the amplitude labels and keeps the lowest ones clear of the first time label. It reads
// m_TimeTicks, so BuildTimeTicks has to run first when both change.
void TSeriesPlot::BuildAmplitudeTicks() {
    if (!m_pSettings) return;
    const TimeSeriesPlotSettings& s = *m_pSettings;
    const int paneHeight = m_PaneCount == 2 ? m_UpperPaneRect.Height() : m_PlotArea.Height();
    std::optional<std::vector<AxisLabel>> ticks =
        BuildSeriesAmplitudeTicks(s.AmpScaleType, s.PlotTop, s.PlotRange, s.PlotCenter, s.PlotChannel, paneHeight,
                                  m_PlotArea.Height(), m_bPrinting != 0, m_ReadoutFontHeight);
    // No result keeps the previous ticks and label floor.
    if (!ticks) return;
    m_AmplitudeTicks = std::move(*ticks);
    m_AmplitudeLabelFloor = 0;
    // Without a scroll bar between them the lowest amplitude labels reach down beside the first
    // time label, which runs left of the pane when its tick is near the corner: those amplitude
    // labels are raised to end above it, and a label that a raised one would then touch gives
    // way (its mark stays). The scale's last value stays readable.
    if (m_bPrinting || m_bScrollBarShown || m_ReadoutFontHeight <= 0) return;
    const auto first =
        std::find_if(m_TimeTicks.begin(), m_TimeTicks.end(), [](const AxisLabel& tick) { return !tick.Text.empty(); });
    if (first == m_TimeTicks.end()) return;
    const QFontMetrics metrics(platform::ResolveFont(m_ReadoutFont));
    // The amplitude labels end 6 pixels left of the pane; the time labels start 3 below it.
    if (first->Position - metrics.horizontalAdvance(platform::ToQString(first->Text)) / 2 >= -6) return;
    // Set before the loop because AmplitudeLabelTop reads it.
    m_AmplitudeLabelFloor = paneHeight + 3;
    int keptTop = std::numeric_limits<int>::max();
    // Runs from the end of the list and keeps a label only if it ends at or above the top of the
    // one kept before. With a pane height of 200 and a font height of 12 the label at 200 is
    // raised to top 191; one at 190 would span 184 to 196 and is blanked, while one at 170 ends at
    // 176 and stays.
    for (auto tick = m_AmplitudeTicks.rbegin(); tick != m_AmplitudeTicks.rend(); ++tick) {
        if (tick->Text.empty()) continue;
        const int top = AmplitudeLabelTop(tick->Position);
        if (top + m_ReadoutFontHeight > keptTop) {
            tick->Text.clear();
            continue;
        }
        keptTop = top;
    }
}

// Centres the label on its tick, then lifts it if it would pass the floor. A floor of 0 means no
// limit, and on paper there is none.
int TSeriesPlot::AmplitudeLabelTop(int position) const {
    const int top = position - m_ReadoutFontHeight / 2;
    if (m_bPrinting || m_AmplitudeLabelFloor <= 0) return top;
    return std::min(top, m_AmplitudeLabelFloor - m_ReadoutFontHeight);
}

// ---- printing

void TSeriesPlot::LayoutPrintPage(Canvas& dc, PrintOptions options) {
    if (!LayOutPrintedPlot(dc, options, 0.5)) return;
    UpdateScrollLimit();
    ResetVisibleRange();
    AllocatePointArrays();
    FastRedraw(dc);
}
