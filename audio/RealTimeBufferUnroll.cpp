/*
 * Copies the older lap and then the newer one from the wrapped buffer into a fresh wave file.
 */
#include "audio/RealTimeBufferUnroll.h"

#include <algorithm>

#include "wavedata/TWaveFile.h"

std::unique_ptr<TWaveFile> UnrollRealTimeBuffer(TWaveFile& buffer, uint32_t wrapFrames, int waveFileMode,
                                                const std::string& folder, uint32_t* copied) {
    const TWaveFormat format = buffer.GetFormat();
    std::unique_ptr<TWaveFile> linear = waveFileMode == TWaveFile::kMemoryMode
                                            ? std::make_unique<TWaveFile>(buffer.m_FrameCapacity, format, folder)
                                            : std::make_unique<TWaveFile>(format, false, folder);
    if (linear->m_bError) return nullptr;

    const uint32_t wrap = std::min(wrapFrames, buffer.m_FrameCapacity);
    const uint32_t position = std::min(buffer.GetPosition(), buffer.m_FrameCapacity);
    // With wrap 1000 and position 300, frames 300 to 999 go to 0 and frames 0 to 299 to 700, 1000
    // in all. With position 1200 nothing older survives, and 1200 frames are copied from frame 0.
    const uint32_t older = wrap > position ? wrap - position : 0;
    if (!linear->CopySegment(&buffer, linear.get(), position, 0, older) ||
        !linear->CopySegment(&buffer, linear.get(), 0, older, position))
        return nullptr;
    if (copied) *copied = older + position;
    return linear;
}
