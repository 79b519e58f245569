#pragma once
// The delay finder's options, kept in CMainFrame; saved in [DelayFinderOpts].
#include <cstdint>

struct DelayFinderSettings {
    uint16_t DisplayUnits = 0;  // 0 milliseconds, 1 feet, 2 metres
    int32_t MaxDelayMsec = 0;
    float SpeedOfSound = 0.0f;  // feet per second

    // The first-start values: milliseconds, up to 500 ms, sound at 1130 ft/s.
    static DelayFinderSettings Defaults() { return {.DisplayUnits = 0, .MaxDelayMsec = 500, .SpeedOfSound = 1130.0f}; }

    bool operator==(const DelayFinderSettings&) const = default;
};
