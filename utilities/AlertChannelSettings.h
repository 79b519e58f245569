#pragma once
// One channel's alert settings and alarm state, two of them in CMainFrame; saved in
// [AlertOpts_0] and [AlertOpts_1] except the run-time fields.
#include <cstdint>

struct AlertChannelSettings {
    uint8_t Enable = 0;
    int32_t AlertType = 0;  // the value source code
    float AlertThresholdLevel = 0.0f;
    float AlertThresholdDurationSec = 0.0f;
    uint8_t AlarmActive = 0;  // not saved
    float AlarmDurationSec = 0.0f;
    char MessageOff[80] = {};
    char MessageOn[80] = {};
    uint8_t EnableBeep = 0;
    int32_t DigitalOutput = 0;       // 0 none, 1 to 3 the module's output lines 0 to 2
    float ConditionStartSec = 0.0f;  // not saved
    float AlarmStartSec = 0.0f;      // not saved
    uint8_t BeepPlaying = 0;         // not saved

    // The first-start values: alert on the spectrum's peak level above 50 for 2 s, a 4 s alarm.
    static AlertChannelSettings Defaults();

    bool operator==(const AlertChannelSettings&) const = default;
};
