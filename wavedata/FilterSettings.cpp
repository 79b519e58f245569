/*
 * Supplies starting values for the high-pass, band-pass and notch types too, although the low-pass
 * is the one selected.
 */
#include "wavedata/FilterSettings.h"

FilterSettings FilterSettings::Defaults() {
    FilterSettings f{};
    f.Type = kFilterLowPass;
    f.NumTaps = 499;
    f.HPCutoffHz = 1000;
    f.LPCutoffHz = 1000;
    f.BPCenterHz = 1000;
    f.BPWidthHz = 500;
    f.NCenterHz = 1000;
    f.NWidthHz = 500;
    f.FilterGainDB = 0.0f;
    f.DoLeft = 1;
    f.DoRight = 1;
    return f;
}
