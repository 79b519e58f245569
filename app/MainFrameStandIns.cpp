// Frame operations that other parts of the program call but whose own parts are not built yet.
// Each does nothing until its part replaces it here, except report itself to a test
// (app/StandInCalls.h).
#include <string>

#include "app/CMainFrame.h"
#include "app/StandInCalls.h"
#include "platform/core/DebugOutput.h"

namespace {

std::string Text(int value) { return std::to_string(value); }

// A window's open command reports the rectangle it would create the window in.
void NoteWindowOpen(const CMainFrame& frame, const std::string& call, WindowSlot slot, int channel) {
    platform::ScreenRect rect;
    frame.GetStoredWindowRect(rect, slot, channel);
    NoteStandInCall(call + " {" + Text(rect.left) + "," + Text(rect.top) + "," + Text(rect.right) + "," +
                    Text(rect.bottom) + "}");
}

}  // namespace

// Will run the About box modally as the start-up splash, closing itself after two seconds.
void CMainFrame::ShowSplash() {}

// Will set the checks of the bar and plot-toolbar items from the visibility flags.
void CMainFrame::UpdateBarMenuChecks() { NoteStandInCall("UpdateBarMenuChecks"); }

// Will rebuild the recent-file items at the end of the File menu.
void CMainFrame::UpdateFileHistoryMenu() {}

// Will open the remembered wave file as the current wave outside Real Time mode.
bool CMainFrame::OpenWaveFileForPostProcessing() {
    NoteStandInCall("OpenWaveFileForPostProcessing");
    return false;
}

// Will give the current wave, or the live blocks, to the time-series view.
void CMainFrame::AttachWaveDataToTimeSeries() { NoteStandInCall("AttachWaveDataToTimeSeries"); }

// Will re-lay out and recompute every open utility window.
void CMainFrame::RefreshUtilityWindows() { NoteStandInCall("RefreshUtilityWindows"); }

// Will show the current wave's position in the main toolbar.
void CMainFrame::UpdateToolbarFilePosition() { NoteStandInCall("UpdateToolbarFilePosition"); }

// Will give the main toolbar the current configuration name and refill its configuration list.
void CMainFrame::ShowConfigurationInToolbar() {
    NoteStandInCall("ShowConfigurationInToolbar " + std::string(m_CurrentConfigName));
}

// Will put the product title, and the current wave's name outside Real Time mode, in the title.
void CMainFrame::UpdateTitle() { NoteStandInCall("UpdateTitle"); }

// Will close the current wave, asking to save a changed one; false when the user cancels.
bool CMainFrame::CloseWaveFile(bool forgetName) {
    return NoteStandInCall(forgetName ? "CloseWaveFile forget" : "CloseWaveFile keep");
}

// Will ask the THD-versus-frequency or RT-60 window whether its unsaved results may go.
bool CMainFrame::QueryCloseUtility(WindowSlot) { return true; }

