/*
 * Computes sliding dot products of double samples with float taps, either one output at a time or
 * a block of 16 or 32 neighbouring outputs at once. Output i of a block is the sum over n of w[i +
 * n]·c[n], the value the single-output routine gives for w + i. The block routines are offered in
 * a list ordered fastest first, according to what the processor supports, and the head of that
 * list is kept for the life of the process.
 */
#include "analysis/FirSums.h"

#include <immintrin.h>
#include <cstring>

double FirSum(const double* w, const float* c, int taps) {
    double sum = 0.0;
    for (int n = 0; n < taps; ++n) sum += w[n] * double(c[n]);
    return sum;
}

namespace {

// The baseline: 16 outputs in eight registers of two. The running sums are named one by one so
// that they stay in registers.
typedef double Doubles2 __attribute__((vector_size(16)));

// Reads w[0] to w[taps + 14], since the last output starts at w + 15; with no taps it writes
// sixteen zeros.
void BaselineSums(const double* w, const float* c, int taps, double* sums) {
    Doubles2 a0 = {}, a1 = {}, a2 = {}, a3 = {}, a4 = {}, a5 = {}, a6 = {}, a7 = {};
    auto load = [](const double* p) {
        Doubles2 v;
        // Since w + n moves by 8 bytes a step, it cannot stay 16-byte aligned; memcpy makes the
        // load valid at either position.
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    for (int n = 0; n < taps; ++n) {
        const double tap = c[n];
        const double* v = w + n;
        a0 += load(v) * tap;
        a1 += load(v + 2) * tap;
        a2 += load(v + 4) * tap;
        a3 += load(v + 6) * tap;
        a4 += load(v + 8) * tap;
        a5 += load(v + 10) * tap;
        a6 += load(v + 12) * tap;
        a7 += load(v + 14) * tap;
    }
    const Doubles2 all[8] = {a0, a1, a2, a3, a4, a5, a6, a7};
    std::memcpy(sums, all, sizeof all);
}

// 32 outputs in eight registers of four.
__attribute__((target("avx2,fma"))) void Avx2Sums(const double* w, const float* c, int taps, double* sums) {
    __m256d a0 = _mm256_setzero_pd(), a1 = a0, a2 = a0, a3 = a0, a4 = a0, a5 = a0, a6 = a0, a7 = a0;
    // Each tap is spread over all 32 running sums, so samples up to w[taps + 30] must be readable.
    for (int n = 0; n < taps; ++n) {
        const __m256d tap = _mm256_set1_pd(double(c[n]));
        const double* v = w + n;
        a0 = _mm256_fmadd_pd(_mm256_loadu_pd(v), tap, a0);
        a1 = _mm256_fmadd_pd(_mm256_loadu_pd(v + 4), tap, a1);
        a2 = _mm256_fmadd_pd(_mm256_loadu_pd(v + 8), tap, a2);
        a3 = _mm256_fmadd_pd(_mm256_loadu_pd(v + 12), tap, a3);
        a4 = _mm256_fmadd_pd(_mm256_loadu_pd(v + 16), tap, a4);
        a5 = _mm256_fmadd_pd(_mm256_loadu_pd(v + 20), tap, a5);
        a6 = _mm256_fmadd_pd(_mm256_loadu_pd(v + 24), tap, a6);
        a7 = _mm256_fmadd_pd(_mm256_loadu_pd(v + 28), tap, a7);
    }
    _mm256_storeu_pd(sums, a0);
    _mm256_storeu_pd(sums + 4, a1);
    _mm256_storeu_pd(sums + 8, a2);
    _mm256_storeu_pd(sums + 12, a3);
    _mm256_storeu_pd(sums + 16, a4);
    _mm256_storeu_pd(sums + 20, a5);
    _mm256_storeu_pd(sums + 24, a6);
    _mm256_storeu_pd(sums + 28, a7);
}

bool HasAvx2() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"); }

}  // namespace

std::vector<FirSumKernel> AvailableFirSumKernels() {
    std::vector<FirSumKernel> kernels;
    // The products are exact, so a fused multiply-add gives the same sums.
    if (HasAvx2()) kernels.push_back({"avx2", 32, Avx2Sums});
    // Pushed unconditionally and last, so the list is never empty and its front is the widest
    // usable kernel.
    kernels.push_back({"baseline", 16, BaselineSums});
    return kernels;
}

const FirSumKernel& FastestFirSumKernel() {
    static const FirSumKernel kernel = AvailableFirSumKernels().front();
    return kernel;
}
