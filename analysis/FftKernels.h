#pragma once
// The instruction-set-specific halves of the transform of RealFft.h: one set of kernels
// compiled for the x86-64 baseline (SSE2) and one for AVX2 with FMA. RealFft.cpp picks the
// best set the processor runs, once, and keeps the twiddle tables the kernels read.
//
// The *Using functions are the public transforms with a given set, so that tests check every
// set this processor can run against the references, not only the one it would pick.
#include <vector>

struct FftKernels {
    const char* name;
    // 2^log2Points complex points in place (6 ≤ log2Points ≤ 20), natural order in and out,
    // exponent −i when forward, +i otherwise, every result multiplied by scale. tables[s] is the
    // radix-4 table of span 2^s for every span the transform passes through. A window (null
    // for none) multiplies the 2^(log2Points+1) input floats first.
    void (*complexFft)(float* data, unsigned log2Points, bool forward, float scale, const float* const* tables,
                       const float* window);
    // The split step of a real transform of 2^log2n points (log2n ≥ 7) with its table; with
    // factors (null for none), pair k of the result is multiplied by factors[k] afterwards.
    void (*split)(float* data, unsigned log2n, int direction, const float* table, const float* factors);
};

const FftKernels& BaselineFftKernels();
// Null when the build has no AVX2 kernels.
const FftKernels* Avx2FftKernels();
// The sets this processor can run; the last one is the one the transforms use.
std::vector<const FftKernels*> AvailableFftKernels();

void ComplexFftUsing(const FftKernels& kernels, float* data, int m, int direction);
void RealFftSplitUsing(const FftKernels& kernels, float* data, int n, int direction);
void RealFftUsing(const FftKernels& kernels, float* data, int n, int direction);
void RealFftWindowedScaledUsing(const FftKernels& kernels, float* data, int n, const float* window,
                                const float* pairFactors);
