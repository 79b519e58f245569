#pragma once
// The delay finder's options, kept in CMainFrame; saved in [DelayFinderOpts].
#include <cstdint>

struct DelayFinderSettings {
    uint16_t DisplayUnits = 0;  // 0 milliseconds, 1 feet, 2 metres
    int32_t MaxDelayMsec = 0;
    float SpeedOfSound = 0.0f;  // feet per second

    bool operator==(const DelayFinderSettings&) const = default;
};
