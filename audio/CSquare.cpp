/*
 * Shows a square wave's frequency and duty cycle from the caller's settings group and hands the
 * edited controls back for checking and storing on OK.
 */
#include "audio/CSquare.h"

#include "audio/WaveformDialogForms.h"

namespace {
using K = platform::DialogControlKind;
using I = SquareIds;
}  // namespace

CSquare::CSquare(SquareSettings* settings, int nyquist, QWidget* parent)
    : CGeneratorDialog(I::kDialog, "Squarewave Settings", I::kHelpContext, 270, 80,
                       {{K::Text, 0, "Frequency (Hz)", 14, 16, 120, 20},
                        {K::Edit, I::kFrequency, "", 140, 14, 110, 22},
                        {K::Text, 0, "Duty Cycle (%)", 14, 46, 120, 20},
                        {K::Edit, I::kDutyCycle, "", 140, 44, 110, 22}},
                       parent),
      m_pSettings(settings),
      m_Nyquist(nyquist) {}

void CSquare::OnInitDialog() { ShowForm(WaveformDialogForms::FillSquare(*m_pSettings)); }

// StoreSquare gets half the generator's rate along with the controls, and its outcome decides what
// FinishOK does.
void CSquare::OnOK() { FinishOK(WaveformDialogForms::StoreSquare(ReadForm(), m_Nyquist, *m_pSettings)); }
