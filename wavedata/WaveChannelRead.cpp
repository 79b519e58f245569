#include "wavedata/WaveChannelRead.h"

#include <algorithm>

#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

namespace {

// The frames of [start, start + count) that the wave holds: [first, last), empty when none.
struct HeldFrames {
    int64_t first, last;
};
HeldFrames Held(const TWaveFile& wave, int64_t start, uint32_t count) {
    return {std::max<int64_t>(start, 0), std::min<int64_t>(start + count, wave.GetLength())};
}

}  // namespace

bool ReadWaveChannel(const TWaveFile& wave, int64_t start, uint32_t count, int channel, TSampleBlock& block) {
    block.FillZero();
    count = std::min(count, block.m_Count);
    const HeldFrames held = Held(wave, start, count);
    if (held.last <= held.first) return true;
    return wave.ReadBlock(block.GetSamplePointer(uint32_t(held.first - start)), uint32_t(held.first),
                          uint32_t(held.last - held.first), channel);
}

bool ReadWaveChannels(const TWaveFile& wave, int64_t start, uint32_t count, TSampleBlock& left, TSampleBlock& right) {
    left.FillZero();
    right.FillZero();
    count = std::min({count, left.m_Count, right.m_Count});
    const HeldFrames held = Held(wave, start, count);
    if (held.last <= held.first) return true;
    const uint32_t offset = uint32_t(held.first - start);
    return wave.ReadBothChannels(left.GetSamplePointer(offset), right.GetSamplePointer(offset), uint32_t(held.first),
                                 uint32_t(held.last - held.first));
}
