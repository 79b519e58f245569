/*
 * Draws the view side of a spectrum plot: it builds the controls, turns the bound settings into
 * margins, panes and a visible bin range, and answers cursor, scroll and zoom requests. The
 * arithmetic sits in free functions of the same names, called with a leading `::`; the methods
 * hand them a snapshot of sources and geometry, then store the result and refresh. RefreshPlot is
 * the hub, and the m_Creating and m_Refreshing flags stop the many paths into it from recursing.
 * Settings and spectra are borrowed through Bind, so most methods return early while a pointer
 * they need is null.
 */
#include "plots/TSpectraPlot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <string>

#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"
#include "analysis/TSpectralData.h"
#include "app/CToolBtn.h"
#include "app/TLimitScroll.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/QtText.h"
#include "platform/ui/SystemColours.h"
#include "plots/OverlaySlots.h"
#include "plots/SpectrumPlotSettings.h"
#include "plots/SpectrumReadouts.h"
#include "plots/StripButtons.h"
#include "utilities/CDataView.h"

using platform::Canvas;
using platform::PixelRect;

namespace {

// The strip's tool buttons: id, up, down and grey pictures, tip.
constexpr StripButtonSpec kToolButtons[] = {
    {kZoomInButton, "ZoomInUp", "ZoomInDn", "ZoomInGry", "Zoom in along frequency axis"},
    {kZoomFullButton, "ZoomFullUp", "ZoomFullDn", "ZoomFullGry", "Zoom out to show full frequency span"},
    {kZoom2xInButton, "Zoom2XInUp", "Zoom2XInDn", "Zoom2XInGry", "Zoom in by a factor of 2x"},
    {kZoom2xOutButton, "Zoom2XOutUp", "Zoom2XOutDn", "Zoom2XOutGry", "Zoom out by a factor of 2x"},
    {kLineGraphButton, "GraphLineUp", "GraphLineDn", nullptr, "Display spectrum as line graph"},
    {kBarGraphButton, "GraphBarUp", "GraphBarDn", nullptr, "Display spectrum as bar graph"},
    {kSteppedBarGraphButton, "GraphStepBarUp", "GraphStepBarDn", nullptr, "Display spectrum as stepped bar graph"},
    {kOptionsButton, "OptionsUp", "OptionsDn", nullptr, "Set additional spectrum display options"},
    {kAutoScaleButton, "AutoScaleUp", "AutoScaleDn", "AutoGr", "Autoscale current spectrum"},
    {kMarkerButton, "MarkerUp", "MarkerDown", nullptr, "Marker Options"},
};

// The position in this list is also stored as the item's data, and SelectPeakHold looks up the
// PeakHold option by it. Reordering the texts would change what a stored value shows: 2 selects
// "Medium".
constexpr const char* kPeakHoldItems[] = {"Off", "Fast", "Medium", "Slow", "Forever"};

// The closed peak-hold list's height: the strip holds it with a pixel to spare at each end.
constexpr int kPeakHoldListHeight = 22;

platform::ScreenPoint Point(const QPoint& p) { return platform::ScreenPoint{p.x(), p.y()}; }
QPoint ToQPoint(const platform::ScreenPoint& p) { return QPoint(p.x, p.y); }

void Place(QWidget* widget, const PixelRect& r) { TPlotBase::PlaceChild(widget, r); }

// Overwrites the format, mode, step and limits of an existing spin control; a null control is
// skipped, so callers need no test of their own.
void ApplySpin(TLimitScroll* spin, const SpinSettings& s) {
    if (!spin) return;
    spin->SetFormat(s.format);
    spin->m_Mode = s.mode;
    spin->m_Step = s.step;
    spin->m_Maximum = s.maximum;
    spin->m_Minimum = s.minimum;
}

// The last two slots are the composites and take letters; the others count from 1, so slot 0 reads
// "1".
std::string OverlayCaption(int slot) {
    if (slot == kOverlaySlots - 2) return "C1";
    if (slot == kOverlaySlots - 1) return "C2";
    return std::to_string(slot + 1);
}

}  // namespace

// Sets the layout as it is with the strip shown. RefreshPlot later replaces the right and bottom
// margins, and ShowControls the strip height and top margin, once options are bound.
TSpectraPlot::TSpectraPlot(const std::string& overlayFolder) : m_OverlayFolder(overlayFolder) {
    m_ControlStripHeight = kSpectrumStripHeight;
    m_TopMargin = kSpectrumTopMargin;
    m_LeftMargin = kSpectrumLeftMargin;
    m_RightMargin = kSpectrumBaseRightMargin;
    m_PaneGap = kSpectrumPaneGap;
    m_XBoxWidth = kSpectrumXBoxWidth;
    m_YBoxWidth = kSpectrumYBoxWidth;
    m_XFormat = 4;
    m_YFormat = kReadoutFormatTwoDecimals;
    m_XUnit = " Hz";
}

