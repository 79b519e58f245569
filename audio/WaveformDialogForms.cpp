/*
 * Converts the generator's settings groups to dialog contents and back, with the range checks in
 * between. The Fill functions format each value for its control; the Store functions parse the
 * controls, check the converted numbers and hand back either a message or an empty string. Most
 * Store functions work on a local copy and assign it to the group as their last step, which is
 * what keeps a refused dialog from leaving half its values behind. A new check therefore has to
 * come before that assignment. The small helpers at the top hold the limits and messages that
 * several dialogs share.
 */
#include "audio/WaveformDialogForms.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/ConfigNumbers.h"
#include "platform/core/DialogFormText.h"
#include "platform/core/FixedText.h"

namespace {

constexpr std::size_t kShortField = 20;  // the dialogs that read their edits into 20 characters
constexpr std::size_t kLongField = 80;   // the others

std::string Fixed2(double value) { return FormatConfigFixed(value, 6, 2); }
std::string Int(int64_t value) { return FormatConfigInt(value); }

// Narrows to float before any check runs, so the ranges are tested on the very value that gets
// stored, not on the longer number the user typed.
float Real(const DialogForm& form, int id, std::size_t chars) {
    return static_cast<float>(FormReal(form.Text(id), chars));
}

// Written so that NaN fails: it lies inside no range.
bool Within(double value, double low, double high) { return value >= low && value <= high; }
// Excludes 0 but includes the upper limit, and NaN fails the first comparison. A frequency of 0
// has to be refused because it has no period from which a signal length could be worked out.
bool AboveZeroUpTo(double value, double high) { return value > 0 && value <= high; }

std::string FrequencyMessage(int nyquist) { return "Frequency must be between 0 and " + Int(nyquist) + " Hz."; }

// Builds its limits from the same constants that SweepTimeOk tests, so changing a constant changes
// the check and its text together.
std::string MillisecondsMessage(const char* what) {
    return std::string(what) + " must be between " + Int(WaveformDialogForms::kSweepTimeMinMs) + " and " +
           Int(WaveformDialogForms::kSweepTimeMaxMs) + " Milliseconds.";
}

// The integer part of a value as "%d" shows it; beyond the 32-bit range the range's end, NaN 0.
int64_t IntegerPart(double value) {
    // Has to come before the clamp, which would pass NaN through to a conversion with no defined
    // result.
    if (!(value == value)) return 0;
    // Clamping first keeps the conversion in range; the cast then cuts towards zero, so 3.9 gives
    // 3, -3.9 gives -3 and 1e12 gives 2147483647.
    return static_cast<int64_t>(std::clamp(value, -2147483648.0, 2147483647.0));
}

// Used for both sweep times and for the dwell time of a single frequency step, in milliseconds,
// with both ends allowed.
bool SweepTimeOk(int32_t ms) {
    return ms >= WaveformDialogForms::kSweepTimeMinMs && ms <= WaveformDialogForms::kSweepTimeMaxMs;
}

// The sweep and step dialogs' start and stop frequency: 0 to the limit, both inclusive.
std::string CheckSpan(float start, float stop, int nyquist) {
    const std::string range = " must be between " + Fixed2(0.0) + " and " + Fixed2(nyquist) + " Hz.";
    // Start is tested first, so its message wins when both are out of range. The order of the two
    // is not checked: a start above the stop is a downward sweep, which CountFrequencySteps
    // handles as well.
    if (!Within(start, 0, nyquist)) return "Start Frequency" + range;
    if (!Within(stop, 0, nyquist)) return "Stop Frequency" + range;
    return "";
}

}  // namespace

// ---- noise burst ------------------------------------------------------------------------------

DialogForm WaveformDialogForms::FillNoiseBurst(const NoiseBurstSettings& s) {
    DialogForm form;
    form.checks[NoiseBurstIds::kWhiteNoise] = s.Type == 0;
    // Any type other than 0 shows as pink noise, so exactly one of the two boxes is checked.
    form.checks[NoiseBurstIds::kPinkNoise] = s.Type != 0;
    form.texts[NoiseBurstIds::kBurstTime] = Int(s.BurstTimeMsec);
    form.texts[NoiseBurstIds::kCycleTime] = Int(s.CycleTimeMsec);
    return form;
}

