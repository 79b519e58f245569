// The frame's side of the macro processor: its toggle command (57879) and the demo macro (57912).
#include <QWidget>

#include "app/CMainFrame.h"
#include "automation/TMacro.h"
#include "platform/core/MainWindow.h"

void CMainFrame::OnMacroProcessor() {
    // The pointer is the toggle's state: set means the window is open, null means closed.
    if (m_Utilities.m_pMacro) {
        if (!m_Utilities.m_pMacro->QueryClose()) return;
        StoreWindowPlacement(kSlotMacro, 0);
        TMacro* macro = m_Utilities.m_pMacro;
        // The member is cleared before Release, because a release during a macro step keeps the
        // object alive until the step ends, and the frame must already count the window as closed.
        m_Utilities.m_pMacro = nullptr;
        TMacro::Release(macro);
    } else {
        platform::ScreenRect rect;
        GetStoredWindowRect(rect, kSlotMacro, 0);
        m_Utilities.m_pMacro = new TMacro;
        m_Utilities.m_pMacro->Create(this, this, rect);
        if (platform::IsMainWindowMinimized() && m_Utilities.m_pMacro->Window()) m_Utilities.m_pMacro->Window()->hide();
    }
    RefreshSecondaryToolbar();
    UpdateUtilityMenuChecks();
}

void CMainFrame::OnRunDemoMacro() {
    OnStop();
    // The toggle would close an open window, so it is called only when none exists.
    if (!m_Utilities.m_pMacro) OnMacroProcessor();
    if (!m_Utilities.m_pMacro) return;
    if (m_Utilities.m_pMacro->m_bRunning) m_Utilities.m_pMacro->OnStop();
    if (m_Utilities.m_pMacro->LoadFile("Demo.mac")) m_Utilities.m_pMacro->OnRun();
}
