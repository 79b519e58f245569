#pragma once
// A wave-audio playback device behind TSoundOutput. It opens paused, plays a TWaveData source
// through kWaveAudioBufferCount rotating buffers, and refills each buffer on the GUI thread
// when the device hands it back finished (platform::BufferHandOver).
#include <cstdint>

#include "audio/WaveAudioPort.h"

class TWaveData;

class WaveAudioOutput : public WaveAudioPort {
public:
    // Plays frames [start, end) of `source` (not owned; -1: its position, its capacity), from
    // the start again at the end when `loop` is set; fills and queues the buffers, which wait
    // for StartPlayback. Refused while playback runs.
    virtual bool SetSource(TWaveData* source, bool loop, int32_t start, int32_t end) = 0;
    // Lets the paused device play; on success playback is running.
    virtual bool StartPlayback() = 0;
};
