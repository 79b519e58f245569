/*
 * Lays out the choice between two standard tone pairs and a custom one, and passes the settings
 * between the caller's group and the controls. The forms code fills and checks the values, and the
 * base class runs the dialog.
 */
#include "audio/CIMDtones.h"

#include "audio/WaveformDialogForms.h"

namespace {
using K = platform::DialogControlKind;
using I = ImdIds;
}  // namespace

// The frequencies and ratios of the standard sets are plain labels with id 0, so they are shown
// but never read back; editing them changes only the display. The custom row alone has edits, with
// ":1" as a label after the ratio, so the user types just the first number.
CIMDtones::CIMDtones(ImdSettings* settings, int nyquist, QWidget* parent)
    : CGeneratorDialog(I::kDialog, "IMD Tone Settings", I::kHelpContext, 440, 124,
                       {{K::Text, 0, "Frequencies (Hz)", 180, 10, 140, 20},
                        {K::Text, 0, "Amplitude Ratio", 320, 10, 110, 20},
                        {K::RadioButton, I::kStandardSet1, "Standard Tone Set 1", 10, 46, 165, 20, true},
                        {K::Text, 0, "250", 186, 46, 60, 20},
                        {K::Text, 0, "8020", 256, 46, 60, 20},
                        {K::Text, 0, "4:1", 326, 46, 40, 20},
                        {K::RadioButton, I::kStandardSet2, "Standard Tone Set 2", 10, 72, 165, 20},
                        {K::Text, 0, "60", 186, 72, 60, 20},
                        {K::Text, 0, "7000", 256, 72, 60, 20},
                        {K::Text, 0, "4:1", 326, 72, 40, 20},
                        {K::RadioButton, I::kCustomSet, "Custom Tone Set", 10, 98, 165, 20},
                        {K::Edit, I::kLowFrequency, "", 180, 97, 64, 22},
                        {K::Edit, I::kHighFrequency, "", 250, 97, 64, 22},
                        {K::Edit, I::kRatio, "", 320, 97, 40, 22},
                        {K::Text, 0, ":1", 364, 98, 20, 20}},
                       parent),
      m_pSettings(settings),
      m_Nyquist(nyquist) {}

void CIMDtones::OnInitDialog() { ShowForm(WaveformDialogForms::FillImd(*m_pSettings)); }

void CIMDtones::OnOK() { FinishOK(WaveformDialogForms::StoreImd(ReadForm(), m_Nyquist, *m_pSettings)); }
