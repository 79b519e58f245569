#pragma once
// The rules of the Processing Settings sheet that need no window: its page codes and their tab
// and check orders, the help topic of each page, the Defaults of the records the sheet resets
// itself, the whole-record comparisons that decide whether the named configuration still
// matches, the copy of the left channel's settings over the right channel's, and the choice
// between the module's gain and a wave file's stored range. Pure code.
#include <cstdint>
#include <vector>

#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"
#include "app/RunControlSettings.h"
#include "audio/DeviceSettings.h"
#include "wavedata/CalibrationSettings.h"
#include "wavedata/TriggerSettings.h"

// The codes by which callers name a page of the sheet.
enum SettingsPageCode : int {
    kPageLastShown = -1,  // the page that was active at the last OK
    kPageFft = 0,
    kPageScaling = 1,  // left with independent channels
    kPageTriggering = 2,
    kPageCalibration = 3,  // left with independent channels
    kPageRunControl = 4,
    kPageDevice = 5,
    kPageScalingRight = 6,      // only with independent channels
    kPageCalibrationRight = 7,  // only with independent channels
};

// The present pages in tab order.
std::vector<int> SettingsPageTabOrder(bool independent);
// The order in which OK runs the pages' checks.
std::vector<int> SettingsPageCheckOrder(bool independent);
// The help context of a page; 0 for a code that names none.
int SettingsPageHelpContext(int code);

// The Defaults button's reset of the records the sheet resets itself. FftSettings: the format too unless it belongs to an open wave file; the right window, the
// channel processing and the window parameters keep their values.
void ResetFftSettingsDefaults(FftSettings& fft, bool formatLocked);
// TriggerSettings: the generator start and the prompt keep their values.
void ResetTriggerDefaults(TriggerSettings& trigger);
void ResetRunControlDefaults(RunControlSettings& run);

// Whole-record comparisons (every field the record stores).
bool SameTriggerSettings(const TriggerSettings& a, const TriggerSettings& b);
bool SameRunControlSettings(const RunControlSettings& a, const RunControlSettings& b);
bool SameCalibrationSettings(const CalibrationSettings& a, const CalibrationSettings& b);
bool SameCalibrationPair(const CalibrationSettings (&a)[2], const CalibrationSettings (&b)[2]);
// The device choice the sheet edits: driver kind, devices, input monitor, module settings.
bool SameDeviceChoice(const DeviceSettings& a, const DeviceSettings& b);

// Everything the sheet edits, as the launcher copies it out of the frame.
struct ProcessingSettingsCopy {
    FftSettings fft;
    ScalingSettings scaling[2] = {};
    CalibrationSettings calibration[2] = {};
    TriggerSettings trigger;
    RunControlSettings runControl;
    DeviceSettings device;  // the ports are not the sheet's and stay null
};
// Any record or device field differs: the named configuration no longer matches.
bool ProcessingSettingsDiffer(const ProcessingSettingsCopy& a, const ProcessingSettingsCopy& b);

// Without independent channels the right channel follows the left one: its window, its
// scaling except the compensation file, its calibration except its level, ratio and name.
void CopyLeftChannelToRight(FftSettings& fft, ScalingSettings (&scaling)[2], CalibrationSettings (&calibration)[2]);

// What OK does with the module's gain when the input is the module. `fileGain` is the gain code
// of the open wave's stored left range (ignored without a wave).
struct DaqRangeChoice {
    bool setRanges;  // both calibration records take the range of `gain`
    uint16_t gain;   // the module's gain from now on
};
DaqRangeChoice ChooseDaqRange(uint16_t gain, bool waveOpen, int fileGain, int16_t operatingMode);
