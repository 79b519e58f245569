/*
 * Shows a triangular wave's frequency from the caller's settings group and hands the edited
 * control back for checking and storing on OK.
 */
#include "audio/CTriangular.h"

#include "audio/WaveformDialogForms.h"

namespace {
using K = platform::DialogControlKind;
using I = TriangularIds;
}  // namespace

CTriangular::CTriangular(TriangularSettings* settings, int nyquist, QWidget* parent)
    : CGeneratorDialog(
          I::kDialog, "Triangular Signal Settings", I::kHelpContext, 270, 50,
          {{K::Text, 0, "Frequency (Hz)", 14, 16, 120, 20}, {K::Edit, I::kFrequency, "", 140, 14, 110, 22}}, parent),
      m_pSettings(settings),
      m_Nyquist(nyquist) {}

void CTriangular::OnInitDialog() { ShowForm(WaveformDialogForms::FillTriangular(*m_pSettings)); }

// StoreTriangular gets half the generator's rate with the control's text, and FinishOK acts on its
// outcome.
void CTriangular::OnOK() { FinishOK(WaveformDialogForms::StoreTriangular(ReadForm(), m_Nyquist, *m_pSettings)); }
