/*
 * Holds the rules behind the processing settings: which pages appear and in what order they are
 * checked, the default values, the comparisons that detect a change, the copy from left to right
 * channel and the choice of input range. The functions share no state; they work on the records
 * passed in and return a result or change those records in place.
 */
#include "app/ProcessingSettingsRules.h"

#include <cstring>
#include <tuple>

#include "analysis/OperatingMode.h"

// Independent channels add a right page directly after each of the left scaling and calibration
// pages, making eight pages instead of six.
std::vector<int> SettingsPageTabOrder(bool independent) {
    if (independent)
        return {kPageFft,        kPageScaling,    kPageScalingRight, kPageCalibration, kPageCalibrationRight,
                kPageTriggering, kPageRunControl, kPageDevice};
    return {kPageFft, kPageScaling, kPageCalibration, kPageTriggering, kPageRunControl, kPageDevice};
}

// Holds the same pages as the tab order, but the device page comes before calibration instead of
// last. A new page must be added to both functions, in both branches.
std::vector<int> SettingsPageCheckOrder(bool independent) {
    if (independent)
        return {kPageFft,         kPageScaling,          kPageScalingRight, kPageDevice,
                kPageCalibration, kPageCalibrationRight, kPageTriggering,   kPageRunControl};
    return {kPageFft, kPageScaling, kPageDevice, kPageCalibration, kPageTriggering, kPageRunControl};
}

// Left and right pages share one number, and an unknown page code gives 0.
int SettingsPageHelpContext(int code) {
    switch (code) {
    case kPageFft: return 240;
    case kPageScaling:
    case kPageScalingRight: return 360;
    case kPageTriggering: return 400;
    case kPageCalibration:
    case kPageCalibrationRight: return 750;
    case kPageRunControl: return 435;
    case kPageDevice: return 410;
    default: return 0;
    }
}

void ResetFftSettingsDefaults(FftSettings& fft, bool formatLocked) {
    if (!formatLocked) {
        // The sample limits are written after this call, so they stand whatever Set leaves in
        // them. A locked format skips the whole block, and the remaining defaults still apply.
        fft.Format.Set(48000, 1, 2, false);
        fft.Format.MaxSample = 32767;
        fft.Format.MinSample = -32767;
        fft.Format.ZeroLevel = 0;
    }
    fft.FFTsize = 8192;
    fft.DecimationRatio = 1;
    fft.ApplyLowPassFilter = 1;
    fft.AverageBlocks = 4;
    fft.AverageType = 0;
    fft.AverageMode = 0;
    fft.AverageSpeed = 0;
    fft.SmoothingWindow = 4;
    fft.OverlapPercent = 75;
    fft.DelayChannel = 0;
    fft.DelayTimeMsec = 0.0f;
    fft.EnableOverloadDetection = 1;
    fft.ExcludeOverloadFlag = 0;
    fft.IndependentScalingAndCalibration = 0;
}

// Fields not assigned here keep their values. bForceTrigger, StartSigGenOnTrigger and
// bPromptUserToAccept are among them, and SameTriggerSettings does compare those.
void ResetTriggerDefaults(TriggerSettings& t) {
    t.Enable = 0;
    t.Channel = 0;
    t.Mode = 0;
    t.TriggerType = 0;
    t.TriggerSlope = 0;
    t.Threshold = 25.0f;
    t.DelayType = 0;
    t.DelayUnits = 0;
    t.DelayMsec = 5.0f;
    t.DelayPctFFT = 25.0f;
}

void ResetRunControlDefaults(RunControlSettings& r) {
    r.Mode = 0;
    r.LimitFFT = 100;
    r.LimitSeconds = 10.0f;
    r.bEnableRunDelay = 0;
    r.RunDelaySeconds = 2.0f;
    r.bUpdateIntervalFlag = 0;
    r.UpdateIntervalMilliseconds = 100;
    r.bStartMultipleInstances = 0;
    r.bEnableSpacebar = 0;
}

namespace {

// std::tie gathers references, so nothing is copied and the record must outlive the tuple. A field
// missing from this list is ignored by the comparison, so a new setting must be added here to
// count as a change.
auto TriggerFields(const TriggerSettings& t) {
    return std::tie(t.Enable, t.Channel, t.Mode, t.TriggerType, t.TriggerSlope, t.Threshold, t.DelayType, t.DelayUnits,
                    t.DelayMsec, t.DelayPctFFT, t.bForceTrigger, t.StartSigGenOnTrigger, t.bPromptUserToAccept);
}

auto RunControlFields(const RunControlSettings& r) {
    return std::tie(r.Mode, r.LimitFFT, r.LimitSeconds, r.bEnableRunDelay, r.RunDelaySeconds, r.bUpdateIntervalFlag,
                    r.UpdateIntervalMilliseconds, r.bStartMultipleInstances, r.bEnableSpacebar);
}

auto DeviceFields(const DeviceSettings& d) {
    return std::tie(d.SoundCardDriverMode, d.InputDeviceIndex, d.OutputDeviceIndex, d.EnableInputMonitor,
                    d.DaqInput.DAQ_InputGain, d.DaqInput.DAQ_IEPE_Left, d.DaqInput.DAQ_IEPE_Right, d.DAQ_PowerDownFlag);
}

}  // namespace

