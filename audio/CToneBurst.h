#pragma once
// CToneBurst: the "Tone Burst Settings" dialog (ToneBurstIds::kDialog) on one channel's settings
// group: the tone frequency and the burst and cycle times. OK stores the group when every check
// passes (WaveformDialogForms); Cancel stores nothing. GUI thread only.
#include "audio/CGeneratorDialog.h"
#include "audio/GeneratorSettings.h"

class CToneBurst : public CGeneratorDialog {
public:
    // `settings` (not owned) is the group the dialog edits; `nyquist` the generator's rate / 2.
    CToneBurst(ToneBurstSettings* settings, int nyquist, QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;

private:
    ToneBurstSettings* m_pSettings;
    int m_Nyquist;
};
