#pragma once
// CFreqStep: the "Frequency Step Settings" dialog (FreqStepIds::kDialog) on one channel's settings
// group: the frequency span, linear or octave steps, the return and the single pass, and the dwell
// time. OK stores the group when every check passes (WaveformDialogForms); Cancel stores nothing.
// GUI thread only.
#include "audio/CGeneratorDialog.h"
#include "audio/GeneratorSettings.h"

class CFreqStep : public CGeneratorDialog {
public:
    // `settings` (not owned) is the group the dialog edits; `nyquist` the generator's rate / 2.
    CFreqStep(FreqStepSettings* settings, int nyquist, QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;

private:
    FreqStepSettings* m_pSettings;
    int m_Nyquist;
};
