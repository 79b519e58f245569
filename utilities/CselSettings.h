#pragma once
// The cSEL viewer's options and the cumulative sums it carries between runs, kept in
// CMainFrame; saved in [CSEL] except the sums.
#include <cstdint>

struct CselSettings {
    uint8_t bResetOnStart = 0;  // 1: the sums restart at every run
    double ThresholdLimitDB_L = 0.0;
    double ThresholdLimitDB_R = 0.0;
    uint8_t bEnableAlertBeep = 0;
    double SumLeft = 0.0;   // not saved
    double SumRight = 0.0;  // not saved

    // The first-start values: both thresholds at 150 dB.
    static CselSettings Defaults() {
        CselSettings s{};
        s.ThresholdLimitDB_L = 150.0;
        s.ThresholdLimitDB_R = 150.0;
        return s;
    }

    bool operator==(const CselSettings&) const = default;
};
