/*
 * Runs the phase against frequency window: tool strip, zoom, scrolling, menus, text copy and data
 * values view. Zoom and scroll commands change a copy of the visible bin range, store it back and
 * call RefreshPlot, which sets margins and panes, applies the settings' frequency span and hands
 * over to the base class. ResetVisibleRange derives the pixel columns, labels and greyed buttons
 * from that span. m_bCreating and m_bRefreshing stop refreshes from running too early or inside
 * each other. The data view is deleted here, while the spectra and settings are only pointed to.
 */
#include "plots/TPhasePlot.h"

#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <new>

#include "analysis/TSpectralData.h"
#include "app/CToolBtn.h"
#include "app/TLimitScroll.h"
#include "platform/core/ClipboardService.h"
#include "platform/core/HelpService.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/QtText.h"
#include "plots/FrameActions.h"
#include "plots/LimitScrollStep.h"
#include "plots/PhasePlotSettings.h"
#include "plots/PhaseTextCopy.h"
#include "utilities/CDataView.h"

using platform::Canvas;
using platform::PixelRect;

namespace {

// The strip's tool buttons: id, up, down and grey pictures, tip, and x at y 1 (28 x 28 each).
struct PhaseButtonSpec {
    int id;
    const char* up;
    const char* down;
    // Null for the options button, on which SetGrey is not called.
    const char* grey;
    const char* tip;
    int x;
};

// The entries pair by index with the member pointers listed in CreateChildControls, so both lists
// must change together. The order on screen comes from x instead: zoom in at 2, 2x in at 32, 2x
// out at 62, full at 92 and options at 136.
constexpr PhaseButtonSpec kButtons[] = {
    {TPhasePlot::kZoomIn, "ZoomInUp", "ZoomInDn", "ZoomInGry", "Zoom in along frequency axis", 2},
    {TPhasePlot::kZoomFull, "ZoomFullUp", "ZoomFullDn", "ZoomFullGry", "Zoom out to show full frequency span", 92},
    {TPhasePlot::kZoom2xIn, "Zoom2XInUp", "Zoom2XInDn", "Zoom2XInGry", "Zoom in by a factor of 2x", 32},
    {TPhasePlot::kZoom2xOut, "Zoom2XOutUp", "Zoom2XOutDn", "Zoom2XOutGry", "Zoom out by a factor of 2x", 62},
    {TPhasePlot::kOptions, "OptionsUp", "OptionsDn", nullptr, "Set additional phase display options", 136},
};
constexpr int kButtonSize = 28;
constexpr int kTopEditX = 224;
constexpr int kTopEditWidth = 56;
// The edit ends at 224 + 56 = 280, which leaves two pixels before the spin control.
constexpr int kTopSpinX = 282;
constexpr int kTopSpinWidth = 12;
constexpr int kFieldHeight = 20;
constexpr int kToggleSize = 10;
constexpr int kLeftMargin = 60;  // the least: a wider font widens it
// The spans the zoom commands keep: 2x In needs more than 7 bins, a zoom box 8.
constexpr int kLeastZoomInSpan = 7;
constexpr int kLeastZoomBoxBins = 8;
constexpr int kLeastPhaseLabelSpacing = 10;

void Place(QWidget* widget, const PixelRect& r) { TPlotBase::PlaceChild(widget, r); }

// Writes one decimal, so 5 gives "5.0" and -180 gives "-180.0".
std::string PlotTopText(float top) {
    char text[32];
    std::snprintf(text, sizeof text, "%3.1f", double(top));
    return text;
}

}  // namespace

// These are starting values. ShowControls sets the strip height and the top, left and bottom
// margins again, and ResetVisibleRange replaces the X format once the sampling rate is known.
TPhasePlot::TPhasePlot() {
    m_ControlStripHeight = kStripHeight;
    m_TopMargin = kTopMarginWithStrip;
    m_LeftMargin = kLeftMargin;
    m_RightMargin = 40;
    m_PaneGap = 20;
    m_XBoxWidth = 90;
    m_YBoxWidth = 48;
    m_XFormat = 4;
    m_YFormat = 2;
    m_XUnit = " Hz";
}

