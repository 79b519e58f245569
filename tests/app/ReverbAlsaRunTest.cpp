// The live RT-60 run on the test ALSA devices: what the window plays lands in the playback
// device's WAV file, and the capture device plays back a room made of feedback combs (support's
// CombRoom) applied to that same stimulus, 1000 frames late. The room's T60 is what the run
// must read. Eight combs give a third-octave band only a few modes, whose beating makes each
// band's own decay ragged (scipy's T20 of the room's bands strays as far): the wideband is held
// to three slices and 2 %, the bands from 100 Hz to 10 kHz to 30 %, their mean to 5 %.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/RealPortRunFixture.h"
#include "audio/AlsaDeviceNumbers.h"
#include "audio/PinkNoiseRecording.h"
#include "audio/TMMESoundOutput.h"
#include "audio/TSoundOutput.h"
#include "platform/core/BufferHandOver.h"
#include "support/CombRoom.h"
#include "support/FrameRecordsAccess.h"
#include "support/RunProgram.h"
#include "support/TestAlsaDevices.h"
#include "utilities/ReverbMeasurement.h"
#include "utilities/TReverb.h"
#include "wavedata/TWaveData.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kRate = 48000;
constexpr size_t kRoomDelay = 1000;
constexpr float kMaxDecay = 3.0f;

