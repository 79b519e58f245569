#pragma once
// Where a sound input records to: the wave that every captured buffer is appended to (none: no
// recording), and the caller's trigger settings, kept beside it for the acquisition. The wave
// is a wave file (a recording, in memory or streamed to disk) or a plain sample buffer (a
// calibration capture), filled from its position up to its capacity. Both ports append through
// Append, on the GUI thread only: a port whose frames arrive on another thread hands them over
// first. Neither object is owned.
//
// A wave file's target may be circular (the Real Time run's buffer, an in-memory file): an
// append that reaches the file's capacity, or goes past the wrap limit, goes on at frame 0, so
// no frame is dropped at the wrap; the caller's wrap point then holds the file's position when
// it wrapped.
#include <cstdint>

class TWaveData;
class TWaveFile;
struct TriggerSettings;

class RecordingTarget {
public:
    RecordingTarget() = default;
    RecordingTarget(TWaveData* wave, const TriggerSettings* trigger) : m_pWave(wave), m_pTrigger(trigger) {}

    // The wave recorded into; null: none.
    TWaveData* GetFile() const { return m_pWave; }
    const TriggerSettings* GetTrigger() const { return m_pTrigger; }
    void SetFile(TWaveData* wave) { m_pWave = wave; }
    // Circular past `limitFrames` frames or at the file's capacity, each wrap stored in
    // `*wrapPoint` (not owned); a limit of 0 or no wrap point: a linear recording.
    void SetWrap(uint32_t limitFrames, uint32_t* wrapPoint) {
        m_WrapLimit = limitFrames;
        m_pWrapPoint = wrapPoint;
    }
    uint32_t GetWrapLimit() const { return m_WrapLimit; }
    uint32_t* GetWrapPoint() const { return m_pWrapPoint; }

    // Appends `bytes` of whole frames in the wave's format at its position: a wave file through
    // TWaveFile::AppendNext (wrapping a circular in-memory file as above), a plain buffer as far
    // as its capacity goes (position and length follow). True without a wave; false when the
    // wave took none of them.
    bool Append(const void* frames, uint32_t bytes) const;

private:
    bool AppendWrapping(TWaveFile& file, const void* frames, uint32_t bytes) const;

    TWaveData* m_pWave = nullptr;
    const TriggerSettings* m_pTrigger = nullptr;
    uint32_t m_WrapLimit = 0;
    uint32_t* m_pWrapPoint = nullptr;
};
