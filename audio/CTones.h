#pragma once
// CTones: the "Tone Settings" dialog (TonesIds::kDialog) of the multiple-tones waveform: ten
// tones (enabled, frequency, relative level, phase) and the dithering flag of a copy of one
// channel's MultitoneSettings, which the caller takes on OK. "&Load..." reads a multitone file
// into the copy (its values are checked only at OK), "&Save..." checks the controls and writes
// them to one, "Defaults" restores the default tones. The file dialogs start in, and remember,
// the last-browsed configuration folder. GUI thread only.
#include "app/DataPaths.h"
#include "audio/CGeneratorDialog.h"
#include "audio/GeneratorSettings.h"

class CTones : public CGeneratorDialog {
public:
    // `tones` (not owned) is the copy the dialog edits; `nyquist` the generator's rate / 2;
    // `workingPaths` (not owned) holds the last-browsed folders.
    CTones(MultitoneSettings* tones, int nyquist, DataPaths* workingPaths, QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;
    void OnLoad();
    void OnSave();
    void OnDefaults();

private:
    // The controls into the copy when they pass; false (the message shown) when they do not.
    bool Validate();

    MultitoneSettings* m_pTones;
    int m_Nyquist;
    DataPaths* m_pWorkingPaths;
};
