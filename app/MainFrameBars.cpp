// The frame's bars in its main window: the controls they make at window creation, their refresh
// after a change of operating mode, what the frame asks of the main toolbar, and the View
// menu's commands that show and hide the bars and the plot views' control strips.
#include <string>

#include "app/CMainFrame.h"
#include "app/CStatusbar.h"
#include "app/CToolbar.h"
#include "app/CToolbar2.h"
#include "app/FrameLayout.h"
#include "app/StatusbarLinks.h"
#include "app/ToolbarLinks.h"
#include "audio/TSoundInput.h"
#include "platform/core/FixedText.h"
#include "platform/ui/FrameWindow.h"
#include "plots/TPhasePlot.h"
#include "plots/TSeriesPlot.h"
#include "plots/TSpectraPlot.h"
#include "plots/TSpectrogram.h"
#include "plots/TSurfacePlot.h"

namespace {

// The frame's own answers to its status bar: its commands, its input port, its run clock.
class FrameStatusbarLinks final : public StatusbarLinks {
public:
    // Both references are kept for later calls, so the frame and its sound ports must outlive this
    // object.
    FrameStatusbarLinks(CMainFrame& frame, const SoundPorts& ports) : m_Frame(frame), m_Ports(ports) {}
    void Stop() override { m_Frame.OnStop(); }
    void ApplySettings() override { m_Frame.ApplySettings(); }
    void Run() override { m_Frame.ResumeRun(); }
    void SetOperatingMode(int mode) override {
        // A mode that matches none of the three codes is ignored.
        if (mode == kModeRealTime) m_Frame.OnRealTime();
        if (mode == kModeRecorder) m_Frame.SetRecorderMode(true);
        if (mode == kModePostProcess) m_Frame.SetPostProcessMode(true);
    }
    void ClearConfigurationName() override { m_Frame.ToolbarClearConfigurationName(); }
    bool HasInputPort() override { return m_Ports.Input() != nullptr; }
    bool IsFormatSupported(int rate, int bytesPerSample) override {
        // The port is fetched at each call rather than kept, so a change of port in m_Ports is
        // picked up. With no input port, no format counts as supported.
        TSoundInput* port = m_Ports.Input();
        return port != nullptr && port->IsFormatSupported(uint32_t(rate), unsigned(bytesPerSample));
    }
    int64_t InputFilledFrames() override {
        const TSoundInput* port = m_Ports.Input();
        return port != nullptr ? port->GetFilledCount() : 0;
    }
    double RunElapsedSeconds() override { return m_Frame.GetRunElapsedSeconds(); }
    bool MeasuringUtilityLevel(int channel, int& level) override {
        return m_Frame.GetMeasuringUtilityLevel(channel, level);
    }

private:
    CMainFrame& m_Frame;
    const SoundPorts& m_Ports;
};

// Carries the main toolbar's requests to the frame. Plain commands arrive as one FrameCommand
// value and go through MethodOf to a CMainFrame method; requests with arguments or results have an
// override of their own.
class FrameToolbarLinks final : public ToolbarLinks {
public:
    explicit FrameToolbarLinks(CMainFrame& frame) : m_Frame(frame) {}
    // The inner parentheses are needed because a call binds tighter than .*, which ties the method
    // pointer to m_Frame.
    void Run(FrameCommand command) override { (m_Frame.*MethodOf(command))(); }
    void ShowProcessingSettings(int startPage) override { m_Frame.ShowProcessingSettings(startPage); }
    void PrintActivePlot() override { m_Frame.PrintActivePlot(true); }
    void RequestConfigurationLoad(const std::string& path) override { m_Frame.PostLoadConfiguration(path); }
    bool GetActivePlotKind(int& kind, int& channel) override { return m_Frame.GetActivePlotKind(&kind, &channel); }

private:
    using Method = void (CMainFrame::*)();
    // With no default label in the switch, a compiler that warns of unhandled enumerators can
    // point out a command added without a case. Each method named here must take no arguments and
    // return void to fit Method.
    static Method MethodOf(FrameCommand command) {
        using C = FrameCommand;
        using F = CMainFrame;
        switch (command) {
        case C::OnRun: return &F::OnRun;
        case C::OnStop: return &F::OnStop;
        case C::PlayRecording: return &F::PlayRecording;
        case C::FastForward: return &F::FastForward;
        case C::ApplyAveragingSettings: return &F::ApplyAveragingSettings;
        case C::OnFileNew: return &F::OnFileNew;
        case C::OnFileOpen: return &F::OnFileOpen;
        case C::OnFileSave: return &F::OnFileSave;
        case C::OnViewTimeSeries: return &F::OnViewTimeSeries;
        case C::OnViewSpectrum: return &F::OnViewSpectrum;
        case C::OnViewPhase: return &F::OnViewPhase;
        case C::OnViewSpectrogram: return &F::OnViewSpectrogram;
        case C::OnViewSurface: return &F::OnViewSurface;
        case C::OnSignalGenerator: return &F::OnSignalGenerator;
        case C::OnPeakFrequency: return &F::OnPeakFrequency;
        case C::OnPeakAmplitude: return &F::OnPeakAmplitude;
        case C::OnTotalPower: return &F::OnTotalPower;
        case C::OnThd: return &F::OnThd;
        case C::OnThdN: return &F::OnThdN;
        case C::OnThdNVsFrequency: return &F::OnThdNVsFrequency;
        case C::OnImd: return &F::OnImd;
        case C::OnSnr: return &F::OnSnr;
        case C::OnLeq: return &F::OnLeq;
        case C::OnMacroProcessor: return &F::OnMacroProcessor;
        case C::OnDataLoggingSetup: return &F::OnDataLoggingSetup;
        case C::OnAlerts: return &F::OnAlerts;
        case C::OnDelayFinder: return &F::OnDelayFinder;
        case C::OnPhaseScope: return &F::OnPhaseScope;
        case C::OnReverberationTime: return &F::OnReverberationTime;
        }
        return &F::OnStop;  // not reached: every command is listed
    }

