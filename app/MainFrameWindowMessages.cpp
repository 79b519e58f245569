// The frame's own window messages: the close request, key releases, dropped files, device
// notices and the commands its window handles itself.
#include <string>

#include "app/CMainFrame.h"
#include "app/MainMenu.h"
#include "automation/LiveAutomationObjects.h"
#include "automation/TMacro.h"
#include "platform/core/FileSystem.h"
#include "platform/core/MessageBoxService.h"
#include "platform/core/UserHooks.h"
#include "platform/ui/FrameWindow.h"
#include "wavedata/SharedUtilities.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr int kDeviceRefreshTimer = 105;
constexpr unsigned kDeviceRefreshDelayMs = 500;

// The utility windows in the order the close destroys them (the plot views go with the frame).
constexpr WindowSlot kUtilityCloseOrder[] = {
    kSlotSignalGenerator,
    kSlotPeakFrequency,
    kSlotPeakAmplitude,
    kSlotTotalPower,
    kSlotThd,
    kSlotThdN,
    kSlotImd,
    kSlotSnr,
    kSlotSinad,
    kSlotLeq,
    kSlotThdVsFrequency,
    kSlotReverb,
    kSlotMacro,
    kSlotNoiseFigure,
    kSlotDelayFinder,
    kSlotPhaseScope,
    kSlotCsel,
    kSlotAlerts,
};

}  // namespace

void CMainFrame::OnClose() {
    if (g_LiveAutomationObjects.load() > 0) {
        const std::string text =
            std::string("There is an Quorvia-KV automation client still connected.  Close anyway?") +
            platform::kProductTitle + " could cause that client to crash.  \n\nAre you sure you want to exit?";
        if (platform::ShowMessageBox(text, platform::kProductTitle, platform::MessageBoxIcon::Warning,
                                     platform::MessageBoxButtons::YesNo) != platform::MessageBoxAnswer::Yes)
            return;
    }

    // Windows holding unsaved results are asked before anything is closed, so a refusal leaves
    // every window, and what it holds, as it was.
    if (m_Utilities.m_pThdFreq && !QueryCloseUtility(kSlotThdVsFrequency)) return;
    if (m_Utilities.m_pReverb && !QueryCloseUtility(kSlotReverb)) return;
    if (m_Utilities.m_pMacro && !m_Utilities.m_pMacro->QueryClose()) return;

    delete m_pPlaybackWave;
    m_pPlaybackWave = nullptr;
    if (!CloseWaveFile(false)) return;
    CloseWindows();
}

void CMainFrame::EndWithoutQuestions() {
    StopAcquisitionAndPlayback();
    delete m_pPlaybackWave;
    m_pPlaybackWave = nullptr;
    KeepUnsavedWave();
    CloseWindows();
}

void CMainFrame::KeepUnsavedWave() {
    TWaveFile* wave = m_pWaveFile;
    // Real Time waves are the analyzer's own buffer, dropped unasked by any close.
    if (!wave || !wave->m_bModified || m_OperatingMode == kModeRealTime) return;
    if (wave->m_Mode == TWaveFile::kFileMode) {
        wave->KeepWorkingFile();
        return;
    }
    // In memory the frames would go with the program: they are written where a cut-off
    // recording would be.
    const std::string kept = platform::CreateTempFile(GetFolder(m_DataPaths, kTempFolder), "wav");
    if (kept.empty()) return;
    wave->SetFileName(kept);
    if (!wave->SaveMemory()) platform::DeleteFile(kept);
}

void CMainFrame::CloseWindows() {
    {
        platform::WaitCursor wait;
        StorePlotPlacements();
        for (WindowSlot slot : kUtilityCloseOrder) {
            const bool open = SlotWindowExists(slot, 0);
            StoreWindowPlacement(slot, 0);
            if (!open) continue;
            if (slot == kSlotMacro) {
                // A close served inside one of the macro's steps lets that step end first.
                TMacro* macro = m_Utilities.m_pMacro;
                m_Utilities.m_pMacro = nullptr;
                TMacro::Release(macro);
            } else {
                DestroyUtilityWindow(slot);
            }
        }
        // Help opens in the desktop's own viewer, which the program does not own or close.
    }
    DestroyFrameWindow();
}

void CMainFrame::OnKeyUp(unsigned key, unsigned, unsigned) {
    if (m_Run.m_bSkipNextKeyUp) {
        m_Run.m_bSkipNextKeyUp = 0;
        return;
    }
    int kind = 0;
    int channel = 0;
    if (!GetActivePlotKind(&kind, &channel) || kind < 1 || kind > 5) return;
    if (key == 13 || key == 107) {
        PostProcessStep(1);
    } else if (key == 109) {
        PostProcessStep(-1);
    }
}

void CMainFrame::OnDropFiles(const std::vector<std::string>& paths) {
    OnStop();
    if (paths.empty()) return;
    // The path goes on whole: a long one cut short could name another file.
    const std::string path = paths.front();
    if (!CloseWaveFile(true)) return;
    if (IsConfigFileName(path)) {
        LoadConfiguration(path);
        return;
    }
    if (m_OperatingMode == kModeRealTime) SetPostProcessMode(true);
    OpenWaveFile(path);
    AddToFileHistory(path);
    if (m_OperatingMode == kModeRecorder && m_pWaveFile) PlayRecording();
}

bool CMainFrame::OnDeviceChange(unsigned, uintptr_t) {
    if (m_Run.m_bRunning || m_Run.m_bPlaybackRunning) return true;
    KillTimer(kDeviceRefreshTimer);
    SetTimer(kDeviceRefreshTimer, kDeviceRefreshDelayMs);
    return true;
}

void CMainFrame::OnAppExit() {
    if (m_pFrameWindow) m_pFrameWindow->close();
}

void CMainFrame::OnWindowCascade() {
    if (m_pFrameWindow) m_pFrameWindow->CascadeChildren();
}

void CMainFrame::OnWindowTileHorizontally() {
    if (m_pFrameWindow) m_pFrameWindow->TileChildren(true);
}

void CMainFrame::OnWindowTileVertically() {
    if (m_pFrameWindow) m_pFrameWindow->TileChildren(false);
}