TPhasePlot::~TPhasePlot() {
    // The data view goes first and whether or not the window still exists, since this object
    // deletes it itself.
    delete m_pDataView;
    m_pDataView = nullptr;
    // The children go before the view, so that none of them reaches it once it is gone; they
    // are gone already when the window went first.
    if (!Window()) return;
    for (QWidget* w : StripControls()) delete w;
    // StripControls leaves the toggle button out, so it needs a delete of its own.
    delete m_pToggleBtn;
}

// ---- bindings and ranges

FrequencySpan TPhasePlot::Span() const {
    // The span carries the addresses of StartFreq and StopFreq, not their values, so the zoom and
    // scroll helpers can put a new span straight into the settings record that RefreshPlot
    // applies. Without settings it is empty.
    if (!m_pSettings) return FrequencySpan{};
    return FrequencySpan{m_pSpectrum, &m_pSettings->StartFreq, &m_pSettings->StopFreq};
}

VisibleBinRange TPhasePlot::Range() const { return VisibleBinRange{int(m_FirstVisible), int(m_LastVisible)}; }

// The helpers count bins as signed numbers and the members are unsigned. Negative ends become 0
// here; without that, -3 would wrap round to 4294967293.
void TPhasePlot::SetRange(const VisibleBinRange& range) {
    m_FirstVisible = uint32_t(std::max(range.First, 0));
    m_LastVisible = uint32_t(std::max(range.Last, 0));
}

PhaseAxis TPhasePlot::Axis() const {
    if (!m_pSettings) return PhaseAxis{};
    // The axis runs down from PlotTop by PlotRange: a top of 180 with a range of 360 ends at -180.
    return PhaseAxis{m_pSettings->PlotTop, m_pSettings->PlotRange};
}

PixelRect TPhasePlot::PaneRect(int pane) const {
    // With a single pane the index is ignored and the whole plot area is returned. With two, pane
    // 0 is the upper and pane 1 the lower, which shows the second spectrum.
    if (m_PaneCount == 1) return m_PlotArea;
    return pane == 1 ? m_LowerPaneRect : m_UpperPaneRect;
}

const TSpectralData* TPhasePlot::PaneSpectrum(int pane) const { return pane == 1 ? m_pSpectrum2 : m_pSpectrum; }

void TPhasePlot::Bind(const PhaseViewBinding& b) {
    ChannelViewState::Bind(b);
    SetScalingSettings(b.scaling);
    // An open data view has its own source pointers and must be given the new spectra, or it would
    // go on reading the earlier ones.
    if (m_pDataView) m_pDataView->SetDataSource(m_pSpectrum, m_pSpectrum2);
}

void TPhasePlot::DetachFromChain() {
    // The spectra are let go, not deleted. Methods that need one return early while the pointer is
    // null, and the data view has to drop its pointers at the same time.
    m_pSpectrum = m_pSpectrum2 = nullptr;
    if (m_pDataView) m_pDataView->DetachSources();
}

// Gives -1 for the gap between two panes and for the margins. With one pane it gives 0 for every
// point, even outside the plot, so a caller that cares must also test PaneRect.
int TPhasePlot::PaneIndexAt(int x, int y) const {
    if (m_PaneCount == 1) return 0;
    if (m_UpperPaneRect.Contains(x, y)) return 0;
    if (m_LowerPaneRect.Contains(x, y)) return 1;
    return -1;
}

// The leading :: picks the free function; without it the name would find this member, which takes
// other arguments.
int TPhasePlot::FrequencyToColumn(float f) const { return ::FrequencyToColumn(m_Columns, f); }

QWidget* TPhasePlot::Control(int id) const { return ChildControl(id); }

// ---- creation and the strip

