#include "wavedata/SampleForm.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "wavedata/SampleKernels.h"

namespace {

// Truncates toward zero and clips to [lo, hi] so that an integer sample never wraps; NaN
// becomes the zero level.
int64_t ClipToRange(double value, int64_t lo, int64_t hi, int64_t zero) {
    if (std::isnan(value)) return zero;
    double t = std::trunc(value);
    if (t <= double(lo)) return lo;
    if (t >= double(hi)) return hi;
    return static_cast<int64_t>(t);
}

}  // namespace

double DecodeSample(const uint8_t* p, const TWaveFormat& format) {
    switch (format.BytesPerSample) {
    case 1: return p[0];
    case 2: return DecodeSample16(p);
    case 3: return format.SignExtend24(int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16)));
    default: {
        uint32_t word = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        if (format.IsFloat) {
            float f;
            std::memcpy(&f, &word, sizeof f);
            return f;
        }
        return static_cast<int32_t>(word);
    }
    }
}

void EncodeSampleClipped(uint8_t* p, const TWaveFormat& format, double value) {
    uint32_t word;
    switch (format.BytesPerSample) {
    case 1: p[0] = static_cast<uint8_t>(ClipToRange(value, 0, 255, format.ZeroLevel)); return;
    case 2: word = static_cast<uint32_t>(ClipToRange(value, -32768, 32767, 0)); break;
    case 3: word = static_cast<uint32_t>(ClipToRange(value, -8388608, 8388607, 0)); break;
    default:
        if (format.IsFloat) {
            float f = static_cast<float>(value);
            std::memcpy(&word, &f, sizeof word);
        } else {
            word = static_cast<uint32_t>(
                ClipToRange(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 0));
        }
        break;
    }
    for (unsigned i = 0; i < format.BytesPerSample; ++i) p[i] = static_cast<uint8_t>(word >> (8 * i));
}

float CentredSample(const uint8_t* p, const TWaveFormat& format) {
    switch (format.BytesPerSample) {
    case 1: {
        const uint16_t word = p[0];  // the byte in a zeroed word
        return float(int32_t(int16_t(word)) - format.ZeroLevel);
    }
    case 2: {
        const uint16_t word = uint16_t(p[0] | (p[1] << 8));
        return float(int32_t(int16_t(word)) - format.ZeroLevel);
    }
    case 3: {
        uint32_t word = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
        if (word & 0x800000u) word |= 0xFF000000u;
        return float(int64_t(int32_t(word)) - format.ZeroLevel);
    }
    default: {
        const uint32_t word = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        if (format.IsFloat) return std::bit_cast<float>(word) - float(format.ZeroLevel);
        return float(int64_t(int32_t(word)) - format.ZeroLevel);
    }
    }
}

void EncodeSamplesClipped(uint8_t* first, const TWaveFormat& format, const float* values, uint32_t count) {
    SampleKernels().storeFloats(first, format, values, count);
}

void EncodeSamplesClipped(uint8_t* first, const TWaveFormat& format, const double* values, uint32_t count) {
    SampleKernels().storeDoubles(first, format, values, count);
}

void DecodeSamples(const uint8_t* first, const TWaveFormat& format, double* values, uint32_t count) {
    SampleKernels().decode(first, format, values, count);
}

void CentreSamples(const uint8_t* first, const TWaveFormat& format, float* values, uint32_t count) {
    SampleKernels().centre(first, format, values, count);
}

void FillZeroLevel(uint8_t* first, const TWaveFormat& format, uint32_t count) {
    if (first == nullptr || count == 0) return;
    // The first sample as one store gives it; the others are copies of its bytes, in runs that
    // double in length.
    const size_t width = format.BytesPerSample;
    EncodeSampleClipped(first, format, format.ZeroLevel);
    const size_t total = size_t(count) * width;
    bool sameBytes = true;
    for (size_t i = 1; i < width; ++i) sameBytes = sameBytes && first[i] == first[0];
    if (sameBytes) {
        std::memset(first, first[0], total);
        return;
    }
    for (size_t done = width; done < total; done *= 2) std::memcpy(first + done, first, std::min(done, total - done));
}

