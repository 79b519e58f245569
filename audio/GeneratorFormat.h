#pragma once
// The generator's sample format: the rate, width and channel count of its signal buffer. The
// generator window keeps one (48000 Hz, 16 bits, the analyzer's channel count at first) and
// renews it from the analyzer's settings and the user-defined wave files before every build and
// before a waveform dialog opens. Integer samples only: a float analyzer format gives 32-bit
// integers. A plain value record.
#include <cstdint>

#include "wavedata/TWaveFormat.h"

struct GeneratorFormat {
    uint32_t SamplingRate = 48000;
    uint32_t BitsPerSample = 16;
    uint32_t NumChannels = 1;

    // One channel of the signal, as every waveform is computed (TWaveFormat's rules: a rate of 0
    // is 48000, a width outside 1 to 4 bytes is 2 bytes).
    TWaveFormat ChannelFormat() const { return TWaveFormat(SamplingRate, 1, BitsPerSample / 8); }
    // The signal buffer's format.
    TWaveFormat BufferFormat() const { return TWaveFormat(SamplingRate, NumChannels, BitsPerSample / 8); }

    bool operator==(const GeneratorFormat&) const = default;
};