TSpectraPlot::~TSpectraPlot() {
    // The data view is owned here whether or not a plot window exists, so it goes before the
    // window test below.
    delete m_PDataView;
    m_PDataView = nullptr;
    // The children go before the view, so that none of them reaches it once it is gone; they
    // are gone already when the window went first.
    if (!Window()) return;
    for (QWidget* w : StripControls()) delete w;
    for (int pane = 0; pane < 2; ++pane) {
        for (int n = 0; n < kOverlaySlots; ++n) {
            delete m_pOverlayButtons[pane][n];
            delete m_pOverlayChecks[pane][n];
        }
        delete m_pOverlayOptionsBtn[pane];
    }
    for (QPushButton* b : m_pToggleBtn) delete b;
}

// ---- what the view draws

void TSpectraPlot::Bind(const SpectrumViewBinding& b) {
    // The pointers are borrowed and must outlive their use here; the destructor leaves them alone.
    // Nothing is redrawn, so the caller refreshes when the new binding should show. An open data
    // view is moved to the new spectra at once.
    m_PFftSettings = b.fft;
    m_PScaling = b.scaling;
    m_PMarkers = b.markers;
    m_POptions = b.options;
    m_PSpectrum = b.spectrum;
    m_PSecondSpectrum = b.secondSpectrum;
    m_Channel = b.channel;
    if (m_PDataView) m_PDataView->SetDataSource(m_PSpectrum, m_PSecondSpectrum);
}

SpectrumViewBinding TSpectraPlot::Binding() const {
    return {m_PFftSettings, m_PScaling, m_PMarkers, m_POptions, m_PSpectrum, m_PSecondSpectrum, m_Channel};
}

void TSpectraPlot::DetachFromChain() {
    // Drops the two spectra but keeps the settings, so IsBound can still be true afterwards. Code
    // that reads a spectrum must test m_PSpectrum as well.
    m_PSpectrum = m_PSecondSpectrum = nullptr;
    if (m_PDataView) m_PDataView->DetachSources();
}

// ---- what the scale rules work on

SpectrumScaleSources TSpectraPlot::ScaleSources() const {
    SpectrumScaleSources sources;
    sources.Options = m_POptions;
    // The override points into this object and is set just in quefrency mode; null leaves the
    // scale rules with the options. The returned sources are built for immediate use and should
    // not be kept past a rebind or a mode change.
    sources.AmplitudeScale = m_QuefrencyMode ? &m_CepstrumScale : nullptr;
    sources.Scaling = m_PScaling;
    sources.Fft = m_PFftSettings;
    sources.Spectrum = m_PSpectrum;
    sources.SecondSpectrum = m_PSecondSpectrum;
    sources.QuefrencyMode = m_QuefrencyMode != 0;
    return sources;
}

// Picks the scale that amplitude edits and readouts work on. Outside quefrency mode it
// dereferences m_POptions, so callers check that pointer first. The reference is writable although
// the method is const.
SpectrumPlotSettings& TSpectraPlot::AmplitudeScale() const { return m_QuefrencyMode ? m_CepstrumScale : *m_POptions; }

// Built anew for each call, because the rectangles and the printing flag change between screen and
// page; a stored copy would go stale at the next layout.
SpectrumPaneGeometry TSpectraPlot::PaneGeometry() const {
    SpectrumPaneGeometry g;
    g.PlotArea = m_PlotArea;
    g.UpperPane = m_UpperPaneRect;
    g.LowerPane = m_LowerPaneRect;
    g.PaneCount = m_PaneCount;
    g.Printing = m_bPrinting != 0;
    g.LabelHeight = m_ReadoutFontHeight;
    return g;
}

OverlaySlotSettings* TSpectraPlot::PaneSlots(int pane) const {
    // The pane counts from 0 here, while the overlay handlers take 1 or 2. The result is null
    // without options, which callers have to test.
    if (!m_POptions) return nullptr;
    return PaneOverlaySlots(*m_POptions, pane);
}

VisibleBinRange TSpectraPlot::Range() const { return VisibleBinRange{int(m_FirstVisible), int(m_LastVisible)}; }

void TSpectraPlot::SetRange(const VisibleBinRange& range) {
    // Negative bins are clamped before the unsigned cast: -3 becomes 0, where a bare cast would
    // give 4294967293.
    m_FirstVisible = uint32_t(std::max(range.First, 0));
    m_LastVisible = uint32_t(std::max(range.Last, 0));
}

// Covers the three settings objects but no spectrum. Methods that cannot work without data test
// m_PSpectrum separately.
bool TSpectraPlot::IsBound() const { return m_POptions && m_PScaling && m_PFftSettings; }

// ---- creation

