// The Processing Settings sheet's launcher: the sheet edits copies, and only OK brings them
// back into the frame and applies them.
#include <QDialog>

#include "analysis/CalibrationRatio.h"
#include "app/CMainFrame.h"
#include "app/COptionsMain.h"
#include "app/DevicePageRules.h"
#include "app/ProcessingSettingsRules.h"
#include "audio/TDaqDevice.h"
#include "audio/TSoundInput.h"
#include "platform/ui/FrameWindow.h"
#include "wavedata/TWaveFile.h"

namespace {

// Copies the records by value, so later changes to the frame do not reach the copy. It is taken
// before the sheet opens and again after it closes.
ProcessingSettingsCopy CopyOfFrameSettings(const FrameRecords& f) {
    ProcessingSettingsCopy copy;
    copy.fft = f.m_FftSettings;
    for (int channel = 0; channel < 2; ++channel) {
        copy.scaling[channel] = f.m_Scaling[channel];
        copy.calibration[channel] = f.m_Calibration[channel];
    }
    copy.trigger = f.m_Trigger;
    copy.runControl = f.m_RunControl;
    copy.device = f.m_Device;
    return copy;
}

}  // namespace

void CMainFrame::ShowProcessingSettings(int startPage) {
    // No acquisition tick may run against records that are being written back.
    if (m_Run.m_bRunning) OnStop();
    if (m_Run.m_bPlaybackRunning) StopPlayback();

    const ProcessingSettingsCopy original = CopyOfFrameSettings(*this);
    // The sheet writes into this copy through a pointer, while the original stays as it was for
    // the comparison that decides about the right channel's views.
    ProcessingSettingsCopy edited = original;
    bool accepted = false;
    {
        COptionsMain sheet(MainWindow(), m_OperatingMode, m_pWaveFile != nullptr, &edited, m_pDaqDevice, m_DataRoot,
                           startPage);
        // The calibration pages measure through the frame and the file choices of the pages
        // start in, and update, the frame's last-browsed folders.
        sheet.m_CalibrationLeft.SetFrame(this);
        sheet.m_CalibrationRight.SetFrame(this);
        sheet.m_ScalingLeft.SetBrowsedFolders(&m_WorkingDataPaths);
        sheet.m_ScalingRight.SetBrowsedFolders(&m_WorkingDataPaths);
        accepted = sheet.DoModal() == QDialog::Accepted;
    }
    // Cancelling drops the edited copy, but a run or playback stopped above is not started again.
    if (!accepted) return;

    // Both comparisons must come before the records are overwritten, or they would find no
    // difference. They use the frame as it is now, not the copy taken at the start, because the
    // calibration pages work through the frame while the sheet is open.
    if (ProcessingSettingsDiffer(edited, CopyOfFrameSettings(*this))) ToolbarClearConfigurationName();
    const bool calibrationChanged = !SameCalibrationPair(edited.calibration, m_Calibration);

    m_FftSettings = edited.fft;
    for (int channel = 0; channel < 2; ++channel) {
        m_Scaling[channel] = edited.scaling[channel];
        m_Calibration[channel] = edited.calibration[channel];
    }
    m_Trigger = edited.trigger;
    m_RunControl = edited.runControl;
    m_Device.DaqInput = edited.device.DaqInput;
    m_Device.DAQ_PowerDownFlag = edited.device.DAQ_PowerDownFlag;

    // Asked once and kept, because the answer is needed again when the module is configured near
    // the end.
    const bool inputIsModule = m_SoundPorts.InputIsDaqDevice();
    if (inputIsModule) {
        int fileGain = 0;
        if (m_pWaveFile) {
            CalibrationSettings stored{};
            m_pWaveFile->GetChannelCalibration(&stored, 0);
            // The file's gain comes from its first channel's voltage range; without a file it
            // stays 0, and ChooseDaqRange is told that there is none.
            fileGain = DaqVoltageRangeToGainCode(stored.DAQVoltageRange);
        }
        const DaqRangeChoice choice =
            ChooseDaqRange(m_Device.DaqInput.DAQ_InputGain, m_pWaveFile != nullptr, fileGain, m_OperatingMode);
        m_Device.DaqInput.DAQ_InputGain = choice.gain;
        // One gain serves both channels, so both calibrations receive the same voltage range.
        if (choice.setRanges)
            for (CalibrationSettings& calibration : m_Calibration)
                calibration.DAQVoltageRange = DaqGainCodeToVoltageRange(choice.gain);
    }

    // The flag was set from the sheet's own edits, so a voltage range changed only by the gain
    // choice above does not cause the file's calibration to be rewritten.
    if (m_pWaveFile && calibrationChanged && m_FileIo.IncludeCalibrationData) {
        m_pWaveFile->SetChannelScales(m_Calibration[0].CalRatio, m_Calibration[1].CalRatio);
        m_pWaveFile->SetChannelCalibrations(m_Calibration[0], m_Calibration[1]);
    }

    // Without independent settings the left channel's values replace whatever was entered for the
    // right. This comes before the ratios, so that the right one is computed from the copied
    // values.
    if (!m_FftSettings.IndependentScalingAndCalibration)
        CopyLeftChannelToRight(m_FftSettings, m_Scaling, m_Calibration);
    ComputeCalibrationRatio(m_Calibration[0], -1);
    ComputeCalibrationRatio(m_Calibration[1], -1);

    m_Device.InputDeviceIndex = edited.device.InputDeviceIndex;
    m_Device.OutputDeviceIndex = edited.device.OutputDeviceIndex;
    m_Device.SoundCardDriverMode = edited.device.SoundCardDriverMode;
    m_Device.EnableInputMonitor = edited.device.EnableInputMonitor;

    // Right-hand views are opened only if the FFT settings changed in the sheet, and only for
    // kinds already open on the left: with a left spectrum and a left phase plot, just those two
    // gain a partner.
    const uint16_t processing = m_FftSettings.ChannelProcessing;
    if (m_FftSettings.IndependentScalingAndCalibration && !(m_FftSettings == original.fft) &&
        (processing == 1 || processing == 2)) {
        // The right channel's views join the left ones that are open.
        if (m_Views.m_pSpectraPlot[0]) OpenSpectrumView(1);
        if (m_Views.m_pPhasePlot[0]) OpenPhaseView(1);
        if (m_Views.m_pSpectrogram[0]) OpenSpectrogramView(1);
        if (m_Views.m_pSurfacePlot[0]) OpenSurfaceView(1);
        UpdateTitle();
    }

    if (inputIsModule && m_pDaqDevice) {
        // Written even when unchanged: the module may have been changed by the page's test.
        m_pDaqDevice->ForgetCachedInputSettings();
        m_pDaqDevice->WriteInputConfig(ModuleInputConfig(m_Device.DaqInput, m_Device.DAQ_PowerDownFlag),
                                       m_Device.InputDeviceIndex, m_Device.OutputDeviceIndex,
                                       m_Device.SoundCardDriverMode == kDriverCallback ? 1 : 0);
    }

    // Runs after the views above have been opened and all records written back, so it judges by
    // the new settings.
    CloseViewsOfUnusedChannel();
    ApplySettings();
}

void CMainFrame::OnProcessingSettings() { ShowProcessingSettings(kPageLastShown); }
void CMainFrame::OnTriggeringSettings() { ShowProcessingSettings(kPageTriggering); }
void CMainFrame::OnCalibrationSettings() { ShowProcessingSettings(kPageCalibration); }
