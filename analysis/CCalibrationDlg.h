#pragma once
// CCalibrationDlg: a "Calibration" page of the Processing Settings sheet (left, or right when
// the channels are calibrated independently). It edits the sheet's two CalibrationSettings and
// reads the sheet's copies of the FFT settings (the wave format of a live measurement) and of
// the device choice. GUI thread only.
#include <cstdint>

#include "analysis/CalibrationPageModel.h"
#include "analysis/FftSettings.h"
#include "platform/ui/PropertyPage.h"
#include "wavedata/CalibrationSettings.h"

class AnalyzerCommands;
struct DeviceSettings;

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

    // The analyzer (not owned) that records a live reference signal, keeps the last-browsed
    // folders and the calibration the Custom unit's labels come from. Without one the page edits
    // and checks all the same, its file dialogs start in no particular folder, and a live
    // measurement records nothing. The page keeps a copy of the analyzer's calibration as it is
    // now (the sheet changes it only after it closes).
    void SetFrame(AnalyzerCommands* frame);

private:
    // The controls' state into the model before a rule runs, and the model onto the controls
    // after it.
    void ReadControls();
    void ShowModel();
    void DetectSensor();
    void ConnectHandlers();
    // Runs a rule of the model between ReadControls and ShowModel.
    template <class Rule>
    void Run(Rule rule);

    void OnEnableCalibration();
    void OnMethodChanged();
    void OnUnitsChanged();
    void OnLabelChoiceChanged();
    void OnMeasureReferenceSignal();
    void OnMeasureFromWaveFile();
    void OnReadDeviceCalibration();
    void OnLoadCalibration();
    void OnSaveCalibration();
    void EnableMeasureButtons(bool enabled);

    int16_t m_OperatingMode;
    CalibrationSettings* m_pCalibration;
    int m_Channel;
    bool m_bIndependent;
    FftSettings* m_pFftSettings;
    DeviceSettings* m_pDevice;
    AnalyzerCommands* m_pFrame = nullptr;
    CalibrationSettings m_FrameCalibration[2] = {};
    CalibrationPageModel m_Model;
    bool m_bShowing = false;  // the model is being shown: the controls' signals are not the user's
};
