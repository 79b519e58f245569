/*
 * Lays out the noise burst form and passes the settings between the caller's group and the
 * controls, with the base class running the dialog.
 */
#include "audio/CNoiseBurst.h"

#include "audio/WaveformDialogForms.h"

namespace {
using K = platform::DialogControlKind;
using I = NoiseBurstIds;
}  // namespace

// There is no Nyquist argument, as the form has no frequency to check against it. The 162 pixels
// exclude the button row, which makes the dialog 198 tall.
CNoiseBurst::CNoiseBurst(NoiseBurstSettings* settings, QWidget* parent)
    : CGeneratorDialog(I::kDialog, "Noise Burst Settings", I::kHelpContext, 300, 162,
                       {{K::GroupBox, 0, "Noise Type", 10, 8, 280, 52},
                        {K::RadioButton, I::kWhiteNoise, "White Noise", 24, 30, 120, 20, true},
                        {K::RadioButton, I::kPinkNoise, "Pink Noise", 150, 30, 120, 20},
                        {K::GroupBox, 0, "Static", 10, 68, 280, 86},
                        {K::Text, 0, "Burst Time (msec)", 24, 92, 150, 20},
                        {K::Edit, I::kBurstTime, "", 180, 90, 90, 22},
                        {K::Text, 0, "Cycle Time (msec)", 24, 122, 150, 20},
                        {K::Edit, I::kCycleTime, "", 180, 120, 90, 22}},
                       parent),
      m_pSettings(settings) {}

void CNoiseBurst::OnInitDialog() { ShowForm(WaveformDialogForms::FillNoiseBurst(*m_pSettings)); }

// On a refused entry the typed values stay in the controls, because nothing reloads the form.
void CNoiseBurst::OnOK() { FinishOK(WaveformDialogForms::StoreNoiseBurst(ReadForm(), *m_pSettings)); }
