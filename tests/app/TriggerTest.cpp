// Triggering on the capture ring and reading blocks from it, on rings the tests fill.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/TSmoothing.h"
#include "app/InputRunFixture.h"
#include "app/ScriptedModuleLink.h"
#include "audio/RingTestSupport.h"
#include "plots/TSeriesPlot.h"
#include "support/FrameRecordsAccess.h"
#include "wavedata/TSampleBlock.h"

namespace {

using platform::MessageBoxAnswer;

constexpr uint32_t kChunk = scripted::kScriptedBufferFrames;

class TriggerTest : public InputRunFixture {
protected:
    void SetUp() override {
        InputRunFixture::SetUp();
        RecordsOf(*frame).m_Trigger = TriggerSettings{};  // no delay, level trigger on the left input, rising
        RecordsOf(*frame).m_Trigger.Enable = 1;
        RecordsOf(*frame).m_Trigger.Threshold = 25.0f;
        RecordsOf(*frame).m_FftSettings.SmoothingWindow = kWindowUniform;
        RecordsOf(*frame).m_FftSettings.SmoothingWindowR = kWindowUniform;
    }

    // The port opened in `format` with an empty ring, the chain built for the settings.
    void Prepare(const TWaveFormat& format) {
        RecordsOf(*frame).m_FftSettings.Format = format;
        frame->CreateSoundPorts();
        TSoundInput* input = RecordsOf(*frame).m_SoundPorts.Input();
        ASSERT_TRUE(input->Open(format));
        ASSERT_TRUE(input->PrepareBuffers(
            nullptr, RecordsOf(*frame).m_FftSettings.FFTsize * RecordsOf(*frame).m_FftSettings.DecimationRatio));
        frame->UpdateDelaySamples();
        frame->SetupProcessingChain();
        frame->ResetTriggerState();
    }
    void PrepareMono16() {
        TWaveFormat format;
        format.Set(48000, 1, 2, false);
        Prepare(format);
    }
    InputRingBuffer& Ring() { return Device()->Ring(); }
    TSoundInput& Input() { return *RecordsOf(*frame).m_SoundPorts.Input(); }
    // Frames whose samples number them (modulo the format's range), continuing the ring.
    void AppendNumbered(uint64_t frames) { ring_test::AppendNumbered(Ring(), frames, kChunk); }
    // Frames whose channels all hold `value`.
    void AppendLevel(uint64_t frames, double value) {
        const TWaveFormat format = Ring().GetFormat();
        const std::vector<double> chunk(size_t(kChunk) * format.NumChannels, value);
        const auto bytes = ring_test::Encode(chunk, format);
        for (uint64_t done = 0; done < frames; done += kChunk) Ring().Append(bytes.data(), kChunk);
    }
    // Searches chunk by chunk until a trigger was found or `steps` searches are done.
    bool SearchUntilTriggered(int steps = 200) {
        for (int i = 0; i < steps; ++i)
            if (frame->CheckTrigger()) return true;
        return false;
    }
    // The raw samples of a block.
    static std::vector<float> Raw(const TSampleBlock& block, uint32_t count) {
        std::vector<float> values;
        for (uint32_t i = 0; i < count; ++i) values.push_back(block.ReadSample(i, false));
        return values;
    }
    static std::vector<float> Numbers(int64_t first, uint32_t count, int64_t range) {
        std::vector<float> values;
        for (int64_t k = first; k < first + count; ++k) values.push_back(float(((k % range) + range) % range));
        return values;
    }
    uint32_t BlockLength() const {
        return uint32_t(RecordsOf(*frame).m_FftSettings.FFTsize * RecordsOf(*frame).m_FftSettings.DecimationRatio);
    }
    TSampleBlock& Left() { return *RecordsOf(*frame).m_Chain.Block(0); }
    TSampleBlock& Right() { return *RecordsOf(*frame).m_Chain.Block(1); }
};

TEST_F(TriggerTest, WithoutTriggeringTheNewestBlockIsReadAtOnce) {
    RecordsOf(*frame).m_Trigger.Enable = 0;
    PrepareMono16();
    AppendNumbered(8192);
    EXPECT_TRUE(frame->CheckTrigger());
    ASSERT_TRUE(frame->ReadInputBlock(false));
    // The first block of a run ends at the newest frame.
    std::vector<float> newest(1024);
    ASSERT_TRUE(Ring().ReadFrames(8192 - 1024, 1024, newest.data(), nullptr));
    EXPECT_EQ(Raw(Left(), 1024), newest);
    // Nothing to read without a port, and nothing in Post Process mode.
    RecordsOf(*frame).m_OperatingMode = kModePostProcess;
    EXPECT_FALSE(frame->ReadInputBlock(false));
    RecordsOf(*frame).m_OperatingMode = kModeRealTime;
    frame->DeleteSoundPorts();
    EXPECT_FALSE(frame->CheckTrigger());
}

// A rising ramp (each frame's sample is its number) crosses a level at a known frame.
TEST_F(TriggerTest, LevelTriggerPlacesTheBlockByItsDelay) {
    const struct {
        const char* name;
        float threshold;
        int16_t delayType;
        int16_t delayUnits;
        float delay;
        int32_t delaySamples;
        int64_t blockStart;
    } cases[] = {
        // 25 % of 32767 is first reached by frame 8192, the first sample of its chunk.
        {"at the level", 25.0f, kTriggerDelayPost, kTriggerDelayInMsec, 0.0f, 0, 8192},
        {"inside a chunk", 10.0f, kTriggerDelayPost, kTriggerDelayInMsec, 0.0f, 0, 3277},
        {"pre-trigger 25 % of 8192", 25.0f, kTriggerDelayPre, kTriggerDelayInPctFft, 25.0f, -2048, 8192 - 2048},
        {"post-trigger 5 ms", 25.0f, kTriggerDelayPost, kTriggerDelayInMsec, 5.0f, 240, 8192 + 240},
    };
    RecordsOf(*frame).m_FftSettings.FFTsize = 8192;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordsOf(*frame).m_Trigger.Threshold = c.threshold;
        RecordsOf(*frame).m_Trigger.DelayType = c.delayType;
        RecordsOf(*frame).m_Trigger.DelayUnits = c.delayUnits;
        RecordsOf(*frame).m_Trigger.DelayMsec = c.delayUnits == kTriggerDelayInMsec ? c.delay : 0.0f;
        RecordsOf(*frame).m_Trigger.DelayPctFFT = c.delayUnits == kTriggerDelayInPctFft ? c.delay : 0.0f;
        PrepareMono16();
        EXPECT_EQ(frame->GetTriggerDelaySamples(&Left()), c.delaySamples);
        AppendNumbered(32768);
        ASSERT_TRUE(SearchUntilTriggered());
        EXPECT_EQ(RecordsOf(*frame).m_TriggerBlockStart, c.blockStart);
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_TriggerCount, 1);
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_bTriggerDetected, 1);
        ASSERT_TRUE(frame->ReadInputBlock(true));
        EXPECT_EQ(Raw(Left(), 8192), Numbers(c.blockStart, 8192, 32768));
    }
}

