#include "app/CMainFrame.h"
#include "audio/TSoundInput.h"
#include "audio/TSoundOutput.h"

void CMainFrame::CreateSoundPorts() {
    DeleteSoundPorts();
    m_Device.m_PSoundOut = new TSoundOutput(m_Device.OutputDeviceIndex, m_Device.SoundCardDriverMode);
    m_Device.m_PSoundIn = new TSoundInput(m_Device.InputDeviceIndex, m_Device.SoundCardDriverMode);
    m_Device.m_PSoundIn->SetFormat(m_FftSettings.Format);
}

void CMainFrame::RecreateInputPort() {
    delete m_Device.m_PSoundIn;
    m_Device.m_PSoundIn = new TSoundInput(m_Device.InputDeviceIndex, m_Device.SoundCardDriverMode);
    m_Device.m_PSoundIn->SetFormat(m_FftSettings.Format);
}

void CMainFrame::DeleteSoundPorts() {
    delete m_Device.m_PSoundOut;
    m_Device.m_PSoundOut = nullptr;
    delete m_Device.m_PSoundIn;
    m_Device.m_PSoundIn = nullptr;
}
