#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/audio/PcmCapture.h"
#include "support/ScriptedPcmStream.h"

namespace {

using platform::PcmCapture;

constexpr uint32_t kFrames = 4096;  // per buffer; 16-bit stereo, so a frame is its number

// The test's side of a capture: lends buffers, and on each hand-over notes the buffer's first
// frame number and lends it again (unless told not to).
class CaptureOwner : public platform::HandOverReceiver {
public:
    explicit CaptureOwner(int buffers) : m_Buffers(buffers, std::vector<uint32_t>(kFrames)) {
        platform::PcmFormat format{48000, 2, 2};
        auto stream = platform::OpenPcmStream("scripted", platform::PcmDirection::Capture, format, 0);
        capture = std::make_unique<PcmCapture>(std::move(stream), 4, &handOver);
        for (int i = 0; i < buffers; ++i) EXPECT_TRUE(Lend(i));
    }
    ~CaptureOwner() {
        capture.reset();
        handOver.Drop();
    }
    bool Lend(int i) {
        return capture->AddBuffer(uint32_t(i), reinterpret_cast<uint8_t*>(m_Buffers[i].data()), kFrames);
    }
    void OnHandOver(uint32_t index) override {
        if (index == PcmCapture::kFailureNotice) {
            ++notices;
            return;
        }
        order.push_back(int(index));
        recorded.push_back(capture->FramesRecorded(index));
        const std::vector<uint32_t>& b = m_Buffers[index];
        firstFrames.push_back(b[0]);
        for (uint32_t k = 1; k < kFrames; ++k)
            if (b[k] != b[0] + k) ++gaps;
        if (relend) Lend(int(index));
    }
    // Pumps until `count` buffers have arrived.
    void PumpUntil(size_t count) {
        while (order.size() < count && notices == 0) platform::PumpHandOvers();
    }

    platform::BufferHandOver handOver{this, PcmCapture::kMaxBuffers + 1};
    std::unique_ptr<PcmCapture> capture;
    std::vector<int> order;
    std::vector<uint32_t> recorded, firstFrames;
    int gaps = 0;
    int notices = 0;
    bool relend = true;

private:
    std::vector<std::vector<uint32_t>> m_Buffers;
};

TEST(PcmCapture, FillsTheLentBuffersInTurnReadingNoMoreThanTheDeviceBuffer) {
    testing_support::ScopedScriptedPcm pcm;
    pcm.script.bufferFrames = 1000;  // a device buffer shorter than ours: several reads a buffer
    CaptureOwner owner(4);
    ASSERT_TRUE(owner.capture->Start());
    owner.PumpUntil(12);
    owner.capture.reset();
    ASSERT_GE(owner.order.size(), 12u);
    for (size_t i = 0; i < owner.order.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(owner.order[i], int(i % 4));
        EXPECT_EQ(owner.recorded[i], kFrames);
        EXPECT_EQ(owner.firstFrames[i], i * kFrames);  // no frame lost or repeated between buffers
    }
    EXPECT_EQ(owner.gaps, 0);
    EXPECT_LE(pcm.script.largestRead.load(), 1000u);
    EXPECT_EQ(pcm.script.live.load(), 0);
}

TEST(PcmCapture, WaitsWithoutABufferAndGoesOnWhenOneIsLent) {
    testing_support::ScopedScriptedPcm pcm;
    CaptureOwner owner(2);
    owner.relend = false;
    ASSERT_TRUE(owner.capture->Start());
    owner.PumpUntil(2);
    // Both buffers are the owner's now: the device is not read meanwhile.
    EXPECT_EQ(pcm.script.framesRead.load(), 2 * kFrames);
    std::vector<uint8_t> spare(kFrames * 4);
    EXPECT_FALSE(owner.capture->AddBuffer(PcmCapture::kMaxBuffers, spare.data(), kFrames));  // no such index
    EXPECT_FALSE(owner.capture->AddBuffer(3, nullptr, kFrames));
    EXPECT_FALSE(owner.capture->AddBuffer(3, spare.data(), 0));
    pcm.script.hold = true;  // the device has nothing to read for a while
    ASSERT_TRUE(owner.Lend(1));
    EXPECT_FALSE(owner.Lend(1));  // lent already
    pcm.script.hold = false;
    owner.PumpUntil(3);
    EXPECT_EQ(owner.order.back(), 1);
    EXPECT_EQ(owner.firstFrames.back(), 2 * kFrames);
}

TEST(PcmCapture, CountsTheFramesAnOverrunLostAndGoesOn) {
    testing_support::ScopedScriptedPcm pcm;
    pcm.script.overrunAt = 5000;
    pcm.script.overrunLost = 777;
    CaptureOwner owner(4);
    ASSERT_TRUE(owner.capture->Start());
    owner.PumpUntil(6);
    EXPECT_EQ(owner.capture->DroppedFrames(), 777u);
    EXPECT_FALSE(owner.capture->HasFailed());
    EXPECT_EQ(owner.gaps, 0);
}

TEST(PcmCapture, ADeviceThatCannotGoOnEndsTheCaptureWithANotice) {
    testing_support::ScopedScriptedPcm pcm;
    pcm.script.failAt = 3 * kFrames + 100;
    CaptureOwner owner(4);
    ASSERT_TRUE(owner.capture->Start());
    owner.PumpUntil(100);  // ends with the notice
    EXPECT_EQ(owner.notices, 1);
    EXPECT_EQ(owner.order.size(), 3u);
    EXPECT_TRUE(owner.capture->HasFailed());
}

TEST(PcmCapture, DestroyedWhileCapturingItsThreadEndsAndNothingMoreArrives) {
    testing_support::ScopedScriptedPcm pcm;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        CaptureOwner owner(8);
        ASSERT_TRUE(owner.capture->Start());
        owner.PumpUntil(size_t(round));
        owner.capture.reset();  // buffers are still being filled and handed over
        owner.handOver.Drop();
        const size_t arrived = owner.order.size();
        platform::PumpHandOvers();
        EXPECT_EQ(owner.order.size(), arrived);
        EXPECT_EQ(pcm.script.live.load(), 0);
    }
}

TEST(PcmCapture, ABufferTakenBackBeforeTheStartIsNotFilled) {
    testing_support::ScopedScriptedPcm pcm;
    CaptureOwner owner(3);
    owner.capture->TakeBuffersBack();
    EXPECT_TRUE(owner.Lend(2));
    ASSERT_TRUE(owner.capture->Start());
    owner.relend = false;
    owner.PumpUntil(1);
    EXPECT_EQ(owner.order, (std::vector<int>{2}));
}

}  // namespace
