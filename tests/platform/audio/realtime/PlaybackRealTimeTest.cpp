// The playback thread as real-time code: this program links the real-time call counter
// (support/RealTimeCallCounter.h), which counts the allocations, frees, locks, opens and writes
// made while the calling thread carries the real-time mark. The device's own calls run exempt
// from the mark; writes to an eventfd are the wake-ups the thread may make. A playback through a
// real ALSA file device, with its blocks handed back to the owner and queued again as a sound
// port does, with pauses and resets, must count none: no lock per period, no copy of the
// block-done handler per block.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/audio/AlsaPcmOutput.h"
#include "platform/core/BufferHandOver.h"
#include "support/RealTimeCallCounter.h"
#include "support/TestAlsaDevices.h"

namespace {

using testing_support::RealTimeCallsMade;
using testing_support::ResetRealTimeCalls;
using testing_support::WakeUps;

TEST(PlaybackRealTime, TheCountersSeeWhatTheyAreMeantToCatch) {
    testing_support::ExpectTheCounterCatchesPlantedCalls();
}

// Queues eight blocks and each again as it comes back, the way the wave-audio output port does.
class Owner : public platform::HandOverReceiver {
public:
    static constexpr uint32_t kBlocks = 8;
    static constexpr uint32_t kFrames = 1500;  // not a whole number of periods

    explicit Owner(std::unique_ptr<platform::AlsaPcmOutput> out) : output(std::move(out)) {
        for (uint32_t i = 0; i < kBlocks; ++i) {
            m_Data[i].assign(size_t(kFrames) * 4, uint8_t(i));
            m_Blocks[i] = platform::PcmBlock{m_Data[i].data(), m_Data[i].size()};
        }
        output->SetBlockDoneHandler(
            [this](const platform::PcmBlock* block) { handOver.Post(static_cast<uint32_t>(block - m_Blocks)); });
        for (uint32_t i = 0; i < kBlocks; ++i) EXPECT_TRUE(output->Queue(&m_Blocks[i]));
    }
    ~Owner() {
        output.reset();
        handOver.Drop();
    }
    void OnHandOver(uint32_t index) override {
        ++done;
        if (index < kBlocks && requeue) output->Queue(&m_Blocks[index]);
    }
    void PumpUntil(int wanted) {
        while (done < wanted) platform::PumpHandOvers();
    }
    void Requeue() {
        for (uint32_t i = 0; i < kBlocks; ++i)
            if (!output->IsPlaying(&m_Blocks[i])) output->Queue(&m_Blocks[i]);
    }

    platform::BufferHandOver handOver{this, 64};
    std::unique_ptr<platform::AlsaPcmOutput> output;
    int done = 0;
    bool requeue = true;

private:
    std::vector<uint8_t> m_Data[kBlocks];
    platform::PcmBlock m_Blocks[kBlocks];
};

TEST(PlaybackRealTime, APlaybackOnAnAlsaDeviceAllocatesLocksAndWritesNothing) {
    testing_support::UseTestAlsaDevices();
    std::string error;
    auto output = platform::AlsaPcmOutput::Open("virt_out", platform::PcmFormat{48000, 2, 2}, &error);
    ASSERT_NE(output, nullptr) << error;
    ResetRealTimeCalls();
    {
        Owner owner(std::move(output));
        owner.PumpUntil(200);
        // Held, dropped and let go again: the thread sleeps and wakes, and a reset stops a block
        // in the middle.
        owner.output->Pause();
        owner.output->Reset();
        owner.output->Resume();
        owner.Requeue();
        owner.PumpUntil(400);
        owner.requeue = false;
    }
    EXPECT_EQ(RealTimeCallsMade(WakeUps::Allowed), "");
}

}  // namespace
