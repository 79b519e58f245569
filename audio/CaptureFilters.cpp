#include "audio/CaptureFilters.h"

#include <cmath>

#include "wavedata/SampleForm.h"

namespace {

constexpr double kDcBlockPole = 0.9999;

}  // namespace

void ApplyDcBlockFilter(DcBlockState& state, uint8_t* frames, uint32_t count, const TWaveFormat& format) {
    const unsigned channels = format.NumChannels == 2 ? 2 : 1;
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
