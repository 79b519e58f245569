#pragma once
// What a wave-audio or callback-driver input does to each captured buffer before it is recorded
// and copied into the capture ring: a callback driver's float buffers are stored as samples, the
// Tormelin-200's DC offsets are subtracted, and a DC-blocking filter removes what offset is left. Both work on the interleaved frames in place
// and store every result clipped to the sample form's range, never wrapped. Pure; the caller
// owns the state (one per capture path, kept from run to run).
#include <cstdint>

#include "wavedata/TWaveFormat.h"

// Stores `frames` frames of the driver's float buffers `in` (full scale ±1; a null buffer reads as
// silence) as interleaved samples of `format` (one or two channels) at `out`. Integer samples are
// x·2^(bits−1) rounded half away from zero and clipped (8-bit ones to −127..128 around the zero
// level), a NaN as silence; float samples keep the value.
void StoreFloatInput(const float* const in[2], uint32_t frames, uint8_t* out, const TWaveFormat& format);

// The filter's memory: the previous input and output of channel 0 and channel 1.
struct DcBlockState {
    double x1[2] = {0.0, 0.0};
    double y1[2] = {0.0, 0.0};
};

// y = x - x1 + 0.9999 y1 for every frame of channels 0 and (for stereo) 1, with x the sample
// less the format's zero level (127 for 8-bit, else 0); stores y truncated toward zero plus the
// zero level. Float samples are stored untruncated.
void ApplyDcBlockFilter(DcBlockState& state, uint8_t* frames, uint32_t count, const TWaveFormat& format);

// Subtracts `left` from channel 0 and `right` from channel 1 (stereo only) of every frame. The
// module gives its offsets in 24-bit steps: for 2-byte samples they are shifted right by 8 bits
// first, as signed numbers (-256 gives -1).
void SubtractModuleOffsets(uint8_t* frames, uint32_t count, const TWaveFormat& format, int32_t left, int32_t right);
