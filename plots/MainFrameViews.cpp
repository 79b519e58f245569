// The frame's plot views: the View commands that toggle them, opening one of a kind and channel
// at its stored place and binding it to the frame's records and data, closing them with their
// placements recorded, refreshing them all after a change, their logos, the active view, and
// the notices the views and utility windows send when they close or become active.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <functional>
#include <string>
#include <vector>

#include "analysis/TSpectralData.h"
#include "app/CMainFrame.h"
#include "app/CStatusbar.h"
#include "app/CToolbar2.h"
#include "app/MainMenu.h"
#include "platform/core/DebugOutput.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/ResourceBitmaps.h"
#include "plots/TPhasePlot.h"
#include "plots/TSeriesPlot.h"
#include "plots/TSpectraPlot.h"
#include "plots/TSpectrogram.h"
#include "plots/TSurfacePlot.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

namespace {

// Channel processing that shows both channels in views of their own (with independent
// channels), and the one that shows only the right channel.
constexpr uint16_t kRightChannelOnly = 1;
// Compared with FftSettings.ChannelProcessing. With independent channels this value lets each
// channel have its own view, and the titles then get a channel suffix.
constexpr uint16_t kBothChannels = 2;

// The time-series view shows the whole wave when it opens.
constexpr float kWholeWave = 999999.875f;

// What the frame gives a new view of a kind besides its bindings: its title and icon, its
// readout formats and units, and its margins (0: the view's own).
struct ViewKind {
    WindowSlot slot;
    const char* title;
    int icon;
    int xFormat, yFormat;  // -1: the view's own
    const char* xUnit;
    const char* yUnit;
    // A strip of 0 makes ApplyCreationValues skip all seven values, so a kind that wants any
    // margin set has to give them all.
    int strip, top, left, right, gap, xBox, yBox;
};

constexpr ViewKind kTimeSeriesKind{
    kSlotTimeSeries, "Time Series", 107, 202, 2, " sec", "", 30, 50, 72, 30, 20, 112, 60};
// Overrides nothing. That matters for the right margin, which OpenSpectrumView sets while binding,
// before these values are applied.
constexpr ViewKind kSpectrumKind{kSlotSpectrum, "Spectrum", 106, -1, -1, nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0};
constexpr ViewKind kPhaseKind{kSlotPhase, "Phase", 108, 4, 2, " Hz", "", 30, 50, 60, 40, 20, 90, 48};
constexpr ViewKind kSpectrogramKind{
    kSlotSpectrogram, "Spectrogram", 109, 2, 201, " Hz", " Hz", 30, 50, 84, 76, 20, 78, 78};
constexpr ViewKind kSurfaceKind{kSlotSurface, "3-D Surface", 110, 2, 201, " Hz", "", 30, 50, 84, 76, 20, 78, 78};

// Starts from the view's current formats and margins and replaces just what the kind gives, so any
// other field in those records keeps its value.
void ApplyCreationValues(TPlotBase& view, const ViewKind& kind) {
    PlotReadoutFormats formats = view.ReadoutFormats();
    if (kind.xFormat >= 0) formats.xFormat = kind.xFormat;
    if (kind.yFormat >= 0) formats.yFormat = kind.yFormat;
    if (kind.xUnit) formats.xUnit = kind.xUnit;
    if (kind.yUnit) formats.yUnit = kind.yUnit;
    view.SetReadoutFormats(formats);
    if (kind.strip == 0) return;
    PlotMargins margins = view.Margins();
    margins.controlStrip = kind.strip;
    margins.top = kind.top;
    margins.left = kind.left;
    margins.right = kind.right;
    margins.paneGap = kind.gap;
    margins.xBoxWidth = kind.xBox;
    margins.yBoxWidth = kind.yBox;
    view.SetMargins(margins);
}

bool IsValidChannel(int channel) { return channel == 0 || channel == 1; }

}  // namespace

// ---- the view commands

