/*
 * Starts from a zeroed record, so custom labels are empty; type 2 shows amplitude.
 */
#include "plots/MarkerSettings.h"

MarkerSettings MarkerSettings::Defaults() {
    MarkerSettings m{};
    for (int i = 0; i < kMarkerCount; ++i) {
        m.MarkerEnable[i] = 0;
        m.MarkerFreq[i] = 1000.0f;
        m.LabelType[i] = 2;
    }
    m.PeakHoldFlag = 0;
    return m;
}
