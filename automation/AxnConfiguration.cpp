// The automation object's configuration files, calibration (files, measuring, switching, the
// 0 dBr reference) and data logging.
#include <cmath>

#include "analysis/CalibrationFile.h"
#include "analysis/CalibrationMeasurement.h"
#include "analysis/CalibrationRatio.h"
#include "analysis/FftSettings.h"
#include "analysis/TSpectralData.h"
#include "app/FileIoSettings.h"
#include "audio/DeviceSettings.h"
#include "automation/AnalyzerCommands.h"
#include "automation/AxnMethodSteps.h"
#include "automation/DataLogSettings.h"
#include "automation/TQuorviaAxnClass.h"
#include "platform/core/FixedText.h"
#include "wavedata/CalibrationSettings.h"
#include "wavedata/TWaveData.h"
#include "wavedata/TWaveFile.h"

using namespace quorvia_kv;

namespace {

// 0 is the left channel and 1 the right. The callers test this before the number picks a record or
// indexes an array such as Channels in the logging settings.
bool IsChannel(int32_t channel) { return channel == 0 || channel == 1; }

// The chain built again, the wave handed to the time series again, the views and the utility
// windows refreshed.
void Refresh(AnalyzerCommands& analyzer) {
    analyzer.SetupProcessingChain();
    analyzer.AttachWaveDataToTimeSeries();
    analyzer.ResetAndRefreshViews();
    analyzer.RefreshUtilityWindows();
}

HRESULT SetCalibrationEnabled(AnalyzerCommands* analyzer, int32_t channel, bool enabled) {
    if (!analyzer) return E_FAIL;
    if (!IsChannel(channel)) return E_INVALIDARG;
    // The record is packed: its field is read and written by value, never through a reference.
    CalibrationSettings calibration = analyzer->GetCalibration(channel);
    // Any nonzero flag counts as on, so the two are compared as truth values. Asking for the state
    // already in force succeeds without rebuilding the chain.
    if ((calibration.IsEnabled != 0) == enabled) return S_OK;
    calibration.IsEnabled = enabled ? 1 : 0;
    analyzer->SetCalibration(channel, calibration);
    Refresh(*analyzer);
    return S_OK;
}

HRESULT SetDataLogging(AnalyzerCommands* analyzer, bool enabled) {
    if (!analyzer) return E_FAIL;
    DataLogSettings logging = analyzer->GetDataLogSettings();
    // Without this return, enabling twice would start the logging a second time.
    if ((logging.Enable != 0) == enabled) return S_OK;
    logging.Enable = enabled ? 1 : 0;
    // Stored before logging starts or stops, so the new flag is already in place by then; the
    // toolbar is refreshed last, after the change.
    analyzer->SetDataLogSettings(logging);
    if (enabled)
        analyzer->StartDataLogging();
    else
        analyzer->StopDataLogging();
    analyzer->RefreshSecondaryToolbar();
    return S_OK;
}

}  // namespace

// As in the other methods here, a missing analyzer gives E_FAIL before the arguments are looked
// at. The null test has to come before AxnNameTooShort is handed the name.
HRESULT TQuorviaAxnClass::LoadConfig(const char* fileName) {
    if (!m_pAnalyzer) return E_FAIL;
    if (!fileName || AxnNameTooShort(fileName)) return E_INVALIDARG;
    const std::optional<std::string> path = AxnFileName(*m_pAnalyzer, fileName, kConfigFolder);
    // The file is tried first, so one that does not open is reported as E_INVALIDARG and the
    // present configuration is left alone.
    if (!path || !AxnFileOpens(*path)) return E_INVALIDARG;
    m_pAnalyzer->LoadConfiguration(*path);
    return S_OK;
}

HRESULT TQuorviaAxnClass::SaveConfig(const char* fileName) {
    if (!m_pAnalyzer) return E_FAIL;
    if (!fileName) return E_INVALIDARG;
    // A short name does not stop the save, unlike in LoadConfig: the file is still written and
    // E_INVALIDARG returned afterwards. A caller must not take that result to mean that nothing
    // was saved.
    const HRESULT named = AxnNameTooShort(fileName) ? E_INVALIDARG : S_OK;
    const std::optional<std::string> path = AxnFileName(*m_pAnalyzer, fileName, kConfigFolder);
    if (!path) return E_INVALIDARG;
    m_pAnalyzer->SaveConfiguration(*path);
    return named;
}

HRESULT TQuorviaAxnClass::EnableDataLogging() { return SetDataLogging(m_pAnalyzer, true); }

HRESULT TQuorviaAxnClass::DisableDataLogging() { return SetDataLogging(m_pAnalyzer, false); }

HRESULT TQuorviaAxnClass::LoadCalibration(int32_t channel, const char* fileName) {
    if (!m_pAnalyzer) return E_FAIL;
    if (!IsChannel(channel) || !fileName || AxnNameTooShort(fileName)) return E_INVALIDARG;
    AnalyzerCommands& analyzer = *m_pAnalyzer;
    const std::optional<std::string> path = AxnFileName(analyzer, fileName, kCalibrationFolder);
    if (!path || !AxnFileOpens(*path)) return E_INVALIDARG;
    // Works on a copy of the channel's present record and stores it only after the load succeeded,
    // so a failed load leaves the channel unchanged. The null pointer marks the side that is not
    // wanted: channel 1 passes null for the left and the copy for the right.
    CalibrationSettings loaded = analyzer.GetCalibration(channel);
    if (!LoadCalibrationFile(path->c_str(), channel == 0 ? &loaded : nullptr, channel == 1 ? &loaded : nullptr, true))
        return E_FAIL;
    analyzer.SetCalibration(channel, loaded);
    TWaveFile* wave = analyzer.CurrentWave();
    // Has to follow SetCalibration, because both records are read back from the analyzer: the one
    // just loaded and the other channel's as it stands.
    if (wave && analyzer.GetFileIoSettings().IncludeCalibrationData)
        wave->SetChannelCalibrations(analyzer.GetCalibration(0), analyzer.GetCalibration(1));
    Refresh(analyzer);
    return S_OK;
}

