/*
 * Lays out the frequency step form, fills its octave list and passes the settings between the
 * caller's group and the controls. The constructor must have filled the list before OnInitDialog
 * shows the stored values in it.
 */
#include "audio/CFreqStep.h"

#include <string>
#include <utility>
#include <vector>

#include "audio/WaveformDialogForms.h"

namespace {
using K = platform::DialogControlKind;
using I = FreqStepIds;
}  // namespace

// The Nyquist frequency is copied once, so a rate change while the dialog exists does not reach
// its checks. Position numbers are pixels in the 320 x 330 client area, above the button row.
CFreqStep::CFreqStep(FreqStepSettings* settings, int nyquist, QWidget* parent)
    : CGeneratorDialog(I::kDialog, "Frequency Step Settings", I::kHelpContext, 320, 330,
                       {{K::GroupBox, 0, "Frequency Span", 10, 8, 300, 86},
                        {K::Text, 0, "Start Frequency (Hz)", 24, 32, 170, 20},
                        {K::Edit, I::kStartFrequency, "", 200, 30, 90, 22},
                        {K::Text, 0, "Stop Frequency (Hz)", 24, 62, 170, 20},
                        {K::Edit, I::kStopFrequency, "", 200, 60, 90, 22},
                        {K::GroupBox, 0, "Step Size", 10, 100, 300, 86},
                        {K::RadioButton, I::kLinear, "Linear", 24, 126, 100, 20, true},
                        {K::Edit, I::kStepSize, "", 140, 124, 110, 22},
                        {K::RadioButton, I::kOctave, "Octave", 24, 156, 100, 20},
                        {K::DropList, I::kOctaveList, "", 140, 154, 130, 24},
                        {K::GroupBox, 0, "Sweep Control", 10, 192, 300, 130},
                        {K::RadioButton, I::kJumpBack, "Jump back to start frequency", 24, 216, 270, 20, true},
                        {K::RadioButton, I::kStepBack, "Step back to start frequency", 24, 240, 270, 20},
                        {K::CheckBox, I::kSinglePass, "Stop after a single pass", 24, 264, 270, 20},
                        {K::Text, 0, "Dwell time per step (msec)", 24, 292, 170, 20},
                        {K::Edit, I::kDwellTime, "", 200, 290, 90, 22}},
                       parent),
      m_pSettings(settings),
      m_Nyquist(nyquist) {
    // Each list item pairs its label with the step count itself: a count of 3 would read "1/3
    // Octave" and carry 3. The counts come from the same table as the forms code, so a new step
    // size belongs there and not here.
    std::vector<std::pair<std::string, int>> octaves;
    for (int steps : WaveformDialogForms::kOctaveSteps)
        octaves.push_back({"1/" + std::to_string(steps) + " Octave", steps});
    platform::FillDropList(*this, I::kOctaveList, octaves);
}

void CFreqStep::OnInitDialog() { ShowForm(WaveformDialogForms::FillFreqStep(*m_pSettings)); }

// The form is read afresh at each click, so after a refused entry the user can correct it and
// press OK again.
void CFreqStep::OnOK() { FinishOK(WaveformDialogForms::StoreFreqStep(ReadForm(), m_Nyquist, *m_pSettings)); }