TEST_F(TriggerTest, WaitsForTheWholeBlockShowingHowMuchHasArrived) {
    PrepareMono16();
    AppendNumbered(8192 + kChunk);  // up to the end of the chunk where the level is reached
    RecordsOf(*frame).m_TriggerSearchIndex = 8192;
    EXPECT_FALSE(frame->CheckTrigger());
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bPostTriggerFilling, 1);
    EXPECT_EQ(RecordsOf(*frame).m_TriggerBlockStart, 8192);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_PostTriggerFillPct, 24.0f);  // 256 of the block and the frame after it
    AppendNumbered(512);
    EXPECT_FALSE(frame->CheckTrigger());
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bPostTriggerFilling, 1);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_PostTriggerFillPct, 74.0f);
    AppendNumbered(256);
    // The whole block is there, but a read of it needs the frame after it too.
    EXPECT_FALSE(frame->CheckTrigger());
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_TriggerCount, 0);
    AppendNumbered(1);
    EXPECT_TRUE(frame->CheckTrigger());
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bPostTriggerFilling, 0);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_PostTriggerFillPct, 0.0f);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_TriggerCount, 1);
    EXPECT_EQ(RecordsOf(*frame).m_TriggerSearchIndex, 8192 + 1024);  // the search goes on after the block
    ASSERT_TRUE(frame->ReadInputBlock(true));
    EXPECT_EQ(Raw(Left(), 1024), Numbers(8192, 1024, 32768));
}

