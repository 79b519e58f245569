// Runs of the frame on the test ALSA devices' capture file: a Real Time run's capture thread,
// and a Recorder run on disk whose analysed blocks are checked against the saved recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "analysis/TSpectralData.h"
#include "app/RealPortRunFixture.h"
#include "app/StandInLog.h"
#include "audio/ConvertBlockToFloat.h"
#include "audio/TMMESoundInput.h"
#include "audio/InputRingBuffer.h"
#include "audio/RingTestSupport.h"
#include "platform/audio/AudioDeviceList.h"
#include "platform/audio/BufferHandOver.h"
#include "support/DcBlockReference.h"
#include "support/TestAlsaDevices.h"
#include "wavedata/TSampleBlock.h"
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
    // The file device delivers in real time: up to ten seconds on a busy machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ring->GetFramesWritten() < 4096 && std::chrono::steady_clock::now() < deadline) {
        platform::PumpHandOvers();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GE(ring->GetFramesWritten(), 4096u);

    Stop();
    EXPECT_FALSE(input->GetWaveAudioInput()->IsInputStarted());
    EXPECT_EQ(ThreadCount(), threadsBefore);
    ASSERT_NE(frame->m_pWaveFile, nullptr);
    EXPECT_GE(frame->m_pWaveFile->GetLength(), 4096u);
    EXPECT_EQ(platform::PumpHandOvers(), 0);  // nothing arrives after the stop
}

