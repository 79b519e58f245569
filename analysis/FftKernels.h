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
    // radix-4 table of span 2^s for every span the transform passes through.
    void (*complexFft)(float* data, unsigned log2Points, bool forward, float scale, const float* const* tables);
    // The split step of a real transform of 2^log2n points (log2n ≥ 7) with its table.
    void (*split)(float* data, unsigned log2n, int direction, const float* table);
};

const FftKernels& BaselineFftKernels();
// Null when the build has no AVX2 kernels.
const FftKernels* Avx2FftKernels();
// The sets this processor can run; the last one is the one the transforms use.
std::vector<const FftKernels*> AvailableFftKernels();

void ComplexFftUsing(const FftKernels& kernels, float* data, int m, int direction);
void RealFftSplitUsing(const FftKernels& kernels, float* data, int n, int direction);
void RealFftUsing(const FftKernels& kernels, float* data, int n, int direction);