void DesignDecimationTaps(float* taps, unsigned length, int ratio) {
    if (ratio < 2 || taps == nullptr || length == 0) return;
    const float pi = static_cast<float>(3.14159265358979323846);
    const float wc = pi / static_cast<float>(ratio);
    const unsigned centre = (length - 1) / 2;
    taps[centre] = wc / pi;
    for (unsigned j = 1; j <= centre; ++j) {
        const float h = std::sin(float(j) * wc) / (float(j) * pi);
        taps[centre + j] = h;
        taps[centre - j] = h;
    }
    // Hann window without normalisation, zero at both ends and 1 at the centre: the smoothing
    // window's Hanning coefficients, computed in double and stored as floats before the taps
    // are multiplied by them.
    for (unsigned i = 0; i < length; ++i) {
        const double x = length > 1 ? 2.0 * i / double(length - 1) - 1.0 : 0.0;
        const float w = static_cast<float>(0.5 + 0.5 * std::cos(3.1415927 * x));
        taps[i] *= w;
    }
}

void FilterAndDecimateChannel(uint8_t* first, size_t stride, uint32_t count, const TWaveFormat& format,
                              const float* taps, uint32_t length, int ratio) {
    if (ratio < 2 || first == nullptr || taps == nullptr || length == 0) return;
    if (uint64_t(count) <= uint64_t(length) + 1) return;
    const uint64_t limit = uint64_t(count) - length - 1;
    const uint64_t step = uint64_t(ratio);
    const uint64_t outputs = (limit + step - 1) / step;
    // The inputs of a run of outputs are decoded once into doubles and the run's sums taken by
    // the kernels, each output over its taps in order, so every output is the same sum as one
    // taken alone. Output m is written after its inputs (from sample m x ratio on) have been
    // read, and later runs decode only samples beyond m, so the block is filtered in place. The
    // decoded run lives on the stack: the live chain filters every block here and must not
    // allocate.
    constexpr uint64_t kBuffered = 4096;
    if (length >= kBuffered) {
        for (uint64_t m = 0; m < outputs; ++m) {
            double y = 0.0;
            for (uint32_t k = 0; k < length; ++k)
                y += double(taps[k]) * DecodeSample(first + (m * step + k) * stride, format);
            EncodeSampleClipped(first + m * stride, format, y);
        }
        return;
    }
    const SampleKernelSet& kernels = SampleKernels();
    const bool contiguous = stride == format.BytesPerSample;
    const uint64_t kRun = (kBuffered - length) / step + 1;
    double x[kBuffered];
    double y[kBuffered];
    for (uint64_t run = 0; run < outputs; run += kRun) {
        const uint64_t n = std::min(kRun, outputs - run);
        const uint64_t begin = run * step;
        const uint64_t end = std::min<uint64_t>(begin + (n - 1) * step + length, count);
        if (contiguous) {
            kernels.decode(first + begin * stride, format, x, uint32_t(end - begin));
        } else {
            for (uint64_t i = begin; i < end; ++i) x[size_t(i - begin)] = DecodeSample(first + i * stride, format);
        }
        kernels.decimationSums(x, taps, length, uint32_t(step), y, size_t(n));
        if (contiguous) {
            kernels.storeDoubles(first + run * stride, format, y, uint32_t(n));
        } else {
            for (uint64_t o = 0; o < n; ++o) EncodeSampleClipped(first + (run + o) * stride, format, y[o]);
        }
    }
}

