// The automation object's run control, modes, sampling format, devices, the module's input
// range and digital lines, trigger and run limits, and the run counters.
#include <cmath>
#include <cstring>

#include "analysis/CalibrationRatio.h"
#include "analysis/FftSettings.h"
#include "analysis/OperatingMode.h"
#include "app/DevicePageRules.h"
#include "app/RunControlSettings.h"
#include "audio/DeviceSettings.h"
#include "audio/SoundDeviceList.h"
#include "audio/TDaqDevice.h"
#include "audio/TSoundInput.h"
#include "automation/AnalyzerCommands.h"
#include "automation/AxnMethodSteps.h"
#include "automation/TQuorviaAxnClass.h"
#include "wavedata/CalibrationSettings.h"
#include "wavedata/TWaveFile.h"
#include "wavedata/TriggerSettings.h"

using namespace quorvia_kv;

namespace {

// After the Stop command: Post Process mode, and Recorder mode with a wave open, keep their
// format.
bool FormatLockedByMode(const AnalyzerCommands& analyzer) {
    const int16_t mode = analyzer.GetOperatingMode();
    // Recorder mode without a wave may still change its format, since no wave is open that was
    // made in the old one.
    return mode == kModePostProcess || (mode == kModeRecorder && analyzer.CurrentWave());
}

// The Stop command, the mode refusal, then the new format (float cleared) applied.
HRESULT ChangeFormat(AnalyzerCommands& analyzer, uint32_t rate, unsigned channels, unsigned bytesPerSample) {
    // The arguments are plain values on purpose: callers read them from a reference into the
    // analyzer's live settings, which the stop or the store below may alter.
    analyzer.OnStop();
    // A refusal here comes after the Stop command, so the caller gets E_FAIL with the format
    // unchanged but the analyzer already told to stop.
    if (FormatLockedByMode(analyzer)) return E_FAIL;
    FftSettings fft = analyzer.GetFftSettings();
    fft.Format.Set(rate, channels, bytesPerSample, false);
    analyzer.SetFftSettings(fft);
    analyzer.ApplySettings();
    return S_OK;
}

// With no input port open the answer is false, the same as for a sound device.
bool InputIsModule(const AnalyzerCommands& analyzer) {
    TSoundInput* input = analyzer.InputPort();
    return input && input->IsDaqDevice();
}

// The module link writes the current input settings again, whatever it held.
void RewriteModuleInput(AnalyzerCommands& analyzer) {
    TDaqDevice* module = analyzer.DaqDevice();
    // Both tests are needed: a module object may be there while the input in use is a sound
    // device, and then nothing is written.
    if (!InputIsModule(analyzer) || !module) return;
    const DeviceSettings& device = analyzer.GetDeviceSettings();
    // The cached settings are dropped before the write, so that the write cannot be taken as a
    // repeat of what the link already holds.
    module->ForgetCachedInputSettings();
    module->WriteInputConfig(ModuleInputConfig(device.DaqInput, device.DAQ_PowerDownFlag), device.InputDeviceIndex,
                             device.OutputDeviceIndex, device.SoundCardDriverMode == kDriverCallback ? 1 : 0);
}

// Shared by input and output selection. Bad arguments are refused before the Stop command; a name
// that is not found is refused after it, with the device settings unchanged.
HRESULT SelectDevice(AnalyzerCommands& analyzer, const char* name, int32_t driverKind, bool input) {
    // The name needs at least three characters, and the null test must stand before strlen.
    if ((driverKind != kDriverWaveAudio && driverKind != kDriverCallback) || !name || std::strlen(name) < 3)
        return E_INVALIDARG;
    analyzer.OnStop();
    const int index = input ? FindInputDeviceIndex(name, driverKind) : FindOutputDeviceIndex(name, driverKind);
    // A negative index is the lookup's answer for no match and must not reach the settings.
    if (index < 0) return E_FAIL;
    DeviceSettings device = analyzer.GetDeviceSettings();
    (input ? device.InputDeviceIndex : device.OutputDeviceIndex) = index;
    // One driver kind serves both directions, so choosing an input device also sets the kind used
    // for the output, and the other way round.
    device.SoundCardDriverMode = driverKind;
    analyzer.SetDeviceSettings(device);
    // Must follow SetDeviceSettings, because RewriteModuleInput reads the device indexes and
    // driver kind back from the analyzer.
    if (input) RewriteModuleInput(analyzer);
    analyzer.ApplySettings();
    return S_OK;
}

// Pausing is a flag on the current wave and does not stop the run. The flag is set even when
// nothing is running, and the caller then gets E_FAIL.
HRESULT SetRecordingPaused(AnalyzerCommands& analyzer, bool paused) {
    if (analyzer.GetOperatingMode() != kModeRecorder) return E_FAIL;
    if (TWaveFile* wave = analyzer.CurrentWave()) wave->m_bPaused = paused ? 1 : 0;
    return analyzer.IsRunning() ? S_OK : E_FAIL;
}

// The trigger record changed by `change`.
template <class Change>
void ChangeTrigger(AnalyzerCommands& analyzer, Change change) {
    // Reads the whole trigger record, edits a copy and stores it, so switching the trigger on or
    // off keeps the threshold.
    TriggerSettings trigger = analyzer.GetTriggerSettings();
    change(trigger);
    analyzer.SetTriggerSettings(trigger);
}

}  // namespace

