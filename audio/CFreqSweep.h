#pragma once
// CFreqSweep: the "Frequency Sweep Settings" dialog (FreqSweepIds::kDialog) on one channel's
// settings group: the frequency span, the sweep law, the return and the single sweep, and the sweep
// time. OK stores the group when every check passes (WaveformDialogForms); Cancel stores nothing.
// GUI thread only.
#include "audio/CGeneratorDialog.h"
#include "audio/GeneratorSettings.h"

class CFreqSweep : public CGeneratorDialog {
public:
    // `settings` (not owned) is the group the dialog edits; `nyquist` the generator's rate / 2.
    CFreqSweep(FreqSweepSettings* settings, int nyquist, QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;

private:
    FreqSweepSettings* m_pSettings;
    int m_Nyquist;
};
