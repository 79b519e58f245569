/*
 * Fields that Defaults does not assign keep their zero initialisers.
 */
#include "analysis/ScalingSettings.h"

ScalingSettings ScalingSettings::Defaults() {
    ScalingSettings s{};
    s.AmpScaleType = kAmpScaleDb;
    s.FreqScaleType = kFreqScaleLogarithmic;
    s.OctaveNumber = 3;
    return s;
}