namespace {

// A View command of a kind with a view per channel: closes the open ones, or opens them.
template <class View>
void ToggleChannelViews(CMainFrame& f, View* (&views)[2], void (CMainFrame::*open)(int),
                        void (CMainFrame::*close)(int)) {
    // One open view is enough to make the command a close: with just the right channel open, it
    // closes that one and opens nothing.
    if (views[0] || views[1]) {
        if (views[0]) (f.*close)(0);
        if (views[1]) (f.*close)(1);
    } else {
        (f.*open)(0);
        // Channel 0 has been tried by now. With independent channels and right-only processing
        // IsChannelViewAllowed refuses it, so this step alone opens a view; with both-channel
        // processing the two open, provided the format has two channels.
        const FftSettings& fft = f.GetFftSettings();
        if (fft.IndependentScalingAndCalibration && fft.Format.NumChannels == 2 &&
            (fft.ChannelProcessing == kRightChannelOnly || fft.ChannelProcessing == kBothChannels))
            (f.*open)(1);
    }
    // The open and close functions refresh the menu checks and the secondary toolbar themselves
    // but leave the title to their callers.
    f.UpdateTitle();
}

}  // namespace

void CMainFrame::OnViewTimeSeries() {
    if (m_Views.m_pSeriesPlot)
        CloseTimeSeriesView();
    else
        OpenTimeSeriesView();
    UpdateTitle();
}

void CMainFrame::OnViewSpectrum() {
    ToggleChannelViews(*this, m_Views.m_pSpectraPlot, &CMainFrame::OpenSpectrumView, &CMainFrame::CloseSpectrumView);
}

void CMainFrame::OnViewPhase() {
    ToggleChannelViews(*this, m_Views.m_pPhasePlot, &CMainFrame::OpenPhaseView, &CMainFrame::ClosePhaseView);
}

void CMainFrame::OnViewSpectrogram() {
    ToggleChannelViews(*this, m_Views.m_pSpectrogram, &CMainFrame::OpenSpectrogramView, &CMainFrame::CloseSpectrogramView);
}

void CMainFrame::OnViewSurface() {
    ToggleChannelViews(*this, m_Views.m_pSurfacePlot, &CMainFrame::OpenSurfaceView, &CMainFrame::CloseSurfaceView);
}

// ---- opening

namespace {

// The title of a kind's view of a channel: suffixed when both channels have views of their own.
std::string ViewTitle(const CMainFrame& f, const ViewKind& kind, int channel) {
    // With independent channels and both-channel processing, the phase view of channel 1 becomes
    // "Phase - Right"; in any other setup it is plain "Phase".
    std::string title = kind.title;
    if (kind.slot != kSlotTimeSeries && f.GetFftSettings().IndependentScalingAndCalibration &&
        f.GetFftSettings().ChannelProcessing == kBothChannels)
        title += channel == 0 ? " - Left" : " - Right";
    return title;
}

// The steps every new view goes through once its factory made it: the title, the frame, the
// bindings, the creation values, the window at its stored rectangle, OnCreatePlot. `pointer`
// is set before the window exists, as the view's own handlers may ask the frame. `maximized`
// tells whether the view was stored maximised.
template <class View>
View* CreateView(CMainFrame& f, View*& pointer, View* view, const ViewKind& kind, int channel,
                 const std::function<void(View&)>& bind, bool& maximized) {
    // The factory has already run while the arguments were evaluated. If it made nothing, the
    // frame's pointer stays as it was and the caller stops.
    if (!view) return nullptr;
    platform::ScreenRect rect;
    f.GetStoredWindowRect(rect, kind.slot, channel, &maximized);
    pointer = view;
    view->SetTitle(ViewTitle(f, kind, channel));
    view->SetActions(&f);
    bind(*view);
    // Comes after bind, so a kind's margins win over those set while binding, and before the
    // window, which is thus created with these values in place.
    ApplyCreationValues(*view, kind);
    // Without a main window or its MDI area the view still exists and is registered, but has no
    // window; code that uses view.Window() has to test it first.
    if (platform::FrameWindow* window = f.MainWindow(); window && window->MdiArea())
        view->CreatePlotWindow(*window->MdiArea(), view->Title(), rect, platform::ResourceIcon(kind.icon));
    view->OnCreatePlot();
    return view;
}

// The steps after a view's own: maximised as it was stored, the menu checks and the bar.
void FinishOpening(CMainFrame& f, TPlotBase& view, bool maximized) {
    if (maximized && view.Window()) view.Window()->OuterWindow()->showMaximized();
    f.UpdateViewMenuChecks();
    f.RefreshSecondaryToolbar();
}

// What a phase, spectrogram or 3-D surface view of a channel draws: the channel's spectra,
// copies of the frame's settings and the channel's scaling, and the channel's records.
template <class Settings>
ChannelViewBinding<Settings> ChannelViewBindingOf(CMainFrame& f, int channel, Settings& settings,
                                                  MarkerSettings& markers) {
    // The markers and settings stay pointers to the frame's records, so a change on either side is
    // seen by the other. The fft and scaling copies do not follow a later change by themselves;
    // the view has to be bound again.
    ChannelViewBinding<Settings> b;
    b.spectrum = f.GetViewSpectralData(channel);
    b.secondSpectrum = f.GetViewSecondarySpectralData(channel);
    b.channel = channel;
    b.fft = f.GetFftSettings();
    b.scaling = f.GetScaling(channel);
    b.markers = &markers;
    b.settings = &settings;
    return b;
}

}  // namespace