HRESULT TQuorviaAxnClass::Run() {
    if (!m_pAnalyzer) return E_FAIL;
    // Post Process mode works from a wave, so without one the run is refused before OnRun.
    if (m_pAnalyzer->GetOperatingMode() == kModePostProcess && !m_pAnalyzer->CurrentWave()) return E_FAIL;
    // Whether the run really started is not reported: the result is S_OK either way, and a caller
    // can ask IsRunning. Record and Play do make that check themselves.
    m_pAnalyzer->OnRun();
    return S_OK;
}

HRESULT TQuorviaAxnClass::Stop() {
    if (!m_pAnalyzer) return E_FAIL;
    // The result is whatever StopAll returns, unlike the setters, which call OnStop and go on.
    return m_pAnalyzer->StopAll();
}

HRESULT TQuorviaAxnClass::Record() {
    if (!m_pAnalyzer) return E_FAIL;
    // Recording is refused outside Recorder mode instead of switching the mode; a caller uses
    // SetMode(1) first.
    if (m_pAnalyzer->GetOperatingMode() != kModeRecorder) return E_FAIL;
    m_pAnalyzer->OnRun();
    // OnRun's outcome is judged by the running state afterwards, so a start that did not take
    // comes back as E_FAIL.
    return m_pAnalyzer->IsRunning() ? S_OK : E_FAIL;
}

HRESULT TQuorviaAxnClass::PauseRecorder() { return m_pAnalyzer ? SetRecordingPaused(*m_pAnalyzer, true) : E_FAIL; }

HRESULT TQuorviaAxnClass::ResumeRecorder() { return m_pAnalyzer ? SetRecordingPaused(*m_pAnalyzer, false) : E_FAIL; }

// Each mode goes through its own analyzer command. An unknown number returns from the default
// branch before any command is called.
HRESULT TQuorviaAxnClass::SetMode(int32_t mode) {
    if (!m_pAnalyzer) return E_FAIL;
    switch (mode) {
    case 0: m_pAnalyzer->OnRealTime(); break;
    case 1: m_pAnalyzer->SetRecorderMode(false); break;
    case 2: m_pAnalyzer->SetPostProcessMode(false); break;
    default: return E_INVALIDARG;
    }
    return S_OK;
}

