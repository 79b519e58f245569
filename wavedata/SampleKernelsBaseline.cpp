// The baseline set of sample kernels: SSE2, which every x86-64 processor has, two doubles a
// vector. The loops are those of SampleKernelsCommon.h; 3-byte samples, the samples left after
// the vectors and formats outside the usual ones go through the one-sample operations.
#include <emmintrin.h>

#include "wavedata/SampleKernels.h"
#include "wavedata/SampleKernelsCommon.h"

namespace {

using samplekernels::Limits;

struct Sse2Ops {
    // Two values as doubles.
    static __m128d Pair(const double* v) { return _mm_loadu_pd(v); }
    // Loads exactly eight bytes, the two floats, so the last pair of a run is not read past its
    // end.
    static __m128d Pair(const float* v) {
        return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v))));
    }
    // A NaN has to be masked out by hand: the maximum gives its second operand when the first is a
    // NaN, so without the mask it would become lo. With limits 0 to 255 and nan 128, the pair
    // (300.7, NaN) gives 255 and 128, in the low half of the register.
    static __m128i ClippedPair(__m128d v, const Limits& l) {
        const __m128d isNan = _mm_cmpunord_pd(v, v);
        const __m128d clipped = _mm_min_pd(_mm_max_pd(v, _mm_set1_pd(l.lo)), _mm_set1_pd(l.hi));
        return _mm_cvttpd_epi32(_mm_or_pd(_mm_and_pd(isNan, _mm_set1_pd(l.nan)), _mm_andnot_pd(isNan, clipped)));
    }
    template <typename T>
    static __m128i Clipped(const T* v, const Limits& l) {
        return _mm_unpacklo_epi64(ClippedPair(Pair(v), l), ClippedPair(Pair(v + 2), l));
    }
    template <typename T>
    static __m128 Narrowed(const T* v) {
        return _mm_movelh_ps(_mm_cvtpd_ps(Pair(v)), _mm_cvtpd_ps(Pair(v + 2)));
    }
    template <unsigned kWidth>
    static __m128i Words(const uint8_t* p) {
        if constexpr (kWidth == 2) {
            const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
            // Doubling each word puts a copy in the upper half of its lane, and the arithmetic
            // shift brings it down with its sign: 0xFFFE becomes 0xFFFEFFFE, then -2.
            return _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);
        }
        // Only the four bytes of the four samples are read, at whatever alignment p has.
        int32_t bytes;
        __builtin_memcpy(&bytes, p, sizeof bytes);
        const __m128i zero = _mm_setzero_si128();
        return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero);
    }
    static void PutDoubles(double* out, __m128i words) {
        _mm_storeu_pd(out, _mm_cvtepi32_pd(words));
        // The conversion reads only the low two lanes, so the upper two are moved down first.
        _mm_storeu_pd(out + 2, _mm_cvtepi32_pd(_mm_shuffle_epi32(words, _MM_SHUFFLE(1, 0, 3, 2))));
    }
    static void PutDoubles(double* out, __m128 floats) {
        _mm_storeu_pd(out, _mm_cvtps_pd(floats));
        _mm_storeu_pd(out + 2, _mm_cvtps_pd(_mm_movehl_ps(floats, floats)));
    }

    using Vector = __m128d;
    static constexpr size_t kWidth = 2;
    static Vector Load(const double* p) { return _mm_loadu_pd(p); }
    static void Store(double* p, Vector v) { _mm_storeu_pd(p, v); }
    static Vector Broadcast(double v) { return _mm_set1_pd(v); }
    static Vector Add(Vector a, Vector b) { return _mm_add_pd(a, b); }
    static Vector Mul(Vector a, Vector b) { return _mm_mul_pd(a, b); }
    static Vector Zero() { return _mm_setzero_pd(); }
};

const SampleKernelSet kBaseline = {
    "baseline",
    samplekernels::StoreRun<Sse2Ops, double>,
    samplekernels::StoreRun<Sse2Ops, float>,
    samplekernels::Decode<Sse2Ops>,
    samplekernels::Centre<Sse2Ops>,
    samplekernels::DecimationSums<Sse2Ops>,
};

}  // namespace

const SampleKernelSet& BaselineSampleKernels() { return kBaseline; }

// The order matters: SampleKernels takes the last entry, so the set to prefer goes at the end, and
// the baseline keeps the list from being empty.
std::vector<const SampleKernelSet*> AvailableSampleKernels() {
    std::vector<const SampleKernelSet*> sets = {&kBaseline};
    __builtin_cpu_init();
    if (const SampleKernelSet* avx2 = Avx2SampleKernels(); avx2 && __builtin_cpu_supports("avx2"))
        sets.push_back(avx2);
    return sets;
}

const SampleKernelSet& SampleKernels() {
    // Chosen on the first call and kept; the initialisation runs once even when several threads
    // arrive together.
    static const SampleKernelSet* const active = AvailableSampleKernels().back();
    return *active;
}
