#pragma once
// CPulse: the "Pulse Settings" dialog (PulseIds::kDialog) on one channel's settings group: the
// pulse width, the repetition interval and the single shot. OK stores the group when every check
// passes (WaveformDialogForms); Cancel stores nothing. GUI thread only.
#include "audio/CGeneratorDialog.h"
#include "audio/GeneratorSettings.h"

class CPulse : public CGeneratorDialog {
public:
    // `settings` (not owned) is the group the dialog edits; `nyquist` the generator's rate / 2.
    CPulse(PulseSettings* settings, int nyquist, QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;

private:
    PulseSettings* m_pSettings;
    int m_Nyquist;
};
