// The main window's title: the product title, and the current wave's name outside Real Time
// mode. Callers that showed a progress text there put the title back with it.
#include <string>

#include "app/CMainFrame.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/FrameWindow.h"
#include "wavedata/TWaveFile.h"

void CMainFrame::UpdateTitle() {
    if (!m_pFrameWindow) return;
    std::string title = platform::kProductTitle;
    if (m_pWaveFile && m_OperatingMode != kModeRealTime) {
        if (m_pWaveFile->m_bUnnamed)
            title += " [Untitled.wav]";
        else if (m_pWaveFile->m_FileName.size() < 230)
            title += " [" + m_pWaveFile->m_FileName + "]";
    }
    m_pFrameWindow->setWindowTitle(QString::fromStdString(title));
}
