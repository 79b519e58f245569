#pragma once
// Frames for capture-ring tests: interleaved little-endian samples in any format, and frames
// that carry their own absolute number in every channel, so a read shows which frames it got.
#include <cstdint>
#include <cstring>
#include <vector>

#include "audio/InputRingBuffer.h"
#include "wavedata/SampleForm.h"
#include "wavedata/TWaveFormat.h"

namespace ring_test {

// Encodes `values` (channel samples, interleaved) in `format`.
inline std::vector<uint8_t> Encode(const std::vector<double>& values, const TWaveFormat& format) {
    std::vector<uint8_t> bytes(values.size() * format.BytesPerSample);
    for (size_t i = 0; i < values.size(); ++i)
        EncodeSampleClipped(&bytes[i * format.BytesPerSample], format, values[i]);
    return bytes;
}

// The largest frame number that a sample of `format` holds exactly, plus one.
inline uint64_t NumberRange(const TWaveFormat& format) {
    switch (format.BytesPerSample) {
    case 1: return 256;
    case 2: return 32768;
    case 3: return 8388608;
    default: return 16777216;  // exact in a float
    }
}

// Frames first .. first + count - 1, each holding its number (modulo the range) in every channel.
inline std::vector<uint8_t> NumberedFrames(uint64_t first, uint32_t count, const TWaveFormat& format) {
    std::vector<double> values;
    values.reserve(size_t(count) * format.NumChannels);
    for (uint64_t f = first; f < first + count; ++f)
        for (unsigned c = 0; c < format.NumChannels; ++c) values.push_back(double(f % NumberRange(format)));
    return Encode(values, format);
}

// Appends numbered frames continuing the ring's count, in chunks of `chunk` frames.
inline void AppendNumbered(InputRingBuffer& ring, uint64_t frames, uint32_t chunk) {
    while (frames > 0) {
        const uint32_t n = static_cast<uint32_t>(frames < chunk ? frames : chunk);
        const auto bytes = NumberedFrames(ring.GetFramesWritten(), n, ring.GetFormat());
        ring.Append(bytes.data(), n);
        frames -= n;
    }
}

// True when out[0..count) hold the numbers first, first + 1, ... of `format`.
inline bool HoldsNumbers(const std::vector<float>& out, uint64_t first, uint32_t count, const TWaveFormat& format) {
    for (uint32_t k = 0; k < count; ++k)
        if (out[k] != float((first + k) % NumberRange(format))) return false;
    return true;
}

}  // namespace ring_test