HRESULT TQuorviaAxnClass::SaveCalibration(int32_t channel, const char* fileName) {
    if (!m_pAnalyzer) return E_FAIL;
    if (!IsChannel(channel) || !fileName) return E_INVALIDARG;
    // Kept for the end, so a short name still has its file written. A failed write returns E_FAIL
    // instead, which therefore wins over this result.
    const HRESULT named = AxnNameTooShort(fileName) ? E_INVALIDARG : S_OK;
    const std::optional<std::string> path = AxnFileName(*m_pAnalyzer, fileName, kCalibrationFolder);
    if (!path) return E_INVALIDARG;
    // Both channels are written, whichever was named; a file that could not be written is a
    // failure, not a success.
    CalibrationSettings left = m_pAnalyzer->GetCalibration(0), right = m_pAnalyzer->GetCalibration(1);
    if (!SaveCalibrationFile(path->c_str(), &left, &right)) return E_FAIL;
    return named;
}

HRESULT TQuorviaAxnClass::Calibrate(int32_t channel, float referenceLevel) {
    if (!m_pAnalyzer) return E_FAIL;
    // A NaN level passes every comparison and would be stored as the channel's ratio.
    if (!IsChannel(channel) || !std::isfinite(referenceLevel)) return E_INVALIDARG;
    AnalyzerCommands& analyzer = *m_pAnalyzer;
    // A one-channel format has no right channel to measure. The refusal comes before OnStop, so a
    // call with bad arguments does not interrupt a running measurement.
    if (channel == 1 && analyzer.GetFftSettings().Format.NumChannels == 1) return E_FAIL;
    // From here on the analyzer is stopped, whether the capture succeeds or not; nothing below
    // starts it again.
    analyzer.OnStop();
    // Kept because the new reference level is stored before the capture, and a failed capture has
    // to put the old record back.
    const CalibrationSettings before = analyzer.GetCalibration(channel);
    CalibrationSettings record = before;
    TWaveData captured;
    record.RefLevel = referenceLevel;
    analyzer.SetCalibration(channel, record);
    const DeviceSettings& device = analyzer.GetDeviceSettings();
    if (!analyzer.CaptureCalibrationSignal(analyzer.GetFftSettings().Format, &captured, device.DaqInput,
                                           device.DAQ_PowerDownFlag != 0, device.InputDeviceIndex,
                                           device.OutputDeviceIndex, short(device.SoundCardDriverMode))) {
        // Nothing was measured: the channel keeps its calibration, and the caller learns it.
        analyzer.SetCalibration(channel, before);
        return E_FAIL;
    }
    // Fills in only the named channel's record; the null pointer leaves the other side out.
    MeasureCalibrationLevels(&captured, channel == 0 ? &record : nullptr, channel == 1 ? &record : nullptr);
    // The ratio is worked out from the record that the measurement has just filled in, so these
    // two calls cannot change places.
    ComputeCalibrationRatio(record, -1);
    // A successful measurement also switches the calibration on, even if the channel had it off
    // before.
    record.IsEnabled = 1;
    analyzer.SetCalibration(channel, record);
    return S_OK;
}

HRESULT TQuorviaAxnClass::SetDataLoggingFile(int32_t channel, const char* fileName) {
    if (!m_pAnalyzer) return E_FAIL;
    if (!IsChannel(channel) || !fileName || AxnNameTooShort(fileName)) return E_INVALIDARG;
    const std::optional<std::string> path = AxnFileName(*m_pAnalyzer, fileName, kLogFolder);
    // Refused before the settings are touched, so a bad name keeps the channel's earlier log file.
    if (!path || !AxnFileOpens(*path)) return E_INVALIDARG;
    DataLogSettings logging = m_pAnalyzer->GetDataLogSettings();
    SetFixedText(logging.Channels[channel].LogFileName, *path);
    // This field belongs to the settings as a whole and not to one channel, so naming a file for
    // one channel sets the format for both.
    logging.FilenameFormat = 2;
    m_pAnalyzer->SetDataLogSettings(logging);
    return S_OK;
}

HRESULT TQuorviaAxnClass::EnableCalibration(int32_t channel) {
    return SetCalibrationEnabled(m_pAnalyzer, channel, true);
}

HRESULT TQuorviaAxnClass::DisableCalibration(int32_t channel) {
    return SetCalibrationEnabled(m_pAnalyzer, channel, false);
}

HRESULT TQuorviaAxnClass::CalibrateToZeroDbr(int32_t channel, float frequency) {
    if (!m_pAnalyzer) return E_FAIL;
    if (!IsChannel(channel)) return E_INVALIDARG;
    const TSpectralData* spectrum = m_pAnalyzer->TargetSpectrum(channel);
    // The reference is taken from a spectrum, so a channel without one gives E_FAIL, although the
    // arguments are good. The same frequency can fall in another bin once the spectrum's settings
    // change.
    if (!spectrum) return E_FAIL;
    // An octave-band spectrum is referenced by the band holding the frequency, not by a
    // narrowband bin number, which would lie past its last band.
    const unsigned bin = spectrum->FrequencyToBin(frequency);
    m_pAnalyzer->SetRelativeLevelReference(unsigned(channel), bin, true);
    return S_OK;
}
