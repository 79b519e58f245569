// The transform's kernels for the x86-64 baseline: SSE2, two complex points a vector.
#include <emmintrin.h>

#include "analysis/FftKernels.h"
#include "analysis/FftPasses.h"

namespace {

struct Sse2Ops {
    using V = __m128;
    static constexpr int kPoints = 2;

    static V Load(const float* p) { return _mm_loadu_ps(p); }
    static void Store(float* p, V v) { _mm_storeu_ps(p, v); }
    static V Add(V a, V b) { return _mm_add_ps(a, b); }
    static V Sub(V a, V b) { return _mm_sub_ps(a, b); }
    static V Mul(V a, V b) { return _mm_mul_ps(a, b); }
    static V Set1(float v) { return _mm_set1_ps(v); }
    static V Swap(V a) { return _mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 3, 0, 1)); }
    static V DupRe(V a) { return _mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 2, 0, 0)); }
    static V DupIm(V a) { return _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 3, 1, 1)); }
    static V NegateEven(V a) { return _mm_xor_ps(a, _mm_setr_ps(-0.0f, 0.0f, -0.0f, 0.0f)); }
    static V NegateOdd(V a) { return _mm_xor_ps(a, _mm_setr_ps(0.0f, -0.0f, 0.0f, -0.0f)); }
    static V NegateAll(V a) { return _mm_xor_ps(a, _mm_set1_ps(-0.0f)); }
    static V CMul(V x, V wr, V wi) { return _mm_add_ps(_mm_mul_ps(x, wr), NegateEven(_mm_mul_ps(Swap(x), wi))); }
    static V CMulConj(V x, V wr, V wi) { return _mm_add_ps(_mm_mul_ps(x, wr), NegateOdd(_mm_mul_ps(Swap(x), wi))); }
    // Real parts from re, imaginary parts from im.
    static V BlendReIm(V re, V im) {
        const V even = _mm_castsi128_ps(_mm_setr_epi32(-1, 0, -1, 0));
        return _mm_or_ps(_mm_and_ps(even, re), _mm_andnot_ps(even, im));
    }
    static V Reverse(V a) { return _mm_shuffle_ps(a, a, _MM_SHUFFLE(1, 0, 3, 2)); }
    // Two factors, each for both floats of its point (p need not be 8-byte aligned).
    static V LoadEachTwice(const float* p) {
        const V two = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
        return _mm_unpacklo_ps(two, two);
    }
    // Without fused multiply-adds there is nothing to keep a product apart from.
    static V Apart(V a) { return a; }
    // in[r][h]: points 2h, 2h + 1 of row r; out[c][g]: point c of rows 2g, 2g + 1.
    static void Transpose8(const V (&in)[8][4], V (&out)[8][4]) {
        for (int g = 0; g < 4; ++g) {
            for (int h = 0; h < 4; ++h) {
                const __m128d a = _mm_castps_pd(in[2 * g][h]), b = _mm_castps_pd(in[2 * g + 1][h]);
                out[2 * h][g] = _mm_castpd_ps(_mm_unpacklo_pd(a, b));
                out[2 * h + 1][g] = _mm_castpd_ps(_mm_unpackhi_pd(a, b));
            }
        }
    }
};

const FftKernels kBaseline = {
    "SSE2",
    fftpasses::ComplexFft<Sse2Ops>,
    fftpasses::Split<Sse2Ops>,
};

}  // namespace

const FftKernels& BaselineFftKernels() { return kBaseline; }