void TSpectraPlot::OnCreatePlot() {
    // While this flag is set RefreshPlot returns at once. The zoom below ends in a refresh, which
    // would otherwise run before the toggle buttons exist and the title is set.
    m_Creating = 1;
    TPlotBase::OnCreatePlot();
    CreateChildControls();
    ApplyAmplitudeFields(true);
    AllocateTraceBuffers();
    if (m_POptions) ZoomToFrequencyRange(m_POptions->StartFreq, m_POptions->StopFreq);
    LatchGraphButton();
    // The check boxes were ticked by their shown flags as they were made; the overlays load
    // with the refresh below.
    CreateToggleButtons();
    SetWindowTitle(m_Title);
    // Has to be cleared before the refresh that follows, or that first full layout would be
    // skipped.
    m_Creating = 0;
    RefreshPlot();
}

void TSpectraPlot::CreateChildControls() {
    QWidget* parent = Window();
    // The first tool button stands for the whole set: once it exists a second call does nothing,
    // so controls and connections are not doubled.
    if (!parent || m_pZoomInBtn) return;
    const QFont font = platform::ResolveFont(m_ReadoutFont);
    auto name = [](QWidget* w, int id) { w->setObjectName(QString::number(id)); };

    for (int pane = 0; pane < 2; ++pane) {
        auto* options = new QPushButton(QStringLiteral("Options..."), parent);
        name(options, kOverlayOptionsPane1 + pane);
        options->setFont(font);
        // The window is the context object of the connection, so the lambda and its captured
        // `this` are disconnected when the window is destroyed. The handler expects panes 1 and 2,
        // hence the added 1.
        QObject::connect(options, &QPushButton::clicked, parent, [this, pane] { OnOverlayOptions(pane + 1); });
        m_pOverlayOptionsBtn[pane] = options;
    }
    for (int pane = 0; pane < 2; ++pane) {
        const OverlaySlotSettings* settings = PaneSlots(pane);
        for (int n = 0; n < kOverlaySlots; ++n) {
            auto* button = new QPushButton(platform::ToQString(OverlayCaption(n)), parent);
            // The id is a base plus a pane step plus the slot: slot 2 of the second pane gets
            // kOverlayButtonPane1 + kPaneControlIdStep + 2. The check boxes follow the same rule
            // from their own base.
            name(button, kOverlayButtonPane1 + kPaneControlIdStep * pane + n);
            button->setFont(font);
            // The numbered buttons store a trace, C1 and C2 edit their composites.
            QObject::connect(button, &QPushButton::clicked, parent, [this, pane, n] {
                if (n < kStoredOverlaySlots)
                    StoreOverlay(pane + 1, n, true, false);
                else
                    EditCompositeOverlay(n, pane + 1);
            });
            m_pOverlayButtons[pane][n] = button;
            auto* check = new QCheckBox(parent);
            name(check, kOverlayCheckPane1 + kPaneControlIdStep * pane + n);
            // Ticking the box in code does not emit clicked, so restoring the stored state here,
            // or setting it later, does not run ApplyOverlayCheck.
            check->setChecked(settings && settings[n].Shown);
            QObject::connect(check, &QCheckBox::clicked, parent, [this, pane, n] { ApplyOverlayCheck(pane + 1, n); });
            m_pOverlayChecks[pane][n] = check;
        }
    }

    // The order must match kToolButtons entry by entry, since the two arrays are passed side by
    // side; a swapped pair would put one button's pictures and id on another's member.
    CToolBtn** buttons[] = {&m_pZoomInBtn,   &m_pZoomFullBtn,     &m_pZoom2XInBtn, &m_pZoom2XOutBtn, &m_pLineGraphBtn,
                            &m_pBarGraphBtn, &m_pStepBarGraphBtn, &m_pOptionsBtn,  &m_pAutoScaleBtn, &m_pMarkerBtn};
    MakeStripButtons(parent, kToolButtons, buttons, [this](int id) { OnCommand(id); });

    m_pTopEdit = new QLineEdit(parent);
    name(m_pTopEdit, kPlotTopEdit);
    m_pTopEdit->setFont(font);
    m_pRangeEdit = new QLineEdit(parent);
    name(m_pRangeEdit, kPlotRangeEdit);
    m_pRangeEdit->setFont(font);
    // These starting limits give way to the settings ApplyAmplitudeFields writes for the current
    // amplitude scale; the range control keeps its own when no range settings are supplied.
    m_pTopSpin = new TLimitScroll(parent, kPlotTopSpin, m_pTopEdit, 300.0f, -300.0f, 5.0f);
    m_pRangeSpin = new TLimitScroll(parent, kPlotRangeSpin, m_pRangeEdit, 200.0f, -200.0f, 5.0f);
    // textChanged also fires when code changes the text, unlike textEdited. Each setText in
    // ApplyAmplitudeFields or RefreshPlot that alters a field therefore runs its change handler
    // too.
    QObject::connect(m_pTopEdit, &QLineEdit::textChanged, parent, [this] { OnPlotTopChange(); });
    QObject::connect(m_pRangeEdit, &QLineEdit::textChanged, parent, [this] { OnPlotRangeChange(); });

    m_pPeakHoldList = new QComboBox(parent);
    name(m_pPeakHoldList, kPeakHoldList);
    m_pPeakHoldList->setFont(font);
    for (int d = 0; d < int(std::size(kPeakHoldItems)); ++d) m_pPeakHoldList->addItem(kPeakHoldItems[d], d);
    m_pPeakHoldList->setMaxVisibleItems(int(std::size(kPeakHoldItems)));
    // Selected before the signal is connected, so showing the stored choice at creation does not
    // count as a change by the user.
    SelectPeakHold();
    QObject::connect(m_pPeakHoldList, &QComboBox::currentIndexChanged, parent, [this] { OnPeakHoldChange(); });
    // Made after the window was shown, they show only when told to; the layout shows them.
    for (QWidget* w : StripControls()) w->setVisible(m_POptions && m_POptions->ShowToolbar);
}

