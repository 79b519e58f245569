// Runs of the frame on the test ALSA devices' capture file: a Real Time run's capture thread,
// a Recorder run on disk whose analysed blocks are checked against the saved recording, and the
// live spectrum a run draws in the frame's spectrum view.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include <unistd.h>

#include <QApplication>
#include <cmath>
#include <numbers>

#include "analysis/ConvertBlockToFloat.h"
#include "analysis/TSmoothing.h"
#include "analysis/TSpectralData.h"
#include "app/CallTraceLog.h"
#include "app/RealPortRunFixture.h"
#include "audio/InputRingBuffer.h"
#include "audio/RingTestSupport.h"
#include "audio/TMMESoundInput.h"
#include "platform/audio/AudioDeviceList.h"
#include "platform/core/BufferHandOver.h"
#include "platform/core/MainWindow.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/RgbColour.h"
#include "plots/TSpectraPlot.h"
#include "support/DcBlockReference.h"
#include "support/FrameRecordsAccess.h"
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
    // Its entry in /proc/self/task may outlive the join for a while on a loaded machine, and
    // counted here it would hide the capture thread.
    pid_t helper = 0;
    std::thread([&helper] { helper = gettid(); }).join();
    const std::string helperTask = "/proc/self/task/" + std::to_string(helper);
    const auto helperDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::filesystem::exists(helperTask) && std::chrono::steady_clock::now() < helperDeadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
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
    // A joined thread leaves /proc/self/task a moment after the join returns (the kernel tears it
    // down after clearing its id); on a loaded machine that moment is long, so wait for it.
    const auto threadDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ThreadCount() > threadsBefore && std::chrono::steady_clock::now() < threadDeadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(ThreadCount(), threadsBefore);
    ASSERT_NE(RecordsOf(*frame).m_pWaveFile, nullptr);
    EXPECT_GE(RecordsOf(*frame).m_pWaveFile->GetLength(), 4096u);
    EXPECT_EQ(platform::PumpHandOvers(), 0);  // nothing arrives after the stop
}

// Recorder mode on disk, no averaging, buffers pumped and ticks fired here; the input is 2^21
// frames of noise (the test device may capture them faster than real time, many buffers a
// pump, then silence). After Stop and save, the file holds every input frame (through the capture
// path's DC filter), and each block analysed from the noise has spectra equal, bit for bit, to
// the chain's spectra of the same frames read back from the file, found there by the block's
// first samples. A tick analyses the newest block only when a capture buffer of new frames has
// come in since the last one; a device that captures faster than real time may deliver the
// whole noise in a few pumps, so a few blocks (at least one) are checked, each one bit for bit.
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
    RecordsOf(*frame).m_OperatingMode = kModeRecorder;
    RecordsOf(*frame).m_FileIo.WaveFileMode = kWaveFileOnDisk;
    RecordsOf(*frame).m_FftSettings.ChannelProcessing = 2;  // each channel on its own
    RecordsOf(*frame).m_FftSettings.AverageBlocks = 1;

    // Each analysed block's first samples and both spectra, taken as the step refreshes the
    // windows.
    constexpr uint32_t kKey = 16;
    struct Analysed {
        std::vector<int16_t> key[2];
        std::vector<float> power[2];
    };
    std::vector<Analysed> analysed;
    CallTraceLog log;
    RecordsOf(*frame).m_DdeServer.AfterPostAll = [&] {
        if (RecordsOf(*frame).m_Run.m_BlocksAnalysed == int32_t(analysed.size())) return;
        Analysed a;
        for (int c = 0; c < 2; ++c) {
            for (uint32_t i = 0; i < kKey; ++i)
                a.key[c].push_back(int16_t(RecordsOf(*frame).m_Chain.Block(c)->ReadSample(i, false)));
            const TSpectralData& s = *RecordsOf(*frame).m_Chain.Spectrum(c);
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

    TWaveFile* recording = RecordsOf(*frame).m_pWaveFile;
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
    const uint32_t n = uint32_t(RecordsOf(*frame).m_FftSettings.FFTsize);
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
            TSampleBlock& b = *RecordsOf(*frame).m_Chain.Block(c);
            for (uint32_t i = 0; i < n; ++i) std::memcpy(b.GetSamplePointer(i), &block[2 * size_t(i) + c], 2);
            ConvertBlockToFloat(RecordsOf(*frame).m_Chain.Spectrum(c), &b);
        }
        ASSERT_TRUE(frame->ComputeSpectra(RecordsOf(*frame).m_Chain.Spectrum(0), RecordsOf(*frame).m_Chain.Spectrum(1),
                                          RecordsOf(*frame).m_Chain.Combined(), RecordsOf(*frame).m_Chain.Coherence(),
                                          0.0f));
        for (int c = 0; c < 2; ++c) {
            const TSpectralData& s = *RecordsOf(*frame).m_Chain.Spectrum(c);
            ASSERT_EQ(a.power[c].size(), s.m_NumBins);
            EXPECT_EQ(std::memcmp(a.power[c].data(), s.m_pAvgPower, s.m_NumBins * sizeof(float)), 0) << "channel " << c;
        }
    }
    EXPECT_GE(checked, 1u) << analysed.size() << " blocks analysed";
}

