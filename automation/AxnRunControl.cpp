// The automation object's run control, modes, sampling format, devices, the module's input
// range and digital lines, trigger and run limits, and the run counters.
#include <cmath>
#include <cstring>

#include "analysis/CalibrationRatio.h"
#include "app/CMainFrame.h"
#include "app/DevicePageRules.h"
#include "audio/SoundDeviceList.h"
#include "audio/TDaqDevice.h"
#include "audio/TSoundInput.h"
#include "automation/AxnMethodSteps.h"
#include "automation/TQuorviaAxnClass.h"
#include "wavedata/TWaveFile.h"

using namespace quorvia_kv;

namespace {

// After the Stop command: Post Process mode, and Recorder mode with a wave open, keep their
// format.
bool FormatLockedByMode(const CMainFrame& frame) {
    return frame.m_OperatingMode == kModePostProcess || (frame.m_OperatingMode == kModeRecorder && frame.m_pWaveFile);
}

// The Stop command, the mode refusal, then the new format (float cleared) applied.
HRESULT ChangeFormat(CMainFrame& frame, uint32_t rate, unsigned channels, unsigned bytesPerSample) {
    frame.OnStop();
    if (FormatLockedByMode(frame)) return E_FAIL;
    frame.m_FftSettings.Format.Set(rate, channels, bytesPerSample, false);
    frame.ApplySettings();
    return S_OK;
}

bool InputIsModule(const CMainFrame& frame) {
    return frame.m_SoundPorts.InputIsDaqDevice();
}

// The module link writes the current input settings again, whatever it held.
void RewriteModuleInput(CMainFrame& frame) {
    if (!InputIsModule(frame) || !frame.m_pDaqDevice) return;
    frame.m_pDaqDevice->ForgetCachedInputSettings();
    frame.m_pDaqDevice->WriteInputConfig(ModuleInputConfig(frame.m_Device.DaqInput, frame.m_Device.DAQ_PowerDownFlag),
                                         frame.m_Device.InputDeviceIndex, frame.m_Device.OutputDeviceIndex,
                                         frame.m_Device.SoundCardDriverMode == kDriverCallback ? 1 : 0);
}

HRESULT SelectDevice(CMainFrame& frame, const char* name, int32_t driverKind, bool input) {
    if ((driverKind != kDriverWaveAudio && driverKind != kDriverCallback) || !name || std::strlen(name) < 3)
        return E_INVALIDARG;
    frame.OnStop();
    const int index = input ? FindInputDeviceIndex(name, driverKind) : FindOutputDeviceIndex(name, driverKind);
    if (index < 0) return E_FAIL;
    (input ? frame.m_Device.InputDeviceIndex : frame.m_Device.OutputDeviceIndex) = index;
    frame.m_Device.SoundCardDriverMode = driverKind;
    if (input) RewriteModuleInput(frame);
    frame.ApplySettings();
    return S_OK;
}

HRESULT SetRecordingPaused(CMainFrame& frame, bool paused) {
    if (frame.m_OperatingMode != kModeRecorder) return E_FAIL;
    if (frame.m_pWaveFile) frame.m_pWaveFile->m_bPaused = paused ? 1 : 0;
    return frame.m_bRunning ? S_OK : E_FAIL;
}

}  // namespace

HRESULT TQuorviaAxnClass::Run() {
    if (!m_pFrame) return E_FAIL;
    if (m_pFrame->m_OperatingMode == kModePostProcess && !m_pFrame->m_pWaveFile) return E_FAIL;
    m_pFrame->OnRun();
    return S_OK;
}

HRESULT TQuorviaAxnClass::Stop() {
    if (!m_pFrame) return E_FAIL;
    return m_pFrame->StopAll();
}

HRESULT TQuorviaAxnClass::Record() {
    if (!m_pFrame) return E_FAIL;
    if (m_pFrame->m_OperatingMode != kModeRecorder) return E_FAIL;
    m_pFrame->OnRun();
    return m_pFrame->m_bRunning ? S_OK : E_FAIL;
}

HRESULT TQuorviaAxnClass::PauseRecorder() { return m_pFrame ? SetRecordingPaused(*m_pFrame, true) : E_FAIL; }

HRESULT TQuorviaAxnClass::ResumeRecorder() { return m_pFrame ? SetRecordingPaused(*m_pFrame, false) : E_FAIL; }

