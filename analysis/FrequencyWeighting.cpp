/*
 * Keeps three weighting curves as constant arrays and hands out the one a code selects. Each array
 * alternates frequency and decibels, so pair i sits at elements 2i and 2i + 1, and the reported
 * count is in pairs, half the number of floats. The arrays last for the whole run, so a returned
 * pointer stays valid and is not for the caller to free.
 */
#include "analysis/FrequencyWeighting.h"

namespace {

// A and C at the one-third-octave frequencies 10^(m/10) Hz, m = 10 … 46, written with four
// significant digits. Up to 19950 Hz the values are the sound-level-meter standard's table at
// the matching nominal frequencies (10 Hz … 20 kHz); the last three points continue the roll-off.
constexpr float kPointsA[37 * 2] = {
    10.0f,    -70.4f,  12.59f,   -63.4f,  15.85f,   -56.7f,   19.95f,   -50.5f,   25.12f,  -44.7f,   31.62f,
    -39.4f,   39.81f,  -34.6f,   50.12f,  -30.2f,   63.1f,    -26.2f,   79.43f,   -22.5f,  100.0f,   -19.1f,
    125.9f,   -16.1f,  158.5f,   -13.4f,  199.5f,   -10.9f,   251.2f,   -8.6f,    316.2f,  -6.6f,    398.1f,
    -4.8f,    501.2f,  -3.2f,    631.0f,  -1.9f,    794.3f,   -0.8f,    1000.0f,  0.0f,    1259.0f,  0.6f,
    1585.0f,  1.0f,    1995.0f,  1.2f,    2512.0f,  1.3f,     3162.0f,  1.2f,     3981.0f, 1.0f,     5012.0f,
    0.5f,     6310.0f, -0.1f,    7943.0f, -1.1f,    10000.0f, -2.5f,    12590.0f, -4.3f,   15850.0f, -6.6f,
    19950.0f, -9.3f,   25120.0f, -10.0f,  31620.0f, -15.0f,   39810.0f, -20.0f};

// Shares its frequencies, in the same order, with the A table, so one index means one frequency in
// both: pair 20 is 1000 Hz, at 0 dB in each.
constexpr float kPointsC[37 * 2] = {
    10.0f,    -14.3f,  12.59f,   -11.2f,  15.85f,   -8.5f,    19.95f,   -6.2f,    25.12f,  -4.4f,    31.62f,
    -3.0f,    39.81f,  -2.0f,    50.12f,  -1.3f,    63.1f,    -0.8f,    79.43f,   -0.5f,   100.0f,   -0.3f,
    125.9f,   -0.2f,   158.5f,   -0.1f,   199.5f,   0.0f,     251.2f,   0.0f,     316.2f,  0.0f,     398.1f,
    0.0f,     501.2f,  0.0f,     631.0f,  0.0f,     794.3f,   0.0f,     1000.0f,  0.0f,    1259.0f,  0.0f,
    1585.0f,  -0.1f,   1995.0f,  -0.2f,   2512.0f,  -0.3f,    3162.0f,  -0.5f,    3981.0f, -0.8f,    5012.0f,
    -1.3f,    6310.0f, -2.0f,    7943.0f, -3.0f,    10000.0f, -4.4f,    12590.0f, -6.2f,   15850.0f, -8.5f,
    19950.0f, -11.2f,  25120.0f, -15.0f,  31620.0f, -18.0f,   39810.0f, -20.0f};

// Uses its own round, unevenly spaced frequencies and ends at 20 kHz, so an index into the A or C
// table does not fit here.
constexpr float kPointsB[25 * 2] = {
    10.0f,  -37.0f,  20.0f,  -24.0f,  30.0f,   -17.0f,  40.0f,   -13.0f,   50.0f,   -11.5f,   60.0f,   -10.0f, 70.0f,
    -8.5f,  80.0f,   -7.2f,  90.0f,   -6.3f,   100.0f,  -5.4f,   200.0f,   -2.0f,   300.0f,   -0.8f,   400.0f, -0.5f,
    500.0f, 0.0f,    700.0f, 0.0f,    1000.0f, 0.0f,    2000.0f, 0.0f,     3000.0f, 0.0f,     4000.0f, -0.5f,  5000.0f,
    -0.8f,  6000.0f, -1.2f,  7000.0f, -2.0f,   8000.0f, -3.0f,   10000.0f, -5.0f,   20000.0f, -10.0f};

}  // namespace

const float* GetWeightingPoints(int code, unsigned* count) {
    const float* table = nullptr;
    unsigned n = 0;
    switch (code) {
    case kWeightingA:
        table = kPointsA;
        // The count is written by hand and must follow the array's size: 37 pairs for 74 floats.
        n = 37;
        break;
    case kWeightingB:
        table = kPointsB;
        n = 25;
        break;
    case kWeightingC:
        table = kPointsC;
        n = 37;
        break;
    default: break;
    }
    // A caller may pass null for the count, but then has to know the table's length already.
    if (count) *count = n;
    return table;
}
