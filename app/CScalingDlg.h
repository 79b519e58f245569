#pragma once
// CScalingDlg: a "Scaling" page of the Processing Settings sheet (left, or right when the
// channels are scaled independently). It edits one channel of the sheet's two ScalingSettings;
// its microphone-compensation file boxes show both channels' files. GUI thread only.
#include <cstdint>
#include <string>

#include "analysis/ScalingSettings.h"
#include "app/DataPaths.h"
#include "platform/ui/PropertyPage.h"

class CScalingDlg : public platform::PropertyPage {
public:
    // `scaling` (left, right; not owned) is the sheet's copy; `channel` 0 or 1; `independent`:
    // the channels are scaled independently.
    CScalingDlg(int16_t operatingMode, ScalingSettings* scaling, int channel, bool independent,
                QWidget* parent = nullptr);

    void OnInitDialog() override;
    // SaveControls, unless the sheet is setting up its pages.
    bool OnKillActive() override;
    // Takes the channel and the independence, enables the file controls to match, and refills.
    void SetChannel(int channel, bool independent);
    void FillControls();
    // The controls into the copy; false, after telling the user, when a value is not allowed.
    bool SaveControls();
    // The Defaults button while this page is active: the page's channel back to its defaults.
    void ResetToDefaults();
    // The frame's last-browsed folders (not owned; null: the file dialogs start in no folder),
    // whose mic entry the "Select..." buttons start in and update.
    void SetBrowsedFolders(DataPaths* browsed);

private:
    int16_t m_OperatingMode;
    ScalingSettings* m_pScaling;
    int m_Channel;
    bool m_bIndependent;
    DataPaths* m_pBrowsed = nullptr;
    // The file names the boxes were last filled with (left, right).
    std::string m_ShownFileNames[2];

    void BuildControls();
    void OnEnablePsd();
    void OnEnableCompensation();
    void OnSelectMicFileLeft();
    void OnSelectMicFileRight();
    // Browses for a .mic file and puts the chosen name in the file box.
    void SelectMicFile(int fileBoxId);
};
