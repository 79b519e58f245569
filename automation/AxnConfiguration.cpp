// The automation object's configuration files, calibration (files, measuring, switching, the
// 0 dBr reference) and data logging.
#include <cmath>

#include "analysis/CalibrationFile.h"
#include "analysis/CalibrationMeasurement.h"
#include "analysis/CalibrationRatio.h"
#include "analysis/TSpectralData.h"
#include "app/CMainFrame.h"
#include "automation/AxnMethodSteps.h"
#include "automation/TQuorviaAxnClass.h"
#include "platform/core/FixedText.h"
#include "wavedata/TWaveData.h"
#include "wavedata/TWaveFile.h"

using namespace quorvia_kv;

namespace {

bool IsChannel(int32_t channel) { return channel == 0 || channel == 1; }

// The chain built again, the wave handed to the time series again, the views and the utility
// windows refreshed.
void Refresh(CMainFrame& frame) {
    frame.SetupProcessingChain();
    frame.AttachWaveDataToTimeSeries();
    frame.ResetAndRefreshViews();
    frame.RefreshUtilityWindows();
}

HRESULT SetCalibrationEnabled(CMainFrame* frame, int32_t channel, bool enabled) {
    if (!frame) return E_FAIL;
    if (!IsChannel(channel)) return E_INVALIDARG;
    // The record is packed: its field is read and written by value, never through a reference.
    CalibrationSettings& calibration = frame->m_Calibration[channel];
    if ((calibration.IsEnabled != 0) == enabled) return S_OK;
    calibration.IsEnabled = enabled ? 1 : 0;
    Refresh(*frame);
    return S_OK;
}

HRESULT SetDataLogging(CMainFrame* frame, bool enabled) {
    if (!frame) return E_FAIL;
    uint8_t& flag = frame->m_DataLogSettings.Enable;
    if ((flag != 0) == enabled) return S_OK;
    flag = enabled ? 1 : 0;
    if (enabled)
        frame->StartDataLogging();
    else
        frame->StopDataLogging();
    frame->RefreshSecondaryToolbar();
    return S_OK;
}

}  // namespace

HRESULT TQuorviaAxnClass::LoadConfig(const char* fileName) {
    if (!m_pFrame) return E_FAIL;
    if (!fileName || AxnNameTooShort(fileName)) return E_INVALIDARG;
    const std::optional<std::string> path = AxnFileName(*m_pFrame, fileName, kConfigFolder);
    if (!path || !AxnFileOpens(*path)) return E_INVALIDARG;
    m_pFrame->LoadConfiguration(*path);
    return S_OK;
}

HRESULT TQuorviaAxnClass::SaveConfig(const char* fileName) {
    if (!m_pFrame) return E_FAIL;
    if (!fileName) return E_INVALIDARG;
    const HRESULT named = AxnNameTooShort(fileName) ? E_INVALIDARG : S_OK;
    const std::optional<std::string> path = AxnFileName(*m_pFrame, fileName, kConfigFolder);
    if (!path) return E_INVALIDARG;
    m_pFrame->SaveConfiguration(*path);
    return named;
}

HRESULT TQuorviaAxnClass::EnableDataLogging() { return SetDataLogging(m_pFrame, true); }

HRESULT TQuorviaAxnClass::DisableDataLogging() { return SetDataLogging(m_pFrame, false); }

HRESULT TQuorviaAxnClass::LoadCalibration(int32_t channel, const char* fileName) {
    if (!m_pFrame) return E_FAIL;
    if (!IsChannel(channel) || !fileName || AxnNameTooShort(fileName)) return E_INVALIDARG;
    CMainFrame& frame = *m_pFrame;
    const std::optional<std::string> path = AxnFileName(frame, fileName, kCalibrationFolder);
    if (!path || !AxnFileOpens(*path)) return E_INVALIDARG;
    CalibrationSettings* left = channel == 0 ? &frame.m_Calibration[0] : nullptr;
    CalibrationSettings* right = channel == 1 ? &frame.m_Calibration[1] : nullptr;
    if (!LoadCalibrationFile(path->c_str(), left, right, true)) return E_FAIL;
    if (frame.m_pWaveFile && frame.m_FileIo.IncludeCalibrationData)
        frame.m_pWaveFile->SetChannelCalibrations(frame.m_Calibration[0], frame.m_Calibration[1]);
    Refresh(frame);
    return S_OK;
}

