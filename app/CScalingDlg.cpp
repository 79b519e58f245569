// Stand-in until the page is built: a blank page that accepts whatever it holds.
#include "app/CScalingDlg.h"

CScalingDlg::CScalingDlg(int16_t operatingMode, ScalingSettings* scaling, int channel, bool independent,
                         QWidget* parent)
    : platform::PropertyPage("Scaling", parent),
      m_OperatingMode(operatingMode),
      m_pScaling(scaling),
      m_Channel(channel),
      m_bIndependent(independent) {}

void CScalingDlg::OnInitDialog() { SetChannel(m_Channel, m_bIndependent); }
bool CScalingDlg::OnKillActive() { return SheetIsInitialising() || SaveControls(); }

void CScalingDlg::SetChannel(int channel, bool independent) {
    m_Channel = channel;
    m_bIndependent = independent;
    FillControls();
}

void CScalingDlg::FillControls() {}
bool CScalingDlg::SaveControls() { return true; }
void CScalingDlg::ResetToDefaults() {}
