#pragma once
// The pure half of the Triggering page: its control ids and lists, the threshold shown in the
// units of the trigger channel's calibration, what the controls show for the sheet's copy of
// TriggerSettings, which controls are enabled, the checks and stores of its leave-page check
// and its defaults. The page widget (CTriggeringDlg) moves DialogForms to and from its controls.
// `calibration` is the sheet's pair (left, right). Pure code; GUI thread (it tells the user
// through the message box service).
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/DialogForm.h"
#include "wavedata/CalibrationSettings.h"
#include "wavedata/TriggerSettings.h"

struct TriggeringPageIds {
    enum : int {
        kDialog = 123,
        kEnable = 1705,
        kPrompt = 1706,
        kMode = 1707,
        kChannel = 1708,
        kType = 1709,
        kPolarity = 1710,
        kDelayType = 1711,
        kThreshold = 1712,
        kDelayMsec = 1713,
        kDelayPctFft = 1714,
        kStartGenerator = 2156,
        kThresholdUnits = 2322,
        kDelayInMsec = 2325,    // "Milliseconds"
        kDelayInPctFft = 2326,  // "Percent of FFT size"
    };
};

class TriggeringPageForm {
public:
    using ListItems = std::vector<std::pair<std::string, int>>;  // text, list index
    static const ListItems& ModeItems();
    static const ListItems& ChannelItems();
    static const ListItems& TypeItems();
    static const ListItems& PolarityItems();
    static const ListItems& DelayTypeItems();

    // The calibration a trigger channel's threshold is measured in: the channel clamped to left
    // or right; the digital line takes the right channel's.
    static const CalibrationSettings& ChannelCalibration(const CalibrationSettings calibration[2], int channel);
    // `Threshold` (percent of full scale) as the threshold box shows it for `channel`: in the
    // calibrated unit while that calibration is on with a CalRatio above 0, "%6.2f".
    static std::string ThresholdText(float threshold, const CalibrationSettings calibration[2], int channel);
    // The unit label beside the threshold box, at most 59 characters.
    static std::string ThresholdUnitsText(const CalibrationSettings calibration[2], int channel);

    // Every control but the delay unit buttons, which follow the enables (DelayUnitChecks).
    static DialogForm Fill(const TriggerSettings& trigger, const CalibrationSettings calibration[2]);
    // With triggering on: the delay unit button of the record's DelayUnits checked.
    static DialogForm DelayUnitChecks(int16_t delayUnits);
    // Which controls are enabled: all but "Enable Triggering" off while triggering is; with the
    // digital line chosen (`channelSelection` 2) the level controls and delays off too. The
    // delay box of the record's `delayUnits` is the one enabled.
    static std::map<int, bool> Enables(bool enabled, int channelSelection, int16_t delayUnits);
    // The delay box of the checked unit button enabled, the other disabled.
    static std::map<int, bool> DelayBoxEnables(bool millisecondsChecked);

    // Stores the controls into `trigger`; false, after telling the user, keeps the page open,
    // with the fields read before the refusal already stored. With triggering off nothing but
    // `Enable` is read.
    static bool Store(const DialogForm& form, TriggerSettings& trigger, const CalibrationSettings calibration[2]);

    // The record back to its defaults; the prompt and generator-start flags keep their values.
    static void ResetToDefaults(TriggerSettings& trigger);
};
