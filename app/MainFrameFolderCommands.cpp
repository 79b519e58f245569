// File > Set Paths and File > File I/O Options: the data folders edited in place and written to
// the program ini at once; the file I/O options edited on a copy and kept on OK.
#include <string>

#include "app/CFileIOoptionsDlg.h"
#include "app/CMainFrame.h"
#include "app/CSetPathsDlg.h"
#include "app/CToolbar.h"
#include "platform/core/FixedText.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/FrameWindow.h"

void CMainFrame::OnSetPaths() {
    CSetPathsDlg dialog(m_pFrameWindow, &m_DataPaths, std::string(FixedText(m_DataRoot)));
    if (dialog.DoModal() != QDialog::Accepted) return;
    m_WorkingDataPaths = m_DataPaths;
    // The configuration folder may have changed.
    if (m_pToolbar != nullptr) m_pToolbar->FillConfigurationList();
    WriteProgramIni(std::string(FixedText(m_ProgramIniPath)));
}

void CMainFrame::OnFileIoOptions() {
    if (m_Run.m_bRunning) OnStop();
    if (m_pWaveFile != nullptr && m_OperatingMode != kModeRealTime) {
        platform::ShowMessageBox(
            "You cannot change the File I/O options while a WAV file is open.  Please close the file.",
            platform::kProductTitle, platform::MessageBoxIcon::Warning);
        return;
    }
    FileIoSettings copy = m_FileIo;
    CFileIOoptionsDlg dialog(m_pFrameWindow, &copy);
    if (dialog.DoModal() == QDialog::Accepted) m_FileIo = copy;
}
