/*
 * Shows one channel's pulse settings as a form built from a table of controls: OnInitDialog fills
 * it from the group, and OnOK passes the entries to StorePulse, whose result decides how FinishOK
 * ends.
 */
#include "audio/CPulse.h"

#include "audio/WaveformDialogForms.h"

namespace {
using K = platform::DialogControlKind;
using I = PulseIds;
}  // namespace

CPulse::CPulse(PulseSettings* settings, int nyquist, QWidget* parent)
    : CGeneratorDialog(I::kDialog, "Pulse Settings", I::kHelpContext, 360, 108,
                       {{K::Text, 0, "Pulse Width (microseconds)", 14, 16, 220, 20},
                        {K::Edit, I::kWidth, "", 240, 14, 104, 22},
                        {K::Text, 0, "Repition Interval (microseconds)", 14, 46, 220, 20},
                        {K::Edit, I::kInterval, "", 240, 44, 104, 22},
                        {K::CheckBox, I::kSingleShot, "Single Shot Pulse", 14, 78, 220, 20}},
                       parent),
      m_pSettings(settings),
      m_Nyquist(nyquist) {}

void CPulse::OnInitDialog() { ShowForm(WaveformDialogForms::FillPulse(*m_pSettings)); }

// The store step gets the Nyquist frequency, half the sampling rate, beside the entries.
void CPulse::OnOK() { FinishOK(WaveformDialogForms::StorePulse(ReadForm(), m_Nyquist, *m_pSettings)); }