TEST_F(TriggerTest, ModuleDigitalLineTakesTheMiddleOfEachChunkWhileInItsState) {
    ScriptedModuleLink module;
    frame->ConnectDaqModule();
    ports.script.daq = true;
    RecordsOf(*frame).m_Trigger.Channel = kTriggerChannelDaqDigitalInput;
    const struct {
        int16_t slope;
        uint16_t lines;
        bool triggers;
    } cases[] = {{kTriggerSlopeNegative, 0, true},
                 {kTriggerSlopeNegative, 1, false},
                 {kTriggerSlopePositive, 1, true},
                 {kTriggerSlopePositive, 6, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.slope) + " " + std::to_string(c.lines));
        RecordsOf(*frame).m_Trigger.TriggerSlope = c.slope;
        module.digitalInputs = c.lines;
        PrepareMono16();
        AppendLevel(8192, 0.0);  // a silent input
        ASSERT_EQ(frame->CheckTrigger(), c.triggers);
        if (!c.triggers) {
            EXPECT_EQ(RecordsOf(*frame).m_TriggerSearchIndex, 0);  // nothing was searched
            continue;
        }
        EXPECT_EQ(RecordsOf(*frame).m_TriggerBlockStart, 128);
        // The next search reads the next chunk and takes its middle.
        ASSERT_TRUE(frame->CheckTrigger());
        EXPECT_EQ(RecordsOf(*frame).m_TriggerBlockStart, 256 + 128);
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_TriggerCount, 2);
    }
    frame->CloseDaqLink();
}

TEST_F(TriggerTest, ForcedTriggerTakesTheNextChunkOfASilentInputOnce) {
    PrepareMono16();
    AppendLevel(512, 0.0);
    RecordsOf(*frame).m_Trigger.bForceTrigger = 1;
    // The block from the chunk's middle has not arrived yet: the request waits with it.
    EXPECT_FALSE(frame->CheckTrigger());
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bPostTriggerFilling, 1);
    EXPECT_EQ(RecordsOf(*frame).m_Trigger.bForceTrigger, 1);
    AppendLevel(1024, 0.0);
    EXPECT_TRUE(frame->CheckTrigger());
    EXPECT_EQ(RecordsOf(*frame).m_TriggerBlockStart, 128);
    EXPECT_EQ(RecordsOf(*frame).m_Trigger.bForceTrigger, 0);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_TriggerCount, 1);
    // A silent input then triggers nothing more.
    AppendLevel(4096, 0.0);
    EXPECT_FALSE(SearchUntilTriggered(10));
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_TriggerCount, 1);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bTriggerDetected, 0);
}

TEST_F(TriggerTest, ConfirmationShowsTheWeightedBlockAndCountsOnlyAcceptedTriggers) {
    RecordsOf(*frame).m_Trigger.bPromptUserToAccept = 1;
    const struct {
        const char* name;
        uint16_t window;
        int16_t runMode;
        MessageBoxAnswer answer;
        bool accepted;
        std::string text;
    } cases[] = {
        {"accepted", kWindowUniform, kRunUntilStop, MessageBoxAnswer::Yes, true,
         "Trigger Number 1\r\rAccept This Trigger Event?"},
        {"accepted, Hanning", kWindowHanning, kRunForFftBlocks, MessageBoxAnswer::Yes, true,
         "Trigger Number 1 of 100\r\rAccept This Trigger Event?"},
        {"refused", kWindowUniform, kRunUntilStop, MessageBoxAnswer::No, false,
         "Trigger Number 1\r\rAccept This Trigger Event?"},
        {"cancelled", kWindowUniform, kRunUntilStop, MessageBoxAnswer::Cancel, false,
         "Trigger Number 1\r\rAccept This Trigger Event?"},
    };
    RecordsOf(*frame).m_RunControl.LimitFFT = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame->CloseTimeSeriesView();  // each confirmation opens it afresh
        RecordsOf(*frame).m_FftSettings.SmoothingWindow = c.window;
        RecordsOf(*frame).m_RunControl.Mode = c.runMode;
        PrepareMono16();
        RecordsOf(*frame).m_Run.m_bRunning = 1;
        AppendNumbered(8192 + 4096);
        RecordsOf(*frame).m_TriggerSearchIndex = 8192;
        boxes.Clear();
        log.Clear();
        boxes.QueueAnswer(c.answer);
        EXPECT_EQ(frame->CheckTrigger(), c.accepted);
        ASSERT_EQ(boxes.Count(), 1u);
        const auto box = boxes.Boxes()[0];
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.caption, "quorvex");
        EXPECT_EQ(box.icon, platform::MessageBoxIcon::Question);
        EXPECT_EQ(box.buttons, platform::MessageBoxButtons::YesNoCancel);
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_TriggerCount, c.accepted ? 1 : 0);
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_bTriggerDetected, c.answer == MessageBoxAnswer::No ? 0 : 1);
        // Whatever the answer, the search goes on from the newest frame.
        EXPECT_EQ(RecordsOf(*frame).m_TriggerSearchIndex, Input().GetWriteIndex());
        // The view showed the block under the channel's window shape.
        EXPECT_EQ(log.Starting("OpenTimeSeriesView").size(), 1u);
        // ... zoomed out to the whole block.
        ASSERT_NE(RecordsOf(*frame).m_Views.m_pSeriesPlot, nullptr);
        EXPECT_EQ(RecordsOf(*frame).m_Views.m_pSeriesPlot->FirstVisible(), 0u);
        EXPECT_EQ(RecordsOf(*frame).m_Views.m_pSeriesPlot->LastVisible(),
                  RecordsOf(*frame).m_Views.m_pSeriesPlot->GetLastIndex());
        for (uint32_t i = 0; i < 1024; i += 37) {
            const double raw = 8192 + i;
            const double shape = c.window == kWindowUniform ? 1.0 : 0.5 - 0.5 * std::cos(2 * M_PI * i / 1023.0);
            EXPECT_NEAR(Left().ReadSample(i, false), std::trunc(raw * shape), 1.0) << i;
        }
        // Cancel stops the input.
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, c.answer == MessageBoxAnswer::Cancel ? 0 : 1);
        EXPECT_EQ(Logged("in0.Close"), c.answer == MessageBoxAnswer::Cancel);
    }
    frame->CloseTimeSeriesView();  // the frame made it, so the frame deletes it
    RecordsOf(*frame).m_Run.m_bRunning = 0;
}