void TPhasePlot::OnCreatePlot() {
    // While the flag is set RefreshPlot returns at once, so the calls made during creation do not
    // draw a half built window. The single refresh after it is cleared does the work.
    m_bCreating = 1;
    TPlotBase::OnCreatePlot();
    CreateChildControls();
    if (m_pSettings) ZoomToFrequencyRange(m_pSettings->StartFreq, m_pSettings->StopFreq);
    SetWindowTitle(m_Title);
    m_bCreating = 0;
    RefreshPlot();
}

void TPhasePlot::CreateChildControls() {
    QWidget* parent = Window();
    // The zoom button stands for the whole set: once it exists, a second call makes nothing.
    if (!parent || m_pZoomInBtn) return;
    const QFont font = platform::ResolveFont(m_ReadoutFont);
    CToolBtn** buttons[] = {&m_pZoomInBtn, &m_pZoomFullBtn, &m_pZoom2XInBtn, &m_pZoom2XOutBtn, &m_pOptionsBtn};
    for (std::size_t i = 0; i < std::size(kButtons); ++i) {
        const PhaseButtonSpec& spec = kButtons[i];
        auto* button = new CToolBtn(parent, spec.id, spec.up, spec.down, spec.grey, spec.tip);
        button->setObjectName(QString::number(spec.id));
        // The window is the context object of the connection, so Qt drops the connection when the
        // window is destroyed.
        QObject::connect(button, &CToolBtn::Command, parent, [this](int id) { OnCommand(id); });
        *buttons[i] = button;
    }
    m_pTopEdit = new QLineEdit(parent);
    m_pTopEdit->setObjectName(QString::number(kPlotTopEdit));
    m_pTopEdit->setFont(font);
    // The text is set before textChanged is connected, so this first value does not come back as
    // an edit by the user.
    m_pTopEdit->setText(platform::ToQString(PlotTopText(m_pSettings ? m_pSettings->PlotTop : 0.0f)));
    QObject::connect(m_pTopEdit, &QLineEdit::textChanged, parent, [this] { OnPlotTopChange(); });
    m_pTopSpin = new TLimitScroll(parent, kPlotTopSpin, m_pTopEdit, 180.0f, -180.0f, 5.0f);
    m_pToggleBtn = new QPushButton(QStringLiteral("+"), parent);
    m_pToggleBtn->setObjectName(QString::number(kToggleStrip));
    m_pToggleBtn->setFlat(true);
    m_pToggleBtn->setFont(font);
    m_pToggleBtn->setFocusPolicy(Qt::NoFocus);
    QObject::connect(m_pToggleBtn, &QPushButton::clicked, parent, [this] { OnCommand(kToggleStrip); });
    // Made after the window was shown, they show only when told to; the layout shows them.
    for (QWidget* w : StripControls()) w->setVisible(m_pSettings && m_pSettings->ShowToolbar);
    // The toggle stays visible whatever the strip does, because it is the button that brings a
    // hidden strip back.
    m_pToggleBtn->show();
}

// Lists the controls that hide and show together, leaving out those not created yet. The toggle
// button is missing on purpose of its role: it must outlast a hidden strip.
std::vector<QWidget*> TPhasePlot::StripControls() const {
    std::vector<QWidget*> controls;
    for (QWidget* w : std::initializer_list<QWidget*>{m_pZoomInBtn, m_pZoom2XInBtn, m_pZoom2XOutBtn, m_pZoomFullBtn,
                                                      m_pOptionsBtn, m_pTopEdit, m_pTopSpin})
        if (w) controls.push_back(w);
    return controls;
}

