#pragma once
// Where a sound input records to: the wave file that every captured buffer is appended to
// (none: no recording), and the caller's trigger settings, kept beside it for the acquisition.
// Both ports append through Append, on the GUI thread only: a port whose frames arrive on
// another thread hands them over first. Neither object is owned.
#include <cstdint>

class TWaveFile;
struct TriggerSettings;

class RecordingTarget {
public:
    RecordingTarget() = default;
    RecordingTarget(TWaveFile* file, const TriggerSettings* trigger) : m_pFile(file), m_pTrigger(trigger) {}

    TWaveFile* GetFile() const { return m_pFile; }
    const TriggerSettings* GetTrigger() const { return m_pTrigger; }

    // Appends `bytes` of whole frames in the file's format at its position
    // (TWaveFile::AppendNext). True without a file; false when the file refused them.
    bool Append(const void* frames, uint32_t bytes) const;

private:
    TWaveFile* m_pFile = nullptr;
    const TriggerSettings* m_pTrigger = nullptr;
};
