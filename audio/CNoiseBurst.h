#pragma once
// CNoiseBurst: the "Noise Burst Settings" dialog (NoiseBurstIds::kDialog) on one channel's settings
// group: the noise type and the burst and cycle times. OK stores the group when every check passes
// (WaveformDialogForms); Cancel stores nothing. GUI thread only.
#include "audio/CGeneratorDialog.h"
#include "audio/GeneratorSettings.h"

class CNoiseBurst : public CGeneratorDialog {
public:
    // `settings` (not owned) is the group the dialog edits.
    CNoiseBurst(NoiseBurstSettings* settings, QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;

private:
    NoiseBurstSettings* m_pSettings;
};