HRESULT TQuorviaAxnClass::SetMode(int32_t mode) {
    if (!m_pFrame) return E_FAIL;
    switch (mode) {
    case 0: m_pFrame->OnRealTime(); break;
    case 1: m_pFrame->SetRecorderMode(false); break;
    case 2: m_pFrame->SetPostProcessMode(false); break;
    default: return E_INVALIDARG;
    }
    return S_OK;
}

HRESULT TQuorviaAxnClass::SetChannels(int32_t channels) {
    if (!m_pFrame) return E_FAIL;
    if (channels != 1 && channels != 2) return E_INVALIDARG;
    const TWaveFormat& format = m_pFrame->m_FftSettings.Format;
    if (format.NumChannels == channels) return S_OK;
    return ChangeFormat(*m_pFrame, format.SamplingRate, unsigned(channels), format.BytesPerSample);
}

HRESULT TQuorviaAxnClass::SetChannelProcessing(int32_t processing) {
    if (!m_pFrame) return E_FAIL;
    FftSettings& fft = m_pFrame->m_FftSettings;
    if (processing < 0 || processing > 13 || (processing != 0 && fft.Format.NumChannels == 1)) return E_INVALIDARG;
    if (fft.ChannelProcessing == processing) return S_OK;
    m_pFrame->OnStop();
    fft.ChannelProcessing = uint16_t(processing);
    m_pFrame->ApplySettings();
    return S_OK;
}

HRESULT TQuorviaAxnClass::ResetOverload() {
    if (!m_pFrame) return E_FAIL;
    m_pFrame->m_OverloadCount[0] = m_pFrame->m_OverloadCount[1] = 0;
    return S_OK;
}

HRESULT TQuorviaAxnClass::GetFFTCount(int32_t* count) {
    if (!m_pFrame) return E_FAIL;
    if (!count) return E_INVALIDARG;
    *count = m_pFrame->m_BlocksAnalysed;
    return S_OK;
}

HRESULT TQuorviaAxnClass::GetOverloadCount(int32_t channel, int32_t* count) {
    if (!m_pFrame) return E_FAIL;
    if ((channel != 0 && channel != 1) || !count) return E_INVALIDARG;
    *count = m_pFrame->m_OverloadCount[channel];
    return S_OK;
}

HRESULT TQuorviaAxnClass::IsRunning(int32_t* running) {
    if (!m_pFrame) return E_FAIL;
    if (!running) return E_INVALIDARG;
    *running = m_pFrame->m_bRunning ? 1 : 0;
    return S_OK;
}

HRESULT TQuorviaAxnClass::Play() {
    if (!m_pFrame) return E_FAIL;
    if (m_pFrame->m_OperatingMode != kModeRecorder) return E_FAIL;
    m_pFrame->PlayRecording();
    return m_pFrame->m_bRunning ? S_OK : E_FAIL;
}

HRESULT TQuorviaAxnClass::SetSamplingRate(int32_t rate) {
    if (!m_pFrame) return E_FAIL;
    if (rate <= 0) return E_INVALIDARG;
    const TWaveFormat& format = m_pFrame->m_FftSettings.Format;
    if (format.SamplingRate == uint32_t(rate)) return S_OK;
    return ChangeFormat(*m_pFrame, uint32_t(rate), format.NumChannels, format.BytesPerSample);
}

HRESULT TQuorviaAxnClass::SetSamplingPrecision(int32_t bits) {
    if (!m_pFrame) return E_FAIL;
    if (bits != 8 && bits != 16 && bits != 24) return E_INVALIDARG;
    const TWaveFormat& format = m_pFrame->m_FftSettings.Format;
    if (format.BitsPerSample == bits) return S_OK;
    return ChangeFormat(*m_pFrame, format.SamplingRate, format.NumChannels, unsigned(bits / 8));
}

HRESULT TQuorviaAxnClass::Trigger() {
    if (!m_pFrame) return E_FAIL;
    if (!m_pFrame->m_Trigger.Enable || !m_pFrame->m_bRunning) return E_FAIL;
    m_pFrame->m_Trigger.bForceTrigger = 1;
    return S_OK;
}

HRESULT TQuorviaAxnClass::TriggerOn() {
    if (!m_pFrame) return E_FAIL;
    m_pFrame->m_Trigger.Enable = 1;
    return S_OK;
}

HRESULT TQuorviaAxnClass::TriggerOff() {
    if (!m_pFrame) return E_FAIL;
    m_pFrame->m_Trigger.Enable = 0;
    return S_OK;
}