// Without independent channels either channel passes, and MayOpenChannelView has to refuse the
// right one. With them, processing 1 admits channel 1, processing 2, 11 and 12 admit both, and the
// rest admit channel 0.
bool CMainFrame::IsChannelViewAllowed(int channel) const {
    if (!m_FftSettings.IndependentScalingAndCalibration) return true;
    switch (m_FftSettings.ChannelProcessing) {
    case kRightChannelOnly: return channel == 1;
    case kBothChannels:
    case 11:
    case 12: return true;
    default: return channel == 0;
    }
}

namespace {

// Whether a channel view of the frame may open now.
bool MayOpenChannelView(const CMainFrame& f, const TPlotBase* open, int channel) {
    // Refusing a view that is already open keeps a second one from overwriting the frame's pointer
    // to the first.
    if (open || !IsValidChannel(channel)) return false;
    if (channel == 1 && !f.GetFftSettings().IndependentScalingAndCalibration) return false;
    return f.IsChannelViewAllowed(channel);
}

}  // namespace

// Hands out pointers to the frame's settings and the chain's blocks, which must stay valid while
// the view is bound. The wave is a parameter so that BindTimeSeriesView can attach another file to
// an open view.
SeriesViewBinding CMainFrame::SeriesViewBindingOf(const TWaveFile* wave) {
    SeriesViewBinding b;
    b.settings = &m_SeriesOpts;
    b.fft = &m_FftSettings;
    b.calibration = m_Calibration;
    b.leftBlock = m_Chain.Block(0);
    b.rightBlock = m_Chain.Block(1);
    b.wave = wave;
    return b;
}

void CMainFrame::BindTimeSeriesView(const TWaveFile* wave) {
    if (m_Views.m_pSeriesPlot) m_Views.m_pSeriesPlot->Bind(SeriesViewBindingOf(wave));
}

// An invalid channel gets a default binding before any per-channel array is indexed. Unlike
// ChannelViewBindingOf, this passes fft and scaling as pointers, so a spectrum view reads the
// frame's current values.
SpectrumViewBinding CMainFrame::SpectrumViewBindingOf(int channel) {
    SpectrumViewBinding b;
    if (!IsValidChannel(channel)) return b;
    b.fft = &m_FftSettings;
    b.scaling = &m_Scaling[channel];
    b.markers = &m_Markers[channel];
    b.options = &m_SpectrumOpts[channel];
    b.spectrum = GetViewSpectralData(channel);
    b.secondSpectrum = GetViewSecondarySpectralData(channel);
    b.channel = channel;
    return b;
}