    CMainFrame& m_Frame;
};

}  // namespace

// The returned object refers back to this frame and to m_SoundPorts, so its holder must let go of
// it before the frame is destroyed.
std::unique_ptr<StatusbarLinks> CMainFrame::MakeStatusbarLinks() {
    return std::make_unique<FrameStatusbarLinks>(*this, m_SoundPorts);
}

std::unique_ptr<ToolbarLinks> CMainFrame::MakeToolbarLinks() { return std::make_unique<FrameToolbarLinks>(*this); }

void CMainFrame::KeepConfigurationName(std::string_view name) { SetFixedText(m_CurrentConfigName, name); }

// Makes the three bars in turn, each placed in the window, recorded in its member and then given
// its controls. Without a window the bar pointers are left as they are, which is why the methods
// below test them for null.
void CMainFrame::CreateBarControls() {
    if (m_pFrameWindow == nullptr) return;
    // The window owns each bar from the moment it is put into its place.
    auto* toolbar = new CToolbar(*this);
    m_pFrameWindow->SetBarWidget(kMainToolbarId, toolbar);
    // The member is set before the controls are made, so a frame method called back from
    // CreateControls or the fills below already finds the toolbar.
    m_pToolbar = toolbar;
    toolbar->SetLayoutMode(m_OperatingMode);
    toolbar->CreateControls();
    // The bars show the current averaging and run state from the start, not only after the
    // first change of them.
    toolbar->FillAveragingList();
    toolbar->UpdateTransportButtons();

    auto* toolbar2 = new CToolbar2(*this);
    m_pFrameWindow->SetBarWidget(kSecondaryToolbarId, toolbar2);
    m_pToolbar2 = toolbar2;
    toolbar2->CreateControls();
    toolbar2->UpdateButtonStates();

    auto* statusbar = new CStatusbar(*this);
    m_pFrameWindow->SetBarWidget(kStatusbarId, statusbar);
    m_pStatusbar = statusbar;
    statusbar->CreateProgressControl();
    statusbar->CreateControls();
}

void CMainFrame::RefreshBarsForMode() {
    ShowModeInToolbar();
    if (m_pStatusbar != nullptr) m_pStatusbar->Refresh(2);
}

// The mode is set first so that the arrangement is made for it, and ArrangeControls comes last so
// that its repaint takes in the refilled configuration list.
void CMainFrame::ShowModeInToolbar() {
    if (m_pToolbar == nullptr) return;
    m_pToolbar->SetLayoutMode(m_OperatingMode);
    m_pToolbar->FillConfigurationList();
    m_pToolbar->ArrangeControls();  // and repaints the bar
}

// This and the other small forwarders do nothing while their bar is missing, so callers need not
// know whether CreateBarControls has run.
void CMainFrame::UpdateTransportButtons() {
    if (m_pToolbar != nullptr) m_pToolbar->UpdateTransportButtons();
}

void CMainFrame::RefreshSecondaryToolbar() {
    if (m_pToolbar2 != nullptr) m_pToolbar2->UpdateButtonStates();
}