// Records the strip's state, works out the margins that follow from it and ends with a refresh.
// Called from RefreshPlot, that last call returns at once; called from elsewhere, the refresh
// comes back here once with the recorded state and stops there.
void TPhasePlot::ShowControls(bool show) {
    if (m_pSettings) m_pSettings->ShowToolbar = show ? 1 : 0;
    m_ControlStripHeight = show ? kStripHeight : 0;
    m_TopMargin = show ? kTopMarginWithStrip : kTopMarginWithoutStrip;
    // Until the readout font has a height the left and bottom margins keep their earlier values.
    if (m_ReadoutFontHeight > 0) {
        // Left of the plot: the turned title and, clear of it, the widest phase label (the
        // extremes of the axis have the most digits).
        const QFontMetrics metrics(platform::ResolveFont(m_ReadoutFont));
        // "-180.0" sets the least width, so the margin does not shrink when the axis shows shorter
        // numbers.
        int widest = metrics.horizontalAdvance(QStringLiteral("-180.0"));
        if (m_pSettings)
            for (const float v : {m_pSettings->PlotTop, m_pSettings->PlotTop - m_pSettings->PlotRange})
                widest = std::max(widest, metrics.horizontalAdvance(platform::ToQString(PlotTopText(v))));
        // With a font 14 high and a widest label of 40 this is 4 + 14 + 4 + 40 + 6 = 68, which
        // beats the least margin of 60.
        m_LeftMargin = std::max(kLeftMargin, 4 + m_ReadoutFontHeight + 4 + widest + 6);
        // Below the plot: a row of frequency labels, and the axis title under them.
        m_BottomMargin = 2 * m_ReadoutFontHeight + 6;
    }
    for (QWidget* w : StripControls()) w->setVisible(show);
    if (show) LayoutControls();
    RefreshPlot();
}

platform::ScreenSize TPhasePlot::MinimumClientSize() const {
    if (!m_pSettings || !m_pSpectrum) return {0, 0};
    const QFontMetrics metrics(platform::ResolveFont(m_ReadoutFont));
    auto advance = [&](const std::string& text) { return metrics.horizontalAdvance(platform::ToQString(text)); };
    // The same rule as in RefreshPlot: above mode 2 a second spectrum does not get a pane.
    const bool twoPanes = m_pSpectrum2 && m_Fft.ChannelProcessing <= 2;
    const int panes = twoPanes ? 2 : 1;
    // Along the plot the turned title, which spans both panes and is drawn smaller where it
    // is longer than they are high, and two labels apart in each pane.
    const int plotHeight = std::max(LeastTurnedTitleLength(PhaseTitleFont(), kPhaseTitle) + 8, LeastPanesHeight(panes));
    const int height = m_TopMargin + plotHeight + kScrollBarHeight + m_BottomMargin;
    // Across: a few frequency labels; the names above the panes are centred on the window.
    int width = m_LeftMargin + 6 * (advance("20.0k") + 4) + m_RightMargin;
    // The left margin counts twice because a centred text needs as much room on the right as on
    // the left: a name 200 wide with a margin of 60 asks for 200 + 2 * 64 = 328.
    width = std::max(width, advance(m_pSpectrum->m_Name) + 2 * (m_LeftMargin + 4));
    if (twoPanes) width = std::max(width, advance(m_pSpectrum2->m_Name) + 2 * (m_LeftMargin + 4));
    width = std::max(width, advance("Frequency (Hz)") + 8);
    // The spin control is the rightmost part of the strip, so the strip needs 282 + 12 + 4 = 298.
    if (m_pSettings->ShowToolbar) width = std::max(width, kTopSpinX + kTopSpinWidth + 4);
    return {width, height};
}

void TPhasePlot::LayoutControls() {
    if (!m_pSettings || !m_pSettings->ShowToolbar || !m_pZoomInBtn) return;
    for (const PhaseButtonSpec& spec : kButtons) {
        QWidget* button = Control(spec.id);
        Place(button, PixelRect{spec.x, 1, spec.x + kButtonSize, 1 + kButtonSize});
        if (button) button->update();
    }
    // Half the field height of 20 is taken from the middle of the strip, which centres the edit
    // and the spin control in it.
    const int y = m_ControlStripHeight / 2 - 10;
    Place(m_pTopEdit, PixelRect{kTopEditX, y, kTopEditX + kTopEditWidth, y + kFieldHeight});
    Place(m_pTopSpin, PixelRect{kTopSpinX, y, kTopSpinX + kTopSpinWidth, y + kFieldHeight});
    // Laying out the strip also ends zoom mode, so a resize or a refresh with the strip shown
    // cancels a zoom box that was armed but not drawn.
    ReleaseZoomIn();
    InvalidateRect(PixelRect{0, 0, GetClientRect().right, m_ControlStripHeight}, true);
}

