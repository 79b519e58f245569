#pragma once
// Where a sound input records to: the wave file that every captured buffer is appended to
// (none: no recording), and the caller's trigger settings, kept beside it for the acquisition.
// Both ports append through Append, on the GUI thread only: a port whose frames arrive on
// another thread hands them over first. Neither object is owned.
//
// A target may be circular (the Real Time run's buffer, an in-memory file): an append that
// reaches the file's capacity, or goes past the wrap limit, goes on at frame 0, so no frame is
// dropped at the wrap; the caller's wrap point then holds the file's position when it wrapped.
#include <cstdint>

class TWaveFile;
struct TriggerSettings;

class RecordingTarget {
public:
    RecordingTarget() = default;
    RecordingTarget(TWaveFile* file, const TriggerSettings* trigger) : m_pFile(file), m_pTrigger(trigger) {}

    TWaveFile* GetFile() const { return m_pFile; }
    const TriggerSettings* GetTrigger() const { return m_pTrigger; }
    void SetFile(TWaveFile* file) { m_pFile = file; }
    // Circular past `limitFrames` frames or at the file's capacity, each wrap stored in
    // `*wrapPoint` (not owned); a limit of 0 or no wrap point: a linear recording.
    void SetWrap(uint32_t limitFrames, uint32_t* wrapPoint) {
        m_WrapLimit = limitFrames;
        m_pWrapPoint = wrapPoint;
    }
    uint32_t GetWrapLimit() const { return m_WrapLimit; }
    uint32_t* GetWrapPoint() const { return m_pWrapPoint; }

    // Appends `bytes` of whole frames in the file's format at its position
    // (TWaveFile::AppendNext), wrapping a circular in-memory file as above. True without a
    // file; false when the file refused them.
    bool Append(const void* frames, uint32_t bytes) const;

private:
    bool AppendWrapping(const void* frames, uint32_t bytes) const;

    TWaveFile* m_pFile = nullptr;
    const TriggerSettings* m_pTrigger = nullptr;
    uint32_t m_WrapLimit = 0;
    uint32_t* m_pWrapPoint = nullptr;
};
