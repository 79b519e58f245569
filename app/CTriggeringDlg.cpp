// Stand-in until the page is built: a blank page that accepts whatever it holds.
#include "app/CTriggeringDlg.h"

CTriggeringDlg::CTriggeringDlg(int16_t operatingMode, TriggerSettings* trigger, CalibrationSettings* calibration,
                               QWidget* parent)
    : platform::PropertyPage("Triggering", parent),
      m_OperatingMode(operatingMode),
      m_pTrigger(trigger),
      m_pCalibration(calibration) {}

void CTriggeringDlg::OnInitDialog() { FillControls(); }
void CTriggeringDlg::OnSetActive() { FillControls(); }
bool CTriggeringDlg::OnKillActive() { return SheetIsInitialising() || SaveControls(); }
void CTriggeringDlg::FillControls() {}
bool CTriggeringDlg::SaveControls() { return true; }
