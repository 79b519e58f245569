#pragma once
// The output of a playback run: the synthesis filters put 16-bit samples into it channel by
// channel, and the decoder marks the end of every decoded frame. Implementations are the
// sound-card sink and the WAV-file sink. One sink belongs to one playback thread; nothing here
// is shared between threads.
#include <cstdint>

class TAudioSink {
public:
    virtual ~TAudioSink() = default;

    // Stores the next sample of `channel` (0 or 1) of the frame being filled.
    virtual void PutSample(int channel, int16_t value) = 0;
    // Stores the next `count` samples of `channel`: a filter's whole slot in one call. Sinks
    // that can take a run at once override it.
    virtual void PutSamples(int channel, const int16_t* values, int count) {
        for (int i = 0; i < count; ++i) PutSample(channel, values[i]);
    }
    // Called once after each decoded frame.
    virtual void EndOfFrame() = 0;
    // Discards whatever is queued (after a seek).
    virtual void Reset() = 0;
    // From now on the destructor discards instead of finishing the queued audio.
    virtual void Abort() = 0;
};
