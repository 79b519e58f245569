// Frame operations that other parts of the program call but whose own parts are not built yet.
// Each does nothing until its part replaces it here.
#include "app/CMainFrame.h"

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

// Will stop playback, input, post processing, alarms, the generator and the other instances.
void CMainFrame::OnStop() {}

// Will start acquisition, a recording or a Post Process run.
void CMainFrame::OnRun() {}

// Will re-create the input port and the chain and refresh views, bars, menus and accelerators.
void CMainFrame::ApplySettings() {}

// Will switch to Real Time mode after closing the wave file.
void CMainFrame::OnRealTime() {}

// Will switch to Recorder mode, offering to keep a real-time buffer when asked.
void CMainFrame::SetRecorderMode(bool /*ask*/) {}

// Will switch to Post Process mode, offering to keep a real-time buffer when asked.
void CMainFrame::SetPostProcessMode(bool /*ask*/) {}

// Will give the seconds since Run from the monotonic clock.
double CMainFrame::GetRunElapsedSeconds() const { return 0.0; }

// Will give the level a measuring THD+N-versus-frequency or RT-60 window shows.
bool CMainFrame::GetMeasuringUtilityLevel(int /*channel*/, int& /*level*/) const { return false; }
