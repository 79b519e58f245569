/*
 * Shows a tone burst's frequency, burst time and cycle time from the caller's settings group and
 * hands the edited controls back for checking and storing on OK.
 */
#include "audio/CToneBurst.h"

#include "audio/WaveformDialogForms.h"

namespace {
using K = platform::DialogControlKind;
using I = ToneBurstIds;
}  // namespace

// The three edits carry ids, by which the form is filled and read; the group box and labels have
// id 0.
CToneBurst::CToneBurst(ToneBurstSettings* settings, int nyquist, QWidget* parent)
    : CGeneratorDialog(I::kDialog, "Tone Burst Settings", I::kHelpContext, 300, 134,
                       {{K::GroupBox, 0, "Settings", 10, 8, 280, 118},
                        {K::Text, 0, "Tone Frequency (Hz)", 24, 32, 150, 20},
                        {K::Edit, I::kFrequency, "", 180, 30, 90, 22},
                        {K::Text, 0, "Burst Time (msec)", 24, 62, 150, 20},
                        {K::Edit, I::kBurstTime, "", 180, 60, 90, 22},
                        {K::Text, 0, "Cycle Time (msec)", 24, 92, 150, 20},
                        {K::Edit, I::kCycleTime, "", 180, 90, 90, 22}},
                       parent),
      m_pSettings(settings),
      m_Nyquist(nyquist) {}

void CToneBurst::OnInitDialog() { ShowForm(WaveformDialogForms::FillToneBurst(*m_pSettings)); }

// The group is written inside StoreToneBurst, before FinishOK runs.
void CToneBurst::OnOK() { FinishOK(WaveformDialogForms::StoreToneBurst(ReadForm(), m_Nyquist, *m_pSettings)); }
