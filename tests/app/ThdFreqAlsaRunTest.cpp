// The live THD-versus-frequency run on the test ALSA devices: what the window plays lands in the
// playback device's WAV file, and the capture device plays back the signal the test builds with
// the same code, through two odd nonlinear loops (left y = x + 0.04x³, right y = x + 0.08x³),
// 2000 frames late. Steps at bin centres of the analysis (k × 1171.875 Hz at 48 kHz) make the
// loops' THD+N exact: 0.2444 % left and 0.4852 % right at −6 dB.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/RealPortRunFixture.h"
#include "audio/AlsaDeviceNumbers.h"
#include "audio/TMMESoundOutput.h"
#include "audio/TSoundOutput.h"
#include "automation/LiveAutomationObjects.h"
#include "automation/TQuorviaAxnClass.h"
#include "platform/core/BufferHandOver.h"
#include "support/FrameRecordsAccess.h"
#include "support/RunProgram.h"
#include "support/TestAlsaDevices.h"
#include "utilities/TTHDFreq.h"
#include "utilities/ThdFreqMeasurement.h"
#include "wavedata/TWaveData.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kRate = 48000;
constexpr uint32_t kDelay = 2000;
constexpr double kLeft = 0.2444;
constexpr double kRight = 0.4852;

class ThdFreqAlsaRunTest : public RealPortRunFixture {
protected:
    void SetUp() override {
        played = testing_support::UseTestAlsaDevices();
        RealPortRunFixture::SetUp();
        fs::remove(played);
        MakeFrame(kDriverWaveAudio, alsa_test::DeviceNumber(platform::PcmDirection::Capture, "virt_in"));
        RecordsOf(*frame).m_Device.OutputDeviceIndex =
            alsa_test::DeviceNumber(platform::PcmDirection::Playback, "virt_out");
        RecordsOf(*frame).m_FftSettings.Format.Set(kRate, 2, 3, false);
        ThdFreqSettings& s = RecordsOf(*frame).m_ThdFreqSettings;
        // Three steps, k = 1, 4 and 7: the third harmonic of the last lies above Nyquist.
        s.StartFreq = 1171.875f;
        s.StopFreq = 7 * 1171.875f;
        s.StepType = 1;
        s.StepSizeHz = 3 * 1171.875f;
        s.NumChannels = 2;
        s.SignalLevelL = s.SignalLevelR = -6.0f;
        s.THD_only = 0;
        s.PromptToSave = 0;
        frame->OnThdNVsFrequency();
        view = RecordsOf(*frame).m_Utilities.m_pThdFreq;
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override {
        if (frame && RecordsOf(*frame).m_Utilities.m_pThdFreq) frame->OnThdNVsFrequency();
        RealPortRunFixture::TearDown();
    }

    // The signal the window plays, made here by the same code, and INPUT.raw from it.
    void WriteLoops() {
        ThdFreqMeasurement m;
        ThdFreqSettings s = RecordsOf(*frame).m_ThdFreqSettings;
        ASSERT_TRUE(m.PrepareSignal(s, kRate, 3));
        const TWaveData& w = *m.m_pSignal;
        signal.assign(w.m_pData, w.m_pData + w.m_ByteCapacity);
        const size_t frames = w.m_FrameCapacity;
        std::vector<uint8_t> raw((frames + kDelay + 2 * kRate) * 6, 0);
        for (size_t i = 0; i < frames; ++i)
            for (int c = 0; c < 2; ++c) {
                const double x = w.ReadSample(uint32_t(i), c, false) / 8388607.0;
                const double y = x + (c == 0 ? 0.04 : 0.08) * x * x * x;
                const auto v = uint32_t(int32_t(std::trunc(y * 8388607.0)));
                for (int b = 0; b < 3; ++b) raw[(i + kDelay) * 6 + size_t(c) * 3 + size_t(b)] = uint8_t(v >> (8 * b));
            }
        std::ofstream out(testing_support::TestAlsaCaptureFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(raw.data()), std::streamsize(raw.size()));
    }
    // Runs the window's Start (or `start`) to its end: the device's buffers delivered, the poll
    // fired every 100 ms; a run that never ends fails within minutes.
    void Run(const std::function<void()>& start = {}) {
        if (start)
            start();
        else
            view->OnStart();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while (view->IsMeasuring() && std::chrono::steady_clock::now() < deadline) {
            if (platform::PumpHandOvers() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            timers.Advance(100);
        }
        ASSERT_FALSE(view->IsMeasuring());
    }
    void PlayToEnd() {
        const TSoundOutput* port = RecordsOf(*frame).m_SoundPorts.Output();
        ASSERT_NE(port, nullptr);
        const auto* device = dynamic_cast<const TMMESoundOutput*>(port->GetWaveAudioOutput());
        ASSERT_NE(device, nullptr);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (device->IsPlaybackRunning() && std::chrono::steady_clock::now() < deadline)
            if (platform::PumpHandOvers() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_FALSE(device->IsPlaybackRunning());
    }
    std::string Python(const std::string& script, const std::string& argument) {
        const std::string out = dir.File("python.txt");
        EXPECT_EQ(testing_support::RunProgram({QUORVEX_PYTHON3, "-c", script, argument, out}), 0);
        std::ifstream in(out, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::string played;
    TTHDFreq* view = nullptr;
    std::vector<uint8_t> signal;
};

TEST_F(ThdFreqAlsaRunTest, TheLoopsDistortionIsMeasuredPlayedWholeAndSavedAsPythonReadsIt) {
    WriteLoops();
    Run();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
    const ThdFreqMeasurement& m = view->m_Data;
    ASSERT_TRUE(m.HasResults());
    ASSERT_EQ(m.m_Count, 3);
    ASSERT_NE(m.m_pRight, nullptr);
    EXPECT_EQ(m.m_bOverload, 0);
    EXPECT_EQ(m.m_bTooLow, 0);
    EXPECT_EQ(view->m_bDataChanged, 1);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
    EXPECT_EQ(view->LevelMeterValue(0), -999);
    EXPECT_NEAR(m.m_SyncTime, 1.0 + kDelay / double(kRate), 4096.0 / kRate);
    for (int i = 0; i < 3; ++i) {
        const int k = 1 + 3 * i;
        EXPECT_EQ(m.m_pLeft[i].Frequency, float(k * 1171.875)) << k;
        EXPECT_NEAR(m.m_pLeft[i].Value, kLeft, 0.02 * kLeft) << k;
        EXPECT_NEAR(m.m_pRight[i].Value, kRight, 0.02 * kRight) << k;
    }
    EXPECT_STREQ(view->StatusMessage(), nullptr);

    // What the device played is the signal, byte for byte.
    PlayToEnd();
    frame->DeleteSoundPorts();  // the device writes its file as it closes
    const std::string playedText = Python(
        "import wave, sys\n"
        "w = wave.open(sys.argv[1], 'rb')\n"
        "assert (w.getnchannels(), w.getsampwidth(), w.getframerate()) == (2, 3, 48000)\n"
        "open(sys.argv[2], 'wb').write(w.readframes(w.getnframes()))\n",
        played);
    ASSERT_GE(playedText.size(), signal.size());
    EXPECT_EQ(std::memcmp(playedText.data(), signal.data(), signal.size()), 0);

    // The saved file, as Python's struct reads it.
    const std::string path = dir.File("run.thd");
    ASSERT_TRUE(view->SaveFile(path.c_str()));
    EXPECT_EQ(view->m_bDataChanged, 0);
    std::istringstream fields(
        Python("import struct, sys\n"
               "d = open(sys.argv[1], 'rb').read()\n"
               "open(sys.argv[2], 'w').write(' '.join('%.9g' % v for v in struct.unpack_from('<iii4f12f', d, 0)))\n",
               path));
    double v[19];
    for (double& x : v) fields >> x;
    EXPECT_EQ(v[0], 5200);
    EXPECT_EQ(v[1], 3);
    EXPECT_EQ(v[2], 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(float(v[7 + 2 * i]), m.m_pLeft[i].Frequency);
        EXPECT_EQ(float(v[8 + 2 * i]), m.m_pLeft[i].Value);
        EXPECT_EQ(float(v[14 + 2 * i]), m.m_pRight[i].Value);
    }
}

TEST_F(ThdFreqAlsaRunTest, ClosingTheWindowStopsAndClosesThePortsThatStillUseItsBuffers) {
    WriteLoops();
    Run();
    ASSERT_TRUE(view->m_Data.HasResults());
    TSoundOutput* output = RecordsOf(*frame).m_SoundPorts.Output();
    TSoundInput* input = RecordsOf(*frame).m_SoundPorts.Input();
    ASSERT_NE(output, nullptr);
    ASSERT_NE(input, nullptr);
    // The output still has the signal as its source: the window stops and closes it as it goes.
    view->m_bDataChanged = 0;
    frame->OnThdNVsFrequency();
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pThdFreq, nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_SoundPorts.Output(), output);
    EXPECT_FALSE(output->GetWaveAudioOutput()->IsOpen());
    EXPECT_FALSE(input->GetWaveAudioInput()->IsOpen());
    for (int k = 0; k < 50; ++k) platform::PumpHandOvers();  // nothing reaches the freed buffers
}

TEST_F(ThdFreqAlsaRunTest, AMissingCaptureFileIsToldAndTheRunEndsWithNothing) {
    fs::remove(testing_support::TestAlsaCaptureFile());
    view->OnStart();
    ASSERT_FALSE(boxes.Texts().empty());
    EXPECT_EQ(boxes.Texts().back(), "Failure opening sound card for input");
    EXPECT_FALSE(view->IsMeasuring());
    EXPECT_FALSE(view->IsInputBlocked());
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
    EXPECT_EQ(view->m_Data.m_pRecording, nullptr);
    EXPECT_EQ(view->m_Data.m_pSignal, nullptr);
    EXPECT_STREQ(view->StatusMessage(), TTHDFreq::kNoData);
}

TEST_F(ThdFreqAlsaRunTest, AClientStartsANewSweepOverUnsavedResultsWithoutAQuestion) {
    WriteLoops();
    g_LiveAutomationObjects = 0;
    quorvia_kv::IQuorvia_KV* axn = nullptr;
    TQuorviaAxnClass::s_pMainFrame = frame.get();
    ASSERT_EQ(CreateAutomationObject(&axn), quorvia_kv::S_OK);
    struct Released {
        quorvia_kv::IQuorvia_KV* object;
        ~Released() { object->Release(); }
    } released{axn};
    view->m_bDataChanged = 1;  // results no one saved
    Run([&] {
        EXPECT_EQ(axn->StartTHDvsFreq(), quorvia_kv::S_OK);
        EXPECT_TRUE(view->IsMeasuring());
    });
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
    ASSERT_TRUE(view->m_Data.HasResults());
    const std::string saved = dir.File("sweep.thd");
    EXPECT_EQ(axn->SaveTHDvsFreq(saved.c_str()), quorvia_kv::S_OK);
    EXPECT_TRUE(fs::exists(saved));
}

}  // namespace
