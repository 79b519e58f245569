// The signal generator on the test ALSA devices: what it plays lands in the playback device's
// WAV file, read back here with Python's wave module. Looping and one-shot signals, every
// waveform, and the module's output for the level dialog.
#include <gtest/gtest.h>
#include <QComboBox>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/PlayBuffers.h"
#include "app/RealPortRunFixture.h"
#include "app/ScriptedDialogs.h"
#include "audio/AlsaDeviceNumbers.h"
#include "audio/CSigGen.h"
#include "audio/GeneratorCodes.h"
#include "audio/TMMESoundOutput.h"
#include "audio/TSoundOutput.h"
#include "platform/core/BufferHandOver.h"
#include "platform/core/FixedText.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/TimerService.h"
#include "support/FrameRecordsAccess.h"
#include "support/RunProgram.h"
#include "support/TestAlsaDevices.h"
#include "wavedata/TWaveData.h"
#include "wavedata/WaveFileLayout.h"

namespace fs = std::filesystem;

namespace {

using testing_support::ScriptedDialogs;

// Runs the signal generator against real ALSA output and judges it by the bytes the device wrote.
// A test builds a frame on a chosen device, opens the generator, starts it, and drives playback
// from its own thread by taking back finished buffers. The WAV file can be read once the device
// has closed, after Stop or after the one-shot timer has ended the run. A Python child process
// turns it into this plain record, which is compared frame by frame with the generator's own
// signal in memory. Settings are written before the signal is built, or the comparison would be
// with another signal.
struct Played {
    int channels = 0, width = 0, rate = 0;
    std::vector<uint8_t> frames;
};

class GeneratorAlsaOutputTest : public RealPortRunFixture {
protected:
    void SetUp() override {
        played = testing_support::UseTestAlsaDevices();
        RealPortRunFixture::SetUp();
        // The path stays the same between runs, so a file left by an earlier test would otherwise
        // be read as this test's output.
        fs::remove(played);
    }

