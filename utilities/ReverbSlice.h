#pragma once
// One time slice of a reverberation-time measurement: the level of every analysed band at one
// moment of the decay. The same 376-byte record of 32-bit floats is what .rvb files hold, so its
// layout is fixed: 31 band centres, 31 levels, 31 smoothed levels, the time.
#include <cstdint>

// Bands of a slice: up to 30 fractional-octave bands and the wideband entry, which is always
// the last one used.
inline constexpr int kReverbMaxBands = 31;
// A level or smoothed level that holds no value, and the centre frequency of the wideband entry.
inline constexpr float kReverbNoValue = -999.0f;

struct ReverbSlice {
    float Frequency[kReverbMaxBands];      // nominal band centre in Hz; −999 wideband; 0 unused
    float Level[kReverbMaxBands];          // dB, relative to the decay start once normalised
    float SmoothedLevel[kReverbMaxBands];  // dB
    float Time;                            // seconds from the start of the decay analysis
};
static_assert(sizeof(ReverbSlice) == 376, "the slice is the record of .rvb files");

// A slice that holds nothing yet: frequencies 0, both levels −999, time 0.
inline void ClearReverbSlice(ReverbSlice& slice) {
    for (int i = 0; i < kReverbMaxBands; ++i) {
        slice.Frequency[i] = 0.0f;
        slice.Level[i] = kReverbNoValue;
        slice.SmoothedLevel[i] = kReverbNoValue;
    }
    slice.Time = 0.0f;
}

// The reverberation times of one band: RT-10 … RT-60 in seconds (index x / 10 − 1). While the
// times are found −1 means "not reached yet"; once evaluated 0 means "no value".
struct ReverbBandResult {
    float Frequency = 0.0f;  // band centre in Hz; ≤ 0 for the wideband entry
    float RT[6] = {};
};
