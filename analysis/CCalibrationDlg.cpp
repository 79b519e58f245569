// Stand-in until the page is built: a blank page that accepts whatever it holds.
#include "analysis/CCalibrationDlg.h"

CCalibrationDlg::CCalibrationDlg(int16_t operatingMode, CalibrationSettings* calibration, int channel, bool independent,
                                 FftSettings* fft, DeviceSettings* device, QWidget* parent)
    : platform::PropertyPage("Calibration", parent),
      m_OperatingMode(operatingMode),
      m_pCalibration(calibration),
      m_Channel(channel),
      m_bIndependent(independent),
      m_pFftSettings(fft),
      m_pDevice(device) {}

void CCalibrationDlg::OnInitDialog() {}
void CCalibrationDlg::OnSetActive() {}
bool CCalibrationDlg::OnKillActive() { return SheetIsInitialising() || ValidateAndApply(); }

void CCalibrationDlg::SetChannel(int channel, bool independent) {
    m_Channel = channel;
    m_bIndependent = independent;
}

bool CCalibrationDlg::ValidateAndApply() { return true; }
void CCalibrationDlg::ResetToDefaults() {}
