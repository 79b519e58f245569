#include "audio/CaptureFilters.h"

#include <cmath>

#include "wavedata/SampleForm.h"

namespace {

constexpr double kDcBlockPole = 0.9999;

}  // namespace

namespace {

// The filter on 16-bit samples, the capture paths' usual form, with the sample read and stored
// inline; every value is the one the general loop below computes and stores.
void DcBlockSixteenBit(DcBlockState& state, uint8_t* frames, uint32_t count, unsigned stride, unsigned channels) {
    for (uint32_t f = 0; f < count; ++f) {
        uint8_t* frame = frames + size_t(f) * stride;
        for (unsigned c = 0; c < channels; ++c) {
            uint8_t* sample = frame + 2 * c;
            const double x = int16_t(uint16_t(sample[0] | (sample[1] << 8)));
            const double y = x - state.x1[c] + kDcBlockPole * state.y1[c];
            state.x1[c] = x;
            state.y1[c] = y;
            // Truncated toward zero and clipped; NaN (a state left by a float run) stores 0.
            const double t = std::trunc(y);
            const int32_t v = std::isnan(t) ? 0 : t <= -32768.0 ? -32768 : t >= 32767.0 ? 32767 : int32_t(t);
            sample[0] = uint8_t(uint32_t(v));
            sample[1] = uint8_t(uint32_t(v) >> 8);
        }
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
