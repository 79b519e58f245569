#pragma once
// TAlertEngine: the alarm rule of one channel's alerts, applied once per analysed block. A value
// above the threshold starts a pending exceedance; once it has lasted the threshold duration
// the alarm is on and is re-armed in every block the condition still holds; it ends when the
// alarm duration has passed since the last confirmation. Times are seconds on the caller's time
// base (the wave's position in Post Process, the tick count otherwise). Pure: the caller plays
// the sound, writes the digital outputs and refreshes the viewer from the result.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "utilities/AlertChannelSettings.h"

struct AlertCheckResult {
    bool finished = false;    // false: the exceedance is still pending; nothing more this block
    bool alarmEnded = false;  // the alarm ended this block (the viewer refreshes)
    bool startBeep = false;   // the looping alert sound should start for this channel
    uint16_t outputBits = 0;  // the channel's digital-output bit while its alarm is on
};

class TAlertEngine {
public:
    // Sources 56 to 75 give 1 or 0 and are compared with 0 instead of the threshold.
    static bool SourceIgnoresThreshold(int source) { return source >= 56 && source <= 75; }
    // The output word's bit of a line setting: 1 → bit 0, 2 → bit 1, 3 → bit 2; 0 otherwise.
    static uint16_t OutputBit(int32_t line);
    // One block: `hasValue` false counts as not exceeded. `running`: the analyzer runs (only
    // then does an alarm sound or set its line).
    static AlertCheckResult Check(AlertChannelSettings& alert, bool hasValue, float value, float now, bool running);
    // The sources a user can choose, in the settings' list order: (text, code).
    static const std::vector<std::pair<std::string, int>>& SourceList();
    // The settings of a fresh record: alerts off, source 1, threshold 50 for 2 s, the alarm
    // held 4 s, beep on, no output line, the two standard messages; no alarm.
    static void SetDefaults(AlertChannelSettings& alert);
    // Back to idle: no alarm, no exceedance, no sound of this channel.
    static void Stop(AlertChannelSettings& alert);
};