void CMainFrame::FillToolbarAveragingList() {
    if (m_pToolbar != nullptr) m_pToolbar->FillAveragingList();
}

void CMainFrame::UpdateToolbarFilePosition() {
    if (m_pToolbar != nullptr) m_pToolbar->UpdateFilePosition(true);
}

void CMainFrame::ShowConfigurationInToolbar() {
    // The toolbar is given a std::string of its own, not a view of m_CurrentConfigName, which
    // KeepConfigurationName may overwrite later.
    if (m_pToolbar != nullptr) m_pToolbar->SetConfigurationName(std::string(FixedText(m_CurrentConfigName)));
}

// With a toolbar the clearing is left to it. Without one the frame empties its own record, where a
// terminator in the first place makes the name empty.
void CMainFrame::ToolbarClearConfigurationName() {
    if (m_pToolbar != nullptr) {
        m_pToolbar->ClearConfigurationName();
    } else {
        m_CurrentConfigName[0] = '\0';
    }
}

// ---- View menu: the three bars and the plot views' control strips

void CMainFrame::ToggleBar(uint8_t& flag, int barId) {
    // Only 1 counts as shown, so a flag of 2 becomes 1 and shows the bar, where a plain negation
    // would give 0. The flag changes even without a window.
    flag = flag == 1 ? 0 : 1;
    if (m_pFrameWindow != nullptr) {
        m_pFrameWindow->ShowBar(barId, flag == 1);
        // Showing or hiding a bar changes the room left for the MDI area, by 36 pixels for the
        // main toolbar, so the layout follows ShowBar.
        RecalcLayout();
    }
    UpdateBarMenuChecks();
}

// The flag goes by reference with the id of the same bar; a mismatched pair would move one bar by
// another's flag.
void CMainFrame::OnMainToolbar() { ToggleBar(m_bShowToolbar, kMainToolbarId); }
void CMainFrame::OnSecondaryToolbar() { ToggleBar(m_bShowToolbar2, kSecondaryToolbarId); }
void CMainFrame::OnLowerStatusbar() { ToggleBar(m_bShowStatusbar, kStatusbarId); }

void CMainFrame::OnTimeSeriesToolbar() {
    // The choice is stored even while the view is closed; an open view is told at once.
    m_SeriesOpts.ShowToolbar = m_SeriesOpts.ShowToolbar == 1 ? 0 : 1;
    if (m_Views.m_pSeriesPlot != nullptr) m_Views.m_pSeriesPlot->ShowControls(m_SeriesOpts.ShowToolbar == 1);
    UpdateBarMenuChecks();
}

namespace {

// The one new value of a left and right pair: shown when neither is, else hidden for both.
template <class Settings>
uint8_t TogglePair(Settings (&settings)[2]) {
    // Any nonzero value counts as shown here. A pair of 1 and 0 becomes 0 and 0, and the next call
    // gives 1 and 1, so the channels agree after each toggle.
    const uint8_t show = settings[0].ShowToolbar == 0 && settings[1].ShowToolbar == 0 ? 1 : 0;
    settings[0].ShowToolbar = settings[1].ShowToolbar = show;
    return show;
}

// Serves each plot kind held as a left and right pair of pointers; a null entry is a closed view
// and is passed over.
template <class View>
void ShowStrips(View* (&views)[2], bool show) {
    for (View* view : views)
        if (view != nullptr) view->ShowControls(show);
}

}  // namespace

void CMainFrame::OnSpectrumToolbar() {
    // TogglePair runs first, being an argument, so both records hold the new value before a view
    // is told, and they change even when both views are closed.
    ShowStrips(m_Views.m_pSpectraPlot, TogglePair(m_SpectrumOpts) == 1);
    UpdateBarMenuChecks();
}

void CMainFrame::OnPhaseToolbar() {
    ShowStrips(m_Views.m_pPhasePlot, TogglePair(m_PhaseOpts) == 1);
    UpdateBarMenuChecks();
}

void CMainFrame::OnSpectrogramToolbar() {
    ShowStrips(m_Views.m_pSpectrogram, TogglePair(m_SpectrogramOpts) == 1);
    UpdateBarMenuChecks();
}

void CMainFrame::OnSurfaceToolbar() {
    // The two templates deduce their types separately, so options of one plot kind would compile
    // with views of another; both arrays must be of the same kind.
    ShowStrips(m_Views.m_pSurfacePlot, TogglePair(m_SurfaceOpts) == 1);
    UpdateBarMenuChecks();
}
