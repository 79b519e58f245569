#include "wavedata/WaveChannelRead.h"

#include <algorithm>

#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

bool ReadWaveChannel(const TWaveFile& wave, int64_t start, uint32_t count, int channel, TSampleBlock& block) {
    block.FillZero();
    count = std::min(count, block.m_Count);
    const int64_t first = std::max<int64_t>(start, 0);
    const int64_t last = std::min<int64_t>(start + count, wave.GetLength());
    if (last <= first) return true;
    return wave.ReadBlock(block.GetSamplePointer(uint32_t(first - start)), uint32_t(first), uint32_t(last - first),
                          channel);
}
