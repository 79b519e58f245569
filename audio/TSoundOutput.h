#pragma once
// A sound port for playback: gives the implementation its source and starts it. GUI thread only.
#include <cstdint>

#include "audio/TSoundPort.h"
#include "audio/WaveAudioOutput.h"

class TWaveData;

class TSoundOutput : public TSoundPort {
public:
    // A port for output device `deviceIndex` of port type `portType` (SoundPortType).
    TSoundOutput(int32_t deviceIndex, int32_t portType);
    ~TSoundOutput() override;

    void RecreateDevice() override;

    // Plays frames [start, end) of `source` (not owned), from the start again at the end when
    // `loop` is set; a start of -1 is the source's position, an end of -1 its frame capacity.
    // Wave-audio: also prepares and queues the buffers (the device waits for Start).
    // Callback type: needs a source; ends the input monitor's pass-through.
    bool SetSource(TWaveData* source, bool loop, int32_t start, int32_t end);
    // Wave-audio: lets the paused device play; one that will not is reported
    // ("SoundIO - Failure Starting output") and closed. Callback type: starts the driver.
    bool Start();
    // The device has played the source's last frame. Callback type: by the driver's clock;
    // wave-audio: always (its end is timed by the caller).
    bool HasPlayedToEnd() const;

    WaveAudioOutput* GetWaveAudioOutput() const { return m_pWaveOutput; }

private:
    WaveAudioOutput* m_pWaveOutput = nullptr;  // the wave-audio object, typed
};
