/*
 * Lays out the level sweep form and passes the settings between the caller's group and the
 * controls. The base class calls OnInitDialog before showing the dialog and OnOK on a click.
 */
#include "audio/CLevelSweep.h"

#include "audio/WaveformDialogForms.h"

namespace {
using K = platform::DialogControlKind;
using I = LevelSweepIds;
}  // namespace

// The base constructor builds the controls before m_pSettings is set, so values can be loaded only
// later, in OnInitDialog.
CLevelSweep::CLevelSweep(LevelSweepSettings* settings, int nyquist, QWidget* parent)
    : CGeneratorDialog(I::kDialog, "Level Sweep Settings", I::kHelpContext, 320, 222,
                       {{K::GroupBox, 0, "Sweep Limits", 10, 8, 300, 86},
                        {K::Text, 0, "Start level (dB)", 24, 32, 160, 20},
                        {K::Edit, I::kStartLevel, "", 200, 30, 90, 22},
                        {K::Text, 0, "Stop level (dB)", 24, 62, 160, 20},
                        {K::Edit, I::kStopLevel, "", 200, 60, 90, 22},
                        {K::GroupBox, 0, "Frequency", 10, 100, 300, 54},
                        {K::Text, 0, "Signal Frequency (Hz)", 24, 124, 170, 20},
                        {K::Edit, I::kFrequency, "", 200, 122, 90, 22},
                        {K::GroupBox, 0, "Sweep Time", 10, 160, 300, 54},
                        {K::Text, 0, "Sweep Time (msec)", 24, 184, 160, 20},
                        {K::Edit, I::kTime, "", 200, 182, 90, 22}},
                       parent),
      m_pSettings(settings),
      m_Nyquist(nyquist) {}

void CLevelSweep::OnInitDialog() { ShowForm(WaveformDialogForms::FillLevelSweep(*m_pSettings)); }

// The store writes to the caller's group directly, so there is no separate step to apply the
// values after the dialog closes.
void CLevelSweep::OnOK() { FinishOK(WaveformDialogForms::StoreLevelSweep(ReadForm(), m_Nyquist, *m_pSettings)); }
