#pragma once
// CTriangular: the "Triangular Signal Settings" dialog (TriangularIds::kDialog) on one channel's
// settings group: the frequency. OK stores the group when every check passes (WaveformDialogForms);
// Cancel stores nothing. GUI thread only.
#include "audio/CGeneratorDialog.h"
#include "audio/GeneratorSettings.h"

class CTriangular : public CGeneratorDialog {
public:
    // `settings` (not owned) is the group the dialog edits; `nyquist` the generator's rate / 2.
    CTriangular(TriangularSettings* settings, int nyquist, QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;

private:
    TriangularSettings* m_pSettings;
    int m_Nyquist;
};