void CMainFrame::OpenTimeSeriesView() {
    if (m_Views.m_pSeriesPlot || !m_ViewFactories.timeSeries) return;
    bool maximized = false;
    TSeriesPlot* view = CreateView<TSeriesPlot>(
        *this, m_Views.m_pSeriesPlot, m_ViewFactories.timeSeries(*this), kTimeSeriesKind, 0,
        [this](TSeriesPlot& v) { v.Bind(SeriesViewBindingOf(m_pWaveFile)); }, maximized);
    if (!view) return;
    // With a file loaded and no run active, the new view is filled at once, and the seek goes to
    // the position the file already reports. During a run this step is skipped, leaving source
    // kind and position alone.
    if (m_pWaveFile && !m_Run.m_bRunning) {
        m_SeriesOpts.SourceKind = 0;
        view->SetTimeSpan(0.0f, kWholeWave);
        SeekToTime(m_pWaveFile->GetPositionSeconds());
        view->RefreshPlot();
    }
    FinishOpening(*this, *view, maximized);
}

void CMainFrame::OpenSpectrumView(int channel) {
    // The array is indexed just for a valid channel; for another, null goes in and
    // MayOpenChannelView refuses on its own range test.
    if (!MayOpenChannelView(*this, IsValidChannel(channel) ? m_Views.m_pSpectraPlot[channel] : nullptr, channel) ||
        !m_ViewFactories.spectrum)
        return;
    bool maximized = false;
    TSpectraPlot* view = CreateView<TSpectraPlot>(
        *this, m_Views.m_pSpectraPlot[channel], m_ViewFactories.spectrum(*this, channel), kSpectrumKind, channel,
        [this, channel](TSpectraPlot& v) {
            const SpectrumViewBinding binding = SpectrumViewBindingOf(channel);
            v.Bind(binding);
            v.SetPaneLayout(binding.spectrum && binding.secondSpectrum ? 2 : 1);
            PlotMargins margins = v.Margins();
            margins.right = SpectrumRightMargin(m_SpectrumOpts[channel]);
            v.SetMargins(margins);
        },
        maximized);
    if (view) FinishOpening(*this, *view, maximized);
}

namespace {

// A phase, spectrogram or 3-D surface view of a channel, made by its kind's factory and bound
// to copies of the frame's settings and to the channel's own record.
template <class View, class Settings>
void OpenCopyView(CMainFrame& f, View*& pointer, const std::function<View*(FrameActions&, int)>& factory,
                  const ViewKind& kind, int channel, Settings& settings, MarkerSettings& markers) {
    // Both tests come before the factory is called below: a view made for a refused channel would
    // have no owner, and calling an empty std::function throws.
    if (!MayOpenChannelView(f, pointer, channel) || !factory) return;
    bool maximized = false;
    View* view = CreateView<View>(
        f, pointer, factory(f, channel), kind, channel,
        [&f, channel, &settings, &markers](View& v) { v.Bind(ChannelViewBindingOf(f, channel, settings, markers)); },
        maximized);
    if (view) FinishOpening(f, *view, maximized);
}

}  // namespace

// The channel is tested here although MayOpenChannelView tests it again, because the arguments
// index per-channel arrays first. The same m_Markers record goes to the channel's spectrum,
// spectrogram and surface views, so they share one set of markers.
void CMainFrame::OpenPhaseView(int channel) {
    if (!IsValidChannel(channel)) return;
    OpenCopyView(*this, m_Views.m_pPhasePlot[channel], m_ViewFactories.phase, kPhaseKind, channel, m_PhaseOpts[channel],
                 m_Markers[channel]);
}

void CMainFrame::OpenSpectrogramView(int channel) {
    if (!IsValidChannel(channel)) return;
    OpenCopyView(*this, m_Views.m_pSpectrogram[channel], m_ViewFactories.spectrogram, kSpectrogramKind, channel,
                 m_SpectrogramOpts[channel], m_Markers[channel]);
}

void CMainFrame::OpenSurfaceView(int channel) {
    if (!IsValidChannel(channel)) return;
    OpenCopyView(*this, m_Views.m_pSurfacePlot[channel], m_ViewFactories.surface, kSurfaceKind, channel,
                 m_SurfaceOpts[channel], m_Markers[channel]);
}

// ---- closing

