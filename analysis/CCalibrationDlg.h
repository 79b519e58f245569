#pragma once
// CCalibrationDlg: a "Calibration" page of the Processing Settings sheet (left, or right when
// the channels are calibrated independently). It edits the sheet's two CalibrationSettings and
// reads the sheet's copies of the FFT settings (the wave format of a live measurement) and of
// the device choice. GUI thread only.
#include <cstdint>

#include "analysis/FftSettings.h"
#include "app/DeviceSettings.h"
#include "platform/ui/PropertyPage.h"
#include "wavedata/CalibrationSettings.h"

class CCalibrationDlg : public platform::PropertyPage {
public:
    // `calibration` (left, right), `fft` and `device` are the sheet's copies, not owned;
    // `channel` 0 or 1; `independent`: the page edits one channel only.
    CCalibrationDlg(int16_t operatingMode, CalibrationSettings* calibration, int channel, bool independent,
                    FftSettings* fft, DeviceSettings* device, QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnSetActive() override;
    // ValidateAndApply, unless the sheet is setting up its pages.
    bool OnKillActive() override;
    // Called when independent calibration is switched on or off.
    void SetChannel(int channel, bool independent);
    // The controls into the copies; false, after telling the user, when a value is not allowed.
    bool ValidateAndApply();
    // The Defaults button while this page is active.
    void ResetToDefaults();

private:
    int16_t m_OperatingMode;
    CalibrationSettings* m_pCalibration;
    int m_Channel;
    bool m_bIndependent;
    FftSettings* m_pFftSettings;
    DeviceSettings* m_pDevice;
};