std::string WaveformDialogForms::StoreNoiseBurst(const DialogForm& form, NoiseBurstSettings& s) {
    NoiseBurstSettings out = s;
    // Only the white noise box is read. A stored type such as 5 therefore comes back as 1 after
    // OK.
    out.Type = form.Checked(NoiseBurstIds::kWhiteNoise) ? 0 : 1;
    out.BurstTimeMsec = FormInt(form.Text(NoiseBurstIds::kBurstTime), kShortField);
    if (out.BurstTimeMsec <= 0) return "Burst time must be greater than 0";
    out.CycleTimeMsec = FormInt(form.Text(NoiseBurstIds::kCycleTime), kShortField);
    if (out.CycleTimeMsec <= 0) return "Cycle time must be greater than 0";
    // Equal times are refused too: with a cycle of 100 ms the longest burst is 99 ms, which leaves
    // some silence in each cycle.
    if (out.BurstTimeMsec >= out.CycleTimeMsec) return "Burst time must be less than the cycle time.";
    s = out;
    return "";
}

// ---- tone burst -------------------------------------------------------------------------------

DialogForm WaveformDialogForms::FillToneBurst(const ToneBurstSettings& s) {
    DialogForm form;
    form.texts[ToneBurstIds::kFrequency] = Int(s.FreqHz);
    form.texts[ToneBurstIds::kBurstTime] = Int(s.BurstTimeMsec);
    form.texts[ToneBurstIds::kCycleTime] = Int(s.CycleTimeMsec);
    return form;
}

std::string WaveformDialogForms::StoreToneBurst(const DialogForm& form, int nyquist, ToneBurstSettings& s) {
    ToneBurstSettings out = s;
    out.FreqHz = FormInt(form.Text(ToneBurstIds::kFrequency), kShortField);
    // The frequency is a whole number here, so a limit of 24000 accepts 1 to 24000.
    if (!AboveZeroUpTo(out.FreqHz, nyquist)) return FrequencyMessage(nyquist);
    // A burst of 0 or less is accepted: the signal is then silence.
    out.BurstTimeMsec = FormInt(form.Text(ToneBurstIds::kBurstTime), kShortField);
    out.CycleTimeMsec = FormInt(form.Text(ToneBurstIds::kCycleTime), kShortField);
    // Needed beside the comparison below, because a negative burst is allowed: a burst of -5 with
    // a cycle of 0 would pass that comparison.
    if (out.CycleTimeMsec <= 0) return "Cycle time must be greater than 0";
    if (out.BurstTimeMsec >= out.CycleTimeMsec) return "Burst time must be less than the cycle time.";
    s = out;
    return "";
}

// ---- sawtooth ---------------------------------------------------------------------------------

DialogForm WaveformDialogForms::FillSawtooth(const SawtoothSettings& s) {
    DialogForm form;
    form.texts[SawtoothIds::kFrequency] = Fixed2(s.FreqHz);
    form.checks[SawtoothIds::kPositive] = s.Slope == 1;
    // Any slope other than 1 shows as negative, matching the store, which writes -1 whenever the
    // positive box is clear.
    form.checks[SawtoothIds::kNegative] = s.Slope != 1;
    return form;
}

std::string WaveformDialogForms::StoreSawtooth(const DialogForm& form, int nyquist, SawtoothSettings& s) {
    SawtoothSettings out = s;
    out.FreqHz = Real(form, SawtoothIds::kFrequency, kShortField);
    // On refusal the slope has not been read yet and the group is untouched, since only the local
    // copy was changed.
    if (!AboveZeroUpTo(out.FreqHz, nyquist)) return FrequencyMessage(nyquist);
    out.Slope = form.Checked(SawtoothIds::kPositive) ? 1 : -1;
    s = out;
    return "";
}

// ---- IMD test tones ---------------------------------------------------------------------------

DialogForm WaveformDialogForms::FillImd(const ImdSettings& s) {
    DialogForm form;
    // A type outside 0 to 2 leaves all three boxes clear. StoreImd then finds none of them checked
    // and keeps that type.
    form.checks[ImdIds::kStandardSet1] = s.IMDtype == 0;
    form.checks[ImdIds::kStandardSet2] = s.IMDtype == 1;
    form.checks[ImdIds::kCustomSet] = s.IMDtype == 2;
    form.texts[ImdIds::kLowFrequency] = FormatConfigFixed(s.LoFreqHz, 6, 1);
    form.texts[ImdIds::kHighFrequency] = FormatConfigFixed(s.HiFreqHz, 6, 1);
    // Shows the whole part only, so a ratio of 4.7 appears as 4. The store reads the edit as a
    // real number, so a fraction typed by the user is kept.
    form.texts[ImdIds::kRatio] = Int(IntegerPart(s.PwrRatio));
    return form;
}

