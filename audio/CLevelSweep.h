#pragma once
// CLevelSweep: the "Level Sweep Settings" dialog (LevelSweepIds::kDialog) on one channel's settings
// group: the start and stop levels, the tone frequency and the sweep time. OK stores the group when
// every check passes (WaveformDialogForms); Cancel stores nothing. GUI thread only.
#include "audio/CGeneratorDialog.h"
#include "audio/GeneratorSettings.h"

class CLevelSweep : public CGeneratorDialog {
public:
    // `settings` (not owned) is the group the dialog edits; `nyquist` the generator's rate / 2.
    CLevelSweep(LevelSweepSettings* settings, int nyquist, QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;

private:
    LevelSweepSettings* m_pSettings;
    int m_Nyquist;
};
