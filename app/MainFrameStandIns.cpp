// Do-nothing stand-ins for frame operations whose Parts are not built yet. Each goes when its
// real body lands.
#include "app/CMainFrame.h"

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
