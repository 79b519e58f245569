#include "app/CMainFrame.h"
#include "audio/SoundPortType.h"
#include "audio/TSoundInput.h"
#include "audio/TSoundOutput.h"

namespace {

// A callback driver's input is opened as soon as it is chosen: its client and ports then live
// while it stays chosen, so that the user can connect them before a run and the connections
// stay across Stop and Run. Opening it fails quietly when its server does not answer; Run
// opens it again and reports that.
void OpenCallbackDriverInput(TSoundInput& input, const TWaveFormat& format, int32_t driverMode) {
    if (driverMode == kAsioPort) input.Open(format);
}

}  // namespace

void CMainFrame::CreateSoundPorts() {
    DeleteSoundPorts();
    m_Device.m_PSoundOut = new TSoundOutput(m_Device.OutputDeviceIndex, m_Device.SoundCardDriverMode);
    m_Device.m_PSoundIn = new TSoundInput(m_Device.InputDeviceIndex, m_Device.SoundCardDriverMode);
    m_Device.m_PSoundIn->SetFormat(m_FftSettings.Format);
    OpenCallbackDriverInput(*m_Device.m_PSoundIn, m_FftSettings.Format, m_Device.SoundCardDriverMode);
}

void CMainFrame::RecreateInputPort() {
    delete m_Device.m_PSoundIn;
    m_Device.m_PSoundIn = new TSoundInput(m_Device.InputDeviceIndex, m_Device.SoundCardDriverMode);
    m_Device.m_PSoundIn->SetFormat(m_FftSettings.Format);
    OpenCallbackDriverInput(*m_Device.m_PSoundIn, m_FftSettings.Format, m_Device.SoundCardDriverMode);
}

void CMainFrame::DeleteSoundPorts() {
    delete m_Device.m_PSoundOut;
    m_Device.m_PSoundOut = nullptr;
    delete m_Device.m_PSoundIn;
    m_Device.m_PSoundIn = nullptr;
}
