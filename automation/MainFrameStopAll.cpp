// The stop that the automation interface and a Stop from another instance use: everything that
// runs ends, without the alarms' end and without telling other instances.
#include "app/CMainFrame.h"

int32_t CMainFrame::StopAll() {
    if (m_Run.m_bPlaybackRunning) StopPlayback();
    if (m_OperatingMode == kModeRealTime || m_OperatingMode == kModeRecorder) StopInput();
    if (m_OperatingMode == kModePostProcess) StopPostProcessing();
    if (m_Utilities.m_pSigGen) StopSignalGenerator();
    return 0;  // S_OK
}
