#pragma once
// Reading one channel of a wave into an analysis block, for the Post Process run and the
// analyses of a stretch of the wave: frames before frame 0 or past the wave's end are the zero
// level, so a block near either end never keeps what an earlier read left in it.
#include <cstdint>

class TSampleBlock;
class TWaveFile;

// Fills the first `count` samples of the block (at most its count) with channel `channel` of
// the wave from frame `start`, which may lie before frame 0; the rest of the block is the zero
// level. False when a read of frames the wave holds failed (a file on a disk that went away).
bool ReadWaveChannel(const TWaveFile& wave, int64_t start, uint32_t count, int channel, TSampleBlock& block);
// ReadWaveChannel of both channels of a stereo wave into two blocks, each frame read once.
bool ReadWaveChannels(const TWaveFile& wave, int64_t start, uint32_t count, TSampleBlock& left, TSampleBlock& right);
