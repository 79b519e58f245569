// The frame's generator commands: the generator window's toggle, the channel lock and saving
// the signal as a wave file.
#include <string>

#include "app/CMainFrame.h"
#include "audio/CSaveSignalLengthDlg.h"
#include "audio/CSigGen.h"
#include "platform/core/FileDialogService.h"
#include "platform/core/FileSystem.h"
#include "platform/core/MessageBoxService.h"
#include "platform/core/UserHooks.h"
#include "platform/ui/FrameWindow.h"
#include "utilities/UtilityWindowContext.h"
#include "wavedata/SharedUtilities.h"
#include "wavedata/TWaveData.h"
#include "wavedata/TWaveFile.h"

// Opens and closes the single generator window, passes start, stop and rebuild requests on to it,
// and saves its signal to disk. The window pointer in m_Utilities is the shared state: null means
// closed, and the start, stop and rebuild requests then do nothing. Closing stores the window's
// placement before destroying it, because the next opening reads its position from the same slot.
// Saving needs an open window and runs from stopping the current activity, through two dialogs, to
// the write.
void CMainFrame::OnSignalGenerator() {
    platform::WaitCursor wait;
    if (m_Utilities.m_pSigGen != nullptr) {
        m_Utilities.m_pSigGen->RequestAbort();
        m_Utilities.m_pSigGen->Stop();
        StoreWindowPlacement(kSlotSignalGenerator, 0);
        DestroySignalGenerator();
    } else {
        platform::ScreenRect rect;
        GetStoredWindowRect(rect, kSlotSignalGenerator, 0);
        m_Utilities.m_pSigGen = new CSigGen(UtilityContext(), m_GeneratorSettings, rect.left, rect.top);
        m_Utilities.m_pSigGen->CreatePanel();
    }
    RefreshSecondaryToolbar();
    UpdateUtilityMenuChecks();
}

// The shared pointer is cleared before the delete, so code that tests it while the destructor runs
// finds no generator.
void CMainFrame::DestroySignalGenerator() {
    CSigGen* window = m_Utilities.m_pSigGen;
    if (window == nullptr) return;
    window->RequestAbort();
    window->StopOrStopAll();
    m_Utilities.m_pSigGen = nullptr;
    delete window;
}

void CMainFrame::OnLockGeneratorChannels() {
    uint8_t& lock = m_GeneratorSettings.LockSignalGeneratorChannels;
    // Any value other than 1 turns the lock on: 0 becomes 1, 1 becomes 0, and a stray 2 becomes 1.
    lock = lock == 1 ? 0 : 1;
    UpdateUtilityMenuChecks();
    if (m_Utilities.m_pSigGen != nullptr) m_Utilities.m_pSigGen->Rebuild();
}

void CMainFrame::RebuildSignalGenerator() {
    if (m_Utilities.m_pSigGen != nullptr) m_Utilities.m_pSigGen->Rebuild();
}

void CMainFrame::StopSignalGenerator() {
    if (m_Utilities.m_pSigGen != nullptr) m_Utilities.m_pSigGen->Stop();
}

// StartInput calls this just before the input starts, unless a trigger on the wave-audio driver is
// to start the generator.
void CMainFrame::StartSignalGenerator() {
    if (m_Utilities.m_pSigGen != nullptr) m_Utilities.m_pSigGen->Start();
}

bool CMainFrame::IsSignalGeneratorRunning() const { return m_Utilities.m_pSigGen != nullptr && m_Utilities.m_pSigGen->IsRunning(); }

void CMainFrame::OnSaveSignalToWaveFile() {
    if (m_Utilities.m_pSigGen == nullptr) return;
    OnStop();
    // The length shown is that of the signal the settings make, once its build has ended.
    m_Utilities.m_pSigGen->WaitForBuild();
    const TWaveData* signal = m_Utilities.m_pSigGen->GetSignal();
    int multiplier = 1;
    // With no signal, length and rate are both passed as 0. The multiplier stays 1 unless the
    // dialog changes it through the pointer.
    CSaveSignalLengthDlg lengths(signal ? signal->GetLength() : 0, signal ? signal->GetFormat().SamplingRate : 0,
                                 &multiplier, m_pFrameWindow);
    if (lengths.DoModal() != QDialog::Accepted) return;

    platform::FileDialogRequest request;
    request.title = "Save Wave File";
    request.filter = "Wave Files (*.wav)";
    request.initialName = "*.wav";
    request.defaultExtension = "wav";
    request.initialFolder = GetFolder(m_WorkingDataPaths, kWaveFolder);
    request.promptOverwrite = true;
    const std::string path = platform::AskSaveFileName(request);
    if (path.empty()) return;
    // The folder is remembered even when the save is refused below.
    SetFolder(m_WorkingDataPaths, kWaveFolder, ExtractFolder(path));

    // One file under two names (a link, another spelling of the path) is the same file.
    if (m_pWaveFile != nullptr && !m_pWaveFile->m_FileName.empty() &&
        (m_pWaveFile->m_FileName == path || platform::IsSameFile(m_pWaveFile->m_FileName, path))) {
        platform::ShowMessageBox(
            "The selected file \"" + path + "\" is currently in use on channel 0.  The operation will be cancelled.",
            platform::kProductTitle, platform::MessageBoxIcon::Warning);
        return;
    }
    // Tested again because the modal dialogs run an event loop, in which the window could have
    // been closed.
    if (m_Utilities.m_pSigGen != nullptr) m_Utilities.m_pSigGen->SaveSignalAsWaveFile(path, multiplier);
}