void TSpectraPlot::CreateToggleButtons() {
    QWidget* parent = Window();
    // The first button guards against a second creation, as in CreateChildControls.
    // PlaceToggleButtons relies on the same test and then uses all three pointers.
    if (!parent || m_pToggleBtn[0]) return;
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(QStringLiteral("+"), parent);
        button->setObjectName(QString::number(kToggleStripButton + i));
        button->setFlat(true);
        // Without a focus policy a click on a toggle leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        QObject::connect(button, &QPushButton::clicked, parent, [this, i] { OnCommand(kToggleStripButton + i); });
        m_pToggleBtn[i] = button;
    }
    PlaceToggleButtons();
    // Children added to a window that is already visible stay hidden until shown explicitly.
    for (QPushButton* b : m_pToggleBtn) b->show();
}

std::array<CToolBtn*, 10> TSpectraPlot::ToolButtons() const {
    // Entries are null until CreateChildControls has run, so loops over this array test each
    // pointer.
    return {m_pZoomInBtn,   m_pZoomFullBtn,     m_pZoom2XInBtn, m_pZoom2XOutBtn, m_pLineGraphBtn,
            m_pBarGraphBtn, m_pStepBarGraphBtn, m_pOptionsBtn,  m_pAutoScaleBtn, m_pMarkerBtn};
}

std::vector<QWidget*> TSpectraPlot::StripControls() const {
    // Gathers just the controls that exist, which lets the destructor and ShowControls use the
    // list without null tests. The toggle and overlay buttons are left out because they are shown
    // and placed by other rules.
    std::vector<QWidget*> controls;
    for (CToolBtn* b : ToolButtons())
        if (b) controls.push_back(b);
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_pTopEdit, m_pTopSpin, m_pRangeEdit, m_pRangeSpin, m_pPeakHoldList})
        if (w) controls.push_back(w);
    return controls;
}

QWidget* TSpectraPlot::Control(int id) const { return ChildControl(id); }

// ---- the fields, buttons and list as the options say

void TSpectraPlot::ApplyAmplitudeFields(bool creating) {
    if (!m_pTopEdit || !m_pRangeEdit || !m_POptions || !m_PScaling) return;
    // The scale comes from AmplitudeScale, so in quefrency mode the fields show the cepstrum's top
    // and range instead of the options' values.
    const SpectrumPlotSettings& scale = AmplitudeScale();
    const AmplitudeFieldSettings f = AmplitudeFields(m_PScaling->AmpScaleType, scale.PlotTop, scale.PlotRange, creating);
    m_pTopEdit->setText(platform::ToQString(f.topText));
    ApplySpin(m_pTopSpin, f.topSpin);
    m_pRangeEdit->setText(platform::ToQString(f.rangeText));
    m_pRangeEdit->setEnabled(f.rangeEnabled);
    if (m_pRangeSpin) m_pRangeSpin->setEnabled(f.rangeEnabled);
    // The range settings are optional; when absent the spin control keeps its previous limits and
    // step, though its enabled state has already been updated.
    if (f.rangeSpin) ApplySpin(m_pRangeSpin, *f.rangeSpin);
}

void TSpectraPlot::LatchGraphButton() {
    if (!m_POptions) return;
    // The three buttons act as one radio group: type 1 presses the bar graph and releases the
    // other two. A type outside 0 to 2 leaves all three released.
    const int type = m_POptions->PlotType;
    if (m_pLineGraphBtn) m_pLineGraphBtn->SetPressed(type == 0 ? 1 : 0);
    if (m_pBarGraphBtn) m_pBarGraphBtn->SetPressed(type == 1 ? 1 : 0);
    if (m_pStepBarGraphBtn) m_pStepBarGraphBtn->SetPressed(type == 2 ? 1 : 0);
}

void TSpectraPlot::SelectPeakHold() {
    if (!m_pPeakHoldList || !m_POptions) return;
    // Looks up by item data instead of position. A value without a match gives -1, which clears
    // the selection. A changed selection emits the signal that runs OnPeakHoldChange once it is
    // connected.
    m_pPeakHoldList->setCurrentIndex(m_pPeakHoldList->findData(int(m_POptions->PeakHold)));
}

