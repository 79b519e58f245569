#include "audio/CaptureFilters.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "wavedata/SampleForm.h"

namespace {

constexpr double kDcBlockPole = 0.9999;

// A float sample as a stored number of `format` (zero-centred; 8-bit samples around 0 too),
// rounded half away from zero and clipped. Float formats keep the value.
double FloatToSample(float x, const TWaveFormat& format) {
    if (format.IsFloat) return x;
    if (!(x == x)) return 0.0;  // NaN
    const double scale = std::ldexp(1.0, format.BitsPerSample - 1);
    double v = double(x) * scale;
    v = v >= 0.0 ? std::floor(v + 0.5) : std::ceil(v - 0.5);
    const double high = format.BytesPerSample == 1 ? 128.0 : scale - 1.0;
    const double low = format.BytesPerSample == 1 ? -127.0 : -scale;
    return std::clamp(v, low, high);
}

#if defined(__SSE2__)
// Four floats as 16-bit sample numbers, each the one FloatToSample gives, in 32-bit lanes still
// to be narrowed with saturation (which is the clip). x·32768 is exact in float; beyond ±40000
// every value clips to the same end, so the clamp keeps the truncation in range, and the
// fraction left by it is exact, so comparing it with ±0.5 rounds half away from zero.
inline __m128i SixteenBitLanes(__m128 x) {
    const __m128 v = _mm_mul_ps(x, _mm_set1_ps(32768.0f));
    const __m128 nan = _mm_cmpunord_ps(v, v);
    const __m128 c = _mm_min_ps(_mm_max_ps(v, _mm_set1_ps(-40000.0f)), _mm_set1_ps(40000.0f));
    const __m128i t = _mm_cvttps_epi32(c);
    const __m128 fraction = _mm_sub_ps(c, _mm_cvtepi32_ps(t));
    const __m128i up = _mm_castps_si128(_mm_cmpge_ps(fraction, _mm_set1_ps(0.5f)));
    const __m128i down = _mm_castps_si128(_mm_cmple_ps(fraction, _mm_set1_ps(-0.5f)));
    const __m128i rounded = _mm_add_epi32(_mm_sub_epi32(t, up), down);  // masks are -1 where set
    return _mm_andnot_si128(_mm_castps_si128(nan), rounded);
}

// The 16-bit frames a vector at a time; returns how many frames it stored.
uint32_t StoreSixteenBitFloatInput(const float* const in[2], uint32_t frames, uint8_t* out, unsigned channels) {
    const __m128 silence = _mm_setzero_ps();
    uint32_t f = 0;
    if (channels == 2) {
        for (; f + 4 <= frames; f += 4) {
            const __m128i left = SixteenBitLanes(in[0] ? _mm_loadu_ps(in[0] + f) : silence);
            const __m128i right = SixteenBitLanes(in[1] ? _mm_loadu_ps(in[1] + f) : silence);
            const __m128i words = _mm_packs_epi32(_mm_unpacklo_epi32(left, right), _mm_unpackhi_epi32(left, right));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * size_t(f)), words);
        }
    } else {
        for (; f + 8 <= frames; f += 8) {
            const __m128i low = SixteenBitLanes(in[0] ? _mm_loadu_ps(in[0] + f) : silence);
            const __m128i high = SixteenBitLanes(in[0] ? _mm_loadu_ps(in[0] + f + 4) : silence);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * size_t(f)), _mm_packs_epi32(low, high));
        }
    }
    return f;
}
#endif

}  // namespace

