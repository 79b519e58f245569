// The frame's bars in its main window: the controls they make at window creation, and their
// refresh after a change of operating mode.
#include "app/CMainFrame.h"
#include "app/CStatusbar.h"
#include "app/FrameLayout.h"
#include "platform/ui/FrameWindow.h"

void CMainFrame::CreateBarControls() {
    if (m_pFrameWindow == nullptr) return;
    // The two toolbars make their controls here too once they are built; until then their
    // places stay empty.
    auto* statusbar = new CStatusbar(*this);
    m_pFrameWindow->SetBarWidget(kStatusbarId, statusbar);  // the window owns it from now on
    m_pStatusbar = statusbar;
    statusbar->CreateProgressControl();
    statusbar->CreateControls();
}

void CMainFrame::RefreshBarsForMode() {
    ShowModeInToolbar();
    if (m_pStatusbar != nullptr) m_pStatusbar->Refresh(2);
}