// Changes the button and the mode flag together, so the button never looks pressed while zoom mode
// is off.
void TPhasePlot::ReleaseZoomIn() {
    if (m_pZoomInBtn) m_pZoomInBtn->SetPressed(0);
    m_bZoomMode = 0;
}

void TPhasePlot::PlaceToggleButton() {
    if (!m_pToggleBtn) return;
    const PixelRect client = GetClientRect();
    // With the strip hidden its height is 0 and the button moves up to four pixels below the top
    // edge.
    const int top = client.top + m_ControlStripHeight + 4;
    Place(m_pToggleBtn, PixelRect{client.left + 4, top, client.left + 4 + kToggleSize, top + kToggleSize});
    m_pToggleBtn->setText(m_pSettings && m_pSettings->ShowToolbar ? QStringLiteral("-") : QStringLiteral("+"));
}

void TPhasePlot::OnSize(int type, int cx, int cy) {
    TPlotBase::OnSize(type, cx, cy);
    // During creation the layout is left to the refresh that ends it.
    if (!m_bCreating) LayoutControls();
}

// ---- refresh and the visible range

void TPhasePlot::RefreshPlot() {
    // ShowControls and ZoomToFrequencyRange below both call RefreshPlot again. The second flag
    // turns those inner calls into nothing; without it they would recurse without end.
    if (m_bCreating || m_bRefreshing) return;
    m_bRefreshing = 1;
    if (m_pDataView) m_pDataView->InvalidateValues();
    if (m_pSettings) ShowControls(m_pSettings->ShowToolbar != 0);
    // Above the single and combined results the modes show one result only.
    if (m_Fft.ChannelProcessing > 2) m_pSpectrum2 = nullptr;
    SetPaneLayout(m_pSpectrum && m_pSpectrum2 ? 2 : 1);
    if (m_pSettings) ZoomToFrequencyRange(m_pSettings->StartFreq, m_pSettings->StopFreq);
    // The numbers are compared, not the texts, so the edit is rewritten only when its value
    // differs from the setting. An equal value in another spelling stays as the user typed it, and
    // the text cursor is not disturbed.
    if (m_pTopEdit && m_pSettings && ReadLimitScrollValue(m_pTopEdit->text().toStdString()) != m_pSettings->PlotTop)
        m_pTopEdit->setText(platform::ToQString(PlotTopText(m_pSettings->PlotTop)));
    TPlotBase::RefreshPlot();
    // When the strip is shown its layout has already released the button; this covers a hidden
    // strip, where LayoutControls is not called.
    if (m_pZoomInBtn && m_pZoomInBtn->IsLatched()) ReleaseZoomIn();
    PlaceToggleButton();
    Invalidate(true);
    SetWindowTitle(m_Title);
    PlaceWatermark();
    m_bRefreshing = 0;
}

void TPhasePlot::ZoomToFrequencyRange(float startHz, float stopHz) {
    if (!m_pSpectrum) return;
    // A new span from outside the refresh goes into the record too: the refresh applies the
    // record's span again, which would otherwise undo it.
    if (!m_bRefreshing && m_pSettings) {
        m_pSettings->StartFreq = startHz;
        m_pSettings->StopFreq = stopHz;
    }
    VisibleBinRange range = Range();
    ::ZoomToFrequencyRange(m_pSpectrum, startHz, stopHz, range);
    SetRange(range);
    // Inside a refresh this returns at once. From outside it starts one, which calls this method
    // again with the span just recorded.
    RefreshPlot();
}