HRESULT TQuorviaAxnClass::SetRunControl(int32_t mode, int32_t blockLimit, float secondsLimit, float delaySeconds) {
    if (!m_pFrame) return E_FAIL;
    if (mode < 0 || mode > 2 || (mode == 1 && blockLimit <= 0) || (mode == 2 && secondsLimit <= 0)) return E_INVALIDARG;
    // A limit or delay of NaN or infinity passes the comparisons above but is never reached.
    if ((mode == 2 && !std::isfinite(secondsLimit)) || !std::isfinite(delaySeconds)) return E_INVALIDARG;
    RunControlSettings& run = m_pFrame->m_RunControl;
    run.Mode = int16_t(mode);
    if (mode == 1) run.LimitFFT = blockLimit;
    if (mode == 2) run.LimitSeconds = secondsLimit;
    run.RunDelaySeconds = delaySeconds > 0 ? delaySeconds : 0.0f;
    run.bEnableRunDelay = delaySeconds > 0 ? 1 : 0;
    return S_OK;
}

HRESULT TQuorviaAxnClass::SetTriggerThreshold(float percent) {
    if (!m_pFrame) return E_FAIL;
    if (!(percent > 0 && percent < 100)) return E_INVALIDARG;
    m_pFrame->m_Trigger.Threshold = percent;
    return S_OK;
}

HRESULT TQuorviaAxnClass::GetDigitalInputs(int16_t* lines) {
    if (!m_pFrame) return E_FAIL;
    uint16_t value = 0;
    if (!m_pFrame->m_pDaqDevice || !m_pFrame->m_pDaqDevice->GetDigitalInputs(value)) return E_FAIL;
    if (!lines) return E_INVALIDARG;
    *lines = int16_t(value & 7);
    return S_OK;
}

HRESULT TQuorviaAxnClass::SetDigitalOutputs(int16_t lines) {
    if (!m_pFrame) return E_FAIL;
    if (!m_pFrame->m_pDaqDevice || !m_pFrame->m_pDaqDevice->SetDigitalOutputs(uint16_t(lines) & 7)) return E_FAIL;
    return S_OK;
}

HRESULT TQuorviaAxnClass::SetInputDevice(const char* deviceName, int32_t driverKind) {
    return m_pFrame ? SelectDevice(*m_pFrame, deviceName, driverKind, true) : E_FAIL;
}

HRESULT TQuorviaAxnClass::SetOutputDevice(const char* deviceName, int32_t driverKind) {
    return m_pFrame ? SelectDevice(*m_pFrame, deviceName, driverKind, false) : E_FAIL;
}

HRESULT TQuorviaAxnClass::SetDaqInputRange(int32_t gain, int32_t powerLeft, int32_t powerRight) {
    if (!m_pFrame) return E_FAIL;
    CMainFrame& frame = *m_pFrame;
    if (gain != 1 && gain != 4 && gain != 16 && gain != 64) return E_INVALIDARG;
    if (frame.m_SoundPorts.Input() && !InputIsModule(frame)) return E_FAIL;
    frame.OnStop();
    DaqInputSettings& daq = frame.m_Device.DaqInput;
    const DaqInputSettings before = daq;
    daq.DAQ_InputGain = uint16_t(gain);
    daq.DAQ_IEPE_Left = powerLeft == 1 ? 1 : 0;
    daq.DAQ_IEPE_Right = powerRight == 1 ? 1 : 0;
    // The power-down flag is not among the arguments, so it cannot have changed here.
    if (before.DAQ_InputGain == daq.DAQ_InputGain && before.DAQ_IEPE_Left == daq.DAQ_IEPE_Left &&
        before.DAQ_IEPE_Right == daq.DAQ_IEPE_Right)
        return S_OK;
    for (CalibrationSettings& calibration : frame.m_Calibration) {
        calibration.DAQVoltageRange = DaqGainCodeToVoltageRange(gain);
        ComputeCalibrationRatio(calibration, -1);
    }
    RewriteModuleInput(frame);
    frame.ApplySettings();
    return S_OK;
}

HRESULT TQuorviaAxnClass::GetTriggerCount(int32_t* count) {
    if (!m_pFrame) return E_FAIL;
    if (!count) return E_INVALIDARG;
    *count = m_pFrame->m_TriggerCount;
    return S_OK;
}