HRESULT TQuorviaAxnClass::SetChannels(int32_t channels) {
    if (!m_pAnalyzer) return E_FAIL;
    if (channels != 1 && channels != 2) return E_INVALIDARG;
    // A reference into the live settings, read for the comparison and for the arguments below,
    // before ChangeFormat gives the Stop command.
    const TWaveFormat& format = m_pAnalyzer->GetFftSettings().Format;
    if (format.NumChannels == channels) return S_OK;
    // The rate and sample size are passed on unchanged, so just the channel count differs in the
    // new format.
    return ChangeFormat(*m_pAnalyzer, format.SamplingRate, unsigned(channels), format.BytesPerSample);
}

HRESULT TQuorviaAxnClass::SetChannelProcessing(int32_t processing) {
    if (!m_pAnalyzer) return E_FAIL;
    const FftSettings& current = m_pAnalyzer->GetFftSettings();
    // With a single channel, 0 is the one value accepted: 5 is refused for a mono format and taken
    // for a stereo one. The range check applies to both.
    if (processing < 0 || processing > 13 || (processing != 0 && current.Format.NumChannels == 1)) return E_INVALIDARG;
    if (current.ChannelProcessing == processing) return S_OK;
    m_pAnalyzer->OnStop();
    // Read again after the stop, so that the record stored below is based on the settings as the
    // stop left them.
    FftSettings fft = m_pAnalyzer->GetFftSettings();
    fft.ChannelProcessing = uint16_t(processing);
    m_pAnalyzer->SetFftSettings(fft);
    m_pAnalyzer->ApplySettings();
    return S_OK;
}

HRESULT TQuorviaAxnClass::ResetOverload() {
    if (!m_pAnalyzer) return E_FAIL;
    m_pAnalyzer->ResetOverloadCounts();
    return S_OK;
}

HRESULT TQuorviaAxnClass::GetFFTCount(int32_t* count) {
    if (!m_pAnalyzer) return E_FAIL;
    // A missing analyzer is reported ahead of a null pointer, and the result is written after both
    // tests have passed.
    if (!count) return E_INVALIDARG;
    *count = m_pAnalyzer->GetBlocksAnalysed();
    return S_OK;
}

HRESULT TQuorviaAxnClass::GetOverloadCount(int32_t channel, int32_t* count) {
    if (!m_pAnalyzer) return E_FAIL;
    // The channel and the pointer are checked together, so a refused call leaves the caller's
    // variable untouched.
    if ((channel != 0 && channel != 1) || !count) return E_INVALIDARG;
    *count = m_pAnalyzer->GetOverloadCount(channel);
    return S_OK;
}

// Gives exactly 1 or 0, and the HRESULT says whether the question could be answered, not whether a
// run is on.
HRESULT TQuorviaAxnClass::IsRunning(int32_t* running) {
    if (!m_pAnalyzer) return E_FAIL;
    if (!running) return E_INVALIDARG;
    *running = m_pAnalyzer->IsRunning() ? 1 : 0;
    return S_OK;
}

HRESULT TQuorviaAxnClass::Play() {
    if (!m_pAnalyzer) return E_FAIL;
    // Playing has the same mode rule as Record: anything but Recorder mode is refused.
    if (m_pAnalyzer->GetOperatingMode() != kModeRecorder) return E_FAIL;
    m_pAnalyzer->PlayRecording();
    return m_pAnalyzer->IsRunning() ? S_OK : E_FAIL;
}

HRESULT TQuorviaAxnClass::SetSamplingRate(int32_t rate) {
    if (!m_pAnalyzer) return E_FAIL;
    // Zero and negative rates are refused before the cast to uint32_t, which would turn -1 into
    // 4294967295.
    if (rate <= 0) return E_INVALIDARG;
    const TWaveFormat& format = m_pAnalyzer->GetFftSettings().Format;
    if (format.SamplingRate == uint32_t(rate)) return S_OK;
    return ChangeFormat(*m_pAnalyzer, uint32_t(rate), format.NumChannels, format.BytesPerSample);
}

