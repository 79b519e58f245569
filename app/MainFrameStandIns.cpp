// Frame operations that other parts of the program call but whose own parts are not built yet.
// Each does nothing until its part replaces it here.
#include "app/CMainFrame.h"
#include "plots/TPhasePlot.h"
#include "plots/TSeriesPlot.h"
#include "plots/TSpectraPlot.h"
#include "plots/TSpectrogram.h"
#include "plots/TSurfacePlot.h"

// Will run the About box modally as the start-up splash, closing itself after two seconds.
void CMainFrame::ShowSplash() {}

// Will check the Mode menu item of the current operating mode and uncheck the other two.
void CMainFrame::UpdateModeMenuChecks() {}

// Will set the checks of the bar and plot-toolbar items from the visibility flags.
void CMainFrame::UpdateBarMenuChecks() {}

// Will set the checks of the Utilities menu from the open utility windows.
void CMainFrame::UpdateUtilityMenuChecks() {}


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

// Will ask the MDI area for its active child; until the views are windows, the view that last
// reported its activation (m_pActivePlot) stands for it.
bool CMainFrame::GetActivePlotKind(int* kind, int* channel) const {
    if (!m_pActivePlot) return false;
    int k = 0;
    int c = 0;
    if (m_pActivePlot == m_pSeriesPlot) k = 1;
    for (int i = 0; i < 2 && k == 0; ++i) {
        c = i;
        if (m_pActivePlot == m_pSpectraPlot[i]) k = 2;
        else if (m_pActivePlot == m_pPhasePlot[i]) k = 3;
        else if (m_pActivePlot == m_pSpectrogram[i]) k = 4;
        else if (m_pActivePlot == m_pSurfacePlot[i]) k = 5;
    }
    if (k == 0) return false;
    *kind = k;
    *channel = k == 1 ? 0 : c;
    return true;
}

// Will analyse one block forward (1) or back (−1) in Post Process mode.
void CMainFrame::PostProcessStep(int) {}

// Will stop playback, acquisition, the Post Process run, the alarms and the generator.
void CMainFrame::OnStop() {}

// Will switch to Post Process mode, offering to keep the real-time buffer when asked.
void CMainFrame::SetPostProcessMode(bool) {}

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

// Will stop a recorder or segment playback and release the views' Play buttons.
void CMainFrame::StopPlayback() {}

// Will clear the time-series display blocks, reset peak hold and averages and redraw every view.
void CMainFrame::ResetAndRefreshViews() {}

// Will rebuild the channel's spectrogram from the wave over the range the view shows.
void CMainFrame::RebuildSpectrogram(int) {}

// Will rebuild the channel's 3-D surface from the wave over the range the view shows.
void CMainFrame::RebuildSurfacePlot(int) {}