class ReverbAlsaRunTest : public RealPortRunFixture {
protected:
    void SetUp() override {
        played = testing_support::UseTestAlsaDevices();
        RealPortRunFixture::SetUp();
        fs::remove(played);
        MakeFrame(kDriverWaveAudio, alsa_test::DeviceNumber(platform::PcmDirection::Capture, "virt_in"));
        RecordsOf(*frame).m_Device.OutputDeviceIndex =
            alsa_test::DeviceNumber(platform::PcmDirection::Playback, "virt_out");
        // 24 bits: the decay is read far below the noise's level.
        RecordsOf(*frame).m_FftSettings.Format.Set(kRate, 1, 3, false);
        ReverbSettings& s = RecordsOf(*frame).m_ReverbSettings;
        s.MaxDecayTime = kMaxDecay;
        s.PromptToSave = 0;
        frame->OnReverberationTime();
        view = RecordsOf(*frame).m_Utilities.m_pReverb;
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override {
        if (frame && RecordsOf(*frame).m_Utilities.m_pReverb) frame->OnReverberationTime();
        RealPortRunFixture::TearDown();
    }

    // The stimulus the window plays, made here by the same code.
    void MakeStimulus() {
        ReverbMeasurement m;
        m.m_InputFormat.Set(kRate, 1, 3, false);
        m.m_OutputFormat.Set(kRate, 1, 3, false);
        m.m_MaxDecayTime = kMaxDecay;
        m.ComputeTiming();
        const auto clip = PinkNoiseRecording::Load();
        ASSERT_TRUE(clip);
        ASSERT_TRUE(m.BuildStimulus(clip->Bytes() + PinkNoiseRecording::kHeaderBytes,
                                    clip->Size() - PinkNoiseRecording::kHeaderBytes));
        const TWaveData& signal = *m.m_pStimulus;
        stimulus.assign(signal.m_pData, signal.m_pData + size_t(signal.m_FrameCapacity) * 3);
        frames = signal.m_FrameCapacity;
    }
    double StimulusSample(size_t i) const {
        const int32_t v = int32_t(uint32_t(stimulus[3 * i]) << 8 | uint32_t(stimulus[3 * i + 1]) << 16 |
                                  uint32_t(stimulus[3 * i + 2]) << 24) >>
                          8;
        return v / 8388608.0;
    }
    // INPUT.raw: the room's answer to the stimulus, scaled to half of full scale at its peak,
    // and silence well past the recording's end.
    void WriteRoom(double t60) {
        std::vector<double> x(frames);
        for (size_t i = 0; i < x.size(); ++i) x[i] = StimulusSample(i);
        std::vector<double> y = testing_support::CombRoom::Apply(x, t60, kRate, 1.0, kRoomDelay);
        double peak = 0.0;
        for (double v : y) peak = std::max(peak, std::fabs(v));
        std::vector<uint8_t> raw((y.size() + kRate) * 3, 0);
        for (size_t i = 0; i < y.size(); ++i) {
            const auto v = uint32_t(int32_t(std::lround(0.5 * 8388607.0 * y[i] / peak)));
            for (int b = 0; b < 3; ++b) raw[3 * i + b] = uint8_t(v >> (8 * b));
        }
        std::ofstream out(testing_support::TestAlsaCaptureFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(raw.data()), std::streamsize(raw.size()));
    }
    // Runs the window's Start to its end: the device's buffers delivered, the poll fired every
    // 100 ms; a run that never ends fails within minutes.
    void Run() {
        view->OnStart();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while (view->IsMeasuring() && std::chrono::steady_clock::now() < deadline) {
            if (platform::PumpHandOvers() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            timers.Advance(100);
        }
        ASSERT_FALSE(view->IsMeasuring());
    }
    // Lets the output play the stimulus to its end.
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
    // The played WAV's bytes of frames as Python's wave module reads them.
    std::vector<uint8_t> ReadPlayed() {
        const std::string raw = dir.File("played.raw");
        const std::string script =
            "import wave, sys\n"
            "w = wave.open(sys.argv[1], 'rb')\n"
            "assert (w.getnchannels(), w.getsampwidth(), w.getframerate()) == (1, 3, 48000)\n"
            "open(sys.argv[2], 'wb').write(w.readframes(w.getnframes()))\n";
        EXPECT_EQ(testing_support::RunProgram({QUORVEX_PYTHON3, "-c", script, played, raw}), 0);
        std::ifstream in(raw, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::string played;
    TReverb* view = nullptr;
    std::vector<uint8_t> stimulus;  // 24-bit frames
    size_t frames = 0;
};

TEST_F(ReverbAlsaRunTest, TheRoomsDecayIsReadInEveryBandAndTheStimulusIsPlayedWhole) {
    MakeStimulus();
    const ReverbMeasurement& m = view->m_Data;
    // In this room the sync scan finds the tone's echoes some 0.3 s late (within the half second
    // it accepts), so the analysis begins that much after the noise's end. At T60 0.5 s the offset
    // would move the start another 60 dB down, into the capture's DC filter's slow residue.
    struct Row {
        double t60;
        int offset;
    };
    for (const Row& r : {Row{0.5, 0}, Row{1.0, 300}, Row{2.0, 300}}) {
        const double t60 = r.t60;
        SCOPED_TRACE(t60);
        boxes.Clear();
        WriteRoom(t60);
        Run();
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
        ASSERT_EQ(view->m_ViewMode, 1);
        EXPECT_EQ(view->m_bDataChanged, 1);
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
        EXPECT_EQ(view->LevelMeterValue(), -999);
        // The room answers the tone late and long: the sync lies within its half second.
        EXPECT_LE(std::fabs(m.m_SyncTime - 0.8f), 0.5f);
        // Past the lead of the analysis and the noise's last block, the decay alone counts.
        view->SetStartOffset(r.offset);
        const int wide = m.m_BandCount - 1;
        EXPECT_NEAR(m.m_Results[wide].RT[5], t60, 3 * m.m_SliceInterval + 0.02 * t60);
        int bands = 0;
        double sum = 0.0;
        for (int i = 0; i < wide; ++i) {
            const float f = m.m_Slices[0].Frequency[i];
            if (f < 100.0f || f > 10000.0f) continue;
            SCOPED_TRACE(f);
            EXPECT_NEAR(m.m_Results[i].RT[5], t60, 0.3 * t60);
            sum += m.m_Results[i].RT[5];
            ++bands;
        }
        EXPECT_EQ(bands, 21);  // 100 Hz … 10 kHz
        EXPECT_NEAR(sum / bands, t60, 0.05 * t60);

        PlayToEnd();
        frame->DeleteSoundPorts();  // the device writes its file as it closes
        const std::vector<uint8_t> bytes = ReadPlayed();
        ASSERT_GE(bytes.size(), stimulus.size());
        EXPECT_EQ(std::memcmp(bytes.data(), stimulus.data(), stimulus.size()), 0);
        fs::remove(played);
    }
}

TEST_F(ReverbAlsaRunTest, ClosingTheWindowStopsAndClosesThePortsThatStillUseItsBuffers) {
    MakeStimulus();
    WriteRoom(1.0);
    Run();
    ASSERT_EQ(view->m_ViewMode, 1);
    TSoundOutput* output = RecordsOf(*frame).m_SoundPorts.Output();
    TSoundInput* input = RecordsOf(*frame).m_SoundPorts.Input();
    ASSERT_NE(output, nullptr);
    ASSERT_NE(input, nullptr);
    // The window goes with its stimulus and recording: the ports stop first and stay, closed.
    frame->OnReverberationTime();
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pReverb, nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_SoundPorts.Output(), output);
    EXPECT_EQ(RecordsOf(*frame).m_SoundPorts.Input(), input);
    EXPECT_FALSE(output->GetWaveAudioOutput()->IsOpen());
    EXPECT_FALSE(input->GetWaveAudioInput()->IsOpen());
    EXPECT_EQ(input->GetRecordingTarget().GetFile(), nullptr);
    // What arrives after does not reach the freed buffers (ASan would tell).
    for (int k = 0; k < 50; ++k) platform::PumpHandOvers();
    // The next run takes the ports again.
    frame->OnReverberationTime();
    view = RecordsOf(*frame).m_Utilities.m_pReverb;
    WriteRoom(1.0);
    Run();
    EXPECT_EQ(view->m_ViewMode, 1);
}

TEST_F(ReverbAlsaRunTest, EscThatTheProgressPollSeesEndsTheRunAsEscAtTheWindowDoes) {
    MakeStimulus();
    WriteRoom(1.0);
    view->OnStart();
    ASSERT_TRUE(view->IsMeasuring());
    EXPECT_TRUE(view->IsInputBlocked());
    // The user presses Esc while the poll's progress report holds the program's input.
    QWidget anywhere;
    QCoreApplication::postEvent(&anywhere, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    timers.Advance(100);
    EXPECT_FALSE(view->IsMeasuring());
    EXPECT_FALSE(view->IsInputBlocked());
    EXPECT_EQ(view->m_ViewMode, 0);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
    EXPECT_EQ(view->m_Data.m_pRecording, nullptr);
    EXPECT_FALSE(RecordsOf(*frame).m_SoundPorts.Input()->GetWaveAudioInput()->IsOpen());
    EXPECT_FALSE(RecordsOf(*frame).m_SoundPorts.Output()->GetWaveAudioOutput()->IsOpen());
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
}

TEST_F(ReverbAlsaRunTest, ARateOutsideTheRunsRangeAndAMissingDeviceAreToldAndNothingRuns) {
    RecordsOf(*frame).m_FftSettings.Format.Set(8000, 1, 2, false);
    view->OnStart();
    EXPECT_EQ(boxes.Texts(),
              std::vector<std::string>{"The Input Sampling rate must be between 20,000 Hz and 100,000 Hz.  "
                                       "Please check the Input Device settings."});
    EXPECT_FALSE(view->IsMeasuring());
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);

    // The file device cannot open without the file it captures from.
    boxes.Clear();
    RecordsOf(*frame).m_FftSettings.Format.Set(kRate, 1, 3, false);
    fs::remove(testing_support::TestAlsaCaptureFile());
    view->OnStart();
    ASSERT_FALSE(boxes.Texts().empty());
    EXPECT_EQ(boxes.Texts().back(), "Failure opening sound card for input");
    EXPECT_FALSE(view->IsMeasuring());
    EXPECT_EQ(view->m_ViewMode, 0);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
    EXPECT_EQ(view->m_Data.m_pRecording, nullptr);
    EXPECT_EQ(view->m_Data.m_pStimulus, nullptr);
}

}  // namespace