void StoreFloatInput(const float* const in[2], uint32_t frames, uint8_t* out, const TWaveFormat& format) {
    const unsigned channels = format.NumChannels;
    const unsigned width = format.BytesPerSample;
    uint32_t f = 0;
#if defined(__SSE2__)
    if (width == 2 && format.BitsPerSample == 16 && !format.IsFloat && format.ZeroLevel == 0 &&
        (channels == 1 || channels == 2))
        f = StoreSixteenBitFloatInput(in, frames, out, channels);
#endif
    for (; f < frames; ++f)
        for (unsigned c = 0; c < channels; ++c) {
            const double value = FloatToSample(in[c] ? in[c][f] : 0.0f, format);
            EncodeSampleClipped(out + (size_t(f) * channels + c) * width, format,
                                format.IsFloat ? value : value + format.ZeroLevel);
        }
}

namespace {

// The filter on 16-bit samples, the capture paths' usual form, with the sample read and stored
// inline; every value is the one the general loop below computes and stores. The state stays in
// locals: through the sample pointer, which may alias it, each frame would store and reload it.
void DcBlockSixteenBit(DcBlockState& state, uint8_t* frames, uint32_t count, unsigned stride, unsigned channels) {
    double x1[2] = {state.x1[0], state.x1[1]};
    double y1[2] = {state.y1[0], state.y1[1]};
    for (uint32_t f = 0; f < count; ++f) {
        uint8_t* frame = frames + size_t(f) * stride;
        for (unsigned c = 0; c < channels; ++c) {
            uint8_t* sample = frame + 2 * c;
            const double x = int16_t(uint16_t(sample[0] | (sample[1] << 8)));
            const double y = x - x1[c] + kDcBlockPole * y1[c];
            x1[c] = x;
            y1[c] = y;
            // Truncated toward zero and clipped (the conversion truncates; y is past a limit
            // exactly when its truncation is); NaN (a state left by a float run) stores 0.
            const int32_t v = std::isnan(y) ? 0 : y <= -32768.0 ? -32768 : y >= 32767.0 ? 32767 : int32_t(y);
            sample[0] = uint8_t(uint32_t(v));
            sample[1] = uint8_t(uint32_t(v) >> 8);
        }
    }
    for (unsigned c = 0; c < channels; ++c) {
        state.x1[c] = x1[c];
        state.y1[c] = y1[c];
    }
}

}  // namespace

void ApplyDcBlockFilter(DcBlockState& state, uint8_t* frames, uint32_t count, const TWaveFormat& format) {
    const unsigned channels = format.NumChannels == 2 ? 2 : 1;
    if (format.BytesPerSample == 2 && !format.IsFloat && format.ZeroLevel == 0) {
        DcBlockSixteenBit(state, frames, count, 2u * format.NumChannels, channels);
        return;
    }
    const size_t width = format.BytesPerSample;
    const double zero = format.ZeroLevel;
    for (uint32_t f = 0; f < count; ++f) {
        uint8_t* frame = frames + size_t(f) * format.NumChannels * width;
        for (unsigned c = 0; c < channels; ++c) {
            uint8_t* sample = frame + c * width;
            const double x = DecodeSample(sample, format) - zero;
            const double y = x - state.x1[c] + kDcBlockPole * state.y1[c];
            state.x1[c] = x;
            state.y1[c] = y;
            EncodeSampleClipped(sample, format, (format.IsFloat ? y : std::trunc(y)) + zero);
        }
    }
}

void SubtractModuleOffsets(uint8_t* frames, uint32_t count, const TWaveFormat& format, int32_t left, int32_t right) {
    const int32_t shift = format.BytesPerSample == 2 ? 8 : 0;
    const double offsets[2] = {double(left >> shift), double(right >> shift)};
    const unsigned channels = format.NumChannels == 2 ? 2 : 1;
    const size_t width = format.BytesPerSample;
    for (uint32_t f = 0; f < count; ++f) {
        uint8_t* frame = frames + size_t(f) * format.NumChannels * width;
        for (unsigned c = 0; c < channels; ++c) {
            uint8_t* sample = frame + c * width;
            const double stored = DecodeSample(sample, format);
            EncodeSampleClipped(sample, format, (format.IsFloat ? stored : std::trunc(stored)) - offsets[c]);
        }
    }
}
