#include "audio/RecordingTarget.h"

#include <algorithm>

#include "wavedata/TWaveFile.h"

bool RecordingTarget::Append(const void* frames, uint32_t bytes) const {
    if (!m_pFile) return true;
    if (m_WrapLimit != 0 && m_pWrapPoint && m_pFile->m_Mode == TWaveFile::kMemoryMode)
        return AppendWrapping(frames, bytes);
    return m_pFile->AppendNext(frames, bytes);
}

bool RecordingTarget::AppendWrapping(const void* frames, uint32_t bytes) const {
    TWaveFile& file = *m_pFile;
    const uint32_t frameBytes = uint32_t(file.m_Format.NumChannels) * file.m_Format.BytesPerSample;
    const uint32_t capacity = file.m_FrameCapacity;
    if (!frames || frameBytes == 0 || capacity == 0) return file.AppendNext(frames, bytes);
    const auto wrap = [this, &file] {
        *m_pWrapPoint = file.GetPosition();
        file.Rewind();
    };
    const auto* next = static_cast<const uint8_t*>(frames);
    uint32_t left = bytes / frameBytes;
    while (left > 0) {
        if (file.GetPosition() >= capacity) wrap();
        const uint32_t run = std::min(left, capacity - file.GetPosition());
        if (!file.AppendNext(next, run * frameBytes)) return false;
        next += size_t(run) * frameBytes;
        left -= run;
        if (file.GetPosition() >= capacity || file.GetPosition() > m_WrapLimit) wrap();
    }
    return true;
}