void TSpectraPlot::PlaceToggleButtons() {
    // The places depend on the plot area and the margins, so this has to run again after each
    // layout change; RefreshPlot calls it after the base refresh.
    if (!m_POptions || !m_pToggleBtn[0]) return;
    const auto places =
        ::PlaceToggleButtons(*m_POptions, GetClientRect(), m_PlotArea, m_ControlStripHeight, m_RightMargin);
    for (int i = 0; i < 3; ++i) {
        Place(m_pToggleBtn[i], places[std::size_t(i)].rect);
        m_pToggleBtn[i]->setText(QString::fromLatin1(places[std::size_t(i)].text));
    }
}

void TSpectraPlot::ReleaseZoomIn() {
    // The button's look and the zoom flag are cleared together, so that the strip does not show a
    // mode that is no longer active.
    if (m_pZoomInBtn) m_pZoomInBtn->SetPressed(0);
    m_bZoomMode = 0;
}

// ---- refresh, strip and overlay controls

void TSpectraPlot::RefreshPlot() {
    // ShowControls and ZoomToFrequencyRange are called from here and themselves end in
    // RefreshPlot; the flag makes those inner calls return at once instead of recursing without
    // end.
    if (m_Creating || m_Refreshing) return;
    m_Refreshing = 1;
    if (m_POptions) {
        ShowControls(m_POptions->ShowToolbar != 0);
        m_PaneGap = kSpectrumPaneGap;
        m_RightMargin = SpectrumRightMargin(*m_POptions);
    }
    // Below the plot: the scroll bar, a row of frequency labels, and the axis title under them.
    m_BottomMargin = 2 * m_ReadoutFontHeight + 6;
    // Two panes need both spectra; with one or none there is a single pane. The margins and the
    // gap are set first because the pane layout is made from them.
    SetPaneLayout(m_PSpectrum && m_PSecondSpectrum ? 2 : 1);
    if (m_POptions) ZoomToFrequencyRange(m_POptions->StartFreq, m_POptions->StopFreq);
    // Compares the number the field reads as, not its text, so a different spelling of the same
    // value is left alone at this step.
    if (m_pTopEdit && m_POptions && m_PScaling &&
        ReadLimitScrollValue(m_pTopEdit->text().toStdString()) != AmplitudeScale().PlotTop)
        m_pTopEdit->setText(
            platform::ToQString(RefreshedPlotTopText(m_PScaling->AmpScaleType, AmplitudeScale().PlotTop)));
    ApplyAmplitudeFields(false);
    LatchGraphButton();
    SelectPeakHold();
    TPlotBase::RefreshPlot();
    // A refresh ends a pending rubber-band zoom, so a command that refreshes also leaves zoom
    // mode.
    if (m_pZoomInBtn && m_pZoomInBtn->IsLatched()) ReleaseZoomIn();
    PlaceToggleButtons();
    // The buffers follow the plot width, and their counts drop to zero here. The overlays and
    // traces are therefore rebuilt after this call, not before it.
    AllocateTraceBuffers();
    ReloadOverlays();
    RedrawPlot(0.0f);
    SetWindowTitle(m_Title);
    PlaceWatermark();
    Invalidate(true);
    UpdateWindow();
    m_Refreshing = 0;
}

platform::ScreenSize TSpectraPlot::MinimumClientSize() const {
    // Without options there is no minimum to state, so both sizes are zero. Otherwise the result
    // uses the current top and bottom margins and strip height, and so shrinks when the strip is
    // hidden.
    if (!m_POptions) return {0, 0};
    const QFontMetrics metrics(platform::ResolveFont(m_ReadoutFont));
    // A pane holds three amplitude labels. The overlay rows below it and the strip's last
    // controls right of the window are hidden, and the turned title may reach into the margins,
    // so that the first start's rectangles are never overridden.
    const int pane = 3 * (m_ReadoutFontHeight + 1);
    const int panes = m_PSpectrum && m_PSecondSpectrum ? 2 : 1;
    // With a label height of 14 a pane is 3 * 15 = 45 high; two panes take 90 plus one gap, to
    // which the margins and the scroll bar are added.
    int height = m_TopMargin + panes * pane + (panes - 1) * kSpectrumPaneGap + kScrollBarHeight + m_BottomMargin;
    // The turned title has the room from under the strip's toggle button to the bottom, where
    // it is drawn smaller when it is longer than that.
    const std::string unit = m_PSpectrum ? m_PSpectrum->GetUnitsLabel(false) : std::string("Relative Amplitude (dBFS)");
    // The larger of the two needs wins: the stacked panes, or the turned title below the strip and
    // its toggle button.
    height = std::max(height, m_ControlStripHeight + kStripToggleClearance + LeastTurnedTitleLength(m_ReadoutFont, unit) + 2);
    // Across: the left margin, a plot wide enough for a few frequency labels, the right margin.
    const int width =
        kSpectrumLeftMargin + 8 * metrics.horizontalAdvance(QStringLiteral("20.0k")) + SpectrumRightMargin(*m_POptions);
    return {width, height};
}

