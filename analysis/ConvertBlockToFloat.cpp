#include "analysis/ConvertBlockToFloat.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <emmintrin.h>

#include "analysis/TSpectralData.h"
#include "wavedata/SampleForm.h"
#include "wavedata/TSampleBlock.h"

namespace {

// Sample i's stored value less the zero level, by the rules of the sample widths, for a width
// known when compiled.
template <uint32_t Width>
float CentredOfWidth(const uint8_t* p, const TWaveFormat& format) {
    if constexpr (Width == 1) {
        const uint16_t word = p[0];  // the byte in a zeroed word
        return float(int32_t(int16_t(word)) - format.ZeroLevel);
    } else if constexpr (Width == 2) {
        const uint16_t word = uint16_t(p[0] | (p[1] << 8));
        return float(int32_t(int16_t(word)) - format.ZeroLevel);
    } else if constexpr (Width == 3) {
        uint32_t word = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
        if (word & 0x800000u) word |= 0xFF000000u;
        return float(int64_t(int32_t(word)) - format.ZeroLevel);
    } else {
        const uint32_t word = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        if (format.IsFloat) return std::bit_cast<float>(word) - float(format.ZeroLevel);
        return float(int64_t(int32_t(word)) - format.ZeroLevel);
    }
}

float Centred(const uint8_t* p, const TWaveFormat& format) {
    switch (format.BytesPerSample) {
    case 1: return CentredOfWidth<1>(p, format);
    case 2: return CentredOfWidth<2>(p, format);
    case 3: return CentredOfWidth<3>(p, format);
    default: return CentredOfWidth<4>(p, format);
    }
}

// `stride` bytes from one sample to the next: the width, or for an unusual width whatever
// the format says, read as 4 bytes.
template <uint32_t Width>
void CentreSamples(const uint8_t* samples, uint32_t stride, uint32_t count, const TWaveFormat& format, float* out) {
    for (uint32_t i = 0; i < count; ++i) out[i] = CentredOfWidth<Width>(samples + size_t(i) * stride, format);
}

// 16-bit samples eight at a time (SSE2, the x86-64 baseline), each sign-extended to 32 bits, less
// the zero level in 32-bit integers and converted, as CentredOfWidth<2> does one by one.
template <>
void CentreSamples<2>(const uint8_t* samples, uint32_t, uint32_t count, const TWaveFormat& format, float* out) {
    const __m128i zero = _mm_set1_epi32(format.ZeroLevel);
    uint32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + 2 * size_t(i)));
        const __m128i low = _mm_srai_epi32(_mm_unpacklo_epi16(s, s), 16);
        const __m128i high = _mm_srai_epi32(_mm_unpackhi_epi16(s, s), 16);
        _mm_storeu_ps(out + i, _mm_cvtepi32_ps(_mm_sub_epi32(low, zero)));
        _mm_storeu_ps(out + i + 4, _mm_cvtepi32_ps(_mm_sub_epi32(high, zero)));
    }
    for (; i < count; ++i) out[i] = CentredOfWidth<2>(samples + 2 * size_t(i), format);
}

}  // namespace

void ConvertBlockToFloat(TSpectralData* spectrum, const TSampleBlock* block) {
    if (!spectrum || !block || !spectrum->m_pWork) return;
    const uint32_t length = spectrum->m_FftSize;
    const uint32_t count = block->m_pSamples ? std::min(block->m_Count, length) : 0;
    float* out = spectrum->m_pWork;
    // One loop for the block's width, with no test of the width for each sample.
    const uint32_t width = block->m_Format.BytesPerSample;
    switch (width) {
    case 1: CentreSamples<1>(block->m_pSamples, 1, count, block->m_Format, out); break;
    case 2: CentreSamples<2>(block->m_pSamples, 2, count, block->m_Format, out); break;
    case 3: CentreSamples<3>(block->m_pSamples, 3, count, block->m_Format, out); break;
    default: CentreSamples<4>(block->m_pSamples, width, count, block->m_Format, out); break;
    }
    std::fill(out + count, out + length, 0.0f);
}

float BlockPeakMagnitude(const TSampleBlock& block) {
    if (!block.m_pSamples) return 0.0f;
    const uint32_t n = std::min(block.GetOutputCount(), block.m_Count);
    const uint32_t width = block.m_Format.BytesPerSample;
    if (!block.m_Format.IsFloat || width != 4) {
        // Integers: the largest distance, exact in double, rounds to the float that the largest
        // rounded distance is. Up to 32768 every 1- and 2-byte difference keeps its magnitude
        // as a signed 16-bit value (32768 itself wraps to −32768).
        const double deviation = ScanLargestDeviation(block.m_pSamples, width, n, block.m_Format);
        if (width > 2 || deviation <= 32768.0) return float(deviation);
    }
    float peak = 0.0f;
    for (uint32_t i = 0; i < n; ++i) {
        float d = Centred(block.m_pSamples + size_t(i) * width, block.m_Format);
        // The 16-bit rule: an 8-bit difference always fits, a 16-bit one is the sample itself.
        if (width <= 2) d = float(int16_t(int32_t(d)));
        peak = std::max(peak, std::fabs(d));
    }
    return peak;
}
