#pragma once
// CTriggeringDlg: the "Triggering" page of the Processing Settings sheet. It edits the sheet's
// copy of TriggerSettings and shows the threshold in the units of the calibration that the same
// sheet is editing. GUI thread only.
#include <cstdint>
#include <string>

#include "platform/ui/PropertyPage.h"
#include "wavedata/CalibrationSettings.h"
#include "wavedata/TriggerSettings.h"

class CTriggeringDlg : public platform::PropertyPage {
public:
    // `trigger` and `calibration` (left, right) are the sheet's copies, not owned.
    CTriggeringDlg(int16_t operatingMode, TriggerSettings* trigger, CalibrationSettings* calibration,
                   QWidget* parent = nullptr);

    void OnInitDialog() override;
    // Refills the controls: a calibration change on another page shows at once.
    void OnSetActive() override;
    // SaveControls, unless the sheet is setting up its pages.
    bool OnKillActive() override;
    void FillControls();
    // The controls into the copy; false, after telling the user, when a value is not allowed.
    bool SaveControls();
    // The Defaults button while this page is active: the record back to its defaults (the
    // prompt and generator-start flags kept), then the controls refilled.
    void ResetToDefaults();
    // The unit of the threshold for a trigger channel (2: the digital line), as the label
    // beside the threshold box shows it.
    std::string GetThresholdUnitsText(int channel) const;

private:
    int16_t m_OperatingMode;
    TriggerSettings* m_pTrigger;
    CalibrationSettings* m_pCalibration;

    void BuildControls();
    // Enables the controls for the "Enable Triggering" box and the chosen channel.
    void UpdateEnables();
    void OnDelayUnitsClick();
    // Shows the threshold and its unit for the newly chosen channel; enables stay.
    void OnTriggerChannelChange();
};