void TPhasePlot::ResetVisibleRange() {
    if (!m_pSpectrum || !m_pSettings) return;
    VisibleBinRange range = Range();
    const std::optional<VisibleRangeState> state = ::ResetVisibleRange(Span(), range);
    // Without a result the range, the columns and the labels all stay as they were.
    if (!state) return;
    SetRange(range);
    // Printing leaves the scroll bar and buttons on the screen alone, but the columns and labels
    // below are still built.
    if (!m_bPrinting) {
        ShowScrollPosition(state->ScrollBarShown, state->ScrollPosition);
        if (m_pZoomInBtn) m_pZoomInBtn->SetGrey(false);
        if (m_pZoom2XInBtn) m_pZoom2XInBtn->SetGrey(false);
        if (m_pZoom2XOutBtn) m_pZoom2XOutBtn->SetGrey(state->Zoom2xOutGreyed);
        if (m_pZoomFullBtn) m_pZoomFullBtn->SetGrey(state->ZoomFullGreyed);
    }
    m_XFormat = FrequencyReadoutFormat(m_Fft.Format.SamplingRate);
    const int width = m_PlotArea.Width();
    // The columns come before the frequency labels, which are placed with their help and must use
    // the same width and scale type.
    m_Columns =
        BuildPhaseColumns(*m_pSpectrum, m_pSettings->StartFreq, m_pSettings->StopFreq, width, m_Scaling.FreqScaleType);
    m_FreqLabels =
        BuildFrequencyLabels(m_pSettings->StartFreq, m_pSettings->StopFreq, m_Columns, width, m_Scaling.FreqScaleType);
    BuildPhaseLabels();
}

void TPhasePlot::BuildPhaseLabels() {
    // Cleared before the early return, so that labels of an earlier state do not remain when there
    // is no spectrum or no settings.
    m_PhaseLabels.clear();
    if (!m_pSpectrum || !m_pSettings) return;
    // One list of labels is kept, and with two panes it is fitted to the height of the upper one.
    const int height = (m_PaneCount == 2 ? m_UpperPaneRect : m_PlotArea).Height();
    // Ten pixels apart at least, and no closer than the labels are high, so that their texts
    // never run into each other in a low pane.
    m_PhaseLabels = ::BuildPhaseLabels(Axis(), height, std::max(kLeastPhaseLabelSpacing, m_ReadoutFontHeight));
}

void TPhasePlot::UpdateScrollLimit() {
    if (const std::optional<int> limit = ::UpdateScrollLimit(m_pSpectrum, Range())) m_ScrollLimit = *limit;
}

void TPhasePlot::ZoomToRect(const PixelRect& rect) {
    if (!m_pSpectrum || !m_pSettings) return;
    // The corners are put in order first, so a box may be dragged in any direction: x from 300 to
    // 120 becomes left 120 and right 300.
    const PixelRect box{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
                        std::max(rect.left, rect.right), std::max(rect.top, rect.bottom)};
    VisibleBinRange range = Range();
    // A box the helper refuses returns before ReleaseZoomIn, so zoom mode stays on and the user
    // can draw another.
    if (!ZoomToColumns(Span(), m_Columns, m_PlotArea.left, box, kLeastZoomBoxBins, 1.0, range)) return;
    SetRange(range);
    RefreshPlot();
    ReleaseZoomIn();
}

void TPhasePlot::ScrollFrequency(int code, int position) {
    if (!m_pSpectrum || !m_pSettings) return;
    if (code == platform::kScrollThumbTrack) return;  // the view follows when the thumb is let go
    VisibleBinRange range = Range();
    const std::optional<int> p = ::ScrollFrequency(Span(), ScrollAction(code), position, range);
    // The helper worked on a copy of the range, so returning here leaves the view and the scroll
    // position unchanged.
    if (!p) return;
    SetRange(range);
    m_ScrollPos = *p;
    if (QScrollBar* bar = Window() ? Window()->ScrollBar() : nullptr) bar->setValue(*p);
    RefreshPlot();
}

