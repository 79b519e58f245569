/*
 * Shows one channel's sawtooth settings as a form built from a table of controls: OnInitDialog
 * fills it from the group, and OnOK passes the entries to StoreSawtooth, whose result decides how
 * FinishOK ends.
 */
#include "audio/CSawtooth.h"

#include "audio/WaveformDialogForms.h"

namespace {
using K = platform::DialogControlKind;
using I = SawtoothIds;
}  // namespace

CSawtooth::CSawtooth(SawtoothSettings* settings, int nyquist, QWidget* parent)
    : CGeneratorDialog(I::kDialog, "Sawtooth Settings", I::kHelpContext, 280, 84,
                       {{K::Text, 0, "Frequency (Hz)", 14, 16, 120, 20},
                        {K::Edit, I::kFrequency, "", 140, 14, 100, 22},
                        {K::Text, 0, "Slope:", 14, 50, 60, 20},
                        {K::RadioButton, I::kPositive, "Positive", 80, 50, 90, 20, true},
                        {K::RadioButton, I::kNegative, "Negative", 175, 50, 95, 20}},
                       parent),
      m_pSettings(settings),
      m_Nyquist(nyquist) {}

void CSawtooth::OnInitDialog() { ShowForm(WaveformDialogForms::FillSawtooth(*m_pSettings)); }

// The Nyquist frequency goes along with the entries, as it does for the pulse.
void CSawtooth::OnOK() { FinishOK(WaveformDialogForms::StoreSawtooth(ReadForm(), m_Nyquist, *m_pSettings)); }
