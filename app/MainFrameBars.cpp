// The frame's bars in its main window: the controls they make at window creation, their refresh
// after a change of operating mode, what the frame asks of the main toolbar, and the View
// menu's commands that show and hide the bars and the plot views' control strips.
#include <string>

#include "app/CMainFrame.h"
#include "app/CStatusbar.h"
#include "app/CToolbar.h"
#include "app/CToolbar2.h"
#include "app/FrameLayout.h"
#include "platform/core/FixedText.h"
#include "platform/ui/FrameWindow.h"
#include "plots/TPhasePlot.h"
#include "plots/TSeriesPlot.h"
#include "plots/TSpectraPlot.h"
#include "plots/TSpectrogram.h"
#include "plots/TSurfacePlot.h"

void CMainFrame::CreateBarControls() {
    if (m_pFrameWindow == nullptr) return;
    // The window owns each bar from the moment it is put into its place.
    auto* toolbar = new CToolbar(*this);
    m_pFrameWindow->SetBarWidget(kMainToolbarId, toolbar);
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

void CMainFrame::ShowModeInToolbar() {
    if (m_pToolbar == nullptr) return;
    m_pToolbar->SetLayoutMode(m_OperatingMode);
    m_pToolbar->FillConfigurationList();
    m_pToolbar->ArrangeControls();  // and repaints the bar
}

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
    if (m_pToolbar != nullptr) m_pToolbar->SetConfigurationName(std::string(FixedText(m_CurrentConfigName)));
}

void CMainFrame::ToolbarClearConfigurationName() {
    if (m_pToolbar != nullptr) {
        m_pToolbar->ClearConfigurationName();
    } else {
        m_CurrentConfigName[0] = '\0';
    }
}

// ---- View menu: the three bars and the plot views' control strips

void CMainFrame::ToggleBar(uint8_t& flag, int barId) {
    flag = flag == 1 ? 0 : 1;
    if (m_pFrameWindow != nullptr) {
        m_pFrameWindow->ShowBar(barId, flag == 1);
        RecalcLayout();
    }
    UpdateBarMenuChecks();
}

void CMainFrame::OnMainToolbar() { ToggleBar(m_bShowToolbar, kMainToolbarId); }
void CMainFrame::OnSecondaryToolbar() { ToggleBar(m_bShowToolbar2, kSecondaryToolbarId); }
void CMainFrame::OnLowerStatusbar() { ToggleBar(m_bShowStatusbar, kStatusbarId); }

void CMainFrame::OnTimeSeriesToolbar() {
    m_SeriesOpts.ShowToolbar = m_SeriesOpts.ShowToolbar == 1 ? 0 : 1;
    if (m_Views.m_pSeriesPlot != nullptr) m_Views.m_pSeriesPlot->ShowControls(m_SeriesOpts.ShowToolbar == 1);
    UpdateBarMenuChecks();
}

namespace {

// The one new value of a left and right pair: shown when neither is, else hidden for both.
template <class Settings>
uint8_t TogglePair(Settings (&settings)[2]) {
    const uint8_t show = settings[0].ShowToolbar == 0 && settings[1].ShowToolbar == 0 ? 1 : 0;
    settings[0].ShowToolbar = settings[1].ShowToolbar = show;
    return show;
}

template <class View>
void ShowStrips(View* (&views)[2], bool show) {
    for (View* view : views)
        if (view != nullptr) view->ShowControls(show);
}

}  // namespace

void CMainFrame::OnSpectrumToolbar() {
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
    ShowStrips(m_Views.m_pSurfacePlot, TogglePair(m_SurfaceOpts) == 1);
    UpdateBarMenuChecks();
}
