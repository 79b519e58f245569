// The AVX2 set of sample kernels: the loops of SampleKernelsCommon.h with four doubles a vector.
// Everything after the target switch is compiled for AVX2 (no fused multiply-adds);
// SampleKernelsBaseline.cpp offers the set only on processors that have it.
#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "wavedata/SampleForm.h"
#include "wavedata/SampleKernels.h"
#include "wavedata/TWaveFormat.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "wavedata/SampleKernelsCommon.h"

namespace {

using samplekernels::Limits;

// Turns runs of samples into vector work by handing the templated loops of samplekernels the steps
// that depend on AVX2, as static functions without state. Stored samples widen to four 32-bit
// words and then to doubles, while values to store are clipped to words or narrowed to floats. The
// loops are instantiated with this struct in the table kAvx2, which Avx2SampleKernels() returns.
// Loads and stores are all unaligned forms, so a run may start at any address.
struct Avx2Ops {
    static __m256d Four(const double* v) { return _mm256_loadu_pd(v); }
    static __m256d Four(const float* v) { return _mm256_cvtps_pd(_mm_loadu_ps(v)); }
    template <typename T>
    static __m128i Clipped(const T* values, const Limits& l) {
        const __m256d v = Four(values);
        // Taken from v itself, because the max below returns its second operand for a NaN lane and
        // would turn it into l.lo.
        const __m256d isNan = _mm256_cmp_pd(v, v, _CMP_UNORD_Q);
        const __m256d clipped = _mm256_min_pd(_mm256_max_pd(v, _mm256_set1_pd(l.lo)), _mm256_set1_pd(l.hi));
        // Clipping must precede the conversion, which gives INT32_MIN for anything outside 32
        // bits. With limits −32768 and 32767, 40000.7 becomes 32767 and −3.9 becomes −3.
        return _mm256_cvttpd_epi32(_mm256_blendv_pd(clipped, _mm256_set1_pd(l.nan), isNan));
    }
    template <typename T>
    static __m128 Narrowed(const T* v) {
        // Float input returns unchanged from its trip through double; double input is rounded
        // once.
        return _mm256_cvtpd_ps(Four(v));
    }
    // Here kWidth is the bytes per sample, hiding the lane count below. Anything but 2 is read as
    // unsigned bytes.
    template <unsigned kWidth>
    static __m128i Words(const uint8_t* p) {
        if constexpr (kWidth == 2) return _mm_cvtepi16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
        int32_t bytes;
        // Reads just four bytes, at any alignment.
        __builtin_memcpy(&bytes, p, sizeof bytes);
        return _mm_cvtepu8_epi32(_mm_cvtsi32_si128(bytes));
    }
    // Eight 1- or 2-byte samples a vector, two vectors a step: the same conversion as the
    // four-sample loop, so the same floats.
    template <unsigned kWidth>
    static uint32_t CentreWide(const uint8_t* first, int32_t zeroLevel, float* values, uint32_t i, uint32_t count) {
        const __m256i zero = _mm256_set1_epi32(zeroLevel);
        auto eight = [&](uint32_t at) {
            const __m128i* p = reinterpret_cast<const __m128i*>(first + kWidth * size_t(at));
            // Exactly the eight samples' bytes are read.
            const __m256i words =
                kWidth == 2 ? _mm256_cvtepi16_epi32(_mm_loadu_si128(p)) : _mm256_cvtepu8_epi32(_mm_loadl_epi64(p));
            _mm256_storeu_ps(values + at, _mm256_cvtepi32_ps(_mm256_sub_epi32(words, zero)));
        };
        for (; i + 16 <= count; i += 16) {
            eight(i);
            eight(i + 8);
        }
        // The first sample not yet done: from 0 with count 37 it is 32, and the caller must finish
        // the other five.
        return i;
    }
    // Every 32-bit integer is exact in double, so nothing is rounded.
    static void PutDoubles(double* out, __m128i words) { _mm256_storeu_pd(out, _mm256_cvtepi32_pd(words)); }
    static void PutDoubles(double* out, __m128 floats) { _mm256_storeu_pd(out, _mm256_cvtps_pd(floats)); }

    using Vector = __m256d;
    static constexpr size_t kWidth = 4;
    static Vector Load(const double* p) { return _mm256_loadu_pd(p); }
    static void Store(double* p, Vector v) { _mm256_storeu_pd(p, v); }
    static Vector Broadcast(double v) { return _mm256_set1_pd(v); }
    static Vector Add(Vector a, Vector b) { return _mm256_add_pd(a, b); }
    static Vector Mul(Vector a, Vector b) { return _mm256_mul_pd(a, b); }
    static Vector Zero() { return _mm256_setzero_pd(); }
};

// Entries go by position and must follow the field order of SampleKernelSet.
const SampleKernelSet kAvx2 = {
    "AVX2",
    samplekernels::StoreRun<Avx2Ops, double>,
    samplekernels::StoreRun<Avx2Ops, float>,
    samplekernels::Decode<Avx2Ops>,
    samplekernels::Centre<Avx2Ops>,
    samplekernels::DecimationSums<Avx2Ops>,
};

}  // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// Stands after the target switch is undone, so asking for the set needs no AVX2; calling its
// kernels does.
const SampleKernelSet* Avx2SampleKernels() { return &kAvx2; }
