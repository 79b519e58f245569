// The Leq viewer during a Real Time run on the scripted input port: it takes its blocks from the
// capture ring, the newest 8192 frames but 256, once the ring holds them, at most every 0.1 s.
#include <gtest/gtest.h>

#include "app/InputRunFixture.h"
#include "audio/TSoundInput.h"
#include "support/FrameRecordsAccess.h"
#include "utilities/CLeqAnalysisView.h"
#include "utilities/TLeqEngine.h"
#include "wavedata/TSampleBlock.h"

namespace {

using LeqLiveInputTest = InputRunFixture;

TEST_F(LeqLiveInputTest, BlocksComeFromTheCaptureRingOnceItHoldsOneAndAtMostEveryTenthOfASecond) {
    frame->OnLeq();
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pLeqView, nullptr);
    frame->StartInput();
    ASSERT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    const TLeqEngine* engine = RecordsOf(*frame).m_Utilities.m_pLeqView->GetEngine(0);
    ASSERT_NE(engine, nullptr);
    const TSoundInput* input = RecordsOf(*frame).m_SoundPorts.Input();
    ASSERT_NE(input, nullptr);

    Deliver(8);  // 2048 frames: too few for a block
    clock.Advance(200);
    frame->UpdateLeqView(false);
    EXPECT_EQ(engine->m_StoredCount, 0);

    Deliver(40);  // 12288 frames in all
    ASSERT_GT(input->GetFilledCount(), 8447) << "ring of " << input->GetRingSize();
    clock.Advance(50);  // 0.05 s after the last attempt
    frame->UpdateLeqView(false);
    EXPECT_EQ(engine->m_StoredCount, 0);
    clock.Advance(60);
    frame->UpdateLeqView(false);
    EXPECT_EQ(engine->m_StoredCount, 1);

    // The block holds the ring's frames from 8448 before its write index on.
    std::vector<float> expected(TLeqEngine::kBlockSize);
    int32_t start = input->GetWriteIndex() - 8448;
    if (start < 0) start += input->GetRingSize();
    ASSERT_TRUE(input->Read(start, int32_t(expected.size()), expected.data(), nullptr));
    const TSampleBlock* block = RecordsOf(*frame).m_Utilities.m_pLeqView->m_Channel[0].block;
    for (uint32_t i = 0; i < TLeqEngine::kBlockSize; i += 511)
        EXPECT_FLOAT_EQ(block->ReadSample(i, false), expected[i]) << i;
    frame->StopInput();
}

}  // namespace