namespace {

// Records the view's placement, ends its window, clears the pointer and deletes the view; then
// the menu checks and the secondary toolbar, open or not.
template <class View>
void CloseView(CMainFrame& f, View*& pointer, WindowSlot slot, int channel) {
    if (View* view = pointer) {
        // Comes first, while the window whose placement is recorded still exists.
        f.StoreWindowPlacement(slot, channel);
        view->DestroyPlotWindow();
        // Cleared before the delete, so that code asking the frame during the view's destruction
        // finds null instead of a half-destroyed view.
        pointer = nullptr;
        delete view;
    }
    f.UpdateViewMenuChecks();
    f.RefreshSecondaryToolbar();
}

}  // namespace

// One view serves both channels, so its placement is kept under channel 0.
void CMainFrame::CloseTimeSeriesView() { CloseView(*this, m_Views.m_pSeriesPlot, kSlotTimeSeries, 0); }

void CMainFrame::CloseSpectrumView(int channel) {
    if (IsValidChannel(channel)) CloseView(*this, m_Views.m_pSpectraPlot[channel], kSlotSpectrum, channel);
}

void CMainFrame::ClosePhaseView(int channel) {
    if (IsValidChannel(channel)) CloseView(*this, m_Views.m_pPhasePlot[channel], kSlotPhase, channel);
}

void CMainFrame::CloseSpectrogramView(int channel) {
    if (IsValidChannel(channel)) CloseView(*this, m_Views.m_pSpectrogram[channel], kSlotSpectrogram, channel);
}

void CMainFrame::CloseSurfaceView(int channel) {
    if (IsValidChannel(channel)) CloseView(*this, m_Views.m_pSurfacePlot[channel], kSlotSurface, channel);
}

void CMainFrame::OnCloseAllPlots() {
    CloseTimeSeriesView();
    for (int channel = 0; channel < 2; ++channel) {
        CloseSpectrumView(channel);
        ClosePhaseView(channel);
        CloseSpectrogramView(channel);
        CloseSurfaceView(channel);
    }
    UpdateTitle();
    UpdateViewMenuChecks();
    if (m_pToolbar2) m_pToolbar2->UpdateButtonStates();
}

// Records no placements and refreshes no menu, title or toolbar, so a caller that wants placements
// kept has to store them before. Deleting a null pointer does nothing, so closed views need no
// test.
void CMainFrame::DestroyPlotViews() {
    auto destroy = [](auto*& pointer) {
        delete pointer;  // its window goes with it
        pointer = nullptr;
    };
    destroy(m_Views.m_pSeriesPlot);
    for (int channel = 0; channel < 2; ++channel) {
        destroy(m_Views.m_pSpectraPlot[channel]);
        destroy(m_Views.m_pPhasePlot[channel]);
        destroy(m_Views.m_pSpectrogram[channel]);
        destroy(m_Views.m_pSurfacePlot[channel]);
    }
}

// Only closes views. With independent channels, processing 1 closes the left ones, processing 2
// closes none and any other value closes the right ones; without independent channels the right
// ones close.
void CMainFrame::CloseViewsOfUnusedChannel() {
    auto closeChannel = [this](int channel) {
        CloseSpectrumView(channel);
        ClosePhaseView(channel);
        CloseSpectrogramView(channel);
        CloseSurfaceView(channel);
    };
    if (!m_FftSettings.IndependentScalingAndCalibration) {
        closeChannel(1);
    } else if (m_FftSettings.ChannelProcessing == kRightChannelOnly) {
        closeChannel(0);
    } else if (m_FftSettings.ChannelProcessing != kBothChannels) {
        closeChannel(1);
    }
    UpdateTitle();
}

// ---- all open views

std::vector<TPlotBase*> CMainFrame::OpenPlotViews() const {
    // The time-series view comes first, then the left channel's views, then the right's. The list
    // is a snapshot: once a view is closed its pointer here dangles, so a new list has to be
    // taken.
    std::vector<TPlotBase*> views = OpenPlotViews(kBothChannelViews);
    for (int channel = 0; channel < 2; ++channel)
        for (TPlotBase* view : OpenPlotViews(channel)) views.push_back(view);
    return views;
}

