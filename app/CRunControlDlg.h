#pragma once
// CRunControlDlg: the "Run Control" page of the Processing Settings sheet. It edits the sheet's
// copy of RunControlSettings; some controls apply in Post Process mode only. GUI thread only.
#include <cstdint>

#include "app/RunControlSettings.h"
#include "platform/ui/PropertyPage.h"

class CRunControlDlg : public platform::PropertyPage {
public:
    // `runControl` (not owned) is the sheet's copy; `operatingMode` the frame's mode.
    CRunControlDlg(int16_t operatingMode, RunControlSettings* runControl, QWidget* parent = nullptr);

    void OnInitDialog() override;
    // SaveControls, unless the sheet is setting up its pages.
    bool OnKillActive() override;
    // The copy into the controls.
    void FillControls();
    // The controls into the copy; false, after telling the user, when a value is not allowed.
    bool SaveControls();
    // The Defaults button while this page is active: the record back to its defaults, then the
    // controls refilled.
    void ResetToDefaults();

private:
    int16_t m_OperatingMode;
    RunControlSettings* m_pRunControl;

    void BuildControls();
    // In Post Process mode the interval box follows "Specific Interval".
    void OnUpdateIntervalClick();
};