TEST_F(TriggerTest, ConfirmationShowsBothChannelsWhenTheViewShowedOnlyTheOther) {
    TSeriesPlot series;
    RecordsOf(*frame).m_Views.m_pSeriesPlot = &series;
    RecordsOf(*frame).m_SeriesOpts.PlotChannel = 0;
    RecordsOf(*frame).m_Trigger.Channel = kTriggerChannelRight;
    RecordsOf(*frame).m_Trigger.bPromptUserToAccept = 1;
    TWaveFormat format;
    format.Set(48000, 2, 2, false);
    Prepare(format);
    AppendNumbered(8192 + 4096);
    RecordsOf(*frame).m_TriggerSearchIndex = 8192;
    boxes.QueueAnswer(MessageBoxAnswer::Yes);
    EXPECT_TRUE(frame->CheckTrigger());
    EXPECT_EQ(RecordsOf(*frame).m_SeriesOpts.PlotChannel, 2);
    EXPECT_FALSE(Logged("OpenTimeSeriesView"));
    EXPECT_EQ(Raw(Right(), 1024), Numbers(8192, 1024, 32768));
}

// Stereo 24-bit frames: the left channel numbers each frame, the right channel is silent but
// for one pulse above the trigger level.
class RingWrapTriggerTest : public TriggerTest {
protected:
    void SetUp() override {
        TriggerTest::SetUp();
        RecordsOf(*frame).m_Trigger.Channel = kTriggerChannelRight;
        TWaveFormat format;
        format.Set(48000, 2, 3, false);
        Prepare(format);
    }
    void AppendUpTo(uint64_t end, uint64_t pulse) {
        const TWaveFormat format = Ring().GetFormat();
        while (Ring().GetFramesWritten() < end) {
            std::vector<double> values;
            const uint64_t first = Ring().GetFramesWritten();
            for (uint64_t f = first; f < first + kChunk; ++f) {
                values.push_back(double(f));
                values.push_back(f == pulse ? 4194303.0 : 0.0);
            }
            const auto bytes = ring_test::Encode(values, format);
            Ring().Append(bytes.data(), kChunk);
        }
    }
};

