#include "audio/RecordingFrames.h"

#include <limits>

#include "wavedata/WaveFileLayout.h"

std::optional<uint32_t> WaveFileFrames(uint64_t frames, const TWaveFormat& format) {
    constexpr uint64_t kMost32 = std::numeric_limits<uint32_t>::max();
    const uint64_t frameBytes = uint64_t(format.NumChannels) * format.BytesPerSample;
    if (frames > kMost32 || frameBytes == 0) return std::nullopt;
    // The data chunk's size, its pad byte and the header before it fit the RIFF size field.
    if (frames * frameBytes + 1 > kMost32 - wavefile::kHeaderBytes) return std::nullopt;
    return static_cast<uint32_t>(frames);
}

std::optional<uint32_t> RecordingFrames(int64_t seconds, const TWaveFormat& format) {
    if (seconds < 0) return std::nullopt;
    // At most about 2^31 seconds times a 32-bit rate: no overflow in 64 bits.
    return WaveFileFrames(uint64_t(seconds) * format.SamplingRate, format);
}

std::optional<uint32_t> RealTimeBufferFrames(int32_t seconds, const TWaveFormat& format) {
    if (seconds < 1) return std::nullopt;
    const double frames = (double(seconds) - 1.0) * 1.1 * double(format.SamplingRate);
    if (!(frames < 18446744073709551616.0)) return std::nullopt;  // 2^64
    return WaveFileFrames(static_cast<uint64_t>(frames), format);
}