bool SameTriggerSettings(const TriggerSettings& a, const TriggerSettings& b) {
    return TriggerFields(a) == TriggerFields(b);
}

bool SameRunControlSettings(const RunControlSettings& a, const RunControlSettings& b) {
    return RunControlFields(a) == RunControlFields(b);
}

// Bytes after a label's terminator count too, so two labels that read the same can still compare
// as different.
bool SameCalibrationSettings(const CalibrationSettings& a, const CalibrationSettings& b) {
    // A packed record without padding: its bytes are its fields.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameCalibrationPair(const CalibrationSettings (&a)[2], const CalibrationSettings (&b)[2]) {
    return SameCalibrationSettings(a[0], b[0]) && SameCalibrationSettings(a[1], b[1]);
}

bool SameDeviceChoice(const DeviceSettings& a, const DeviceSettings& b) { return DeviceFields(a) == DeviceFields(b); }

// The right channel's records are compared even when the channels are not independent.
bool ProcessingSettingsDiffer(const ProcessingSettingsCopy& a, const ProcessingSettingsCopy& b) {
    return !(a.fft == b.fft) || !(a.scaling[0] == b.scaling[0]) || !(a.scaling[1] == b.scaling[1]) ||
           !SameCalibrationPair(a.calibration, b.calibration) || !SameTriggerSettings(a.trigger, b.trigger) ||
           !SameRunControlSettings(a.runControl, b.runControl) || !SameDeviceChoice(a.device, b.device);
}

// Only the fields listed are copied; any other field of the right records keeps its own value.
void CopyLeftChannelToRight(FftSettings& fft, ScalingSettings (&scaling)[2], CalibrationSettings (&calibration)[2]) {
    fft.SmoothingWindowR = fft.SmoothingWindow;

    const ScalingSettings& sl = scaling[0];
    ScalingSettings& sr = scaling[1];
    sr.AmpScaleType = sl.AmpScaleType;
    sr.FreqScaleType = sl.FreqScaleType;
    sr.OctaveNumber = sl.OctaveNumber;
    sr.SpectralDensityFlag = sl.SpectralDensityFlag;
    sr.SpectralDensityType = sl.SpectralDensityType;
    sr.StandardWeighting = sl.StandardWeighting;
    sr.TotalPowerWeighting = sl.TotalPowerWeighting;
    sr.MicCompEnable = sl.MicCompEnable;

    const CalibrationSettings& cl = calibration[0];
    CalibrationSettings& cr = calibration[1];
    cr.IsEnabled = cl.IsEnabled;
    cr.RefLevel = cl.RefLevel;
    cr.RefType = cl.RefType;
    cr.RefUnits = cl.RefUnits;
    // The labels are copied whole; the left record's own terminator (or its lack) goes along.
    std::memcpy(cr.LabelLinear, cl.LabelLinear, sizeof cr.LabelLinear);
    std::memcpy(cr.LabelLog, cl.LabelLog, sizeof cr.LabelLog);
    cr.LabelType = cl.LabelType;
    cr.ConversionType = cl.ConversionType;
    cr.IntegrationType = cl.IntegrationType;
    cr.DAQVoltageRange = cl.DAQVoltageRange;
    cr.CalCreateMode = cl.CalCreateMode;
    cr.TransducerSensitivityVolts = cl.TransducerSensitivityVolts;
    cr.CalVersion = cl.CalVersion;
}

// With gain 2 and an open wave at 5, post-processing or recorder mode gives {false, 5}, and real
// time gives {true, 2}. The flag tells whether the module's own gain was kept.
DaqRangeChoice ChooseDaqRange(uint16_t gain, bool waveOpen, int fileGain, int16_t operatingMode) {
    // The gain is widened to int for this comparison, so a negative file gain never matches it.
    if (!waveOpen || fileGain == gain) return {true, gain};
    // A recording keeps the range it was calibrated at; a live measurement keeps the module's.
    if (operatingMode == kModePostProcess || operatingMode == kModeRecorder)
        return {false, static_cast<uint16_t>(fileGain)};
    return {true, gain};
}
