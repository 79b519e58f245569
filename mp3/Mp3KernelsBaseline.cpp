// The synthesis kernels for the x86-64 baseline: SSE2, four subbands or slots a vector.
#include <emmintrin.h>

#include "mp3/Layer3TransformPasses.h"
#include "mp3/Mp3Kernels.h"

namespace {

// The four-lane counterpart of the AVX2 type, with the same members, so that the same pass
// templates compile for it.
struct Sse2Lanes {
    static constexpr int kLanes = 4;
    __m128 v;
    static Sse2Lanes Splat(float f) { return {_mm_set1_ps(f)}; }
    static Sse2Lanes Load(const float* p) { return {_mm_loadu_ps(p)}; }
    static void Store(float* p, Sse2Lanes a) { _mm_storeu_ps(p, a.v); }
    static void Transpose(Sse2Lanes (&m)[4]) { _MM_TRANSPOSE4_PS(m[0].v, m[1].v, m[2].v, m[3].v); }
    // Not-equal is also true for NaN, so a vector with a NaN in it is not taken for silence.
    bool IsZero() const { return _mm_movemask_ps(_mm_cmpneq_ps(v, _mm_setzero_ps())) == 0; }
    // Lane 3 goes to lane 0 and so on: (a, b, c, d) becomes (d, c, b, a).
    Sse2Lanes Reverse() const { return {_mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3))}; }
    Sse2Lanes NegateOddLanes() const { return {_mm_xor_ps(v, _mm_setr_ps(0.0f, -0.0f, 0.0f, -0.0f))}; }
    // Clamped to the 16-bit range, truncated toward zero; not a number gives 0.
    void ClipToSamples(int16_t* out) const {
        // The minimum below turns a NaN into 32767; this mask then clears that lane to 0.
        const __m128 number = _mm_cmpord_ps(v, v);
        const __m128 clamped = _mm_max_ps(_mm_min_ps(v, _mm_set1_ps(32767.0f)), _mm_set1_ps(-32768.0f));
        // Truncates toward zero: 3.9 becomes 3 and -3.9 becomes -3.
        const __m128i whole = _mm_cvttps_epi32(_mm_and_ps(clamped, number));
        // The pack fills both halves with the same four samples and only the low one is stored, so
        // exactly eight bytes of out are written.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(whole, whole));
    }
};

inline Sse2Lanes operator+(Sse2Lanes a, Sse2Lanes b) { return {_mm_add_ps(a.v, b.v)}; }
inline Sse2Lanes operator-(Sse2Lanes a, Sse2Lanes b) { return {_mm_sub_ps(a.v, b.v)}; }
inline Sse2Lanes operator*(Sse2Lanes a, Sse2Lanes b) { return {_mm_mul_ps(a.v, b.v)}; }
inline Sse2Lanes operator-(Sse2Lanes a) { return {_mm_xor_ps(a.v, _mm_set1_ps(-0.0f))}; }

// One value at a time: the baseline has no gathers.
void RequantizeSse2(const int* is, const float* scale, int count, const float* pow43, float* xr) {
    for (int i = 0; i < count; ++i) xr[i] = layer3passes::Dequantize(is[i], scale[i], pow43);
}

// The template instantiations go into the table directly, since SSE2 belongs to the x86-64
// baseline and needs no target switch. Their order has to match the fields of Mp3Kernels.
const Mp3Kernels kBaseline = {
    "SSE2",
    RequantizeSse2,
    layer3passes::Antialias<Sse2Lanes>,
    layer3passes::Hybrid<Sse2Lanes>,
    layer3passes::Matrix<Sse2Lanes>,
    layer3passes::Window<Sse2Lanes>,
};

}  // namespace

const Mp3Kernels& BaselineMp3Kernels() { return kBaseline; }
