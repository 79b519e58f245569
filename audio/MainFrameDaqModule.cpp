// The frame's module link: made and connected at construction, closed at the end, the input
// range written before a run, and the register reads of the module's input offsets.
#include "app/CMainFrame.h"
#include "audio/TDaqDevice.h"
#include "devicelink/client/DaqInputSettings.h"

void CMainFrame::ConnectDaqModule() {
    delete m_pDaqDevice;
    m_pDaqDevice = new TDaqDevice();
    m_pDaqDevice->Reset();
    m_pDaqDevice->Open();
}

void CMainFrame::CloseDaqLink() {
    if (!m_pDaqDevice) return;
    m_pDaqDevice->Close();
    delete m_pDaqDevice;
    m_pDaqDevice = nullptr;
}

bool CMainFrame::ConfigureModuleInput() {
    if (!m_SoundPorts.InputIsDaqDevice() || !m_pDaqDevice) return true;
    const DaqInputSettings& daq = m_Device.DaqInput;
    const DaqInputConfig config{
        devicelink::PackDaqInputSettings({daq.DAQ_InputGain, daq.DAQ_IEPE_Left, daq.DAQ_IEPE_Right}),
        m_Device.DAQ_PowerDownFlag};
    return m_pDaqDevice->WriteInputConfig(config, m_Device.InputDeviceIndex, m_Device.OutputDeviceIndex,
                                          m_Device.SoundCardDriverMode);
}

bool CMainFrame::ReadModuleRegister(int reg, int* value) {
    if (!m_pDaqDevice || !m_pDaqDevice->IsOpen() || !value) return false;
    uint32_t word = 0;
    if (!m_pDaqDevice->ReadDeviceRegister(reg, word)) return false;
    *value = static_cast<int>(word);
    return true;
}
