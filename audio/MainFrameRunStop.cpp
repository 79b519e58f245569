// Run and Stop, the three keys built on them, and Run and Stop between running instances of
// the analyzer, which find each other on the session bus (platform::PeerInstances).
#include "app/CMainFrame.h"
#include "platform/ipc/PeerInstances.h"

namespace {

// The instance messages: Run and Stop, with the sender's input device index.
constexpr unsigned kInstanceRunMessage = 0x8191;
constexpr unsigned kInstanceStopMessage = 0x8192;

// Run's own steps, which a Run from another instance takes too: a playback stops first, the
// alarms end, and input or the Post Process run starts by the mode.
void RunLocally(CMainFrame& f, const FrameRecords& r) {
    if (r.m_Run.m_bPlaybackRunning) f.OnStop();
    f.StopAlarms();
    if (r.m_OperatingMode == kModeRealTime || r.m_OperatingMode == kModeRecorder) f.StartInput();
    if (r.m_OperatingMode == kModePostProcess) f.StartPostProcessing();
}

}  // namespace

void CMainFrame::OnRun() {
    RunLocally(*this, Records());
    if (m_RunControl.bStartMultipleInstances == 1) SendToOtherInstances(kInstanceRunMessage);
}

void CMainFrame::OnStop() {
    StopPlayback();
    StopInput();
    StopPostProcessing();
    StopAlarms();
    if (m_Utilities.m_pSigGen) StopSignalGenerator();
    m_Run.m_bRemoteRunRequest = 0;
    if (m_RunControl.bStartMultipleInstances == 1) SendToOtherInstances(kInstanceStopMessage);
}

void CMainFrame::ResumeRun() {
    m_bResumingRun = true;
    OnRun();
    m_bResumingRun = false;
}

void CMainFrame::OnStopThenRun() {
    OnStop();
    OnRun();
}

void CMainFrame::OnStopHotKey() { OnStop(); }

void CMainFrame::OnToggleRunStop() {
    if (m_RunControl.bEnableSpacebar != 1) return;
    if (m_Run.m_bRunning)
        OnStop();
    else
        OnRun();
}

int64_t CMainFrame::OnInstanceRun(int64_t wParam, int64_t) {
    if (m_OperatingMode != kModePostProcess && wParam == m_Device.InputDeviceIndex) return 0;
    // Post Process mode without a wave has nothing to run, and still answers that it took Run.
    if (m_OperatingMode != kModePostProcess || m_pWaveFile != nullptr) RunLocally(*this, Records());
    return 1;
}

int64_t CMainFrame::OnInstanceStop(int64_t, int64_t) {
    StopAll();
    return 1;
}

void CMainFrame::SendToOtherInstances(unsigned message) {
    if (!m_pInstancePeers) return;
    m_pInstancePeers->SendToOthers(
        message == kInstanceRunMessage ? platform::InstanceRequest::Run : platform::InstanceRequest::Stop,
        m_Device.InputDeviceIndex);
}

void CMainFrame::StartInstancePeers() {
    if (m_pInstancePeers) return;
    m_pInstancePeers = new platform::PeerInstances([this](platform::InstanceRequest request, int32_t device) {
        return int32_t(request == platform::InstanceRequest::Run ? OnInstanceRun(device, 0)
                                                                 : OnInstanceStop(device, 0));
    });
    if (!m_pInstancePeers->Start()) {
        delete m_pInstancePeers;
        m_pInstancePeers = nullptr;
    }
}
