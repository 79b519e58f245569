/*
 * Translates between a TriggerSettings record and the DialogForm of its page. The record holds the
 * threshold as a percentage of full scale, while the form shows it in the channel's calibrated
 * unit, so ThresholdText and Store apply opposite conversions under the same IsCalibrated test.
 * Fill leaves out the delay unit buttons, which DelayUnitChecks supplies, and Enables decides what
 * can be edited. Store writes field by field as it checks, so the order of its steps decides what
 * a refusal leaves behind.
 */
#include "app/TriggeringPageForm.h"

#include <algorithm>
#include <cstddef>

#include "platform/core/ConfigNumbers.h"
#include "platform/core/DialogFormText.h"
#include "platform/core/FixedText.h"
#include "platform/core/MessageBoxService.h"

namespace {

using I = TriggeringPageIds;

constexpr const char* kTitle = "Triggering Options";
constexpr std::size_t kFieldChars = 79;  // an edit is read into an 80-character buffer
constexpr std::size_t kUnitsChars = 59;

// The ratio test also protects the division by CalRatio in Store; a zero, negative or NaN ratio
// counts as uncalibrated.
bool IsCalibrated(const CalibrationSettings& cal) { return cal.IsEnabled != 0 && cal.CalRatio > 0.0f; }

void ShowError(const std::string& text) { platform::ShowMessageBox(text, kTitle, platform::MessageBoxIcon::Error); }

// A list's selection into a record field; a list with nothing selected leaves the field as it is.
template <class T>
void StoreSelection(const DialogForm& form, int id, T& field) {
    const int selection = form.Selection(id);
    if (selection >= 0) field = T(selection);
}

}  // namespace

// The number beside each text is the value Fill selects and Store casts into the record, so it
// must stay equal to the record's code. The same holds for the lists below. Each list is built on
// first use and lives until the program ends, so callers may keep the reference.
const TriggeringPageForm::ListItems& TriggeringPageForm::ModeItems() {
    static const ListItems items = {{"Rearm and wait for the next trigger", 0},
                                    {"Run once and then stop the analyzer", 1},
                                    {"Continue running or recording", 2}};
    return items;
}

const TriggeringPageForm::ListItems& TriggeringPageForm::ChannelItems() {
    static const ListItems items = {{"Left", 0}, {"Right", 1}, {"Tormelin-200 Digital Input Line 0", 2}};
    return items;
}

const TriggeringPageForm::ListItems& TriggeringPageForm::TypeItems() {
    static const ListItems items = {{"Level Trigger", 0}, {"Edge Trigger", 1}};
    return items;
}

const TriggeringPageForm::ListItems& TriggeringPageForm::PolarityItems() {
    static const ListItems items = {{"Positive", 0}, {"Negative", 1}};
    return items;
}

const TriggeringPageForm::ListItems& TriggeringPageForm::DelayTypeItems() {
    static const ListItems items = {{"Pre Trigger Delay", 0}, {"Post Trigger Delay", 1}};
    return items;
}

const CalibrationSettings& TriggeringPageForm::ChannelCalibration(const CalibrationSettings calibration[2],
                                                                  int channel) {
    // The clamp keeps the index inside the pair for any value: -1 reads the left record, 2 the
    // right.
    return calibration[std::clamp(channel, 0, 1)];
}

std::string TriggeringPageForm::ThresholdText(float threshold, const CalibrationSettings calibration[2], int channel) {
    const CalibrationSettings& cal = ChannelCalibration(calibration, channel);
    double shown = threshold;
    // With a CalRatio of 20, a stored 25 percent shows as 25 / 100 * 20 = 5.00; Store turns 5 back
    // into 25.
    if (IsCalibrated(cal)) shown = double(threshold) / 100.0 * double(cal.CalRatio);
    return FormatConfigFixed(shown, 6, 2);
}

