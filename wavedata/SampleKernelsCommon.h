#pragma once
// What both sample kernel sets share: the loops of every kernel, written once over a few vector
// operations that each set gives in its own instructions, so that the baseline and the AVX2 set
// run the same steps. Only the two kernel files include this header, the AVX2 one after its
// target switch (and after the standard headers); every function here is a template on the
// operations, so the copies of the two instruction sets never meet at link time.
//
// Ops gives, for four samples or values at a time (int32 lanes in __m128i):
//   Clipped(values, limits)   the values truncated toward zero and clipped to [lo, hi] (clipping
//                             first gives the same number and keeps the truncation in range), a
//                             NaN as limits.nan, from doubles or floats;
//   Narrowed(values)          the values as floats;
//   Words<width>(p)           1- or 2-byte samples as numbers: 0 … 255, or sign-extended;
//   PutDoubles(out, words)    the lanes as doubles; PutDoubles(out, floats) likewise;
//   CentreWide<width>(...)    optional: CentreWords' loop over wider vectors, giving where it
//                             stopped;
// and for the decimation sums a vector type V of kWidth doubles with Load, Store, Broadcast, Add,
// Mul and Zero.
#include <emmintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "wavedata/SampleForm.h"
#include "wavedata/TWaveFormat.h"

namespace samplekernels {

struct Limits {
    double lo, hi, nan;
};

template <typename Ops, typename T>
void StoreRun(uint8_t* first, const TWaveFormat& format, const T* values, uint32_t count) {
    if (!first || !values) return;
    uint32_t i = 0;
    const unsigned width = format.BytesPerSample;
    if (width == 2) {
        const Limits l{-32768.0, 32767.0, 0.0};
        for (; i + 8 <= count; i += 8) {
            const __m128i words = _mm_packs_epi32(Ops::Clipped(values + i, l), Ops::Clipped(values + i + 4, l));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(first + 2 * size_t(i)), words);
        }
    } else if (width == 1 && format.ZeroLevel >= 0 && format.ZeroLevel <= 255) {
        const Limits l{0.0, 255.0, double(format.ZeroLevel)};
        for (; i + 16 <= count; i += 16) {
            const __m128i low = _mm_packs_epi32(Ops::Clipped(values + i, l), Ops::Clipped(values + i + 4, l));
            const __m128i high = _mm_packs_epi32(Ops::Clipped(values + i + 8, l), Ops::Clipped(values + i + 12, l));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(first + size_t(i)), _mm_packus_epi16(low, high));
        }
    } else if (width == 4 && format.IsFloat) {
        for (; i + 4 <= count; i += 4)
            _mm_storeu_ps(reinterpret_cast<float*>(first + 4 * size_t(i)), Ops::Narrowed(values + i));
    } else if (width == 4) {
        const Limits l{-2147483648.0, 2147483647.0, 0.0};
        for (; i + 4 <= count; i += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(first + 4 * size_t(i)), Ops::Clipped(values + i, l));
    }
    for (; i < count; ++i) EncodeSampleClipped(first + size_t(i) * width, format, values[i]);
}

// Samples [i, count) of 1 or 2 bytes four at a time; gives where it stopped.
template <typename Ops, unsigned kWidth>
uint32_t DecodeWords(const uint8_t* first, double* values, uint32_t i, uint32_t count) {
    for (; i + 4 <= count; i += 4) Ops::PutDoubles(values + i, Ops::template Words<kWidth>(first + kWidth * size_t(i)));
    return i;
}

template <typename Ops, unsigned kWidth>
uint32_t CentreWords(const uint8_t* first, int32_t zeroLevel, float* values, uint32_t i, uint32_t count) {
    // A set with wider vectors takes the run as far as its step goes; the rest four at a time.
    if constexpr (requires { Ops::template CentreWide<kWidth>(first, zeroLevel, values, i, count); })
        i = Ops::template CentreWide<kWidth>(first, zeroLevel, values, i, count);
    const __m128i zero = _mm_set1_epi32(zeroLevel);
    for (; i + 8 <= count; i += 8) {
        const __m128i a = Ops::template Words<kWidth>(first + kWidth * size_t(i));
        const __m128i b = Ops::template Words<kWidth>(first + kWidth * size_t(i + 4));
        _mm_storeu_ps(values + i, _mm_cvtepi32_ps(_mm_sub_epi32(a, zero)));
        _mm_storeu_ps(values + i + 4, _mm_cvtepi32_ps(_mm_sub_epi32(b, zero)));
    }
    return i;
}

template <typename Ops>
void Decode(const uint8_t* first, const TWaveFormat& format, double* values, uint32_t count) {
    if (!first || !values) return;
    uint32_t i = 0;
    const unsigned width = format.BytesPerSample;
    if (width == 2) {
        i = DecodeWords<Ops, 2>(first, values, i, count);
    } else if (width == 1) {
        i = DecodeWords<Ops, 1>(first, values, i, count);
    } else if (width == 4) {
        for (; i + 4 <= count; i += 4) {
            const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 4 * size_t(i)));
            if (format.IsFloat) {
                Ops::PutDoubles(values + i, _mm_castsi128_ps(words));
            } else {
                Ops::PutDoubles(values + i, words);
            }
        }
    }
    for (; i < count; ++i) values[i] = DecodeSample(first + size_t(i) * width, format);
}

