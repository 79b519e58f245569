#pragma once
// Raw frames read from the capture ring (stored values as floats) into a sample block in its
// own form: integers truncated toward zero and clipped, 3-byte values as 24-bit two's
// complement, floats as they are. At most the block's count.
#include <cstdint>

#include "wavedata/SampleForm.h"
#include "wavedata/TSampleBlock.h"

inline void StoreRawFrames(TSampleBlock& block, const float* values, uint32_t count) {
    for (uint32_t i = 0; i < count && i < block.m_Count; ++i)
        EncodeSampleClipped(block.GetSamplePointer(i), block.m_Format, values[i]);
}
