#pragma once
// The kind of a sound port and its direction, as every port and its implementations use them.
#include <cstdint>

// 0 wave-audio (one device of the system's sound devices, owned by its port), 1 the callback
// driver (the one driver port shared by every port of this type).
enum SoundPortType : int16_t {
    kWaveAudioPort = 0,
    kAsioPort = 1,
};

enum SoundDirection : int16_t {
    kSoundOutput = 1,
    kSoundInput = 2,
};

// Buffers a wave-audio port rotates through its device.
inline constexpr int kWaveAudioBufferCount = 40;