void TPhasePlot::OnHScroll(int code, int position) { ScrollFrequency(code, position); }

// ---- commands

void TPhasePlot::OnCommand(int id) {
    switch (id) {
    case kZoomIn:
    case kZoom2xIn:
    case kZoom2xOut:
    case kZoomFull: {
        if (!m_pSpectrum || !m_pSettings) return;
        auto* button = qobject_cast<CToolBtn*>(Control(id));
        // Testing the button here makes the grey state hold for the command itself, also when it
        // does not come from a click. If the button does not exist the command goes ahead.
        if (button && button->IsGrey()) return;
        VisibleBinRange range = Range();
        bool changed = false;
        // This command only switches zoom mode on or off. The range changes later, when ZoomToRect
        // receives the drawn box.
        if (id == kZoomIn) {
            const ZoomModeChange change = OnZoomIn(m_bZoomMode != 0);
            if (change.ClearZoomBox) ClearSelection();
            m_bZoomMode = change.ZoomMode ? 1 : 0;
            m_SelectionAxis = 0;
            if (m_pZoomInBtn) m_pZoomInBtn->SetPressed(m_bZoomMode);
            return;
        }
        if (id == kZoom2xIn)
            changed = OnZoom2xIn(Span(), range, kLeastZoomInSpan);
        else if (id == kZoom2xOut)
            changed = OnZoom2xOut(Span(), range);
        else
            changed = OnZoomFull(Span(), range);
        // The helpers report whether they changed anything; if not, the refresh is skipped.
        if (!changed) return;
        SetRange(range);
        RefreshPlot();
        return;
    }
    case kOptions:
    case kProperties:
        // Posted, so that the frame opens its sheet once this handler has returned.
        if (FrameActions* frame = m_pActions; frame && Window())
            QTimer::singleShot(0, Window(), [frame] { frame->OnCommand(kPlotOptionsCommand); });
        return;
    case kHelp: platform::ShowHelpTopic(kHelpTopic); return;
    case kCopyAsText: CopyAsText(); return;
    case kCopyBitmap:
        // The toggle is hidden during the copy so that it does not appear in the picture.
        if (m_pToggleBtn) m_pToggleBtn->hide();
        CopyBitmapToClipboard();
        if (m_pToggleBtn) m_pToggleBtn->show();
        return;
    case kWriteBitmapFile: WriteBitmapFile(nullptr); return;
    case kPullCursorToTrace:
        if (m_pSettings) m_pSettings->GrabCursorFlag = m_pSettings->GrabCursorFlag ? 0 : 1;
        return;
    case kViewDataValues:
        // The command works as a switch: it closes an open data view and otherwise opens one.
        if (m_pDataView) {
            OnDataViewClosed();
        } else {
            DataViewOpening opening;
            opening.source1 = m_pSpectrum;
            opening.source2 = m_pSpectrum2;
            opening.channel = m_Channel;
            opening.kind = kDataViewPhase;
            // A view that closes itself reports here, so the pointer is cleared and the menu's
            // check mark goes with it.
            opening.onClosed = [this] { OnDataViewClosed(); };
            m_pDataView = OpenDataView(Window(), m_PlotArea, std::move(opening));
        }
        return;
    case kToggleStrip:
        if (m_bCreating || !m_pSettings) return;
        // Only the flag is flipped here; the refresh passes it to ShowControls, which moves and
        // shows the controls.
        m_pSettings->ShowToolbar = m_pSettings->ShowToolbar ? 0 : 1;
        RefreshPlot();
        if (m_pZoomInBtn && m_pSettings->ShowToolbar) m_pZoomInBtn->setFocus();
        return;
    default: return;
    }
}

void TPhasePlot::OnPlotTopChange() {
    if (m_bCreating || !m_pTopEdit || !m_pSettings) return;
    // Every change of the text is applied at once. The new top affects only the phase labels and
    // the drawing, so the columns and the visible range stay and no full refresh is needed.
    m_pSettings->PlotTop = ReadLimitScrollValue(m_pTopEdit->text().toStdString());
    if (m_pTopSpin) m_pTopSpin->SetFormat("%1.1f");
    BuildPhaseLabels();
    Invalidate(true);
    UpdateWindow();
}