    // The frame, its output on `device`.
    void MakeGeneratorFrame(const char* device, unsigned channels = 1) {
        MakeFrame(kDriverWaveAudio, 0);
        RecordsOf(*frame).m_FftSettings.Format.Set(48000, channels, 2, false);
        // The index is looked up by device name, so the test does not depend on the order in which
        // ALSA lists its devices.
        RecordsOf(*frame).m_Device.OutputDeviceIndex =
            alsa_test::DeviceNumber(platform::PcmDirection::Playback, device);
    }
    // The generator opened, its first build taken.
    CSigGen* Open() {
        frame->OnSignalGenerator();
        CSigGen* generator = RecordsOf(*frame).m_Utilities.m_pSigGen;
        // Waiting here gives the caller a finished signal, so its length can be checked before
        // Start. A null generator is passed on for the test to assert.
        if (generator != nullptr) generator->WaitForBuild();
        return generator;
    }
    CSigGen* OpenGenerator(const char* device, unsigned channels = 1) {
        MakeGeneratorFrame(device, channels);
        return Open();
    }
    static void Play(int buffers) { PlayBuffers(buffers); }
    // Lets the device play a one-shot signal to its end: every buffer back, playback over.
    static void PlayToEnd(const CSigGen& generator) {
        // The port exists while the generator runs, so this must be called between Start and the
        // end of the run. A fatal assertion here leaves this helper, not the test that called it.
        const TSoundOutput* port = generator.GetOutputPort();
        ASSERT_NE(port, nullptr);
        const auto* device = dynamic_cast<const TMMESoundOutput*>(port->GetWaveAudioOutput());
        ASSERT_NE(device, nullptr);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Finished buffers come back through hand-overs that this thread has to pump; sleeping
        // without pumping would stall the playback. The thread sleeps when nothing was waiting,
        // and the deadline turns a hang into a failure after 60 seconds.
        while (device->IsPlaybackRunning() && std::chrono::steady_clock::now() < deadline) {
            if (platform::PumpHandOvers() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The loop also ends at the deadline, so this tells a finished playback from a timeout.
        ASSERT_FALSE(device->IsPlaybackRunning());
    }
    // The device's WAV file as Python's wave module reads it (complete once the device closed).
    Played ReadPlayed() {
        // The sample bytes go through a file of their own, while the three format numbers are the
        // script's printed output, caught in params.txt.
        const std::string raw = dir.File("played.raw"), params = dir.File("params.txt");
        const std::string script =
            "import wave, sys\n"
            "w = wave.open(sys.argv[1], 'rb')\n"
            "open(sys.argv[2], 'wb').write(w.readframes(w.getnframes()))\n"
            "print(w.getnchannels(), w.getsampwidth(), w.getframerate())\n";
        Played p;
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. If the script fails to print, the format fields stay 0 and the format
        // checks in ExpectSignalFrames fail.
        EXPECT_EQ(testing_support::RunProgram({QUORVEX_PYTHON3, "-c", script, played, raw}, params), 0);
        std::ifstream(params) >> p.channels >> p.width >> p.rate;
        std::ifstream in(raw, std::ios::binary);
        // Stream buffer iterators take the bytes as they are; formatted extraction would skip
        // those that look like white space.
        p.frames.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return p;
    }
    // Every played frame is the signal's frame at the same place, the signal repeated (or, for
    // a one-shot signal, followed by silence to the end of its last buffer).
    static void ExpectSignalFrames(const Played& p, const TWaveData& signal, bool loop) {
        const TWaveFormat f = signal.GetFormat();
        ASSERT_EQ(p.channels, int(f.NumChannels));
        ASSERT_EQ(p.width, int(f.BytesPerSample));
        ASSERT_EQ(p.rate, int(f.SamplingRate));
        const size_t frameBytes = size_t(f.NumChannels) * f.BytesPerSample;
        const size_t length = signal.GetLength();
        // An empty signal would make the modulo below divide by zero.
        ASSERT_GT(length, 0u);
        ASSERT_EQ(p.frames.size() % frameBytes, 0u);
        const size_t frames = p.frames.size() / frameBytes;
        if (!loop) {
            // A one-shot signal must have been played whole; without this a file cut short would
            // pass, since the loop looks at the frames that are there.
            ASSERT_GE(frames, length);
        }
        for (size_t k = 0; k < frames; ++k) {
            const uint8_t* got = &p.frames[k * frameBytes];
            if (loop || k < length) {
                // With a signal of 480000 frames, played frame 480005 is compared with signal
                // frame 5. For a one-shot signal k is below the length here and the modulo changes
                // nothing.
                ASSERT_EQ(std::memcmp(got, signal.m_pData + (k % length) * frameBytes, frameBytes), 0) << "frame " << k;
            } else {
                for (size_t b = 0; b < frameBytes; ++b) {
                    ASSERT_EQ(got[b], f.BytesPerSample == 1 ? 127 : 0) << "frame " << k;
                }
            }
        }
    }

    std::string played;
    ScriptedDialogs dialogs;
};

TEST_F(GeneratorAlsaOutputTest, TheToneLoopsFrameForFrameThroughTheDevice) {
    CSigGen* generator = OpenGenerator("virt_out");
    ASSERT_NE(generator, nullptr);
    const uint32_t length = generator->GetSignalLength();
    // The tone is 10 s long at 48000 Hz.
    ASSERT_EQ(length, 480000u);
    generator->Start();
    ASSERT_TRUE(generator->IsRunning());
    // A looping signal has no end of its own, so no timer may be set to stop it.
    EXPECT_FALSE(generator->Timers().IsTimerSet(CSigGen::kOneShotTimer));
    Play(70);  // more than the whole signal: it starts again from its first frame
    generator->Stop();
    // Stop gives up the port, and the WAV file is read after that.
    EXPECT_EQ(generator->GetOutputPort(), nullptr);
    const Played p = ReadPlayed();
    // Mono 16-bit frames are 2 bytes, so this asks for more than 484800 frames: one full pass and
    // at least 0.1 s of the second, enough to cover the seam.
    EXPECT_GT(p.frames.size() / 2, size_t(length) + 4800);
    ExpectSignalFrames(p, *generator->GetSignal(), true);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(GeneratorAlsaOutputTest, ASingleSweepPlaysOnceAndTimer302RestoresTheIdleLayout) {
    MakeGeneratorFrame("virt_out");
    // The sweep is chosen before Open, so the first build already makes it.
    RecordsOf(*frame).m_GeneratorSettings.Left.SigType = kWaveFreqSweep;
    RecordsOf(*frame).m_GeneratorSettings.Left.FreqSweep.SingleSweepFlag = 1;  // 10000 ms, once
    CSigGen* generator = Open();
    ASSERT_NE(generator, nullptr);
    ASSERT_EQ(generator->GetSignalLength(), 480000u);
    // Taken before Start, as the expected firing time is counted from here on the fixture's own
    // clock, which moves by Advance.
    const long long started = timers.Now();
    generator->Start();
    ASSERT_TRUE(generator->IsRunning());
    ASSERT_TRUE(generator->Timers().IsTimerSet(CSigGen::kOneShotTimer));
    // The device plays the sweep to its end (unpaced, long before the timer is due).
    PlayToEnd(*generator);
    // The timer is due 100 ms after the 10000 ms sweep, at 10100: one millisecond earlier the
    // generator still runs, and the next one stops it.
    timers.Advance(10099);
    EXPECT_TRUE(generator->IsRunning());
    timers.Advance(1);
    EXPECT_FALSE(generator->IsRunning());
    EXPECT_EQ(timers.Fired().back(), (std::pair<int, long long>{CSigGen::kOneShotTimer, started + 10100}));
    EXPECT_TRUE(generator->Control(CSigGen::IDC_RUN)->isVisibleTo(generator));
    EXPECT_EQ(generator->frameGeometry().size(), QSize(232, 136));
    ExpectSignalFrames(ReadPlayed(), *generator->GetSignal(), false);
}

TEST_F(GeneratorAlsaOutputTest, EveryWaveformPlaysItsSignal) {
    CSigGen* generator = OpenGenerator("virt_out", 2);
    ASSERT_NE(generator, nullptr);
    // A user wave of 0.1 s for the user-defined waveform.
    const std::string user = dir.File("user.wav");
    {
        std::vector<int16_t> samples(2 * 4800);
        // Values run from -10000 to 9999, so they fit 16 bits. Neighbouring samples differ by 37
        // until the ramp wraps, which makes a shifted or swapped channel show up.
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t((i * 37) % 20000 - 10000);
        const std::vector<uint8_t> image = wavefile::BuildWaveImage(TWaveFormat(48000, 2, 2), samples.data(), 4800);
        std::ofstream(user, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    }
    // Both channels get the file because the user-defined waveform comes up on the left in one
    // pass and on the right in another.
    for (GeneratorChannelSettings* c :
         {&RecordsOf(*frame).m_GeneratorSettings.Left, &RecordsOf(*frame).m_GeneratorSettings.Right})
        SetFixedText(c->UserDefined.WaveFileName, user);
    for (int code = 0; code <= kLastWaveformType; ++code) {
        SCOPED_TRACE(WaveformName(code));
        ASSERT_TRUE(generator->SetWaveformType(0, code));
        // The right channel plays the waveform before the left one's, with code 0 paired with the
        // last. Each code is thus heard once on either side, and the two channels differ.
        ASSERT_TRUE(generator->SetWaveformType(1, code == 0 ? kLastWaveformType : code - 1));
        // A run that wrote nothing must not pass on the file of the waveform before.
        fs::remove(played);
        generator->Start();
        ASSERT_TRUE(generator->IsRunning());
        // The DTMF string plays once; everything else loops.
        const bool loop = code != kWaveDtmf;
        if (loop) {
            Play(6);
        } else {
            PlayToEnd(*generator);
        }
        generator->Stop();
        const Played p = ReadPlayed();
        EXPECT_GE(p.frames.size(), 5u * 8192 * 4);
        ExpectSignalFrames(p, *generator->GetSignal(), loop);
        // Only digital zero leaves the left channel silent.
        bool sounds = false;
        // A stereo 16-bit frame is 4 bytes with the left sample in the first two. The right
        // channel is left out, as it may sound while the left is digital zero.
        for (size_t at = 0; at + 4 <= p.frames.size() && !sounds; at += 4) sounds = p.frames[at] || p.frames[at + 1];
        EXPECT_EQ(sounds, code != kWaveDigitalZero);
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(GeneratorAlsaOutputTest, TheModuleAsOutputOpensTheLevelDialogInDbv) {
    CSigGen* generator = OpenGenerator("module");
    ASSERT_NE(generator, nullptr);
    int height = 0;
    // The answer is queued before OnLevel, which runs the dialog modally and returns after it has
    // closed.
    dialogs.Queue([&](QDialog& d) {
        height = d.height();
        EXPECT_EQ(platform::GetDropListSelection(d, 2224), kUnitsDbvRms);
        EXPECT_EQ(platform::GetControlText(d, 2222), "-6.000000");
        return ScriptedDialogs::Press(1)(d);
    });
    generator->OnLevel();
    EXPECT_EQ(height, 464 - 208);
    EXPECT_EQ(RecordsOf(*frame).m_GeneratorSettings.OutputUnits, kUnitsDbvRms);
    EXPECT_EQ(RecordsOf(*frame).m_GeneratorSettings.FSOption, 0);
    EXPECT_EQ(RecordsOf(*frame).m_GeneratorSettings.FSVoltage, 1.0f);
}

// A client's tone command while the generator plays at 0 dB output: numpy finds the tone asked in
// the right channel of what the device played.
TEST_F(GeneratorAlsaOutputTest, ToneCommandPlaysTheToneAskedOnTheChannelNamed) {
    MakeGeneratorFrame("virt_out", 2);
    RecordsOf(*frame).m_GeneratorSettings.OutputLevel = RecordsOf(*frame).m_GeneratorSettings.OutputLevelR = 0.0f;
    CSigGen* generator = Open();
    ASSERT_NE(generator, nullptr);
    // The command comes before Start, so the signal played already holds the new tone.
    ASSERT_EQ(frame->OnDdeExecute("[Set Generator Tone right 2000 -6]"), 0x8000u);
    fs::remove(played);
    generator->Start();
    ASSERT_TRUE(generator->IsRunning());
    // The script below needs at least 48000 frames, or the window and the samples would differ in
    // length.
    Play(20);
    generator->Stop();
    const std::string result = dir.File("tone.txt");
    // Column 1 is the right channel, scaled to full scale 1.0. With 48000 points at 48000 Hz a bin
    // is 1 Hz wide, so 2000 Hz falls on bin 2000. Dividing by the window's sum and doubling makes
    // the peak read as the sine's amplitude.
    const std::string script =
        "import wave, sys, numpy as np\n"
        "w = wave.open(sys.argv[1], 'rb')\n"
        "x = np.frombuffer(w.readframes(w.getnframes()), dtype='<i2').reshape(-1, 2)[:, 1] / 32768.0\n"
        "n = 48000\n"
        "x = x[:n] * np.hanning(n)\n"
        "s = np.abs(np.fft.rfft(x)) * 2 / np.sum(np.hanning(n))\n"
        "k = int(np.argmax(s))\n"
        "print(k * w.getframerate() / n, s[k])\n";
    ASSERT_EQ(testing_support::RunProgram({QUORVEX_PYTHON3, "-c", script, played}, result), 0);
    double peakHz = 0, amplitude = 0;
    std::ifstream(result) >> peakHz >> amplitude;
    EXPECT_NEAR(peakHz, 2000.0, 1.0);
    // -6 dB is 10^(-6/20), about 0.501 of full scale, which holds because the output level was set
    // to 0 dB.
    EXPECT_NEAR(amplitude, 0.501, 0.005);
}

}  // namespace
