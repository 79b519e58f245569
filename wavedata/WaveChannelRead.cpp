#include "wavedata/WaveChannelRead.h"

#include <algorithm>

#include "wavedata/SampleForm.h"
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

// The read fills [from, to) of the block; only the samples around it are set to the zero level
// beforehand, as a whole block of silence written first and then overwritten costs a pass.
void FillZeroAround(TSampleBlock& block, uint32_t from, uint32_t to) {
    FillZeroLevel(block.GetSamplePointer(0), block.m_Format, from);
    if (to < block.m_Count) FillZeroLevel(block.GetSamplePointer(to), block.m_Format, block.m_Count - to);
}

// A read that failed leaves silence, not what the block held before.
bool SilentUnless(bool read, TSampleBlock& block) {
    if (!read) block.FillZero();
    return read;
}

}  // namespace

bool ReadWaveChannel(const TWaveFile& wave, int64_t start, uint32_t count, int channel, TSampleBlock& block) {
    count = std::min(count, block.m_Count);
    const HeldFrames held = Held(wave, start, count);
    if (held.last <= held.first) {
        block.FillZero();
        return true;
    }
    const uint32_t offset = uint32_t(held.first - start), frames = uint32_t(held.last - held.first);
    FillZeroAround(block, offset, offset + frames);
    return SilentUnless(wave.ReadBlock(block.GetSamplePointer(offset), uint32_t(held.first), frames, channel), block);
}

bool ReadWaveChannels(const TWaveFile& wave, int64_t start, uint32_t count, TSampleBlock& left, TSampleBlock& right) {
    count = std::min({count, left.m_Count, right.m_Count});
    const HeldFrames held = Held(wave, start, count);
    if (held.last <= held.first) {
        left.FillZero();
        right.FillZero();
        return true;
    }
    const uint32_t offset = uint32_t(held.first - start), frames = uint32_t(held.last - held.first);
    FillZeroAround(left, offset, offset + frames);
    FillZeroAround(right, offset, offset + frames);
    const bool read = wave.ReadBothChannels(left.GetSamplePointer(offset), right.GetSamplePointer(offset),
                                            uint32_t(held.first), frames);
    return SilentUnless(SilentUnless(read, left), right);
}
