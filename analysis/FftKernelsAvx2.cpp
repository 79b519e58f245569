// The transform's kernels for AVX2 with FMA: four complex points a vector. Everything after the
// target switch is compiled for AVX2 and FMA; RealFft.cpp calls it only on processors that
// have both.
#include <immintrin.h>

#include "analysis/FftKernels.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,fma")
#endif

#include "analysis/FftPasses.h"

namespace {

struct Avx2Ops {
    using V = __m256;
    static constexpr int kPoints = 4;

    static V Load(const float* p) { return _mm256_loadu_ps(p); }
    static void Store(float* p, V v) { _mm256_storeu_ps(p, v); }
    static V Add(V a, V b) { return _mm256_add_ps(a, b); }
    static V Sub(V a, V b) { return _mm256_sub_ps(a, b); }
    static V Mul(V a, V b) { return _mm256_mul_ps(a, b); }
    static V Set1(float v) { return _mm256_set1_ps(v); }
    static V Swap(V a) { return _mm256_permute_ps(a, _MM_SHUFFLE(2, 3, 0, 1)); }
    static V DupRe(V a) { return _mm256_moveldup_ps(a); }
    static V DupIm(V a) { return _mm256_movehdup_ps(a); }
    static V NegateEven(V a) {
        return _mm256_xor_ps(a, _mm256_setr_ps(-0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f));
    }
    static V NegateOdd(V a) {
        return _mm256_xor_ps(a, _mm256_setr_ps(0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f));
    }
    static V NegateAll(V a) { return _mm256_xor_ps(a, _mm256_set1_ps(-0.0f)); }
    static V CMul(V x, V wr, V wi) { return _mm256_fmaddsub_ps(x, wr, _mm256_mul_ps(Swap(x), wi)); }
    static V CMulConj(V x, V wr, V wi) { return _mm256_fmsubadd_ps(x, wr, _mm256_mul_ps(Swap(x), wi)); }
    // Real parts from re, imaginary parts from im.
    static V BlendReIm(V re, V im) { return _mm256_blend_ps(re, im, 0xAA); }
    static V Reverse(V a) { return _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(a), 0x1B)); }
    // Four factors, each for both floats of its point.
    static V LoadEachTwice(const float* p) {
        return _mm256_permutevar8x32_ps(_mm256_castps128_ps256(_mm_loadu_ps(p)),
                                        _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3));
    }
    // The value as it stands: the compiler cannot fuse it into a multiply-add with what follows.
    static V Apart(V a) {
        asm("" : "+x"(a));
        return a;
    }
    // in[r][h]: points 4h … 4h + 3 of row r; out[c][g]: point c of rows 4g … 4g + 3.
    static void Transpose8(const V (&in)[8][2], V (&out)[8][2]) {
        for (int g = 0; g < 2; ++g) {
            for (int h = 0; h < 2; ++h) {
                const __m256d a = _mm256_castps_pd(in[4 * g][h]), b = _mm256_castps_pd(in[4 * g + 1][h]);
                const __m256d c = _mm256_castps_pd(in[4 * g + 2][h]), d = _mm256_castps_pd(in[4 * g + 3][h]);
                const __m256d t0 = _mm256_unpacklo_pd(a, b), t1 = _mm256_unpackhi_pd(a, b);
                const __m256d t2 = _mm256_unpacklo_pd(c, d), t3 = _mm256_unpackhi_pd(c, d);
                out[4 * h][g] = _mm256_castpd_ps(_mm256_permute2f128_pd(t0, t2, 0x20));
                out[4 * h + 1][g] = _mm256_castpd_ps(_mm256_permute2f128_pd(t1, t3, 0x20));
                out[4 * h + 2][g] = _mm256_castpd_ps(_mm256_permute2f128_pd(t0, t2, 0x31));
                out[4 * h + 3][g] = _mm256_castpd_ps(_mm256_permute2f128_pd(t1, t3, 0x31));
            }
        }
    }
};

void ComplexFftAvx2(float* data, unsigned log2Points, bool forward, float scale, const float* const* tables,
                    const float* window) {
    fftpasses::ComplexFft<Avx2Ops>(data, log2Points, forward, scale, tables, window);
}

void SplitAvx2(float* data, unsigned log2n, int direction, const float* table, const float* factors) {
    fftpasses::Split<Avx2Ops>(data, log2n, direction, table, factors);
}

}  // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace {
const FftKernels kAvx2 = {"AVX2+FMA", ComplexFftAvx2, SplitAvx2};
}

const FftKernels* Avx2FftKernels() { return &kAvx2; }
