#pragma once
// CDTMF: the "DTMF Signal settings" dialog (DtmfIds::kDialog) on one channel's settings group: the
// key string, the pulse width and spacing, the twist and the repeat. OK stores the group when every
// check passes (WaveformDialogForms); Cancel stores nothing. GUI thread only.
#include "audio/CGeneratorDialog.h"
#include "audio/GeneratorSettings.h"

class CDTMF : public CGeneratorDialog {
public:
    // `settings` (not owned) is the group the dialog edits.
    CDTMF(DtmfSettings* settings, QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;

private:
    DtmfSettings* m_pSettings;
};
