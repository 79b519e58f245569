// The frame's bars in its main window: the controls they make at window creation, their refresh
// after a change of operating mode, and what the frame asks of the main toolbar.
#include <string>

#include "app/CMainFrame.h"
#include "app/CStatusbar.h"
#include "app/CToolbar.h"
#include "app/CToolbar2.h"
#include "app/FrameLayout.h"
#include "platform/core/FixedText.h"
#include "platform/ui/FrameWindow.h"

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