namespace {

// Largest and smallest of `count` 16-bit samples lying next to each other, as signed numbers.
void RangeOf16Bit(const uint8_t* first, uint32_t count, int32_t* hi, int32_t* lo) {
    int16_t top = std::numeric_limits<int16_t>::min();
    int16_t bottom = std::numeric_limits<int16_t>::max();
    uint32_t i = 0;
#if defined(__SSE2__)
    // Eight samples a vector, two vectors a step, so that the maxima do not wait on each other.
    __m128i top0 = _mm_set1_epi16(top), top1 = top0;
    __m128i bottom0 = _mm_set1_epi16(bottom), bottom1 = bottom0;
    for (; i + 16 <= count; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 2 * size_t(i)));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 2 * size_t(i) + 16));
        top0 = _mm_max_epi16(top0, a);
        top1 = _mm_max_epi16(top1, b);
        bottom0 = _mm_min_epi16(bottom0, a);
        bottom1 = _mm_min_epi16(bottom1, b);
    }
    alignas(16) int16_t tops[8], bottoms[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(tops), _mm_max_epi16(top0, top1));
    _mm_store_si128(reinterpret_cast<__m128i*>(bottoms), _mm_min_epi16(bottom0, bottom1));
    for (int k = 0; k < 8; ++k) {
        top = std::max(top, tops[k]);
        bottom = std::min(bottom, bottoms[k]);
    }
#endif
    for (; i < count; ++i) {
        const int16_t v = static_cast<int16_t>(uint16_t(first[2 * size_t(i)] | (first[2 * size_t(i) + 1] << 8)));
        top = std::max(top, v);
        bottom = std::min(bottom, v);
    }
    *hi = top;
    *lo = bottom;
}

}  // namespace

void ScanMinMax(const uint8_t* first, size_t stride, uint32_t start, uint32_t end, const TWaveFormat& format, bool rms,
                double* max, double* min) {
    const double zero = format.ZeroLevel;
    double hi = format.MinSample;
    double lo = format.MaxSample;
    if (!rms && format.BytesPerSample == 2 && stride == 2) {
        if (start < end) {
            int32_t top = 0, bottom = 0;
            RangeOf16Bit(first + 2 * size_t(start), end - start, &top, &bottom);
            hi = std::max(hi, double(top));
            lo = std::min(lo, double(bottom));
        }
        *max = hi;
        *min = lo;
        return;
    }
    double sumAbove = 0.0, sumBelow = 0.0;
    uint32_t countAbove = 0, countBelow = 0;
    for (uint32_t f = start; f < end; ++f) {
        const double raw = DecodeSample(first + size_t(f) * stride, format);
        hi = std::max(hi, raw);
        lo = std::min(lo, raw);
        if (rms) {
            // Above and below silence, so that 8-bit data (silence 127) measures its signal.
            const double d = raw - zero;
            if (d > 0.0) {
                sumAbove += d * d;
                ++countAbove;
            } else if (d < 0.0) {
                sumBelow += d * d;
                ++countBelow;
            }
        }
    }
    if (rms) {
        if (countAbove > 0 && sumAbove > 0.0) hi = zero + std::sqrt(sumAbove / countAbove);
        if (countBelow > 0 && sumBelow > 0.0) lo = zero - std::sqrt(sumBelow / countBelow);
    }
    *max = hi;
    *min = lo;
}

double ScanLargestDeviation(const uint8_t* first, size_t stride, uint32_t count, const TWaveFormat& format) {
    if (first == nullptr || count == 0) return 0.0;
    const double zero = format.ZeroLevel;
    if (format.BytesPerSample == 4 && format.IsFloat) {
        double peak = 0.0;
        for (uint32_t i = 0; i < count; ++i)
            peak = std::max(peak, std::fabs(DecodeSample(first + size_t(i) * stride, format) - zero));
        return peak;
    }
    // Integers: the distance is largest at the largest or the smallest value, and both
    // differences are exact in double.
    int32_t hi = std::numeric_limits<int32_t>::min();
    int32_t lo = std::numeric_limits<int32_t>::max();
    if (format.BytesPerSample == 2 && stride == 2) {
        RangeOf16Bit(first, count, &hi, &lo);
    } else {
        for (uint32_t i = 0; i < count; ++i) {
            const int32_t v = static_cast<int32_t>(DecodeSample(first + size_t(i) * stride, format));
            hi = std::max(hi, v);
            lo = std::min(lo, v);
        }
    }
    return std::max(double(hi) - zero, zero - double(lo));
}
