#pragma once
// The instruction-set-specific halves of Layer III synthesis: one set of kernels compiled for
// the x86-64 baseline (SSE2, four lanes a vector) and one for AVX2 (eight lanes), both from the
// templates of Layer3TransformPasses.h and without fused multiply-adds, so that every set gives
// the bits of the single-value transforms. Mp3Kernels.cpp picks the best set the processor
// runs, once. Pure functions: any thread, nothing allocated.
//
// AvailableMp3Kernels lists every set this processor can run, so that tests check each one and
// not only the one it would pick.
#include <cstdint>
#include <vector>

struct Mp3Kernels {
    const char* name;
    // Requantisation of `count` values: xr[i] = sign(is[i]) · |is[i]|^(4/3) · scale[i], the
    // power from the 512 entries of pow43 below 512 and computed above.
    void (*requantize)(const int* is, const float* scale, int count, const float* pow43, float* xr);
    // The 8 antialias butterflies (cs, ca) at subband boundaries 1 to `boundaries` of xr.
    void (*antialias)(float* xr, int boundaries, const float* cs, const float* ca);
    // Hybrid synthesis of a granule whose 32 subbands are all long blocks with the 36-value
    // `window`, or all short blocks (shortBlocks, the short window's 12 values; xr reordered):
    // IMDCT of each subband of xr, windowing, overlap-add with `overlap` (which then holds the
    // second halves), frequency inversion, into out[time slot][subband].
    void (*hybrid)(const float* xr, const float* window, bool shortBlocks, float (*overlap)[18], float (*out)[32]);
    // The synthesis filterbank's matrixing of `count` slots (1 or more) by its 32-point DCT,
    // with the DCT's stage factors: for each slot the 64 values it leaves in the history, the
    // column of the current half and then that of the other half.
    void (*matrix)(const float (*slots)[32], int count, const float* factors, float (*columns)[64]);
    // The windowing of one slot over the 16 history columns of the current half, the newest at
    // `position`, with the window by age: 32 samples, scaled and clipped to 16 bits (above 32767
    // gives 32767, below -32768 gives -32768, else truncated toward zero; not a number gives 0).
    void (*window)(const float (*columns)[32], int position, const float* windowByAge, float scale, int16_t* out);
};

const Mp3Kernels& BaselineMp3Kernels();
// Null when the build has no AVX2 kernels.
const Mp3Kernels* Avx2Mp3Kernels();
// The sets this processor can run; the last one is the one the decoder uses.
std::vector<const Mp3Kernels*> AvailableMp3Kernels();
const Mp3Kernels& ActiveMp3Kernels();
