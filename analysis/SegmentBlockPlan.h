#pragma once
// Which FFT blocks an average over a stretch of a wave reads: how many full blocks fit, how far
// apart they start, and what is left at the end, either for one more block that ends exactly at
// the stretch's end or, for a stretch shorter than a block, for a block of the neighbouring
// frames or a zero-padded one. Pure arithmetic on frame counts; no object is touched except the
// work buffer that ZeroPadBlock fills.
#include <cstdint>

class TSampleBlock;

struct SegmentBlockPlan {
    uint32_t blockFrames = 0;  // L: frames a block reads (FFT size × decimation ratio)
    uint32_t startFrame = 0;   // s = ⌊rate × start⌋
    uint32_t endFrame = 0;     // e = ⌊rate × end⌋
    int64_t span = 0;          // e − s
    uint32_t blocks = 0;       // n: full blocks from s, each `step` frames after the last
    uint32_t step = 0;         // frames between block starts (advance × ratio, or L)
    int64_t rem = 0;           // frames the n blocks' starts leave to the end (the span when n is 0)

    // One more block, ending at the segment's end, after the n blocks.
    bool HasEndBlock() const { return blocks > 0 && rem > 0 && rem <= blockFrames; }
    uint32_t EndBlockStart() const { return endFrame >= blockFrames ? endFrame - blockFrames : 0; }
    // A segment shorter than one block: the user chooses padding or neighbouring frames.
    bool IsShort() const { return blocks == 0 && rem > 0 && rem <= blockFrames; }
};

// start and end in seconds (already not negative); advance is the block advance after
// decimation, so the frames between block starts are advance × ratio.
SegmentBlockPlan PlanSegmentBlocks(uint32_t rate, float start, float end, uint32_t blockFrames, uint32_t advance,
                                   uint32_t ratio);

// The block of neighbouring frames for a short segment: centred on the segment, not before frame
// 0, and at most the frames the wave has left after its start, less one.
struct NeighbourBlock {
    uint32_t start = 0;
    uint32_t count = 0;
};
NeighbourBlock PlanNeighbourBlock(const SegmentBlockPlan& plan, uint32_t waveFrames);

// Fills `work` (fftSize floats) with the block's first `count` samples (after decimation, less
// the zero level) centred between zeros, the level of the work buffer that stands for silence.
// False, with nothing written, when count does not leave room for padding.
bool ZeroPadBlock(float* work, uint32_t fftSize, const TSampleBlock& block, uint32_t count);