void TSpectraPlot::ShowControls(bool show) {
    // The choice is written back to the options, so later refreshes keep it. Called from
    // RefreshPlot, the refresh at the end returns at once; called from elsewhere it does the full
    // layout.
    if (m_POptions) m_POptions->ShowToolbar = show ? 1 : 0;
    m_ControlStripHeight = show ? kSpectrumStripHeight : 0;
    m_TopMargin = show ? kSpectrumTopMargin : kSpectrumTopMarginWithoutStrip;
    // Shows every strip control first; LayoutControlStrip then hides those that do not fit the
    // width. In the reverse order the ones that do not fit would reappear.
    for (QWidget* w : StripControls()) w->setVisible(show);
    if (show) LayoutControlStrip();
    RefreshPlot();
}

void TSpectraPlot::LayoutControlStrip() {
    if (!m_POptions || !m_POptions->ShowToolbar || !m_pZoomInBtn) return;
    const auto places = LayoutSpectrumStrip(m_ControlStripHeight, kPeakHoldListHeight);
    const auto shown = SpectrumStripControlsShown(places, GetClientRect().right);
    for (size_t i = 0; i < places.size(); ++i) {
        // Controls are found by id, so each id that LayoutSpectrumStrip returns must belong to a
        // control made in CreateChildControls; the result is used without a null test.
        Place(Control(places[i].id), places[i].rect);
        Control(places[i].id)->setVisible(shown[i]);
    }
    // Laying out the strip cancels zoom mode, so resizing the window does too while the strip is
    // shown.
    ReleaseZoomIn();
    InvalidateRect(PixelRect{0, 0, GetClientRect().right, m_ControlStripHeight}, true);
}

void TSpectraPlot::LayoutOverlayControls() {
    if (!m_POptions) return;
    m_OverlayLayout = ::LayoutOverlayControls(*m_POptions, PaneGeometry());
    // Printing lays the rows out on the page for the legend; the controls stay on the screen.
    if (m_bPrinting || !m_pOverlayOptionsBtn[0]) return;
    const OverlayControlsLayout& l = m_OverlayLayout;
    for (int pane = 0; pane < 2; ++pane) {
        // A row appears when the overlay controls, its pane and the row itself are all shown.
        // Hidden controls keep their old position, since they are placed again before they next
        // appear.
        const bool paneShown = l.shown && l.paneShown[pane];
        if (paneShown) Place(m_pOverlayOptionsBtn[pane], l.options[pane]);
        m_pOverlayOptionsBtn[pane]->setVisible(paneShown);
        for (int n = 0; n < kOverlaySlots; ++n) {
            const OverlayRowPlace& row = l.rows[pane][n];
            const bool shown = paneShown && row.shown;
            if (shown) {
                Place(m_pOverlayButtons[pane][n], row.button);
                Place(m_pOverlayChecks[pane][n], row.check);
            }
            m_pOverlayButtons[pane][n]->setVisible(shown);
            m_pOverlayChecks[pane][n]->setVisible(shown);
        }
    }
}

void TSpectraPlot::AllocateTraceBuffers() {
    const int width = m_PlotArea.Width();
    // The capacity is a fixed number of points per pixel column: a plot 500 wide gets 500 *
    // kPointsPerColumn. A width below 1 gives 0, and the buffers become empty.
    m_PointCapacity = width >= 1 ? kPointsPerColumn * width : 0;
    for (PaneTraces& t : m_Traces) {
        for (std::vector<QPoint>* points : {&t.live, &t.peak, &t.previousLive, &t.previousPeak})
            points->assign(std::size_t(m_PointCapacity), QPoint());
        t.liveCount = t.peakCount = t.previousLiveCount = t.previousPeakCount = 0;
        t.damageNoted = false;
    }
}

void TSpectraPlot::OnSize(int type, int cx, int cy) {
    TPlotBase::OnSize(type, cx, cy);
    // The base class still takes the new size during creation; the controls wait for the refresh
    // that ends OnCreatePlot.
    if (m_Creating) return;
    LayoutControlStrip();
    LayoutOverlayControls();
}

void TSpectraPlot::SetQuefrencyMode(bool on) {
    // Setting the mode it already has must do nothing, or turning it on twice would copy the
    // spectrum's scale over the cepstrum's current one.
    if ((m_QuefrencyMode != 0) == on) return;
    // The cepstrum's scale starts from the spectrum's each time.
    if (on && m_POptions) m_CepstrumScale = *m_POptions;
    m_QuefrencyMode = on ? 1 : 0;
    m_XUnit = on ? " msec" : " Hz";
    RefreshPlot();
}

void TSpectraPlot::OnDataViewClosed() {
    // The pointer is cleared along with the deletion, so Bind, DetachFromChain and the destructor
    // do not reach the closed view.
    delete m_PDataView;
    m_PDataView = nullptr;
}

// ---- visible range, zoom and scrolling

