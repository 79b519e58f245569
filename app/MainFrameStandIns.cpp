// Frame operations that other parts of the program call but whose own parts are not built yet.
// Each does nothing until its part replaces it here.
#include "app/CMainFrame.h"

// Will run the About box modally as the start-up splash, closing itself after two seconds.
void CMainFrame::ShowSplash() {}

// Will check the Mode menu item of the current operating mode and uncheck the other two.
void CMainFrame::UpdateModeMenuChecks() {}

// Will set the checks of the bar and plot-toolbar items from the visibility flags.
void CMainFrame::UpdateBarMenuChecks() {}

// Will set the checks of the Utilities menu from the open utility windows.
void CMainFrame::UpdateUtilityMenuChecks() {}

// Will rebuild the recent-file items at the end of the File menu.
void CMainFrame::UpdateFileHistoryMenu() {}

// Will open the remembered wave file as the current wave outside Real Time mode.
bool CMainFrame::OpenWaveFileForPostProcessing() { return false; }

// Will give the current wave, or the live blocks, to the time-series view.
void CMainFrame::AttachWaveDataToTimeSeries() {}

// Will re-lay out and recompute every open utility window.
void CMainFrame::RefreshUtilityWindows() {}

// Will load a configuration file, apply it and reopen the windows it marks open.
void CMainFrame::LoadConfiguration(const std::string&) {}

// Will reopen every window marked open in the placement table; until then it restores the
// main window's placement only.
void CMainFrame::ReopenSavedWindows() { RestoreWindowPlacement(kSlotMainFrame); }

// Will show the current wave's position in the main toolbar.
void CMainFrame::UpdateToolbarFilePosition() {}

// Will give the main toolbar the current configuration name and refill its configuration list.
void CMainFrame::ShowConfigurationInToolbar() {}

// Will put the product title, and the current wave's name outside Real Time mode, in the title.
void CMainFrame::UpdateTitle() {}

// Will close the current wave, asking to save a changed one; false when the user cancels.
bool CMainFrame::CloseWaveFile(bool) { return true; }

// Will ask the THD-versus-frequency or RT-60 window whether its unsaved results may go.
bool CMainFrame::QueryCloseUtility(WindowSlot) { return true; }

// Will destroy the slot's utility window (the generator after setting its abort flag); no such
// window can be open yet, so only its pointer is cleared.
void CMainFrame::DestroyUtilityWindow(WindowSlot slot) {
    switch (slot) {
    case kSlotSignalGenerator: m_pSigGen = nullptr; break;
    case kSlotLeq: m_pLeqView = nullptr; break;
    case kSlotThdVsFrequency: m_pThdFreq = nullptr; break;
    case kSlotReverb: m_pReverb = nullptr; break;
    case kSlotNoiseFigure: m_pNoiseFigureView = nullptr; break;
    case kSlotDelayFinder: m_pDelayFinder = nullptr; break;
    case kSlotPhaseScope: m_pPhaseScope = nullptr; break;
    case kSlotCsel: m_pCselView = nullptr; break;
    case kSlotAlerts: m_pAlertsView = nullptr; break;
    default:
        if (slot >= kSlotPeakFrequency && slot <= kSlotSinad) m_pAnalysisView[slot - kSlotPeakFrequency] = nullptr;
        break;
    }
}

// Will tell the kind (1 to 5) and channel of the active plot view; false when none is active.
bool CMainFrame::GetActivePlotKind(int*, int*) { return false; }

// Will analyse one block forward (1) or back (−1) in Post Process mode.
void CMainFrame::PostProcessStep(int) {}

// Will stop playback, acquisition, the Post Process run, the alarms and the generator.
void CMainFrame::OnStop() {}

// Will switch to Post Process mode, offering to keep the real-time buffer when asked.
void CMainFrame::SetPostProcessMode(bool) {}

// Will open a wave file as the current wave.
void CMainFrame::OpenWaveFile(const std::string&) {}

// Will put a file at the top of the recent-file list.
void CMainFrame::AddToFileHistory(const std::string&) {}

// Will play the current recording in Recorder mode.
void CMainFrame::PlayRecording() {}

// Will serve timers 101 (acquisition), 103 and 104 (playback) and 105 (device refresh).
void CMainFrame::OnTimer(unsigned) {}

// Will serve the command set on the session bus under the configured service name.
void CMainFrame::StartDdeServer() {}

// Will release the service name and end every client conversation.
void CMainFrame::StopDdeServer() {}

// Will send the item's new value to every client linked to it.
void CMainFrame::PostDdeAdvise(int) {}

// Will send every linked item's new value to its clients.
void CMainFrame::PostAllDdeAdvise() {}

// Will toggle the macro processor window (slot 18), asking it first before it closes.
void CMainFrame::OnMacroProcessor() {}

// Will run the data-logging settings sheet on copies and take them back on OK.
void CMainFrame::OnDataLoggingSetup() {}

// Will close the log files of both logging channels.
void CMainFrame::StopDataLogging() {}

// Will start acquisition, a recording or a Post Process run.
void CMainFrame::OnRun() {}

// Will re-create the input port and the chain and refresh views, bars, menus and accelerators.
void CMainFrame::ApplySettings() {}

// Will switch to Real Time mode after closing the wave file.
void CMainFrame::OnRealTime() {}

// Will switch to Recorder mode, offering to keep a real-time buffer when asked.
void CMainFrame::SetRecorderMode(bool /*ask*/) {}

// Will give the seconds since Run from the monotonic clock.
double CMainFrame::GetRunElapsedSeconds() const { return 0.0; }

// Will give the level a measuring THD+N-versus-frequency or RT-60 window shows.
bool CMainFrame::GetMeasuringUtilityLevel(int /*channel*/, int& /*level*/) const { return false; }
