#pragma once
// The run-control record kept in CMainFrame: how long a run lasts, the start delay, the Post
// Process update rate, whether Run and Stop reach the other running instances and whether
// Space toggles Run and Stop. The Run Control page edits a copy; [RunControl] stores it.
#include <cstdint>

enum RunControlModeCode : int16_t {
    kRunUntilStop = 0,
    kRunForFftBlocks = 1,  // stop after LimitFFT blocks
    kRunForSeconds = 2,    // stop after LimitSeconds seconds of data
};

struct RunControlSettings {
    int16_t Mode = 0;
    int32_t LimitFFT = 0;
    float LimitSeconds = 0.0f;
    uint8_t bEnableRunDelay = 0;
    float RunDelaySeconds = 0.0f;
    uint8_t bUpdateIntervalFlag = 0;  // Post Process only: 1 updates every UpdateIntervalMilliseconds
    int32_t UpdateIntervalMilliseconds = 0;
    uint8_t bStartMultipleInstances = 0;
    uint8_t bEnableSpacebar = 0;

    // The first-start values: run until stopped, 500 blocks, 10 s, a 2 s delay, 100 ms updates.
    static RunControlSettings Defaults();
};

// The ranges the Run Control page keeps (LimitFFT, LimitSeconds and an enabled run delay must
// be greater than 0).
inline constexpr int16_t kRunControlModeMax = 2;
inline constexpr int32_t kUpdateIntervalMinMs = 1;
inline constexpr int32_t kUpdateIntervalMaxMs = 10000;
