#pragma once
// Where a sound input records to: the wave that every captured buffer is appended to (none: no
// recording), and the caller's trigger settings, kept beside it for the acquisition. The wave
// is a wave file (a recording, in memory or streamed to disk) or a plain sample buffer (a
// calibration capture), filled from its position up to its capacity. Both ports append through
// Append, on the GUI thread only: a port whose frames arrive on another thread hands them over
// first. Neither object is owned.
#include <cstdint>

class TWaveData;
struct TriggerSettings;

class RecordingTarget {
public:
    RecordingTarget() = default;
    RecordingTarget(TWaveData* wave, const TriggerSettings* trigger) : m_pWave(wave), m_pTrigger(trigger) {}

    // The wave recorded into; null: none.
    TWaveData* GetFile() const { return m_pWave; }
    const TriggerSettings* GetTrigger() const { return m_pTrigger; }

    // Appends `bytes` of whole frames in the wave's format at its position: a wave file through
    // TWaveFile::AppendNext, a plain buffer as far as its capacity goes (position and length
    // follow). True without a wave; false when the wave took none of them.
    bool Append(const void* frames, uint32_t bytes) const;

private:
    TWaveData* m_pWave = nullptr;
    const TriggerSettings* m_pTrigger = nullptr;
};