// Will destroy the slot's utility window; only the generator's can be open yet, so the others'
// pointers are only cleared.
void CMainFrame::DestroyUtilityWindow(WindowSlot slot) {
    switch (slot) {
    case kSlotSignalGenerator: DestroySignalGenerator(); break;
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
void CMainFrame::OnStop() { NoteStandInCall("OnStop"); }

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
void CMainFrame::OnMacroProcessor() { NoteWindowOpen(*this, "OnMacroProcessor", kSlotMacro, 0); }

// Will run the data-logging settings sheet on copies and take them back on OK.
void CMainFrame::OnDataLoggingSetup() {}

// Will close the log files of both logging channels.
void CMainFrame::StopDataLogging() {}

// Will start acquisition, a recording or a Post Process run.
void CMainFrame::OnRun() {}

// Will give the seconds since Run from the monotonic clock.
double CMainFrame::GetRunElapsedSeconds() const { return 0.0; }

// Will give the level a measuring THD+N-versus-frequency or RT-60 window shows.
bool CMainFrame::GetMeasuringUtilityLevel(int /*channel*/, int& /*level*/) const { return false; }

// Will clear both time-series display blocks, reset the spectra's averages and peak hold and
// redraw every open view.
void CMainFrame::ResetAndRefreshViews() { NoteStandInCall("ResetAndRefreshViews"); }

// Will close the views of a channel no longer shown (mono: every right-channel view).
void CMainFrame::CloseViewsOfUnusedChannel() { NoteStandInCall("CloseViewsOfUnusedChannel"); }

// Will close every plot view, recording its placement.
void CMainFrame::OnCloseAllPlots() { NoteStandInCall("OnCloseAllPlots"); }

// Will create the time-series view at its stored rectangle, or bring it to the front.
void CMainFrame::OpenTimeSeriesView() { NoteWindowOpen(*this, "OpenTimeSeriesView", kSlotTimeSeries, 0); }

// Will create the channel's spectrum view at its stored rectangle, or bring it to the front.
void CMainFrame::OpenSpectrumView(int channel) {
    NoteWindowOpen(*this, "OpenSpectrumView " + Text(channel), kSlotSpectrum, channel);
}

// Will create the channel's phase view at its stored rectangle, or bring it to the front.
void CMainFrame::OpenPhaseView(int channel) {
    NoteWindowOpen(*this, "OpenPhaseView " + Text(channel), kSlotPhase, channel);
}

// Will create the channel's spectrogram view at its stored rectangle, or bring it to the front.
void CMainFrame::OpenSpectrogramView(int channel) {
    NoteWindowOpen(*this, "OpenSpectrogramView " + Text(channel), kSlotSpectrogram, channel);
}

// Will create the channel's 3-D surface view at its stored rectangle, or bring it to the front.
void CMainFrame::OpenSurfaceView(int channel) {
    NoteWindowOpen(*this, "OpenSurfaceView " + Text(channel), kSlotSurface, channel);
}

// Will close every utility window, leaving a macro processor that runs a macro open.
void CMainFrame::OnCloseAllUtilities() { NoteStandInCall("OnCloseAllUtilities"); }

// Will toggle the peak frequency view (slot 7).
void CMainFrame::OnPeakFrequency() { NoteWindowOpen(*this, "OnPeakFrequency", kSlotPeakFrequency, 0); }

// Will toggle the peak amplitude view (slot 8).
void CMainFrame::OnPeakAmplitude() { NoteWindowOpen(*this, "OnPeakAmplitude", kSlotPeakAmplitude, 0); }

// Will toggle the total power view (slot 9).
void CMainFrame::OnTotalPower() { NoteWindowOpen(*this, "OnTotalPower", kSlotTotalPower, 0); }

// Will toggle the THD view (slot 10).
void CMainFrame::OnThd() { NoteWindowOpen(*this, "OnThd", kSlotThd, 0); }

// Will toggle the THD+N view (slot 11).
void CMainFrame::OnThdN() { NoteWindowOpen(*this, "OnThdN", kSlotThdN, 0); }

// Will toggle the IMD view (slot 12).
void CMainFrame::OnImd() { NoteWindowOpen(*this, "OnImd", kSlotImd, 0); }

// Will toggle the SNR view (slot 13).
void CMainFrame::OnSnr() { NoteWindowOpen(*this, "OnSnr", kSlotSnr, 0); }

// Will toggle the SINAD view (slot 14).
void CMainFrame::OnSinad() { NoteWindowOpen(*this, "OnSinad", kSlotSinad, 0); }

// Will toggle the Leq view (slot 15).
void CMainFrame::OnLeq() { NoteWindowOpen(*this, "OnLeq", kSlotLeq, 0); }

// Will toggle the THD+N-versus-frequency window (slot 16).
void CMainFrame::OnThdNVsFrequency() { NoteWindowOpen(*this, "OnThdNVsFrequency", kSlotThdVsFrequency, 0); }

// Will toggle the RT-60 window (slot 17).
void CMainFrame::OnReverberationTime() { NoteWindowOpen(*this, "OnReverberationTime", kSlotReverb, 0); }

// Will toggle the noise-figure view (slot 19) in a direction: 6 left vs right, 7 right vs left.
void CMainFrame::ToggleNoiseFigureView(int direction) {
    NoteWindowOpen(*this, "ToggleNoiseFigureView " + Text(direction), kSlotNoiseFigure, 0);
}

// Will toggle the delay finder (slot 20); it refuses in mono.
void CMainFrame::OnDelayFinder() { NoteWindowOpen(*this, "OnDelayFinder", kSlotDelayFinder, 0); }

// Will toggle the phase scope (slot 21); it refuses in mono.
void CMainFrame::OnPhaseScope() { NoteWindowOpen(*this, "OnPhaseScope", kSlotPhaseScope, 0); }

// Will toggle the cSEL view (slot 22).
void CMainFrame::OnCsel() { NoteWindowOpen(*this, "OnCsel", kSlotCsel, 0); }

// Will toggle the alerts view (slot 23).
void CMainFrame::OnAlerts() { NoteWindowOpen(*this, "OnAlerts", kSlotAlerts, 0); }

// Will end a running acquisition.
void CMainFrame::StopInput() { NoteStandInCall("StopInput"); }

// Will end a running playback: its timers, the output port, the play button and cursors.
void CMainFrame::StopPlayback() { NoteStandInCall("StopPlayback"); }

// Will let the main toolbar refill its averaging list for the averaging settings.
void CMainFrame::FillToolbarAveragingList() { NoteStandInCall("FillToolbarAveragingList"); }

// Will give the main toolbar the operating mode, refill its configuration list, arrange its
// controls for the mode and repaint it.
void CMainFrame::ShowModeInToolbar() { NoteStandInCall("ShowModeInToolbar " + Text(m_OperatingMode)); }

// Will let the main toolbar empty its configuration name and refill its list; until then the
// frame's copy of the name is emptied.
void CMainFrame::ToolbarClearConfigurationName() {
    m_CurrentConfigName[0] = '\0';
    NoteStandInCall("ToolbarClearConfigurationName");
}

// Will let the secondary toolbar latch its buttons from the open windows.
void CMainFrame::UpdateToolbar2ButtonStates() { NoteStandInCall("UpdateToolbar2ButtonStates"); }

// Will run the toggle command of whichever utility window asks to close; until the utility
// windows are built only the generator's window can ask.
int CMainFrame::OnClosingUtility(const void* window) {
    platform::DebugOutput("Closing Utility\n");
    if (window != nullptr && window == m_pSigGen) OnSignalGenerator();
    return 1;
}