HRESULT TQuorviaAxnClass::SetSamplingPrecision(int32_t bits) {
    if (!m_pAnalyzer) return E_FAIL;
    if (bits != 8 && bits != 16 && bits != 24) return E_INVALIDARG;
    const TWaveFormat& format = m_pAnalyzer->GetFftSettings().Format;
    if (format.BitsPerSample == bits) return S_OK;
    // The comparison above is in bits but ChangeFormat takes bytes, so 24 bits become 3 and 16
    // become 2.
    return ChangeFormat(*m_pAnalyzer, format.SamplingRate, format.NumChannels, unsigned(bits / 8));
}

HRESULT TQuorviaAxnClass::Trigger() {
    if (!m_pAnalyzer) return E_FAIL;
    // Forcing makes sense just for an enabled trigger during a run; otherwise the flag is not
    // raised and the call fails.
    if (!m_pAnalyzer->GetTriggerSettings().Enable || !m_pAnalyzer->IsRunning()) return E_FAIL;
    ChangeTrigger(*m_pAnalyzer, [](TriggerSettings& trigger) { trigger.bForceTrigger = 1; });
    return S_OK;
}

// Turning the trigger on neither stops nor starts a run; it changes Enable in the stored record.
HRESULT TQuorviaAxnClass::TriggerOn() {
    if (!m_pAnalyzer) return E_FAIL;
    ChangeTrigger(*m_pAnalyzer, [](TriggerSettings& trigger) { trigger.Enable = 1; });
    return S_OK;
}

HRESULT TQuorviaAxnClass::TriggerOff() {
    if (!m_pAnalyzer) return E_FAIL;
    ChangeTrigger(*m_pAnalyzer, [](TriggerSettings& trigger) { trigger.Enable = 0; });
    return S_OK;
}

HRESULT TQuorviaAxnClass::SetRunControl(int32_t mode, int32_t blockLimit, float secondsLimit, float delaySeconds) {
    if (!m_pAnalyzer) return E_FAIL;
    // Each limit is checked just for the mode that uses it: mode 1 needs a positive block count
    // and mode 2 a positive time, while mode 0 accepts any value for both.
    if (mode < 0 || mode > 2 || (mode == 1 && blockLimit <= 0) || (mode == 2 && secondsLimit <= 0)) return E_INVALIDARG;
    // A limit or delay of NaN or infinity passes the comparisons above but is never reached.
    if ((mode == 2 && !std::isfinite(secondsLimit)) || !std::isfinite(delaySeconds)) return E_INVALIDARG;
    RunControlSettings run = m_pAnalyzer->GetRunControl();
    run.Mode = int16_t(mode);
    // The limit of a mode not chosen keeps its stored value, so switching to mode 2 does not lose
    // an earlier block limit.
    if (mode == 1) run.LimitFFT = blockLimit;
    if (mode == 2) run.LimitSeconds = secondsLimit;
    // The delay and its flag are set as a pair: 2.5 gives 2.5 with the flag 1, while 0 or -3 gives
    // 0 with the flag 0.
    run.RunDelaySeconds = delaySeconds > 0 ? delaySeconds : 0.0f;
    run.bEnableRunDelay = delaySeconds > 0 ? 1 : 0;
    m_pAnalyzer->SetRunControl(run);
    return S_OK;
}

HRESULT TQuorviaAxnClass::SetTriggerThreshold(float percent) {
    if (!m_pAnalyzer) return E_FAIL;
    // Both ends are excluded, so 0 and 100 are refused. The condition is written as a negation so
    // that NaN, which fails every comparison, is refused too.
    if (!(percent > 0 && percent < 100)) return E_INVALIDARG;
    ChangeTrigger(*m_pAnalyzer, [percent](TriggerSettings& trigger) { trigger.Threshold = percent; });
    return S_OK;
}

