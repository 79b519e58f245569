// A Real Time run of the frame on the test ALSA devices' capture file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/RealPortRunFixture.h"
#include "audio/InputRingBuffer.h"
#include "audio/RingTestSupport.h"
#include "platform/audio/AudioDeviceList.h"
#include "platform/audio/BufferHandOver.h"
#include "support/TestAlsaDevices.h"
#include "wavedata/TWaveFile.h"

namespace {

// The threads of this process.
size_t ThreadCount() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

int32_t CaptureDeviceNumber(const char* pcm) {
    const auto devices = platform::SystemAudioDevices(platform::PcmDirection::Capture);
    for (size_t i = 0; i < devices.size(); ++i)
        if (devices[i].pcmName == pcm) return int32_t(i);
    return -1;
}

class RealPortRunTest : public RealPortRunFixture {
protected:
    void SetUp() override {
        testing_support::UseTestAlsaDevices();
        RealPortRunFixture::SetUp();
    }
};

TEST_F(RealPortRunTest, RealTimeRunOnTheAlsaTestDeviceCapturesAndStopsItsThread) {
    const auto raw = ring_test::NumberedFrames(0, 20 * 4096, TWaveFormat(48000, 2, 2));
    {
        std::ofstream input(testing_support::TestAlsaCaptureFile(), std::ios::binary | std::ios::trunc);
        input.write(reinterpret_cast<const char*>(raw.data()), std::streamsize(raw.size()));
    }
    const int32_t device = CaptureDeviceNumber("virt_in");
    ASSERT_GE(device, 0);
    MakeFrame(kDriverWaveAudio, device);
    // A thread started and ended first: a sanitizer's own helper thread, which the first thread
    // of the process starts, is then counted before the run too.
    std::thread([] {}).join();
    const size_t threadsBefore = ThreadCount();

    TSoundInput* input = Start();
    ASSERT_NE(input, nullptr);
    ASSERT_TRUE(input->GetWaveAudioInput()->IsInputStarted());
    EXPECT_GT(ThreadCount(), threadsBefore);  // the capture thread

    // The captured frames reach the ring and the real-time buffer.
    const InputRingBuffer* ring = input->GetRing();
    for (int i = 0; i < 100000 && ring->GetFramesWritten() < 4096; ++i) platform::PumpHandOvers();
    EXPECT_GE(ring->GetFramesWritten(), 4096u);

    Stop();
    EXPECT_FALSE(input->GetWaveAudioInput()->IsInputStarted());
    EXPECT_EQ(ThreadCount(), threadsBefore);
    ASSERT_NE(frame->m_pWaveFile, nullptr);
    EXPECT_GE(frame->m_pWaveFile->GetLength(), 4096u);
    EXPECT_EQ(platform::PumpHandOvers(), 0);  // nothing arrives after the stop
}

}  // namespace