template <typename Ops>
void Centre(const uint8_t* first, const TWaveFormat& format, float* values, uint32_t count) {
    if (!first || !values) return;
    uint32_t i = 0;
    const unsigned width = format.BytesPerSample;
    if (width == 2) {
        i = CentreWords<Ops, 2>(first, format.ZeroLevel, values, i, count);
    } else if (width == 1) {
        i = CentreWords<Ops, 1>(first, format.ZeroLevel, values, i, count);
    } else if (width == 4 && format.IsFloat) {
        const __m128 zero = _mm_set1_ps(float(format.ZeroLevel));
        for (; i + 4 <= count; i += 4)
            _mm_storeu_ps(values + i,
                          _mm_sub_ps(_mm_loadu_ps(reinterpret_cast<const float*>(first + 4 * size_t(i))), zero));
    } else if (width == 4 && format.ZeroLevel == 0) {
        // With a zero level of 0 the difference is the 32-bit value itself, rounded once.
        for (; i + 4 <= count; i += 4)
            _mm_storeu_ps(values + i, _mm_cvtepi32_ps(_mm_loadu_si128(
                                          reinterpret_cast<const __m128i*>(first + 4 * size_t(i)))));
    }
    for (; i < count; ++i) values[i] = CentredSample(first + size_t(i) * width, format);
}

// One output's sum taken alone, the definition every lane reproduces.
template <typename Ops>
double DecimationSum(const double* x, const double* taps, uint32_t length) {
    double y = 0.0;
    for (uint32_t k = 0; k < length; ++k) y += taps[k] * x[k];
    return y;
}

// The largest run of inputs copied into phases at once; longer filters are summed one output at
// a time.
inline constexpr size_t kPhaseSpan = 2048;

// Ops: a vector of Ops::kWidth doubles with Load, Store, Broadcast, Add, Mul and Zero.
// The inputs of a chunk of outputs are split by phase (phase r holds x[j·ratio + r] for j = 0 …),
// so that tap k of outputs m … m + width − 1 reads one contiguous vector of phase k mod ratio;
// each lane adds its products in tap order, as DecimationSum does.
template <typename Ops>
void DecimationSums(const double* x, const float* taps, uint32_t length, uint32_t ratio, double* sums,
                    size_t outputs) {
    using V = typename Ops::Vector;
    constexpr size_t kWidth = Ops::kWidth;
    constexpr size_t kTile = 8 * kWidth;  // eight sums in flight
    if (outputs == 0 || length == 0 || ratio == 0) return;
    double h[kPhaseSpan / 2];
    if (size_t(length) + ratio > kPhaseSpan / 2) {
        for (size_t m = 0; m < outputs; ++m) {
            double y = 0.0;
            for (uint32_t k = 0; k < length; ++k) y += double(taps[k]) * x[m * ratio + k];
            sums[m] = y;
        }
        return;
    }
    for (uint32_t k = 0; k < length; ++k) h[k] = double(taps[k]);
    alignas(64) double phases[kPhaseSpan];
    uint32_t offsets[kPhaseSpan / 2];
    const size_t chunk = (kPhaseSpan - length) / ratio + 1;
    for (size_t m0 = 0; m0 < outputs; m0 += chunk) {
        const size_t n = std::min(chunk, outputs - m0);
        const size_t span = (n - 1) * ratio + length;
        const size_t perPhase = (span + ratio - 1) / ratio;
        const double* in = x + m0 * ratio;
        for (uint32_t r = 0; r < ratio; ++r) {
            double* phase = phases + size_t(r) * perPhase;
            for (size_t j = 0, i = r; i < span; ++j, i += ratio) phase[j] = in[i];
        }
        for (uint32_t k = 0; k < length; ++k) offsets[k] = uint32_t((k % ratio) * perPhase + k / ratio);
        size_t j = 0;
        for (; j + kTile <= n; j += kTile) {
            V a0 = Ops::Zero(), a1 = a0, a2 = a0, a3 = a0, a4 = a0, a5 = a0, a6 = a0, a7 = a0;
            for (uint32_t k = 0; k < length; ++k) {
                const V t = Ops::Broadcast(h[k]);
                const double* p = phases + offsets[k] + j;
                a0 = Ops::Add(a0, Ops::Mul(t, Ops::Load(p)));
                a1 = Ops::Add(a1, Ops::Mul(t, Ops::Load(p + kWidth)));
                a2 = Ops::Add(a2, Ops::Mul(t, Ops::Load(p + 2 * kWidth)));
                a3 = Ops::Add(a3, Ops::Mul(t, Ops::Load(p + 3 * kWidth)));
                a4 = Ops::Add(a4, Ops::Mul(t, Ops::Load(p + 4 * kWidth)));
                a5 = Ops::Add(a5, Ops::Mul(t, Ops::Load(p + 5 * kWidth)));
                a6 = Ops::Add(a6, Ops::Mul(t, Ops::Load(p + 6 * kWidth)));
                a7 = Ops::Add(a7, Ops::Mul(t, Ops::Load(p + 7 * kWidth)));
            }
            double* out = sums + m0 + j;
            Ops::Store(out, a0);
            Ops::Store(out + kWidth, a1);
            Ops::Store(out + 2 * kWidth, a2);
            Ops::Store(out + 3 * kWidth, a3);
            Ops::Store(out + 4 * kWidth, a4);
            Ops::Store(out + 5 * kWidth, a5);
            Ops::Store(out + 6 * kWidth, a6);
            Ops::Store(out + 7 * kWidth, a7);
        }
        for (; j + kWidth <= n; j += kWidth) {
            V a = Ops::Zero();
            for (uint32_t k = 0; k < length; ++k)
                a = Ops::Add(a, Ops::Mul(Ops::Broadcast(h[k]), Ops::Load(phases + offsets[k] + j)));
            Ops::Store(sums + m0 + j, a);
        }
        for (; j < n; ++j) sums[m0 + j] = DecimationSum<Ops>(in + j * ratio, h, length);
    }
}

}  // namespace samplekernels
