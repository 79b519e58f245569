/*
 * Both constructors go through Set, which clamps the basic values first and then derives the
 * limits and the silence level from the clamped ones.
 */
#include "wavedata/TWaveFormat.h"

TWaveFormat::TWaveFormat() { Set(48000, 1, 2, false); }

TWaveFormat::TWaveFormat(uint32_t rate, unsigned channels, unsigned bytesPerSample) {
    Set(rate, channels, bytesPerSample, false);
}

void TWaveFormat::Set(uint32_t rate, unsigned channels, unsigned bytesPerSample, bool isFloat) {
    SamplingRate = rate == 0 ? 48000 : rate;
    NumChannels = static_cast<uint16_t>(channels == 0 || channels > 2 ? 1 : channels);
    BytesPerSample = static_cast<uint16_t>(bytesPerSample == 0 || bytesPerSample > 4 ? 2 : bytesPerSample);
    // Tests the clamped byte count, so the line above must come first.
    IsFloat = (BytesPerSample == 4 && isFloat) ? 1 : 0;
    BitsPerSample = static_cast<uint16_t>(8 * BytesPerSample);
    ZeroLevel = 0;
    switch (BytesPerSample) {
    case 1:
        MaxSample = 255;
        MinSample = 0;
        ZeroLevel = 127;
        break;
    case 2:
        MaxSample = 32767;
        // The limits are symmetric, so GetHalfRange gives exactly 32767.
        MinSample = -32767;
        break;
    case 3:
        MaxSample = 8388607;
        MinSample = -8388607;
        break;
    default:
        MaxSample = IsFloat ? 1 : 2147483647;
        MinSample = IsFloat ? -1 : -2147483647;
        break;
    }
}

int32_t TWaveFormat::SignExtend24(int32_t value) const {
    // Bit 23 is the sign: 0xFFFFFF is 16777215, and subtracting 2^24 gives -1.
    if (BytesPerSample == 3 && (value & 0x800000) != 0) return value - 16777216;
    return value;
}
