/*
 * Plans the blocks of a segment in 64-bit frame counts, then handles a segment too short for one
 * block by finding neighbouring frames or padding with zeros.
 */
#include "analysis/SegmentBlockPlan.h"

#include <algorithm>

#include "wavedata/TSampleBlock.h"

SegmentBlockPlan PlanSegmentBlocks(uint32_t rate, float start, float end, uint32_t blockFrames, uint32_t advance,
                                   uint32_t ratio) {
    SegmentBlockPlan plan;
    plan.blockFrames = blockFrames;
    plan.startFrame = uint32_t(float(rate) * start);
    plan.endFrame = uint32_t(float(rate) * end);
    plan.span = int64_t(plan.endFrame) - int64_t(plan.startFrame);
    const int64_t step = int64_t(advance) * std::max<uint32_t>(ratio, 1);
    // A zero advance lays the blocks end to end, which also avoids a zero divisor below.
    plan.step = step > 0 ? uint32_t(step) : blockFrames;
    const int64_t L = blockFrames;
    if (L > 0 && plan.span >= L) {
        // With L = 1000, step 500 and span 2700 this gives 1700 / 500 + 1 = 4 blocks and rem =
        // 2700 - 2000 = 700.
        plan.blocks = uint32_t((plan.span - L) / plan.step + 1);
        // The n blocks start n steps of frames read apart, so what they leave is counted in the
        // same frames: with decimation the advance alone would undercount it.
        plan.rem = plan.span - int64_t(plan.step) * plan.blocks;
    } else {
        plan.rem = plan.span;
    }
    return plan;
}

NeighbourBlock PlanNeighbourBlock(const SegmentBlockPlan& plan, uint32_t waveFrames) {
    const int64_t L = plan.blockFrames;
    // For a short segment rem equals span, so the middle term vanishes: start 5000, span 600 and L
    // = 1000 give p = 5000 - 200 = 4800.
    const int64_t p = std::max<int64_t>(int64_t(plan.startFrame) + (plan.span - plan.rem) / 2 - (L - plan.rem) / 2, 0);
    NeighbourBlock block;
    block.start = uint32_t(p);
    const int64_t left = int64_t(waveFrames) - p;
    block.count = uint32_t(L <= left ? L : std::max<int64_t>(left - 1, 0));
    return block;
}

bool ZeroPadBlock(float* work, uint32_t fftSize, const TSampleBlock& block, uint32_t count) {
    if (!work || count >= fftSize) return false;
    const uint32_t h = (fftSize - count) / 2;
    uint32_t next = 0;
    for (uint32_t k = 0; k < fftSize; ++k) work[k] = k < h || k >= fftSize - h ? 0.0f : block.ReadSample(next++, false);
    return true;
}