int TPhasePlot::OnDataViewClosed() {
    // Used both by the menu command and by the view's own closing. Clearing the pointer after the
    // delete lets either path run again without harm, as deleting null does nothing.
    delete m_pDataView;
    m_pDataView = nullptr;
    return 1;
}

void TPhasePlot::UpdateColors() {
    TPlotBase::UpdateColors();
    for (CToolBtn* b : {m_pZoomInBtn, m_pZoomFullBtn, m_pZoom2XInBtn, m_pZoom2XOutBtn, m_pOptionsBtn})
        if (b) b->LoadBitmaps();
}

bool TPhasePlot::CanCopy() { return true; }

// ---- the menus

std::vector<PlotMenuItem> TPhasePlot::ContextMenu() const {
    // The ids are the ones OnCommand switches on, so a chosen entry can be passed to it unchanged.
    // The last field is the check mark, taken from the current state each time the menu is built.
    return {
        {kCopyAsText, "&Copy As Text", false},
        {kCopyBitmap, "Copy As &Bitmap", false},
        {kWriteBitmapFile, "Write to Bitmap File...", false},
        {},
        {kPullCursorToTrace, "Pull Cursor To Trace", m_pSettings && m_pSettings->GrabCursorFlag},
        {},
        {kViewDataValues, "&View Data Values", m_pDataView != nullptr},
        {},
        {kProperties, "&Properties", false},
        {kHelp, "&Help", false},
    };
}

void TPhasePlot::OnRButtonDown(unsigned, int x, int y) {
    // While the cursor is tracking, its own menu comes up instead and the plot menu is not
    // offered.
    if (m_bTracking) {
        RunCursorMenu(false, x, y, [this](int chosen) {
            if (chosen == kPlotCopyCursorValues)
                PutTextOnClipboard(CursorValuesText(m_XValue, m_YValue));
            else if (chosen == kPlotCopyBitmap || chosen == kPlotWriteBitmapFile)
                OnCommand(chosen);
        });
        return;
    }
    // The second test is needed because PaneIndexAt answers 0 for every point when there is one
    // pane; it keeps the menu out of the margins and the strip.
    if (PaneIndexAt(x, y) < 0 || !PaneRect(PaneIndexAt(x, y)).Contains(x, y)) return;
    ActivatePlotWindow();
    // A result of 0 means that nothing was chosen.
    if (const int chosen = TrackPopupMenu(ContextMenu(), QPoint(x, y))) OnCommand(chosen);
}

// ---- the text copy

void TPhasePlot::CopyAsText() {
    if (!m_pSpectrum) return;
    platform::ClipboardSession clipboard;
    // The clipboard is opened before the text is built, so no time goes into a text that could not
    // be delivered.
    if (!clipboard.IsOpen()) return;
    std::string text;
    try {
        // Override cursors form a stack in Qt, so each path out of here must restore exactly once,
        // the one through the catch included.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        text = PhaseValuesText(*m_pSpectrum, m_pSpectrum2, m_FirstVisible, m_LastVisible);
        QGuiApplication::restoreOverrideCursor();
    } catch (const std::bad_alloc&) {
        QGuiApplication::restoreOverrideCursor();
        // Closed before the message box, which waits for the user and would otherwise keep the
        // clipboard from other programs.
        clipboard.Close();
        platform::ShowErrorMessage("Phase Plot - Insufficient memory to load clipboard");
        return;
    }
    // The old contents are removed only now that the text is complete, so running out of memory
    // while building it leaves them in place.
    clipboard->Empty();
    clipboard->SetData(platform::kClipboardText, std::vector<uint8_t>(text.begin(), text.end()));
    clipboard->SetData(platform::kClipboardLink, PhaseLinkBlock());
}
