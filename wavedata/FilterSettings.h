#pragma once
// The FIR filter settings kept in CMainFrame: edited in place by the filter dialog and the
// automation interface, saved as the configuration section [Filter]. Ranges are checked by
// the dialog and clamped by the filter itself, not here.
#include <cstdint>

enum FilterTypeCode : int {
    kFilterLowPass = 0,
    kFilterHighPass = 1,
    kFilterBandPass = 2,
    kFilterNotch = 3,
    kFilterCustom = 4,  // response read from FilterFilename
};

struct FilterSettings {
    int Type = 0;
    int NumTaps = 0;  // requested number of taps
    int HPCutoffHz = 0;
    int LPCutoffHz = 0;
    int BPCenterHz = 0;
    int BPWidthHz = 0;
    int NCenterHz = 0;
    int NWidthHz = 0;
    char FilterFilename[260] = {};  // response file of the custom filter
    float FilterGainDB = 0.0f;
    uint8_t DoLeft = 0;   // filter the left (or only) channel
    uint8_t DoRight = 0;  // filter the right channel of a stereo wave

    // The first-start values: a 499-tap 1 kHz low-pass on both channels.
    static FilterSettings Defaults();
};
