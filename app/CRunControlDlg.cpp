// Stand-in until the page is built: a blank page that accepts whatever it holds.
#include "app/CRunControlDlg.h"

CRunControlDlg::CRunControlDlg(int16_t operatingMode, RunControlSettings* runControl, QWidget* parent)
    : platform::PropertyPage("Run Control", parent), m_OperatingMode(operatingMode), m_pRunControl(runControl) {}

void CRunControlDlg::OnInitDialog() { FillControls(); }
bool CRunControlDlg::OnKillActive() { return SheetIsInitialising() || SaveControls(); }
void CRunControlDlg::FillControls() {}
bool CRunControlDlg::SaveControls() { return true; }