HRESULT TQuorviaAxnClass::SaveCalibration(int32_t channel, const char* fileName) {
    if (!m_pFrame) return E_FAIL;
    if (!IsChannel(channel) || !fileName) return E_INVALIDARG;
    const HRESULT named = AxnNameTooShort(fileName) ? E_INVALIDARG : S_OK;
    const std::optional<std::string> path = AxnFileName(*m_pFrame, fileName, kCalibrationFolder);
    if (!path) return E_INVALIDARG;
    // Both channels are written, whichever was named; a file that could not be written is a
    // failure, not a success.
    if (!SaveCalibrationFile(path->c_str(), &m_pFrame->m_Calibration[0], &m_pFrame->m_Calibration[1])) return E_FAIL;
    return named;
}

HRESULT TQuorviaAxnClass::Calibrate(int32_t channel, float referenceLevel) {
    if (!m_pFrame) return E_FAIL;
    // A NaN level passes every comparison and would be stored as the channel's ratio.
    if (!IsChannel(channel) || !std::isfinite(referenceLevel)) return E_INVALIDARG;
    CMainFrame& frame = *m_pFrame;
    if (channel == 1 && frame.m_FftSettings.Format.NumChannels == 1) return E_FAIL;
    frame.OnStop();
    CalibrationSettings& record = frame.m_Calibration[channel];
    const CalibrationSettings before = record;
    TWaveData captured;
    record.RefLevel = referenceLevel;
    const DeviceSettings& device = frame.m_Device;
    if (!frame.CaptureCalibrationSignal(frame.m_FftSettings.Format, &captured, device.DaqInput,
                                        device.DAQ_PowerDownFlag != 0, device.InputDeviceIndex,
                                        device.OutputDeviceIndex, short(device.SoundCardDriverMode))) {
        // Nothing was measured: the channel keeps its calibration, and the caller learns it.
        record = before;
        return E_FAIL;
    }
    MeasureCalibrationLevels(&captured, channel == 0 ? &record : nullptr, channel == 1 ? &record : nullptr);
    ComputeCalibrationRatio(record, -1);
    record.IsEnabled = 1;
    return S_OK;
}

HRESULT TQuorviaAxnClass::SetDataLoggingFile(int32_t channel, const char* fileName) {
    if (!m_pFrame) return E_FAIL;
    if (!IsChannel(channel) || !fileName || AxnNameTooShort(fileName)) return E_INVALIDARG;
    const std::optional<std::string> path = AxnFileName(*m_pFrame, fileName, kLogFolder);
    if (!path || !AxnFileOpens(*path)) return E_INVALIDARG;
    SetFixedText(m_pFrame->m_DataLogSettings.Channels[channel].LogFileName, *path);
    m_pFrame->m_DataLogSettings.FilenameFormat = 2;
    return S_OK;
}

HRESULT TQuorviaAxnClass::EnableCalibration(int32_t channel) { return SetCalibrationEnabled(m_pFrame, channel, true); }

HRESULT TQuorviaAxnClass::DisableCalibration(int32_t channel) {
    return SetCalibrationEnabled(m_pFrame, channel, false);
}

HRESULT TQuorviaAxnClass::CalibrateToZeroDbr(int32_t channel, float frequency) {
    if (!m_pFrame) return E_FAIL;
    if (!IsChannel(channel)) return E_INVALIDARG;
    const TSpectralData* spectrum = m_pFrame->m_Chain.Spectrum(channel);
    if (!spectrum) return E_FAIL;
    // An octave-band spectrum is referenced by the band holding the frequency, not by a
    // narrowband bin number, which would lie past its last band.
    const unsigned bin = spectrum->FrequencyToBin(frequency);
    m_pFrame->SetRelativeLevelReference(unsigned(channel), bin, true);
    return S_OK;
}
