#pragma once
// The sums of a FIR filter step: y[h] = Σ_{n < taps} w[h + n]·c[n] over the step's inputs w
// (each a float value, held as a double) and the taps c, in double precision and in tap order.
// Each product of two floats is exact in double, so these sums lie within float rounding of
// the textbook form that rounds each product to single precision, and every form below gives
// the very same sums. Pure functions; any thread.
#include <vector>

// One output's sum.
double FirSum(const double* w, const float* c, int taps);

inline constexpr int kFirSumMaxOutputs = 32;

// A form that computes `outputs` consecutive sums at once, w[0 … outputs + taps − 2] in,
// sums[0 … outputs − 1] out: many running sums keep the vector units busy instead of waiting
// on one chain of additions.
struct FirSumKernel {
    const char* name;
    int outputs;  // at most kFirSumMaxOutputs
    void (*sums)(const double* w, const float* c, int taps, double* sums);
};

// The forms this processor can run, the fastest first.
std::vector<FirSumKernel> AvailableFirSumKernels();
const FirSumKernel& FastestFirSumKernel();
