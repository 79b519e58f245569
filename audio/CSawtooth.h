#pragma once
// CSawtooth: the "Sawtooth Settings" dialog (SawtoothIds::kDialog) on one channel's settings group:
// the frequency and the slope. OK stores the group when every check passes (WaveformDialogForms);
// Cancel stores nothing. GUI thread only.
#include "audio/CGeneratorDialog.h"
#include "audio/GeneratorSettings.h"

class CSawtooth : public CGeneratorDialog {
public:
    // `settings` (not owned) is the group the dialog edits; `nyquist` the generator's rate / 2.
    CSawtooth(SawtoothSettings* settings, int nyquist, QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;

private:
    SawtoothSettings* m_pSettings;
    int m_Nyquist;
};
