#pragma once
// The frequency markers of one channel's plot views, kept in CMainFrame; saved in [Markers]
// (left) and [MarkersR] (right).
#include <cstdint>

inline constexpr int kMarkerCount = 8;
inline constexpr int kMarkerLabelChars = 30;

struct MarkerSettings {
    int32_t MarkerEnable[kMarkerCount] = {};
    float MarkerFreq[kMarkerCount] = {};
    int32_t LabelType[kMarkerCount] = {};  // 0 none ... 4 custom
    char CustomLabel[kMarkerCount][kMarkerLabelChars] = {};
    uint8_t PeakHoldFlag = 0;

    // The first-start values: eight markers off at 1 kHz.
    static MarkerSettings Defaults();

    bool operator==(const MarkerSettings&) const = default;
};
