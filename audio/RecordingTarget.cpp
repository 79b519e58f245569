/*
 * Routes each captured block to the local buffer append, the wave file's own AppendNext or the
 * splitting loop of AppendWrapping, chosen by the wave's type and the wrap settings. Each path
 * writes at the wave's current position, which carries the progress from call to call. The target
 * itself stays unchanged; a wrap is reported through the caller's counter.
 */
#include "audio/RecordingTarget.h"

#include <algorithm>

#include "wavedata/TWaveFile.h"

namespace {

// The memory-mode append of a wave file, for a buffer without a file.
bool AppendToBuffer(TWaveData& wave, const void* frames, uint32_t bytes) {
    const uint32_t count = wave.BytesToFrames(bytes);
    if (!frames || count == 0 || !wave.m_pData || wave.m_Position >= wave.m_FrameCapacity) return false;
    // With capacity 100 and position 90, a block of 20 stores 10 frames and returns true; the next
    // call then returns false.
    const uint32_t fit = std::min(count, wave.m_FrameCapacity - wave.m_Position);
    if (!wave.WriteBlock(frames, wave.m_Position, fit, 2)) return false;
    wave.m_Position += fit;
    wave.m_Length = std::max(wave.m_Length, wave.m_Position);
    return true;
}

}  // namespace

bool RecordingTarget::Append(const void* frames, uint32_t bytes) const {
    if (!m_pWave) return true;
    auto* file = dynamic_cast<TWaveFile*>(m_pWave);
    if (!file) return AppendToBuffer(*m_pWave, frames, bytes);
    if (m_WrapLimit != 0 && m_pWrapPoint && file->m_Mode == TWaveFile::kMemoryMode)
        return AppendWrapping(*file, frames, bytes);
    return file->AppendNext(frames, bytes);
}

bool RecordingTarget::AppendWrapping(TWaveFile& file, const void* frames, uint32_t bytes) const {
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
        // A position already at capacity would leave an empty run, and left would not shrink.
        if (file.GetPosition() >= capacity) wrap();
        const uint32_t run = std::min(left, capacity - file.GetPosition());
        if (!file.AppendNext(next, run * frameBytes)) return false;
        next += size_t(run) * frameBytes;
        left -= run;
        // With capacity 110 and limit 100, 20 frames from position 95 fill 15, store 110 as wrap
        // point and put 5 at the start.
        if (file.GetPosition() >= capacity || file.GetPosition() > m_WrapLimit) wrap();
    }
    return true;
}
