// The capture loop as real-time code: this program links the real-time call counter
// (support/RealTimeCallCounter.h), which counts the allocations, frees, locks, opens and writes
// made while the calling thread carries the real-time mark. The device's own calls run exempt
// from the mark; writes to an eventfd are the wake-ups the loop may make. A capture through a
// real ALSA file device and one through a scripted device that overruns and runs out of buffers
// must count none.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "platform/audio/PcmCapture.h"
#include "support/RealTimeCallCounter.h"
#include "support/ScriptedPcmStream.h"
#include "support/TestAlsaDevices.h"

namespace {

using testing_support::RealTimeCallsMade;
using testing_support::ResetRealTimeCalls;
using testing_support::WakeUps;

TEST(CaptureRealTime, TheCountersSeeWhatTheyAreMeantToCatch) { testing_support::ExpectTheCounterCatchesPlantedCalls(); }

// Lends 40 buffers and lends each again as it comes back, until `wanted` have come back.
class Owner : public platform::HandOverReceiver {
public:
    Owner(std::unique_ptr<platform::PcmStream> stream, uint32_t frames)
        : m_Frames(frames), m_Buffers(40, std::vector<uint8_t>(size_t(frames) * 4)) {
        capture = std::make_unique<platform::PcmCapture>(std::move(stream), 4, &handOver);
        for (uint32_t i = 0; i < 40; ++i) EXPECT_TRUE(Lend(i));
    }
    ~Owner() {
        capture.reset();
        handOver.Drop();
    }
    bool Lend(uint32_t i) { return capture->AddBuffer(i, m_Buffers[i].data(), m_Frames); }
    void OnHandOver(uint32_t index) override {
        if (index < 40) {
            ++arrived;
            if (!holdBack)
                Lend(index);
            else
                held.push_back(index);
        }
    }
    void PumpUntil(int wanted) {
        while (arrived < wanted && !capture->HasFailed()) platform::PumpHandOvers();
    }

    platform::BufferHandOver handOver{this, platform::PcmCapture::kMaxBuffers + 1};
    std::unique_ptr<platform::PcmCapture> capture;
    int arrived = 0;
    bool holdBack = false;
    std::vector<uint32_t> held;

private:
    uint32_t m_Frames;
    std::vector<std::vector<uint8_t>> m_Buffers;
};

TEST(CaptureRealTime, ACaptureFromAnAlsaDeviceAllocatesLocksAndWritesNothing) {
    testing_support::UseTestAlsaDevices();
    std::vector<uint8_t> raw(200 * 2048 * 4);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t(i * 7);
    std::ofstream(testing_support::TestAlsaCaptureFile(), std::ios::binary)
        .write(reinterpret_cast<const char*>(raw.data()), std::streamsize(raw.size()));
    platform::PcmOpenFailure failure;
    auto stream = platform::OpenPcmStream("virt_in", platform::PcmDirection::Capture, platform::PcmFormat{48000, 2, 2},
                                          4 * 2048, &failure);
    ASSERT_NE(stream, nullptr) << failure.text;
    Owner owner(std::move(stream), 2048);
    ResetRealTimeCalls();
    ASSERT_TRUE(owner.capture->Start());
    owner.PumpUntil(300);
    owner.capture.reset();
    EXPECT_EQ(owner.arrived >= 300, true);
    EXPECT_EQ(RealTimeCallsMade(WakeUps::Allowed), "");
}

TEST(CaptureRealTime, NorWhileItWaitsForBuffersOrRecoversFromAnOverrun) {
    testing_support::ScopedScriptedPcm pcm;
    pcm.script.overrunAt = 30000;
    pcm.script.overrunLost = 512;
    Owner owner(
        platform::OpenPcmStream("scripted", platform::PcmDirection::Capture, platform::PcmFormat{48000, 2, 2}, 0),
        1024);
    ResetRealTimeCalls();
    owner.holdBack = true;  // the loop runs out of buffers and sleeps
    ASSERT_TRUE(owner.capture->Start());
    owner.PumpUntil(40);
    owner.holdBack = false;
    for (uint32_t i : owner.held) owner.Lend(i);
    owner.PumpUntil(200);
    EXPECT_EQ(owner.capture->DroppedFrames(), 512u);
    owner.capture.reset();
    EXPECT_EQ(RealTimeCallsMade(WakeUps::Allowed), "");
}

}  // namespace
