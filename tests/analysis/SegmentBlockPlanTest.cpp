// The block plan of a segment average at 32768 Hz with blocks of 8192 frames (a quarter
// second): how many blocks, where the one ending at the segment's end starts, the block of
// neighbouring frames for a short segment, and the zero padding of a short one.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "analysis/SegmentBlockPlan.h"
#include "wavedata/TSampleBlock.h"

namespace {

constexpr uint32_t kRate = 32768;
constexpr uint32_t kBlock = 8192;

TWaveFormat Format(unsigned bytes) {
    TWaveFormat f;
    f.Set(kRate, 1, bytes, false);
    return f;
}

TEST(SegmentBlockPlanTest, BlocksStepsAndTheBlockEndingAtTheSegmentsEnd) {
    struct Case {
        const char* name;
        float start, end;
        uint32_t advance, ratio;
        uint32_t blocks, step;
        int64_t rem;
        bool endBlock;
        uint32_t endBlockStart;
    };
    const Case cases[] = {
        // One block at 75 %: the block ending at the end is the same block again.
        {"one block, 75 %", 1.0f, 1.25f, 2048, 1, 1, 2048, 6144, true, 32768},
        {"2.5 blocks, 0 %", 1.0f, 1.625f, 8192, 1, 2, 8192, 4096, true, 45056},
        // Ratio 2: the blocks start 2 × 4096 frames apart, which is what the rest is counted in.
        {"2.5 blocks, 0 %, ratio 2", 1.0f, 1.625f, 4096, 2, 2, 8192, 4096, true, 45056},
        {"exactly two blocks, 0 %", 1.0f, 1.5f, 8192, 1, 2, 8192, 0, false, 0},
        {"three blocks, 75 %", 1.0f, 1.75f, 2048, 1, 9, 2048, 6144, true, 49152},
        {"half a block", 1.0f, 1.125f, 2048, 1, 0, 2048, 4096, false, 0},
        {"advance 0 steps a block", 1.0f, 1.625f, 0, 1, 2, 8192, 4096, true, 45056},
    };
    for (const Case& c : cases) {
        const SegmentBlockPlan plan = PlanSegmentBlocks(kRate, c.start, c.end, kBlock, c.advance, c.ratio);
        EXPECT_EQ(plan.blocks, c.blocks) << c.name;
        EXPECT_EQ(plan.step, c.step) << c.name;
        EXPECT_EQ(plan.rem, c.rem) << c.name;
        EXPECT_EQ(plan.HasEndBlock(), c.endBlock) << c.name;
        if (c.endBlock) {
            EXPECT_EQ(plan.EndBlockStart(), c.endBlockStart) << c.name;
        }
        EXPECT_EQ(plan.IsShort(), c.blocks == 0) << c.name;
    }
}

TEST(SegmentBlockPlanTest, NeighbourBlockIsCentredAndKeptInsideTheWave) {
    struct Case {
        float start, end;
        uint32_t waveFrames;
        uint32_t first, count;
    };
    const Case cases[] = {
        {1.0f, 1.125f, 100000, 30720, kBlock},  // half the missing 4096 frames before the segment
        {1.0f, 1.125f, 36000, 30720, 5279},     // one frame fewer than the wave has left
        {0.0f, 0.05f, 100000, 0, kBlock},       // not before frame 0
    };
    for (const Case& c : cases) {
        const NeighbourBlock block =
            PlanNeighbourBlock(PlanSegmentBlocks(kRate, c.start, c.end, kBlock, 2048, 1), c.waveFrames);
        EXPECT_EQ(block.start, c.first) << c.start << " " << c.waveFrames;
        EXPECT_EQ(block.count, c.count) << c.start << " " << c.waveFrames;
    }
}

TEST(SegmentBlockPlanTest, ZeroPaddingCentresTheSamplesBetweenZeros) {
    // An 8-bit block (zero level 127): the padding is silence, 0.0, not the stored zero level.
    TSampleBlock block(16, Format(1), 1, false);
    ASSERT_FALSE(block.m_bError);
    for (uint32_t i = 0; i < 16; ++i) *block.GetSamplePointer(i) = uint8_t(127 + 10 * (i + 1) % 100);
    std::vector<float> work(16, 55.0f);
    ASSERT_TRUE(ZeroPadBlock(work.data(), 16, block, 6));
    const float expected[16] = {0, 0, 0, 0, 0, 10, 20, 30, 40, 50, 60, 0, 0, 0, 0, 0};
    for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(work[k], expected[k]) << k;
    // An odd gap leaves one more sample between the zeros.
    ASSERT_TRUE(ZeroPadBlock(work.data(), 16, block, 5));
    EXPECT_FLOAT_EQ(work[4], 0.0f);
    EXPECT_FLOAT_EQ(work[5], 10.0f);
    EXPECT_FLOAT_EQ(work[10], 60.0f);
    EXPECT_FLOAT_EQ(work[11], 0.0f);
    // Nothing to pad: nothing written.
    std::fill(work.begin(), work.end(), 55.0f);
    EXPECT_FALSE(ZeroPadBlock(work.data(), 16, block, 16));
    EXPECT_FLOAT_EQ(work[0], 55.0f);
}

}  // namespace