std::string WaveformDialogForms::StoreImd(const DialogForm& form, int nyquist, ImdSettings& s) {
    ImdSettings out = s;
    // Three separate tests instead of a chain: with none checked the old type stays, and with
    // several the last one wins.
    if (form.Checked(ImdIds::kStandardSet1)) out.IMDtype = 0;
    if (form.Checked(ImdIds::kStandardSet2)) out.IMDtype = 1;
    if (form.Checked(ImdIds::kCustomSet)) out.IMDtype = 2;
    out.LoFreqHz = Real(form, ImdIds::kLowFrequency, kLongField);
    out.HiFreqHz = Real(form, ImdIds::kHighFrequency, kLongField);
    out.PwrRatio = Real(form, ImdIds::kRatio, kLongField);
    if (out.IMDtype == 2) {
        // Both ends are excluded here, unlike in the other dialogs: with a limit of 24000, 24000
        // itself is refused. The negated form makes NaN fail as well.
        if (!(out.LoFreqHz > 0 && out.LoFreqHz < nyquist))
            return "Low Frequency must be between 0.0 and " + Int(nyquist);
        if (!(out.HiFreqHz > 1000 && out.HiFreqHz < nyquist))
            return "High Frequency must be between 1000.0 and " + Int(nyquist);
        // Needed because the two ranges overlap above 1000 Hz: 5000 as low and 2000 as high pass
        // their own checks. Equal frequencies are refused too.
        if (!(out.LoFreqHz < out.HiFreqHz)) return "High Frequency must be greater than the Low Frequency";
        if (!Within(out.PwrRatio, 1, 10)) return "Power Ratio must be between 1 and 10";
    }
    s = out;
    return "";
}

// ---- triangular -------------------------------------------------------------------------------

DialogForm WaveformDialogForms::FillTriangular(const TriangularSettings& s) {
    DialogForm form;
    form.texts[TriangularIds::kFrequency] = Fixed2(s.FreqHz);
    return form;
}

std::string WaveformDialogForms::StoreTriangular(const DialogForm& form, int nyquist, TriangularSettings& s) {
    // With a single value there is no need for a copy of the group; the value is checked in a
    // local and written once it has passed.
    const float frequency = Real(form, TriangularIds::kFrequency, kShortField);
    if (!AboveZeroUpTo(frequency, nyquist)) return FrequencyMessage(nyquist);
    s.FreqHz = frequency;
    return "";
}

// ---- square -----------------------------------------------------------------------------------

DialogForm WaveformDialogForms::FillSquare(const SquareSettings& s) {
    DialogForm form;
    form.texts[SquareIds::kFrequency] = Fixed2(s.FreqHz);
    form.texts[SquareIds::kDutyCycle] = Int(s.DutyCyclePct);
    return form;
}

std::string WaveformDialogForms::StoreSquare(const DialogForm& form, int nyquist, SquareSettings& s) {
    SquareSettings out = s;
    out.FreqHz = Real(form, SquareIds::kFrequency, kLongField);
    if (!AboveZeroUpTo(out.FreqHz, nyquist)) return FrequencyMessage(nyquist);
    out.DutyCyclePct = FormInt(form.Text(SquareIds::kDutyCycle), kLongField);
    // 0 and 100 are excluded because either would leave a constant level instead of a square wave.
    if (!Within(out.DutyCyclePct, 1, 99)) return "Duty cycle must be between 1 and 99 Percent.";
    s = out;
    return "";
}

// ---- pulse ------------------------------------------------------------------------------------

DialogForm WaveformDialogForms::FillPulse(const PulseSettings& s) {
    DialogForm form;
    form.texts[PulseIds::kWidth] = Int(s.WidthNSec);
    form.texts[PulseIds::kInterval] = Int(s.RepIntervalNSec);
    form.checks[PulseIds::kSingleShot] = s.OneShotFlag != 0;
    return form;
}

