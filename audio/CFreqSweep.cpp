/*
 * Lays out the frequency sweep form and passes the settings between the caller's group and the
 * controls. Filling and checking are left to the forms code; the base class shows the dialog and
 * handles its buttons.
 */
#include "audio/CFreqSweep.h"

#include "audio/WaveformDialogForms.h"

namespace {
using K = platform::DialogControlKind;
using I = FreqSweepIds;
}  // namespace

// Each edit, radio button and check box needs its own id from FreqSweepIds, since the form is
// exchanged by id; captions use 0. The settings pointer is kept, not copied, so the group must
// outlive the dialog.
CFreqSweep::CFreqSweep(FreqSweepSettings* settings, int nyquist, QWidget* parent)
    : CGeneratorDialog(I::kDialog, "Frequency Sweep Settings", I::kHelpContext, 320, 296,
                       {{K::GroupBox, 0, "Frequency Span", 10, 8, 300, 86},
                        {K::Text, 0, "Start Frequency (Hz)", 24, 32, 170, 20},
                        {K::Edit, I::kStartFrequency, "", 200, 30, 90, 22},
                        {K::Text, 0, "Stop Frequency (Hz)", 24, 62, 170, 20},
                        {K::Edit, I::kStopFrequency, "", 200, 60, 90, 22},
                        {K::GroupBox, 0, "Sweep Type", 10, 100, 300, 52},
                        {K::RadioButton, I::kLinear, "Linear", 24, 124, 120, 20, true},
                        {K::RadioButton, I::kLogarithmic, "Logarithmic", 150, 124, 140, 20},
                        {K::GroupBox, 0, "Sweep Control", 10, 158, 300, 130},
                        {K::RadioButton, I::kJumpBack, "Jump back to start frequency", 24, 182, 270, 20, true},
                        {K::RadioButton, I::kSweepBack, "Sweep back to start frequency", 24, 206, 270, 20},
                        {K::CheckBox, I::kSingleSweep, "Stop after a single sweep", 24, 230, 270, 20},
                        {K::Text, 0, "Sweep Time (msec)", 24, 258, 170, 20},
                        {K::Edit, I::kTime, "", 200, 256, 90, 22}},
                       parent),
      m_pSettings(settings),
      m_Nyquist(nyquist) {}

void CFreqSweep::OnInitDialog() { ShowForm(WaveformDialogForms::FillFreqSweep(*m_pSettings)); }

// The Nyquist frequency goes along with the form for the store's checks, and the returned message,
// if there is one, keeps the dialog open.
void CFreqSweep::OnOK() { FinishOK(WaveformDialogForms::StoreFreqSweep(ReadForm(), m_Nyquist, *m_pSettings)); }
