#pragma once
// CIMDtones: the "IMD Tone Settings" dialog (ImdIds::kDialog) on one channel's settings group: a
// standard tone set or a custom one. OK stores the group when every check passes
// (WaveformDialogForms); Cancel stores nothing. GUI thread only.
#include "audio/CGeneratorDialog.h"
#include "audio/GeneratorSettings.h"

class CIMDtones : public CGeneratorDialog {
public:
    // `settings` (not owned) is the group the dialog edits; `nyquist` the generator's rate / 2.
    CIMDtones(ImdSettings* settings, int nyquist, QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;

private:
    ImdSettings* m_pSettings;
    int m_Nyquist;
};