// Lists open views alone, so callers need no null tests. An invalid channel other than
// kBothChannelViews gives an empty list.
std::vector<TPlotBase*> CMainFrame::OpenPlotViews(int channel) const {
    std::vector<TPlotBase*> views;
    if (channel == kBothChannelViews) {
        if (m_Views.m_pSeriesPlot) views.push_back(m_Views.m_pSeriesPlot);
    } else if (IsValidChannel(channel)) {
        for (TPlotBase* view :
             {static_cast<TPlotBase*>(m_Views.m_pSpectraPlot[channel]), static_cast<TPlotBase*>(m_Views.m_pPhasePlot[channel]),
              static_cast<TPlotBase*>(m_Views.m_pSpectrogram[channel]), static_cast<TPlotBase*>(m_Views.m_pSurfacePlot[channel])})
            if (view) views.push_back(view);
    }
    return views;
}

void CMainFrame::ResetAndRefreshViews() {
    // The data are cleared before the views are refreshed below, so that they redraw from zeroed
    // blocks and cleared averages and not from the old signal.
    for (int c = 0; c < 2; ++c)
        if (TSampleBlock* block = m_Chain.Block(c)) block->FillZero();
    for (int c = 0; c < 2; ++c) {
        TSpectralData* spectrum = m_Chain.Spectrum(c);
        if (!spectrum) continue;
        spectrum->ClearAverages();
        spectrum->ResetPeakHold();
    }
    for (TPlotBase* view : OpenPlotViews()) {
        view->RefreshPlot();
        // Recognises a spectrum view by its address. The list holds no null, so an empty entry of
        // this array cannot match and is not dereferenced.
        for (TSpectraPlot* spectrum : m_Views.m_pSpectraPlot)
            if (view == spectrum && spectrum->IsQuefrencyMode()) spectrum->SetQuefrencyMode(false);
    }
}

void CMainFrame::ShowViewLogos() {
    for (TPlotBase* view : OpenPlotViews()) view->ShowLogo(true);
}

void CMainFrame::HideViewLogos() {
    for (TPlotBase* view : OpenPlotViews()) view->ShowLogo(false);
}

void CMainFrame::OnSysColorChange() {
    for (TPlotBase* view : OpenPlotViews()) view->UpdateColors();
}

void CMainFrame::UpdateViewMenuChecks() {
    platform::FrameWindow* window = m_pFrameWindow;
    if (!window) return;
    // The order must be that of the five consecutive View commands, because the loops reach them
    // as kCmdViewTimeSeries + k. With the right phase view alone open, entry 2 is checked.
    const bool open[] = {
        m_Views.m_pSeriesPlot != nullptr,
        m_Views.m_pSpectraPlot[0] || m_Views.m_pSpectraPlot[1],
        m_Views.m_pPhasePlot[0] || m_Views.m_pPhasePlot[1],
        m_Views.m_pSpectrogram[0] || m_Views.m_pSpectrogram[1],
        m_Views.m_pSurfacePlot[0] || m_Views.m_pSurfacePlot[1],
    };
    for (int k = 0; k < 5; ++k) window->CheckMenuItem(kCmdViewTimeSeries + k, false);
    for (int k = 0; k < 5; ++k)
        if (open[k]) window->CheckMenuItem(kCmdViewTimeSeries + k, true);
}

// Kinds run from 1, time series, through spectrum, phase and spectrogram to 5, surface. With the
// right phase view active, channel 0 passes without a match and the result is kind 3, channel 1.
// On false the outputs are not written.
bool CMainFrame::GetActivePlotKind(int* kind, int* channel) const {
    QMdiArea* area = m_pFrameWindow ? m_pFrameWindow->MdiArea() : nullptr;
    QMdiSubWindow* active = area ? area->currentSubWindow() : nullptr;
    if (!active) return false;
    auto isActive = [active](const TPlotBase* view) {
        return view && view->Window() && view->Window()->SubWindow() == active;
    };
    int found = 0;
    int foundChannel = 0;
    if (isActive(m_Views.m_pSeriesPlot)) found = 1;
    for (int c = 0; c < 2 && found == 0; ++c) {
        foundChannel = c;
        if (isActive(m_Views.m_pSpectraPlot[c]))
            found = 2;
        else if (isActive(m_Views.m_pPhasePlot[c]))
            found = 3;
        else if (isActive(m_Views.m_pSpectrogram[c]))
            found = 4;
        else if (isActive(m_Views.m_pSurfacePlot[c]))
            found = 5;
    }
    if (found == 0) return false;
    *kind = found;
    *channel = found == 1 ? 0 : foundChannel;
    return true;
}