// The limits follow the sampling rate. A nyquist of 24000 gives a low of 1000000 / 48000 = 20, cut
// from 20.83, a high of 2000000 for the width and 200000000 for the interval.
std::string WaveformDialogForms::StorePulse(const DialogForm& form, int nyquist, PulseSettings& s) {
    // Used as they stand when no usable limit is given; the test below also keeps the division
    // away from 0.
    int64_t low = 200;
    int64_t high = 20000000;
    if (nyquist > 0) {
        // Worked out in 64 bits because small limits give large ranges: a nyquist of 1 makes low
        // 500000 and high x 100 equal to 5000000000000, far beyond 32 bits.
        low = 1000000 / (2 * int64_t(nyquist));
        high = low * 100000;
    }
    PulseSettings out = s;
    out.WidthNSec = FormInt(form.Text(PulseIds::kWidth), kLongField);
    // The value is compared and reported in microseconds whatever the field's name says, and
    // GetChannelLength divides by 1000000 to match.
    if (!Within(out.WidthNSec, double(low), double(high)))
        return "Pulse Width must be between " + Int(low) + " and " + Int(high) + " Micro Seconds.";
    out.RepIntervalNSec = FormInt(form.Text(PulseIds::kInterval), kLongField);
    if (!Within(out.RepIntervalNSec, double(low), double(high * 100)))
        return "Repitition interval must be between " + Int(low) + " and " + Int(high * 100) + " Micro Seconds.";
    // Both values can lie in range and still contradict each other, so this comes after the two
    // range checks. Equal values are refused.
    if (out.WidthNSec >= out.RepIntervalNSec) return "Pulse Width must be less than the repitition interval";
    out.OneShotFlag = form.Checked(PulseIds::kSingleShot) ? 1 : 0;
    s = out;
    return "";
}

// ---- user defined -----------------------------------------------------------------------------

DialogForm WaveformDialogForms::FillUserWave(const UserDefinedSettings& s) {
    DialogForm form;
    form.texts[UserWaveIds::kFileName] = std::string(FixedText(s.WaveFileName));
    form.checks[UserWaveIds::kRepeat] = s.RepeatFlag != 0;
    return form;
}

std::string WaveformDialogForms::StoreUserWave(const DialogForm& form, UserDefinedSettings& s) {
    // Written straight into the group, as no later check could refuse it. Whether the file can be
    // opened shows only when the signal is built: GetChannelLength gives 0 frames for one that
    // cannot.
    SetFixedText(s.WaveFileName, form.Text(UserWaveIds::kFileName));
    s.RepeatFlag = form.Checked(UserWaveIds::kRepeat) ? 1 : 0;
    return "";
}

// ---- level sweep ------------------------------------------------------------------------------

DialogForm WaveformDialogForms::FillLevelSweep(const LevelSweepSettings& s) {
    DialogForm form;
    form.texts[LevelSweepIds::kStartLevel] = Fixed2(s.StartDB);
    form.texts[LevelSweepIds::kStopLevel] = Fixed2(s.StopDB);
    form.texts[LevelSweepIds::kFrequency] = Fixed2(s.FreqHz);
    form.texts[LevelSweepIds::kTime] = Int(s.TimeMSec);
    return form;
}

std::string WaveformDialogForms::StoreLevelSweep(const DialogForm& form, int nyquist, LevelSweepSettings& s) {
    // The text names 0 dB first and -144 dB second, while the checks below pass the lower number
    // first, as Within requires.
    const std::string range = " must be between " + Fixed2(0.0) + " and " + Fixed2(-144.0) + " dB.";
    LevelSweepSettings out = s;
    out.StartDB = Real(form, LevelSweepIds::kStartLevel, kLongField);
    if (!Within(out.StartDB, -144, 0)) return "Start Level" + range;
    out.StopDB = Real(form, LevelSweepIds::kStopLevel, kLongField);
    if (!Within(out.StopDB, -144, 0)) return "Stop Level" + range;
    out.FreqHz = Real(form, LevelSweepIds::kFrequency, kLongField);
    // The level sweep runs at one fixed frequency, which must be above 0 like that of the periodic
    // waveforms, whereas the frequency sweep accepts 0 as an end point.
    if (!AboveZeroUpTo(out.FreqHz, nyquist)) return FrequencyMessage(nyquist);
    out.TimeMSec = FormInt(form.Text(LevelSweepIds::kTime), kLongField);
    if (!SweepTimeOk(out.TimeMSec)) return MillisecondsMessage("Sweep time");
    s = out;
    return "";
}