void TSpectraPlot::ResetVisibleRange() {
    if (!IsBound()) return;
    VisibleBinRange range = Range();
    const std::optional<VisibleRangeState> state = ::ResetVisibleRange(ScaleSources(), range);
    // An empty result means the range and buttons stay as they were; the scales below are still
    // rebuilt, because the geometry may have changed.
    if (state) {
        SetRange(range);
        // On paper the screen's scroll bar and buttons stay as they are.
        if (!m_bPrinting) {
            ShowScrollPosition(state->ScrollBarShown, state->ScrollPosition);
            if (m_pZoomInBtn) m_pZoomInBtn->SetGrey(false);
            if (m_pZoom2XInBtn) m_pZoom2XInBtn->SetGrey(false);
            if (m_pZoom2XOutBtn) m_pZoom2XOutBtn->SetGrey(state->Zoom2xOutGreyed);
            if (m_pZoomFullBtn) m_pZoomFullBtn->SetGrey(state->ZoomFullGreyed);
        }
    }
    // Cursor readouts, snapping and rectangle zooms use these stored columns, so they must match
    // the layout on show. The X readout format is taken from the same build to stay in step with
    // them.
    m_Scales = BuildSpectrumScales(ScaleSources(), PaneGeometry());
    m_XFormat = m_Scales.XReadoutFormat;
}

void TSpectraPlot::UpdateScrollLimit() {
    // When no limit can be given the previous one is kept.
    if (const std::optional<int> limit = ::UpdateScrollLimit(m_PSpectrum, Range())) m_ScrollLimit = *limit;
}

void TSpectraPlot::ZoomToFrequencyRange(double low, double high) {
    if (!IsBound()) return;
    // The range is worked on as a copy and stored afterwards through SetRange, which applies the
    // clamp to zero; the other zoom and scroll methods do the same.
    VisibleBinRange range = Range();
    ::ZoomToFrequencyRange(ScaleSources(), low, high, range);
    SetRange(range);
    RefreshPlot();
}

void TSpectraPlot::ZoomToRect(const PixelRect& rect) {
    if (!IsBound() || !m_PSpectrum) return;
    VisibleBinRange range = Range();
    // A rectangle that yields no zoom returns before anything is stored, and zoom mode stays on so
    // the user can draw another.
    if (!::ZoomToRect(ScaleSources(), m_Scales.Columns, PaneGeometry(), rect, range)) return;
    SetRange(range);
    RefreshPlot();
    ReleaseZoomIn();
}

void TSpectraPlot::ScrollFrequency(int code, int thumb) {
    if (!IsBound()) return;
    VisibleBinRange range = Range();
    const std::optional<int> position = ::ScrollFrequency(ScaleSources(), ScrollAction(code), thumb, range);
    // No position means the request moved nothing, which saves the refresh.
    if (!position) return;
    SetRange(range);
    m_ScrollPos = *position;
    if (QScrollBar* bar = Window() ? Window()->ScrollBar() : nullptr) bar->setValue(*position);
    RefreshPlot();
}

void TSpectraPlot::OnHScroll(int code, int position) { ScrollFrequency(code, position); }

void TSpectraPlot::OnStripCommand(int id) {
    if (!IsBound() || !m_PSpectrum) return;
    CToolBtn* button = qobject_cast<CToolBtn*>(Control(id));
    // Greyed buttons are refused here too, so a command arriving by another route obeys the same
    // limits. An id without a tool button gives a null cast and passes this test.
    if (button && button->IsGrey()) return;
    VisibleBinRange range = Range();
    bool changed = false;
    switch (id) {
    case kZoomInButton: {
        // This button toggles a mode and changes no range, so it returns without the refresh; the
        // zoom itself comes later through ZoomToRect.
        const ZoomModeChange change = OnZoomIn(m_bZoomMode != 0);
        if (change.ClearZoomBox) ClearSelection();
        m_bZoomMode = change.ZoomMode ? 1 : 0;
        if (m_pZoomInBtn) m_pZoomInBtn->SetPressed(m_bZoomMode);
        return;
    }
    case kZoom2xInButton: changed = OnZoom2xIn(ScaleSources(), range); break;
    case kZoom2xOutButton: changed = OnZoom2xOut(ScaleSources(), range); break;
    case kZoomFullButton: changed = OnZoomFull(ScaleSources(), range); break;
    default: return;
    }
    if (!changed) return;
    SetRange(range);
    RefreshPlot();
}

// ---- the cursor answers

double TSpectraPlot::GetXValueAt(int x, int y) {
    if (!m_PSpectrum) return 0.0;
    return ::GetXValueAt(m_Scales.Columns, PaneGeometry(), x, y);
}

double TSpectraPlot::GetYValueAt(int x, int y) {
    if (!IsBound()) return 0.0;
    const std::optional<YReadout> readout = ::GetYValueAt(ScaleSources(), m_Scales.Columns, PaneGeometry(), x, y);
    if (!readout) return 0.0;
    // Reading a value also sets the format for showing it, because it can vary with the position.
    // Where there is no readout the result is 0.0 and the former format stays.
    m_YFormat = readout->FormatCode;
    return readout->Value;
}

