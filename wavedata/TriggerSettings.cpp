/*
 * Starts from a zeroed record, then sets the threshold and both delay values, with milliseconds
 * selected.
 */
#include "wavedata/TriggerSettings.h"

TriggerSettings TriggerSettings::Defaults() {
    TriggerSettings t{};
    t.Threshold = 25.0f;
    t.DelayType = kTriggerDelayPost;
    t.DelayUnits = kTriggerDelayInMsec;
    t.DelayMsec = 5.0f;
    t.DelayPctFFT = 25.0f;
    return t;
}
