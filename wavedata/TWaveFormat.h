#pragma once
// How samples are stored: channel count, rate, bytes per sample and the float flag, with the
// numbers every reader and writer of samples derives from them (bits, full-scale limits, the
// stored value of silence). A plain value record: copied freely, owns nothing, safe to use from
// any thread that owns its copy. Only Set() fills the derived fields.
#include <cstdint>

class TWaveFormat {
public:
    uint16_t NumChannels;     // 1 mono, 2 stereo (frames interleaved left, right)
    uint32_t SamplingRate;    // frames per second
    uint16_t BytesPerSample;  // 1 to 4
    uint16_t BitsPerSample;   // 8 x BytesPerSample
    int32_t MaxSample;        // largest full-scale value
    int32_t MinSample;        // smallest full-scale value (one step short of the type's minimum)
    int32_t ZeroLevel;        // stored value of silence: 127 for 8-bit, else 0
    uint8_t IsFloat;          // 1 when 4-byte samples are IEEE floats

    // 48000 Hz, mono, 16-bit.
    TWaveFormat();
    // Same as Set(rate, channels, bytesPerSample, false).
    TWaveFormat(uint32_t rate, unsigned channels, unsigned bytesPerSample);

    // Stores the values after clamping (rate 0 -> 48000, channels outside 1..2 -> 1, bytes outside
    // 1..4 -> 2, the float flag only for 4 bytes) and derives the other fields.
    void Set(uint32_t rate, unsigned channels, unsigned bytesPerSample, bool isFloat);

    // For a 24-bit sample copied into the low three bytes of a zeroed word: the signed value.
    // Other formats return the value unchanged.
    int32_t SignExtend24(int32_t value) const;

    unsigned GetChannels() const { return NumChannels; }

    // Half the full-scale range: the divisor that turns a stored sample into a fraction of full
    // scale (127.5 for 8-bit, 32767 for 16-bit, 1 for float).
    double GetHalfRange() const { return (double(MaxSample) - double(MinSample)) / 2.0; }
};
