#pragma once
// Arithmetic shared by the waveform builder's length rules and its synthesis: frame counts from
// settings, kept in 64 bits and within kMaxFrames, so that no setting wraps or overflows them.
// Internal to the builder.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "audio/GeneratorSettings.h"

namespace waveform_support {

// Far beyond any buffer (whose frames and bytes are 32-bit), small enough to double safely.
inline constexpr int64_t kMaxFrames = int64_t(1) << 40;
// The octave bands the frequency-step rule looks at, at most.
inline constexpr int64_t kMaxOctaveBands = 1000000;

// trunc(x) as a frame count: NaN gives 0, anything beyond +-kMaxFrames that limit.
inline int64_t FramesOf(double x) {
    if (!(x == x)) return 0;
    if (x >= double(kMaxFrames)) return kMaxFrames;
    if (x <= -double(kMaxFrames)) return -kMaxFrames;
    return static_cast<int64_t>(x);
}

// trunc(rate x setting / divisor) with the product formed in single precision.
inline int64_t RateFrames(float setting, uint32_t rate, double divisor) {
    return FramesOf(double(float(rate) * setting) / divisor);
}

// trunc(rate / frequency) in single precision; 0 (no period) for a frequency of 0 or less, or
// one so small that the quotient is infinite.
inline int64_t PeriodFrames(uint32_t rate, float frequency) {
    const float period = float(rate) / frequency;
    if (!(period >= 0.0f) || std::isinf(period)) return 0;
    return FramesOf(period);
}

// Steps per octave of the octave step mode; 1 when the setting is 0 or less.
inline int64_t OctaveDivisions(const FreqStepSettings& step) { return step.OctaveNumber > 0 ? step.OctaveNumber : 1; }

// The frames of a DTMF key string, in unsigned integer arithmetic: the tone of each key, the
// tone and the silence after it, and the whole string.
struct DtmfTiming {
    int64_t on = 0;
    int64_t key = 0;
    int64_t total = 0;
};

inline DtmfTiming DtmfTimingOf(const DtmfSettings& dtmf, uint64_t keys, uint32_t rate) {
    using Wide = unsigned __int128;
    const Wide width = uint32_t(dtmf.PulseWidthMsec);
    const Wide spacing = uint32_t(dtmf.PulseSpacingMsec);
    auto limit = [](Wide v) { return static_cast<int64_t>(std::min<Wide>(v, Wide(kMaxFrames))); };
    DtmfTiming t;
    t.on = limit(width * rate / 1000);
    t.key = limit(spacing * rate / 1000 + width * rate / 1000);
    t.total = limit((spacing + width) * rate * keys / 1000);
    return t;
}

// A file name field as text (at most its 260 characters).
inline std::string UserFileName(const char* field) { return std::string(field, strnlen(field, 260)); }

}  // namespace waveform_support