HRESULT TQuorviaAxnClass::GetDigitalInputs(int16_t* lines) {
    if (!m_pAnalyzer) return E_FAIL;
    uint16_t value = 0;
    TDaqDevice* module = m_pAnalyzer->DaqDevice();
    // The module is read before the pointer is checked, so without a working module the answer is
    // E_FAIL even for a null pointer.
    if (!module || !module->GetDigitalInputs(value)) return E_FAIL;
    // The low three bits are what the caller gets: a reading of 13 comes back as 5.
    if (!lines) return E_INVALIDARG;
    *lines = int16_t(value & 7);
    return S_OK;
}

HRESULT TQuorviaAxnClass::SetDigitalOutputs(int16_t lines) {
    if (!m_pAnalyzer) return E_FAIL;
    TDaqDevice* module = m_pAnalyzer->DaqDevice();
    // Just the low three lines are passed on: 9 sets line pattern 1, and -1 sets all three, giving
    // 7.
    if (!module || !module->SetDigitalOutputs(uint16_t(lines) & 7)) return E_FAIL;
    return S_OK;
}

HRESULT TQuorviaAxnClass::SetInputDevice(const char* deviceName, int32_t driverKind) {
    return m_pAnalyzer ? SelectDevice(*m_pAnalyzer, deviceName, driverKind, true) : E_FAIL;
}

HRESULT TQuorviaAxnClass::SetOutputDevice(const char* deviceName, int32_t driverKind) {
    return m_pAnalyzer ? SelectDevice(*m_pAnalyzer, deviceName, driverKind, false) : E_FAIL;
}

HRESULT TQuorviaAxnClass::SetDaqInputRange(int32_t gain, int32_t powerLeft, int32_t powerRight) {
    if (!m_pAnalyzer) return E_FAIL;
    AnalyzerCommands& analyzer = *m_pAnalyzer;
    if (gain != 1 && gain != 4 && gain != 16 && gain != 64) return E_INVALIDARG;
    // With no input port open the call goes on, so the range can be stored ahead of time; an open
    // input that is not the module refuses it.
    if (analyzer.InputPort() && !InputIsModule(analyzer)) return E_FAIL;
    analyzer.OnStop();
    DeviceSettings device = analyzer.GetDeviceSettings();
    // `daq` refers into the local copy `device`, so the writes below reach SetDeviceSettings.
    // `before` has to be a true copy, or the comparison would test the new values against
    // themselves.
    DaqInputSettings& daq = device.DaqInput;
    const DaqInputSettings before = daq;
    daq.DAQ_InputGain = uint16_t(gain);
    // Exactly 1 turns a channel's power on; any other number, 2 or -1 included, turns it off.
    daq.DAQ_IEPE_Left = powerLeft == 1 ? 1 : 0;
    daq.DAQ_IEPE_Right = powerRight == 1 ? 1 : 0;
    analyzer.SetDeviceSettings(device);
    // The power-down flag is not among the arguments, so it cannot have changed here.
    if (before.DAQ_InputGain == daq.DAQ_InputGain && before.DAQ_IEPE_Left == daq.DAQ_IEPE_Left &&
        before.DAQ_IEPE_Right == daq.DAQ_IEPE_Right)
        return S_OK;
    // The voltage range belongs to each channel's calibration, so a new gain means a new range and
    // a new ratio for both channels. The range must be set before ComputeCalibrationRatio works
    // from the record.
    for (int channel = 0; channel < 2; ++channel) {
        CalibrationSettings calibration = analyzer.GetCalibration(channel);
        calibration.DAQVoltageRange = DaqGainCodeToVoltageRange(gain);
        ComputeCalibrationRatio(calibration, -1);
        analyzer.SetCalibration(channel, calibration);
    }
    // Relies on the settings stored above. When no input port is open it returns without writing,
    // and the new range stays in the settings.
    RewriteModuleInput(analyzer);
    analyzer.ApplySettings();
    return S_OK;
}

HRESULT TQuorviaAxnClass::GetTriggerCount(int32_t* count) {
    if (!m_pAnalyzer) return E_FAIL;
    if (!count) return E_INVALIDARG;
    *count = m_pAnalyzer->GetTriggerCount();
    return S_OK;
}
