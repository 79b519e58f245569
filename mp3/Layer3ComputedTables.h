#pragma once
// The Layer III tables that are computed rather than typed: powers, intensity ratios, antialias
// butterflies and IMDCT windows (the transforms themselves are in Layer3Imdct.h). Built once, by
// the first decoder that asks, under a once-flag, so no decoder reads a table before it is
// complete; read-only and shared by all players after.

struct Layer3ComputedTables {
    float pow43[512];           // i^(4/3), i = 0 to 511
    float pow2Half[64];         // 2^(-j/2), j = 0 to 63
    float intensityRatio[7];    // tan(is_pos·π/12); 1.0e11 stands for the infinite is_pos 6
    float lsfIntensity[2][32];  // 2^(-i/4) and 2^(-i/2), i = 0 to 31, by intensity_scale
    float cs[8];                // 1/√(1 + ci²)
    float ca[8];                // ci/√(1 + ci²)
    float window[4][36];        // IMDCT windows by block type 0 to 3 (type 2: 12 values)
};

const Layer3ComputedTables& GetLayer3ComputedTables();
