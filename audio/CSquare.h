#pragma once
// CSquare: the "Squarewave Settings" dialog (SquareIds::kDialog) on one channel's settings group:
// the frequency and the duty cycle. OK stores the group when every check passes
// (WaveformDialogForms); Cancel stores nothing. GUI thread only.
#include "audio/CGeneratorDialog.h"
#include "audio/GeneratorSettings.h"

class CSquare : public CGeneratorDialog {
public:
    // `settings` (not owned) is the group the dialog edits; `nyquist` the generator's rate / 2.
    CSquare(SquareSettings* settings, int nyquist, QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;

private:
    SquareSettings* m_pSettings;
    int m_Nyquist;
};