std::string TriggeringPageForm::ThresholdUnitsText(const CalibrationSettings calibration[2], int channel) {
    // Tested before the calibration is looked up, because the clamp there would give the digital
    // line the right channel's unit.
    if (channel == kTriggerChannelDaqDigitalInput) return "Not Applicable";
    const CalibrationSettings& cal = ChannelCalibration(calibration, channel);
    if (cal.IsEnabled == 0) return "Percent Full Scale (0..100)";
    switch (cal.RefUnits) {
    case 0:
    case 5:
    case 7: return "Volts";
    case 1:
    case 6: return "Millivolts";
    case 2:
    case 8:
    case 10:
    case 11: return "Pascals";
    case 3: return "Acceleration (G)";
    case 9: return "Pressure (psi)";
    case 12: return "Force (N)";
    case 14: return "Velocity (in/sec)";
    case 17: return "Velocity (mm/sec)";
    case 18: return "Acceleration (m/s^2)";
    case 19: return "Force (lb-ft)";
    // Codes without a case of their own, such as 4 or 13, take the label text held in the
    // calibration record.
    default: return std::string(FormField(FixedText(cal.LabelLinear), kUnitsChars));
    }
}

DialogForm TriggeringPageForm::Fill(const TriggerSettings& trigger, const CalibrationSettings calibration[2]) {
    DialogForm form;
    form.checks[I::kEnable] = trigger.Enable != 0;
    form.selections[I::kMode] = trigger.Mode;
    form.selections[I::kChannel] = trigger.Channel;
    form.selections[I::kType] = trigger.TriggerType;
    form.selections[I::kPolarity] = trigger.TriggerSlope;
    // Number and unit label are both made for the record's channel, so they must be refreshed
    // together when the channel changes.
    form.texts[I::kThreshold] = ThresholdText(trigger.Threshold, calibration, trigger.Channel);
    form.texts[I::kThresholdUnits] = ThresholdUnitsText(calibration, trigger.Channel);
    form.texts[I::kDelayMsec] = FormatConfigFixed(trigger.DelayMsec, 6, 3);
    form.texts[I::kDelayPctFft] = FormatConfigFixed(trigger.DelayPctFFT, 6, 3);
    form.selections[I::kDelayType] = trigger.DelayType;
    form.checks[I::kPrompt] = trigger.bPromptUserToAccept != 0;
    form.checks[I::kStartGenerator] = trigger.StartSigGenOnTrigger != 0;
    return form;
}

DialogForm TriggeringPageForm::DelayUnitChecks(int16_t delayUnits) {
    DialogForm form;
    form.checks[I::kDelayInMsec] = delayUnits == kTriggerDelayInMsec;
    // Any code other than milliseconds counts as percent, as in Enables, so exactly one button is
    // checked even for an unknown code.
    form.checks[I::kDelayInPctFft] = delayUnits != kTriggerDelayInMsec;
    return form;
}

// Works in layers: the common state first, then the one delay box in use, then the digital line's
// exceptions, which must come last to override both. kEnable is not in the map, so the user can
// always turn triggering back on.
std::map<int, bool> TriggeringPageForm::Enables(bool enabled, int channelSelection, int16_t delayUnits) {
    std::map<int, bool> enables;
    for (int id : {I::kMode, I::kChannel, I::kType, I::kPolarity, I::kThreshold, I::kDelayType, I::kPrompt,
                   I::kStartGenerator, I::kDelayInMsec, I::kDelayInPctFft})
        enables[id] = enabled;
    enables[I::kDelayMsec] = enabled && delayUnits == kTriggerDelayInMsec;
    enables[I::kDelayPctFft] = enabled && delayUnits != kTriggerDelayInMsec;
    // The digital line has no level: polarity and the generator start are all it uses.
    if (enabled && channelSelection == kTriggerChannelDaqDigitalInput)
        for (int id : {I::kType, I::kThreshold, I::kDelayInMsec, I::kDelayInPctFft, I::kDelayMsec, I::kDelayPctFft,
                       I::kDelayType, I::kPrompt})
            enables[id] = false;
    return enables;
}

std::map<int, bool> TriggeringPageForm::DelayBoxEnables(bool millisecondsChecked) {
    return {{I::kDelayMsec, millisecondsChecked}, {I::kDelayPctFft, !millisecondsChecked}};
}