// Recorder mode on disk, no averaging, buffers pumped and ticks fired here; the input is 2^21
// frames of noise (the test device may capture them faster than real time, many buffers a
// pump, then silence). After Stop and save, the file holds every input frame (through the capture
// path's DC filter), and each block analysed from the noise has spectra equal, bit for bit, to
// the chain's spectra of the same frames read back from the file, found there by the block's
// first samples. A tick without new data analyses the newest block again; so does the check.
TEST_F(RealPortRunTest, RecorderRunAnalysesTheFramesItRecordsBitForBit) {
    constexpr uint32_t kFrames = 1u << 21;
    std::vector<int16_t> raw(2 * size_t(kFrames));
    std::mt19937 noise(7);
    for (int16_t& sample : raw) sample = int16_t(int32_t(noise() % 60001) - 30000);
    {
        std::ofstream input(testing_support::TestAlsaCaptureFile(), std::ios::binary | std::ios::trunc);
        input.write(reinterpret_cast<const char*>(raw.data()), std::streamsize(raw.size() * 2));
    }
    const int32_t device = CaptureDeviceNumber("virt_in");
    ASSERT_GE(device, 0);
    MakeFrame(kDriverWaveAudio, device);
    frame->m_OperatingMode = kModeRecorder;
    frame->m_FileIo.WaveFileMode = kWaveFileOnDisk;
    frame->m_FftSettings.ChannelProcessing = 2;  // each channel on its own
    frame->m_FftSettings.AverageBlocks = 1;

    // Each analysed block's first samples and both spectra, taken as the step refreshes the
    // windows.
    constexpr uint32_t kKey = 16;
    struct Analysed {
        std::vector<int16_t> key[2];
        std::vector<float> power[2];
    };
    std::vector<Analysed> analysed;
    StandInLog log;
    log.onCall = [&](const std::string& call) {
        if (call != "UpdateUtilityWindows" || frame->m_BlocksAnalysed == int32_t(analysed.size())) return;
        Analysed a;
        for (int c = 0; c < 2; ++c) {
            for (uint32_t i = 0; i < kKey; ++i) a.key[c].push_back(int16_t(frame->m_pSampleBlock[c]->ReadSample(i, false)));
            const TSpectralData& s = *frame->m_pSpectrum[c];
            a.power[c].assign(s.m_pAvgPower, s.m_pAvgPower + s.m_NumBins);
        }
        analysed.push_back(std::move(a));
    };

    // The wave-audio capture's DC filter goes on from where an earlier run in the process left it.
    const DcBlockState dc = WaveAudioDcBlockState();
    TSoundInput* input = Start();
    ASSERT_NE(input, nullptr);
    const InputRingBuffer* ring = input->GetRing();
    // The file device may deliver in real time or faster: for all the noise or ten seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ring->GetFramesWritten() < kFrames && std::chrono::steady_clock::now() < deadline) {
        platform::PumpHandOvers();
        frame->OnTimer(kAcquisitionTimer);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Stop();
    log.onCall = nullptr;
    const uint64_t captured = ring->GetFramesWritten();

    TWaveFile* recording = frame->m_pWaveFile;
    ASSERT_NE(recording, nullptr);
    const std::string saved = dir.File("recorder.wav");
    recording->SetFileName(saved);
    ASSERT_TRUE(recording->Save());
    TWaveFile file(saved, TWaveFile::kFileMode, false, dir.Path().string());
    ASSERT_FALSE(file.m_bError);
    ASSERT_EQ(file.GetLength(), captured);
    const uint32_t length = file.GetLength();
    std::vector<int16_t> back(2 * size_t(length));
    ASSERT_TRUE(file.ReadBlock(back.data(), 0, length, 2));
    testing_support::DcBlockReference filters[2] = {testing_support::DcBlockReference(dc.x1[0], dc.y1[0]),
                                                   testing_support::DcBlockReference(dc.x1[1], dc.y1[1])};
    const uint32_t noiseFrames = std::min(length, kFrames);
    uint32_t mismatches = 0;
    for (size_t i = 0; i < 2 * size_t(noiseFrames); ++i) mismatches += double(back[i]) != filters[i % 2](raw[i]);
    EXPECT_EQ(mismatches, 0u);

    // The same frames through the chain, from the file, in the same order from a chain as new
    // as the run's was at its start (the running average of one block still reads the last).
    frame->SetupProcessingChain();
    const uint32_t n = uint32_t(frame->m_FftSettings.FFTsize);
    std::vector<int16_t> block(2 * size_t(n));
    size_t checked = 0;
    uint32_t first = noiseFrames;  // where the last block was found
    for (const Analysed& a : analysed) {
        const auto matches = [&](uint32_t f) {
            for (uint32_t i = 0; i < kKey; ++i)
                if (back[2 * size_t(f + i)] != a.key[0][i] || back[2 * size_t(f + i) + 1] != a.key[1][i]) return false;
            return true;
        };
        // Only the noise places a block for certain; a block that begins in the silence after
        // it is left out. The same block as the last one is not looked for again.
        if (first + kKey > noiseFrames || !matches(first)) {
            first = 0;
            while (first + kKey <= noiseFrames && !matches(first)) ++first;
        }
        if (first + kKey > noiseFrames) continue;
        ++checked;
        SCOPED_TRACE(first);
        ASSERT_LE(first + n, length);
        ASSERT_TRUE(file.ReadBlock(block.data(), first, n, 2));
        for (int c = 0; c < 2; ++c) {
            TSampleBlock& b = *frame->m_pSampleBlock[c];
            for (uint32_t i = 0; i < n; ++i) std::memcpy(b.GetSamplePointer(i), &block[2 * size_t(i) + c], 2);
            ConvertBlockToFloat(frame->m_pSpectrum[c], &b);
        }
        ASSERT_TRUE(frame->ComputeSpectra(frame->m_pSpectrum[0], frame->m_pSpectrum[1], frame->m_pCombinedSpectrum,
                                          frame->m_pCoherenceSpectrum, 0.0f));
        for (int c = 0; c < 2; ++c) {
            const TSpectralData& s = *frame->m_pSpectrum[c];
            ASSERT_EQ(a.power[c].size(), s.m_NumBins);
            EXPECT_EQ(std::memcmp(a.power[c].data(), s.m_pAvgPower, s.m_NumBins * sizeof(float)), 0) << "channel " << c;
        }
    }
    EXPECT_GT(checked, 5u);
}

}  // namespace