// ---- notices of the views and the utility windows

int CMainFrame::OnClosingView(const void* window) {
    platform::DebugOutput("Closing View\n");
    if (!window) return 1;
    // The sender is compared by address and not dereferenced, since a close function deletes the
    // view while the loop may still go on to the other channel.
    if (window == m_Views.m_pSeriesPlot) {
        CloseTimeSeriesView();
    } else if (window == m_Utilities.m_pSigGen) {
        OnSignalGenerator();
    } else {
        for (int c = 0; c < 2; ++c) {
            if (window == m_Views.m_pSpectraPlot[c])
                CloseSpectrumView(c);
            else if (window == m_Views.m_pPhasePlot[c])
                ClosePhaseView(c);
            else if (window == m_Views.m_pSpectrogram[c])
                CloseSpectrogramView(c);
            else if (window == m_Views.m_pSurfacePlot[c])
                CloseSurfaceView(c);
        }
    }
    // Runs even when no view matched, so any notice with a window brings the bars, checks and
    // title up to date.
    FillToolbarAveragingList();
    if (m_pToolbar2) m_pToolbar2->UpdateButtonStates();
    if (m_pStatusbar) m_pStatusbar->Refresh(2);  // layout, state text and meters, painted now
    UpdateViewMenuChecks();
    UpdateTitle();
    return 1;
}

int CMainFrame::OnRefreshBars(const void*) {
    FillToolbarAveragingList();
    UpdateToolbarFilePosition();
    if (m_pToolbar2) m_pToolbar2->UpdateButtonStates();
    if (m_pStatusbar) m_pStatusbar->Refresh(2);
    return 1;
}

int CMainFrame::OnClosingUtility(const void* window) {
    platform::DebugOutput("Closing Utility\n");
    if (!window) return 1;
    // Finds the slot that holds the sender and runs its command once. The search stops there, as
    // the command may change what SlotWindowObject returns; an unknown sender toggles nothing.
    for (int slot = kSlotSignalGenerator; slot < kWindowSlotCount; ++slot) {
        if (SlotWindowObject(static_cast<WindowSlot>(slot), 0) != window) continue;
        ToggleUtilityWindow(static_cast<WindowSlot>(slot));
        break;
    }
    if (m_pToolbar2) m_pToolbar2->UpdateButtonStates();
    UpdateUtilityMenuChecks();
    return 1;
}

// A new utility slot needs a case here, or OnClosingUtility finds its window and then does nothing
// with it.
void CMainFrame::ToggleUtilityWindow(WindowSlot slot) {
    switch (slot) {
    case kSlotSignalGenerator: OnSignalGenerator(); break;
    case kSlotPeakFrequency: OnPeakFrequency(); break;
    case kSlotPeakAmplitude: OnPeakAmplitude(); break;
    case kSlotTotalPower: OnTotalPower(); break;
    case kSlotThd: OnThd(); break;
    case kSlotThdN: OnThdN(); break;
    case kSlotImd: OnImd(); break;
    case kSlotSnr: OnSnr(); break;
    case kSlotSinad: OnSinad(); break;
    case kSlotLeq: OnLeq(); break;
    case kSlotThdVsFrequency: OnThdNVsFrequency(); break;
    case kSlotReverb: OnReverberationTime(); break;
    case kSlotMacro: OnMacroProcessor(); break;
    // This handler takes an argument, so the frame's current polarity is passed on unchanged.
    case kSlotNoiseFigure: ToggleNoiseFigureView(m_NoiseFigurePolarity); break;
    case kSlotDelayFinder: OnDelayFinder(); break;
    case kSlotPhaseScope: OnPhaseScope(); break;
    case kSlotCsel: OnCsel(); break;
    case kSlotAlerts: OnAlerts(); break;
    default: break;
    }
}