// A Real Time run of a 1 kHz sine of amplitude 0.5, 8192 points under the flat-top window,
// with the frame's window and its left spectrum view open offscreen: after 20 analysed blocks
// the live trace's highest pixel lies within a column of 1 kHz and a pixel of the height the
// view gives the left spectrum's peak.
TEST_F(RealPortRunTest, ARunDrawsTheLiveSpectrumInTheSpectrumView) {
    // The file device captures unpaced, ahead of the analysis: the sine lasts longer than the
    // run reads.
    constexpr uint32_t kFrames = (1u << 21) + 48000;
    std::vector<int16_t> raw(2 * size_t(kFrames));
    for (uint32_t i = 0; i < kFrames; ++i)
        raw[2 * i] = raw[2 * i + 1] =
            int16_t(std::lround(16384.0 * std::sin(2.0 * std::numbers::pi * 1000.0 * i / 48000.0)));
    {
        std::ofstream input(testing_support::TestAlsaCaptureFile(), std::ios::binary | std::ios::trunc);
        input.write(reinterpret_cast<const char*>(raw.data()), std::streamsize(raw.size() * 2));
    }
    const int32_t device = CaptureDeviceNumber("virt_in");
    ASSERT_GE(device, 0);
    MakeFrame(kDriverWaveAudio, device);
    FftSettings& fft = RecordsOf(*frame).m_FftSettings;
    fft.FFTsize = 8192;
    fft.SmoothingWindow = fft.SmoothingWindowR = kWindowFlattop;
    fft.AverageBlocks = 1;
    for (ScalingSettings& scaling : RecordsOf(*frame).m_Scaling) scaling.AmpScaleType = kAmpScaleDb;
    RecordsOf(*frame).m_SpectrumOpts[0].PlotTop = 0.0f;
    RecordsOf(*frame).m_SpectrumOpts[0].PlotRange = 120.0f;
    platform::SetDesktopSizeProvider([] { return platform::ScreenSize{1280, 800}; });
    ASSERT_TRUE(frame->CreateFrameWindow());
    frame->MainWindow()->resize(1280, 772);
    frame->MainWindow()->show();
    QApplication::processEvents();
    TSpectraPlot* view = RecordsOf(*frame).m_Views.m_pSpectraPlot[0];
    ASSERT_NE(view, nullptr) << "a first start opens the left spectrum view";
    ASSERT_NE(view->Window(), nullptr);

    TSoundInput* input = Start();
    ASSERT_NE(input, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (RecordsOf(*frame).m_Run.m_BlocksAnalysed < 20 && std::chrono::steady_clock::now() < deadline) {
        platform::PumpHandOvers();
        timers.Advance(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GE(RecordsOf(*frame).m_Run.m_BlocksAnalysed, 20);
    Stop();
    view = RecordsOf(*frame).m_Views.m_pSpectraPlot[0];
    ASSERT_NE(view, nullptr);
    view->UpdateWindow();
    const QImage picture = view->Window()->Image().copy();
    platform::SetDesktopSizeProvider({});

    // The highest pixel of the live trace's colour in the pane.
    const platform::PixelRect pane = view->PlotArea();
    const uint32_t line = RecordsOf(*frame).m_SpectrumOpts[0].LineColor;
    QPoint top(-1, pane.bottom);
    for (int y = pane.top; y < pane.bottom && top.x() < 0; ++y)
        for (int x = pane.left; x < pane.right; ++x)
            if (platform::FromQRgb(picture.pixel(x, y)) == line) {
                top = QPoint(x, y);
                break;
            }
    ASSERT_GE(top.x(), 0) << "no live trace in the pane";
    const TSpectralData& left = *view->Binding().spectrum;
    float peak = -999.0f;
    for (unsigned k = left.GetFirstBin(); k <= left.GetLastBin(); ++k) peak = std::max(peak, left.GetValue(k, false));
    EXPECT_NEAR(peak, -6.02, 0.1);
    const int column = FrequencyToColumn(view->ScaleTables().Columns, 1000.0);
    EXPECT_NEAR(top.x(), pane.left + column, 1);
    const AmplitudeAxis axis = MakeAmplitudeAxis(RecordsOf(*frame).m_SpectrumOpts[0], kAmpScaleDb, false);
    EXPECT_NEAR(top.y(), pane.bottom - BarHeight(axis, peak, pane.Height()).value_or(0), 1);
}

}  // namespace