bool TriggeringPageForm::Store(const DialogForm& form, TriggerSettings& trigger,
                               const CalibrationSettings calibration[2]) {
    trigger.Enable = form.Checked(I::kEnable) ? 1 : 0;
    // With triggering off, the rest of the record keeps its values and bad text in a disabled box
    // cannot hold the page open.
    if (!trigger.Enable) return true;
    StoreSelection(form, I::kMode, trigger.Mode);
    // Must be stored before the threshold is read: the calibration below is looked up by
    // trigger.Channel, and so has to be that of the newly chosen channel.
    StoreSelection(form, I::kChannel, trigger.Channel);
    StoreSelection(form, I::kType, trigger.TriggerType);
    StoreSelection(form, I::kPolarity, trigger.TriggerSlope);
    trigger.StartSigGenOnTrigger = form.Checked(I::kStartGenerator) ? 1 : 0;

    const CalibrationSettings& cal = ChannelCalibration(calibration, trigger.Channel);
    double threshold = FormReal(form.Text(I::kThreshold), kFieldChars);
    double limit = 100.0;
    // Full scale in the unit the user typed. With a ratio of 20, 19.99 passes and 20 is refused;
    // without a usable ratio the limit is 100 percent.
    if (cal.IsEnabled != 0) limit = cal.CalRatio > 0.0f ? double(cal.CalRatio) : 100.0;
    // Written so that a value that is no number (NaN) is refused too.
    if (!(threshold > 0.0 && threshold < limit)) {
        ShowError("Invalid Trigger Threshold.  Threshold must be greater than zero and less than " +
                  FormatConfigReal(limit));
        return false;
    }
    // Back to percent of full scale: 5 at a ratio of 20 becomes 5 * 100 / 20 = 25.
    if (IsCalibrated(cal)) threshold = threshold * 100.0 / double(cal.CalRatio);
    // The limit check works in the typed unit; this clamp then holds the percentage to the
    // record's own bounds without telling the user.
    trigger.Threshold = float(std::clamp(threshold, double(kTriggerThresholdMin), double(kTriggerThresholdMax)));

    // The delay of the checked unit: its box checked against its range and stored.
    struct Delay {
        int button, box;
        int16_t units;
        float max;
        const char* message;
        // Refers into `trigger`, so storing through it changes the record itself; the table
        // therefore has to be built anew on each call.
        float& field;
    } delays[] = {
        {I::kDelayInMsec, I::kDelayMsec, kTriggerDelayInMsec, kTriggerDelayMsecMax,
         "Invalid Trigger Delay Time.  Delay time must be less than 1000 milliseconds.", trigger.DelayMsec},
        {I::kDelayInPctFft, I::kDelayPctFft, kTriggerDelayInPctFft, kTriggerDelayPctFftMax,
         "Invalid trigger delay FFT percentage.  Delay must be between 0 and 100.", trigger.DelayPctFFT},
    };
    for (Delay& d : delays) {
        // The box of the unchecked unit is not read, and its field keeps its last value. With
        // neither button checked, the units and both delays stay as they were.
        if (!form.Checked(d.button)) continue;
        trigger.DelayUnits = d.units;
        const double delay = FormReal(form.Text(d.box), kFieldChars);
        // Both ends are accepted, so a delay of zero is valid; NaN fails the comparisons and is
        // refused.
        if (!(delay >= 0.0 && delay <= d.max)) {
            ShowError(d.message);
            return false;
        }
        d.field = float(delay);
    }
    // Reached only once the delay has passed, so a refusal above leaves the delay type and the
    // prompt flag unchanged.
    StoreSelection(form, I::kDelayType, trigger.DelayType);
    trigger.bPromptUserToAccept = form.Checked(I::kPrompt) ? 1 : 0;
    return true;
}

void TriggeringPageForm::ResetToDefaults(TriggerSettings& trigger) {
    trigger.Enable = 0;
    trigger.Channel = kTriggerChannelLeft;
    trigger.Mode = kTriggerModeRearm;
    trigger.TriggerType = kTriggerTypeLevel;
    trigger.TriggerSlope = kTriggerSlopePositive;
    trigger.DelayType = kTriggerDelayPre;
    trigger.DelayUnits = kTriggerDelayInMsec;
    // A percentage of full scale whatever the calibration: at a ratio of 20 the page shows it as
    // 5.00.
    trigger.Threshold = 25.0f;
    trigger.DelayMsec = 5.0f;
    // Both delays are reset although milliseconds is the unit in use, so switching to percent
    // starts from a default as well.
    trigger.DelayPctFFT = 25.0f;
}
