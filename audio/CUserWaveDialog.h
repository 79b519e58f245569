#pragma once
// CUserWaveDialog: the "User Defined Signal" dialog (UserWaveIds::kDialog) on one channel's
// user-defined group: the wave file that is the signal and whether it repeats. "Pick..." chooses
// the file in an open-file dialog and stores its name in the group at once, so a later Cancel
// keeps it; OK stores the edit's text and the repeat box without checks. GUI thread only.
#include <string>

#include "audio/CGeneratorDialog.h"
#include "audio/GeneratorSettings.h"

class CUserWaveDialog : public CGeneratorDialog {
public:
    // `settings` (not owned) is the group the dialog edits; the file dialog starts in
    // `waveFolder`.
    CUserWaveDialog(UserDefinedSettings* settings, std::string waveFolder, QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;
    void OnPick();

private:
    UserDefinedSettings* m_pSettings;
    std::string m_WaveFolder;
};
