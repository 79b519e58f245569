#include "audio/RecordingTarget.h"

#include "wavedata/TWaveFile.h"

bool RecordingTarget::Append(const void* frames, uint32_t bytes) const {
    return !m_pFile || m_pFile->AppendNext(frames, bytes);
}