// ---- frequency sweep --------------------------------------------------------------------------

DialogForm WaveformDialogForms::FillFreqSweep(const FreqSweepSettings& s) {
    DialogForm form;
    form.texts[FreqSweepIds::kStartFrequency] = Fixed2(s.FStartHz);
    form.texts[FreqSweepIds::kStopFrequency] = Fixed2(s.FStopHz);
    // A sweep type other than 1 or 2 leaves both boxes clear, and the store keeps such a type as
    // long as neither is checked.
    form.checks[FreqSweepIds::kLinear] = s.SweepType == 1;
    form.checks[FreqSweepIds::kLogarithmic] = s.SweepType == 2;
    form.checks[FreqSweepIds::kSweepBack] = s.ReturnSweepFlag != 0;
    form.checks[FreqSweepIds::kJumpBack] = s.ReturnSweepFlag == 0;
    form.checks[FreqSweepIds::kSingleSweep] = s.SingleSweepFlag != 0;
    form.texts[FreqSweepIds::kTime] = Int(s.TimeMSec);
    return form;
}

std::string WaveformDialogForms::StoreFreqSweep(const DialogForm& form, int nyquist, FreqSweepSettings& s) {
    FreqSweepSettings out = s;
    out.FStartHz = Real(form, FreqSweepIds::kStartFrequency, kLongField);
    out.FStopHz = Real(form, FreqSweepIds::kStopFrequency, kLongField);
    // Both edits are read before either is checked, so one call can cover the pair.
    const std::string span = CheckSpan(out.FStartHz, out.FStopHz, nyquist);
    if (!span.empty()) return span;
    // Logarithmic is asked first and wins if both boxes are checked.
    if (form.Checked(FreqSweepIds::kLogarithmic)) {
        out.SweepType = 2;
    } else if (form.Checked(FreqSweepIds::kLinear)) {
        out.SweepType = 1;
    }
    // The two boxes are read separately, so with neither checked the old flag stays. The single
    // sweep flag has one box only, where clear means 0.
    if (form.Checked(FreqSweepIds::kSweepBack)) out.ReturnSweepFlag = 1;
    if (form.Checked(FreqSweepIds::kJumpBack)) out.ReturnSweepFlag = 0;
    out.SingleSweepFlag = form.Checked(FreqSweepIds::kSingleSweep) ? 1 : 0;
    out.TimeMSec = FormInt(form.Text(FreqSweepIds::kTime), kLongField);
    // This time sets the signal's length: 1000 ms at rate 48000 is 48000 frames, or 96000 when the
    // sweep also runs back.
    if (!SweepTimeOk(out.TimeMSec)) return MillisecondsMessage("Sweep time");
    s = out;
    return "";
}

// ---- frequency step ---------------------------------------------------------------------------

DialogForm WaveformDialogForms::FillFreqStep(const FreqStepSettings& s) {
    DialogForm form;
    form.texts[FreqStepIds::kStartFrequency] = Fixed2(s.FStartHz);
    form.texts[FreqStepIds::kStopFrequency] = Fixed2(s.FStopHz);
    form.checks[FreqStepIds::kLinear] = s.StepType == 1;
    form.checks[FreqStepIds::kOctave] = s.StepType == 2;
    form.texts[FreqStepIds::kStepSize] = Fixed2(s.StepSize);
    // Stands for no selection, and remains when the stored number is not in the list, such as 5.
    form.selections[FreqStepIds::kOctaveList] = -1;
    // The selection holds the steps per octave, not the position in the list: 12 selects the entry
    // "1/12 Octave" and is stored as 12.
    for (int steps : kOctaveSteps)
        if (steps == s.OctaveNumber) form.selections[FreqStepIds::kOctaveList] = steps;
    form.checks[FreqStepIds::kStepBack] = s.ReturnStepFlag != 0;
    form.checks[FreqStepIds::kJumpBack] = s.ReturnStepFlag == 0;
    form.checks[FreqStepIds::kSinglePass] = s.SingleStepFlag != 0;
    form.texts[FreqStepIds::kDwellTime] = Int(s.DwellTimeMSec);
    return form;
}

