// The synthesis kernels for AVX2: eight subbands or slots a vector. Everything after the target
// switch is compiled for AVX2 (not FMA: fused multiply-adds would round differently from the
// baseline); Mp3Kernels.cpp calls it only on processors that have it.
#include <immintrin.h>

#include "mp3/Mp3Kernels.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "mp3/Layer3TransformPasses.h"

namespace {

// Supplies the lane count, loads, stores, arithmetic and sample conversion that the layer3passes
// templates use. The baseline's four-lane type has the same members, so one template source serves
// both widths; an operation added to a template has to exist in both types.
struct Avx2Lanes {
    static constexpr int kLanes = 8;
    __m256 v;
    static Avx2Lanes Splat(float f) { return {_mm256_set1_ps(f)}; }
    static Avx2Lanes Load(const float* p) { return {_mm256_loadu_ps(p)}; }
    static void Store(float* p, Avx2Lanes a) { _mm256_storeu_ps(p, a.v); }
    // Swaps rows and columns in three rounds. The unpacks and shuffles work inside each 128-bit
    // half, so after them u[i] holds column i of rows 0 to 3 in its low half and column i + 4 in
    // its high half, and u[i + 4] holds the same of rows 4 to 7.
    static void Transpose(Avx2Lanes (&m)[8]) {
        __m256 t[8], u[8];
        for (int i = 0; i < 4; ++i) {
            t[2 * i] = _mm256_unpacklo_ps(m[2 * i].v, m[2 * i + 1].v);
            t[2 * i + 1] = _mm256_unpackhi_ps(m[2 * i].v, m[2 * i + 1].v);
        }
        for (int i = 0; i < 2; ++i) {
            u[4 * i] = _mm256_shuffle_ps(t[4 * i], t[4 * i + 2], _MM_SHUFFLE(1, 0, 1, 0));
            u[4 * i + 1] = _mm256_shuffle_ps(t[4 * i], t[4 * i + 2], _MM_SHUFFLE(3, 2, 3, 2));
            u[4 * i + 2] = _mm256_shuffle_ps(t[4 * i + 1], t[4 * i + 3], _MM_SHUFFLE(1, 0, 1, 0));
            u[4 * i + 3] = _mm256_shuffle_ps(t[4 * i + 1], t[4 * i + 3], _MM_SHUFFLE(3, 2, 3, 2));
        }
        // Two low halves make column i and two high halves column i + 4; this is the one round
        // that crosses the 128-bit boundary.
        for (int i = 0; i < 4; ++i) {
            m[i].v = _mm256_permute2f128_ps(u[i], u[i + 4], 0x20);
            m[i + 4].v = _mm256_permute2f128_ps(u[i], u[i + 4], 0x31);
        }
    }
    // The unordered comparison counts a NaN as non-zero, while -0.0 still counts as zero.
    bool IsZero() const { return _mm256_movemask_ps(_mm256_cmp_ps(v, _mm256_setzero_ps(), _CMP_NEQ_UQ)) == 0; }
    Avx2Lanes Reverse() const { return {_mm256_permutevar8x32_ps(v, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0))}; }
    // Flips the sign bits of lanes 1, 3, 5 and 7, so nothing is rounded.
    Avx2Lanes NegateOddLanes() const {
        return {_mm256_xor_ps(v, _mm256_setr_ps(0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f))};
    }
    // Clamped to the 16-bit range, truncated toward zero; not a number gives 0.
    void ClipToSamples(int16_t* out) const {
        // All ones where the lane is a number, zero where it is NaN. Without this mask a NaN would
        // come out as 32767, because the minimum returns its second operand then.
        const __m256 number = _mm256_cmp_ps(v, v, _CMP_ORD_Q);
        // The clamp has to come before the conversion: a float beyond the int range converts to
        // the most negative int, so a loud positive peak would turn into -32768.
        const __m256 clamped = _mm256_max_ps(_mm256_min_ps(v, _mm256_set1_ps(32767.0f)), _mm256_set1_ps(-32768.0f));
        const __m256i whole = _mm256_cvttps_epi32(_mm256_and_ps(clamped, number));
        // Packing the two halves with the 128-bit instruction keeps the eight samples in lane
        // order; the 256-bit pack would interleave the halves.
        const __m128i packed = _mm_packs_epi32(_mm256_castsi256_si128(whole), _mm256_extracti128_si256(whole, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), packed);
    }
};

inline Avx2Lanes operator+(Avx2Lanes a, Avx2Lanes b) { return {_mm256_add_ps(a.v, b.v)}; }
inline Avx2Lanes operator-(Avx2Lanes a, Avx2Lanes b) { return {_mm256_sub_ps(a.v, b.v)}; }
inline Avx2Lanes operator*(Avx2Lanes a, Avx2Lanes b) { return {_mm256_mul_ps(a.v, b.v)}; }
inline Avx2Lanes operator-(Avx2Lanes a) { return {_mm256_xor_ps(a.v, _mm256_set1_ps(-0.0f))}; }

// Eight values at a time through a gather of the powers; a group with a magnitude of 512 or
// more (rare) goes value by value.
void RequantizeAvx2(const int* is, const float* scale, int count, const float* pow43, float* xr) {
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i value = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(is + i));
        const __m256i magnitude = _mm256_abs_epi32(value);
        // Tests for a bit above the low nine in one of the eight magnitudes: 511 passes, 512 does
        // not. The gather below therefore reads pow43 at indices 0 to 511 only.
        if (!_mm256_testz_si256(magnitude, _mm256_set1_epi32(~511))) {
            for (int k = i; k < i + 8; ++k) xr[k] = layer3passes::Dequantize(is[k], scale[k], pow43);
            continue;
        }
        const __m256 scaled = _mm256_mul_ps(_mm256_i32gather_ps(pow43, magnitude, 4), _mm256_loadu_ps(scale + i));
        // The magnitude has lost the sign, so the sign bit is rebuilt from value < 0 and put onto
        // the product.
        const __m256 sign = _mm256_and_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_setzero_si256(), value)),
                                          _mm256_set1_ps(-0.0f));
        _mm256_storeu_ps(xr + i, _mm256_xor_ps(scaled, sign));
    }
    // The remainder goes singly, so nothing past count is read or written: a count of 20 makes two
    // groups and four single values.
    for (; i < count; ++i) xr[i] = layer3passes::Dequantize(is[i], scale[i], pow43);
}

void AntialiasAvx2(float* xr, int boundaries, const float* cs, const float* ca) {
    layer3passes::Antialias<Avx2Lanes>(xr, boundaries, cs, ca);
}

void HybridAvx2(const float* xr, const float* window, bool shortBlocks, float (*overlap)[18], float (*out)[32]) {
    layer3passes::Hybrid<Avx2Lanes>(xr, window, shortBlocks, overlap, out);
}

void MatrixAvx2(const float (*slots)[32], int count, const float* factors, float (*columns)[64]) {
    layer3passes::Matrix<Avx2Lanes>(slots, count, factors, columns);
}

void WindowAvx2(const float (*columns)[32], int position, const float* windowByAge, float scale, int16_t* out) {
    layer3passes::Window<Avx2Lanes>(columns, position, windowByAge, scale, out);
}

}  // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace {
// The initialisers are positional and have to follow the field order of Mp3Kernels.
const Mp3Kernels kAvx2 = {"AVX2", RequantizeAvx2, AntialiasAvx2, HybridAvx2, MatrixAvx2, WindowAvx2};
}

// Hands out the table without testing the processor; that test is up to the caller.
const Mp3Kernels* Avx2Mp3Kernels() { return &kAvx2; }
