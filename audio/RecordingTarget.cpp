#include "audio/RecordingTarget.h"

#include <algorithm>

#include "wavedata/TWaveFile.h"

namespace {

// The memory-mode append of a wave file, for a buffer without a file.
bool AppendToBuffer(TWaveData& wave, const void* frames, uint32_t bytes) {
    const uint32_t count = wave.BytesToFrames(bytes);
    if (!frames || count == 0 || !wave.m_pData || wave.m_Position >= wave.m_FrameCapacity) return false;
    const uint32_t fit = std::min(count, wave.m_FrameCapacity - wave.m_Position);
    if (!wave.WriteBlock(frames, wave.m_Position, fit, 2)) return false;
    wave.m_Position += fit;
    wave.m_Length = std::max(wave.m_Length, wave.m_Position);
    return true;
}

}  // namespace

bool RecordingTarget::Append(const void* frames, uint32_t bytes) const {
    if (!m_pWave) return true;
    if (auto* file = dynamic_cast<TWaveFile*>(m_pWave)) return file->AppendNext(frames, bytes);
    return AppendToBuffer(*m_pWave, frames, bytes);
}