std::string WaveformDialogForms::StoreFreqStep(const DialogForm& form, int nyquist, FreqStepSettings& s) {
    FreqStepSettings out = s;
    out.FStartHz = Real(form, FreqStepIds::kStartFrequency, kLongField);
    out.FStopHz = Real(form, FreqStepIds::kStopFrequency, kLongField);
    const std::string span = CheckSpan(out.FStartHz, out.FStopHz, nyquist);
    if (!span.empty()) return span;
    // Unlike the frequency sweep, a clear octave box always means linear, so an unknown type
    // becomes 1.
    out.StepType = form.Checked(FreqStepIds::kOctave) ? 2 : 1;
    // Checked in both modes: the linear step size stays valid while the octave mode is chosen.
    out.StepSize = Real(form, FreqStepIds::kStepSize, kLongField);
    // Also refuses NaN. CountFrequencySteps divides by this size.
    if (!(out.StepSize > 0)) return "The Step Size must be greater than zero.";
    // With nothing selected (-1) the old number is kept, so a value missing from the list survives
    // an OK.
    if (form.Selection(FreqStepIds::kOctaveList) > 0) out.OctaveNumber = form.Selection(FreqStepIds::kOctaveList);
    if (form.Checked(FreqStepIds::kStepBack)) out.ReturnStepFlag = 1;
    if (form.Checked(FreqStepIds::kJumpBack)) out.ReturnStepFlag = 0;
    out.SingleStepFlag = form.Checked(FreqStepIds::kSinglePass) ? 1 : 0;
    out.DwellTimeMSec = FormInt(form.Text(FreqStepIds::kDwellTime), kLongField);
    // The limit applies to one step, not the whole run: 11 steps of 100 ms last 1.1 seconds, or
    // 2.2 seconds when the steps also run back.
    if (!SweepTimeOk(out.DwellTimeMSec)) return MillisecondsMessage("Step time");
    s = out;
    return "";
}

// ---- DTMF -------------------------------------------------------------------------------------

DialogForm WaveformDialogForms::FillDtmf(const DtmfSettings& s) {
    DialogForm form;
    form.texts[DtmfIds::kKeyString] = std::string(FixedText(s.KeyString));
    form.texts[DtmfIds::kPulseWidth] = Int(s.PulseWidthMsec);
    form.texts[DtmfIds::kSpacing] = Int(s.PulseSpacingMsec);
    form.texts[DtmfIds::kTwist] = Fixed2(s.TwistDB);
    // Any value other than 0 shows as checked, and an OK then stores it as 1, the value
    // GetChannelLength tests for.
    form.checks[DtmfIds::kRepeat] = s.RepeatFlag != 0;
    return form;
}

std::string WaveformDialogForms::StoreDtmf(const DialogForm& form, DtmfSettings& s) {
    DtmfSettings out = s;
    // Goes into the copy, so a refused width, spacing or twist also discards the new key string.
    SetFixedText(out.KeyString, form.Text(DtmfIds::kKeyString));
    out.PulseWidthMsec = FormInt(form.Text(DtmfIds::kPulseWidth), kLongField);
    // The lower limit matters to DtmfTimingOf, which converts width and spacing to unsigned: -1
    // would turn into 4294967295 ms.
    if (!Within(out.PulseWidthMsec, 1, 10000)) return "Pulse Width must be between 1 and 10000 Milliseconds.";
    out.PulseSpacingMsec = FormInt(form.Text(DtmfIds::kSpacing), kLongField);
    // Spacing follows each key, including the last: 3 keys of 100 ms with 50 ms spacing at rate
    // 48000 take 150 x 48000 x 3 / 1000 = 21600 frames.
    if (!Within(out.PulseSpacingMsec, 1, 10000))
        return "Interpulse Spacing Width must be between 1 and 10000 Milliseconds.";
    out.TwistDB = Real(form, DtmfIds::kTwist, kLongField);
    // Both ends are allowed, and the sign is kept as entered.
    if (!Within(out.TwistDB, -30, 30)) return "Twist must be between -30 and +30 dB";
    out.RepeatFlag = form.Checked(DtmfIds::kRepeat) ? 1 : 0;
    s = out;
    return "";
}