int TSpectraPlot::GetHarmonicCount(int x, int y) {
    if (!IsBound()) return 0;
    return ::GetHarmonicCount(ScaleSources(), m_Scales.Columns, PaneGeometry(), x, y);
}

void TSpectraPlot::GetHarmonicPosition(QPoint& point, int k, int x, int y) {
    // Works from the stored columns alone, so unlike the readouts it makes no test of the bound
    // settings; the sideband methods do likewise.
    point = ToQPoint(::GetHarmonicPosition(m_Scales.Columns, PaneGeometry(), k, x, y));
}

void TSpectraPlot::GetUpperSidebandPosition(QPoint& point, int k, int anchorX, int anchorY, int x, int y) {
    point = ToQPoint(::GetUpperSidebandPosition(m_Scales.Columns, PaneGeometry(), k, {anchorX, anchorY}, {x, y}));
}

void TSpectraPlot::GetLowerSidebandPosition(QPoint& point, int k, int anchorX, int anchorY, int x, int y) {
    point = ToQPoint(::GetLowerSidebandPosition(m_Scales.Columns, PaneGeometry(), k, {anchorX, anchorY}, {x, y}));
}

void TSpectraPlot::SnapCursorToTrace(QPoint& point) {
    if (!IsBound()) return;
    const std::optional<platform::ScreenPoint> snapped =
        ::SnapCursorToTrace(ScaleSources(), m_Scales.Columns, PaneGeometry(), Point(point));
    // Without a point to snap to, the caller's point and the pointer both stay put. Otherwise both
    // move together, so the readout and the visible pointer agree.
    if (!snapped) return;
    point = ToQPoint(*snapped);
    MovePointerTo(point);
}

// ---- painting, colours, printing

void TSpectraPlot::PaintControlStrip(Canvas& dc, int flag, const PixelRect& update) {
    TPlotBase::PaintControlStrip(dc, flag, update);
    if (m_bPrinting || !m_POptions || !m_POptions->ShowToolbar || !m_PScaling) return;
    // Skips the captions when the area to repaint does not touch the strip.
    if (!PixelRect{0, 0, GetClientRect().right, m_ControlStripHeight}.Intersects(update)) return;
    // The same two calls as in LayoutControlStrip, with the same arguments, so each caption lines
    // up with its control and the two agree on what fits.
    const auto places = LayoutSpectrumStrip(m_ControlStripHeight, kPeakHoldListHeight);
    const auto shown = SpectrumStripControlsShown(places, GetClientRect().right);
    const int h = m_ReadoutFontHeight;
    dc.Save();
    dc.SetFont(m_ReadoutFont);
    dc.SetTextColour(platform::SystemColour(platform::SystemColourRole::ButtonText));
    dc.SetBackTransparent(true);
    // With right alignment the x given below is where the text ends: a control at 200 has its
    // caption end at 197, however long it is.
    dc.SetTextAlign(platform::TextHAlign::Right, platform::TextVAlign::Top);
    // A caption stands before its control, and goes with it when the strip is too narrow.
    for (size_t i = 0; i < places.size(); ++i) {
        if (!shown[i]) continue;
        const PixelRect& r = places[i].rect;
        if (places[i].id == kPlotTopEdit) dc.TextOut(r.left - 3, r.top + h / 2 - 4, "Plot Top:");
        if (places[i].id == kPlotRangeEdit)
            dc.TextOut(r.left - 3, r.top + h / 2 - 4, PlotRangeLabel(m_PScaling->AmpScaleType));
        if (places[i].id == kPeakHoldList) dc.TextOut(r.left - 3, r.top + h / 2 - 2, "Peak Hold:");
    }
    dc.Restore();
}

void TSpectraPlot::UpdateColors() {
    TPlotBase::UpdateColors();
    for (CToolBtn* b : ToolButtons())
        if (b) b->LoadBitmaps();
}

void TSpectraPlot::LayoutPrintPage(Canvas& dc, PrintOptions options) {
    // If the page cannot be laid out nothing below runs, and the screen's range and traces stay
    // intact.
    if (!LayOutPrintedPlot(dc, options, 1.5)) return;
    m_PrintDpiX = dc.Painter().device()->logicalDpiX();
    m_PrintDpiY = dc.Painter().device()->logicalDpiY();
    // The screen's scroll bar stays where it is; only the range it would scroll is needed.
    UpdateScrollLimit();
    ResetVisibleRange();
    // Page and screen share m_Traces, so the points are now sized for the page's plot width and
    // have to be allocated again before the screen uses them.
    AllocateTraceBuffers();
    ReloadOverlays();
    // The traces and the meter for the page; the paint then draws them.
    DrawLiveUpdate(dc);
}

bool TSpectraPlot::CanCopy() { return true; }