TEST_F(RingWrapTriggerTest, BlocksNearTheRingsEndsHoldTheFramesAroundTheirTrigger) {
    const int64_t size = Input().GetRingSize();
    ASSERT_EQ(size, 20 * 1024);
    const struct {
        const char* name;
        int64_t pulse;  // absolute frame of the trigger point
        int16_t delayType;
        int16_t delayUnits;
        float delay;
        int64_t offset;  // of the block start from the trigger point
        bool taken;
    } cases[] = {
        {"pre-trigger just after a wrap", 2 * size + 100, kTriggerDelayPre, kTriggerDelayInPctFft, 25.0f, -256, true},
        {"post-trigger past the ring's end", 2 * size - 100, kTriggerDelayPost, kTriggerDelayInMsec, 5.0f, 240, true},
        {"block at ring index 0", 2 * size + 256, kTriggerDelayPre, kTriggerDelayInPctFft, 25.0f, -256, true},
        {"before the first frame", 100, kTriggerDelayPre, kTriggerDelayInPctFft, 25.0f, -256, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordsOf(*frame).m_Trigger.DelayType = c.delayType;
        RecordsOf(*frame).m_Trigger.DelayUnits = c.delayUnits;
        RecordsOf(*frame).m_Trigger.DelayMsec = c.delay;
        RecordsOf(*frame).m_Trigger.DelayPctFFT = c.delay;
        Prepare(Ring().GetFormat());
        AppendUpTo(uint64_t(c.pulse + c.offset + 1024 + 2 * kChunk), uint64_t(c.pulse));
        RecordsOf(*frame).m_TriggerSearchIndex = int32_t((c.pulse / kChunk * kChunk) % size);
        ASSERT_EQ(frame->CheckTrigger(), c.taken);
        if (!c.taken) {
            EXPECT_EQ(RecordsOf(*frame).m_Run.m_bTriggerDetected, 0);
            EXPECT_EQ(RecordsOf(*frame).m_Run.m_bPostTriggerFilling, 0);
            continue;
        }
        EXPECT_EQ(RecordsOf(*frame).m_TriggerBlockStart, ((c.pulse + c.offset) % size + size) % size);
        ASSERT_TRUE(frame->ReadInputBlock(true));
        EXPECT_EQ(Raw(Left(), 1024), Numbers(c.pulse + c.offset, 1024, 8388608));
    }
}

TEST_F(TriggerTest, DelayedChannelIsReadOlderByItsDelay) {
    RecordsOf(*frame).m_FftSettings.DelayTimeMsec = 1.0f;
    TWaveFormat format;
    format.Set(48000, 2, 2, false);
    for (const uint16_t delayed : {0, 1}) {
        SCOPED_TRACE(delayed);
        RecordsOf(*frame).m_FftSettings.DelayChannel = delayed;
        RecordsOf(*frame).m_Trigger.Enable = 0;
        Prepare(format);
        ASSERT_EQ(RecordsOf(*frame).m_FftSettings.DelaySamples, 48);
        // One frame short of the block and its delay: no block.
        AppendNumbered(1024 + 48 - 1);
        EXPECT_FALSE(frame->ReadInputBlock(false));
        AppendNumbered(4096);
        ASSERT_TRUE(frame->ReadInputBlock(false));
        const std::vector<float> left = Raw(Left(), 1024);
        const std::vector<float> right = Raw(Right(), 1024);
        for (uint32_t i = 0; i < 1024; ++i)
            ASSERT_EQ(delayed == 0 ? right[i] - left[i] : left[i] - right[i], 48.0f) << i;
    }
}

// A trigger is taken only once everything its block read needs has arrived, so the block of
// every trigger taken can be read, whatever the channel delay.
TEST_F(TriggerTest, TriggeredBlockWithAChannelDelayIsReadWheneverItsTriggerIsTaken) {
    RecordsOf(*frame).m_FftSettings.DelayTimeMsec = 1.0f;
    TWaveFormat format;
    format.Set(48000, 2, 2, false);
    Prepare(format);
    AppendNumbered(8192 + kChunk);
    RecordsOf(*frame).m_TriggerSearchIndex = 8192;
    bool taken = false;
    for (int i = 0; i < 8 && !taken; ++i) {
        taken = frame->CheckTrigger();
        if (!taken) AppendNumbered(kChunk);
    }
    ASSERT_TRUE(taken);
    ASSERT_TRUE(frame->ReadInputBlock(true));
    EXPECT_EQ(Raw(Left(), 1024), Numbers(8192, 1024, 32768));
    EXPECT_EQ(Raw(Right(), 1024), Numbers(8192 + 48, 1024, 32768));
}

// A block decimated through its filter is read with the filter's look-ahead, so that its last
// outputs are filtered from input like the others.
TEST_F(TriggerTest, DecimatedBlockIsFilteredToItsLastSample) {
    RecordsOf(*frame).m_Trigger.Enable = 0;
    RecordsOf(*frame).m_FftSettings.DecimationRatio = 2;
    RecordsOf(*frame).m_FftSettings.ApplyLowPassFilter = 1;
    PrepareMono16();
    AppendLevel(16384, 10000.0);
    ASSERT_TRUE(frame->ReadInputBlock(false));
    ASSERT_EQ(Left().GetOutputCount(), 1024u);
    for (uint32_t i = 0; i < 1024; ++i) ASSERT_NEAR(Left().ReadSample(i, false), 10000.0, 100.0) << i;
}

}  // namespace
