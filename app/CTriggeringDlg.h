#pragma once
// CTriggeringDlg: the "Triggering" page of the Processing Settings sheet. It edits the sheet's
// copy of TriggerSettings and shows the threshold in the units of the calibration that the same
// sheet is editing. GUI thread only.
#include <cstdint>

#include "app/TriggerSettings.h"
#include "platform/ui/PropertyPage.h"
#include "wavedata/CalibrationSettings.h"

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

private:
    int16_t m_OperatingMode;
    TriggerSettings* m_pTrigger;
    CalibrationSettings* m_pCalibration;
};
