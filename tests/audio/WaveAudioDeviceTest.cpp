// The wave-audio ports on real ALSA devices: the test .asoundrc's file devices, which capture
// the raw file INPUT.raw and play into PLAYED.wav, as fast as they are driven (the tests count
// frames, never time). sox, a reader no one here wrote, measures what was played.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "analysis/TSmoothing.h"
#include "analysis/TSpectralData.h"
#include "audio/AlsaDeviceNumbers.h"
#include "audio/CaptureFilters.h"
#include "audio/TMMESoundInput.h"
#include "audio/TMMESoundOutput.h"
#include "audio/TSoundInput.h"
#include "audio/TSoundOutput.h"
#include "support/RunProgram.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestAlsaDevices.h"
#include "support/TestTempDir.h"
#include "wavedata/SampleForm.h"
#include "wavedata/TWaveFile.h"

namespace {

using alsa_test::DeviceNumber;
using platform::PcmDirection;

constexpr double kPi = 3.14159265358979323846;

// `frames` frames of a stereo sine of `frequency` Hz at half of full scale, inverted on the
// right, in `format`'s sample form.
std::vector<uint8_t> SineFrames(uint32_t frames, double frequency, const TWaveFormat& format) {
    // Frames are interleaved, left then right, so frame k starts at byte 2 * width * k.
    const size_t width = format.BytesPerSample;
    std::vector<uint8_t> bytes(size_t(frames) * 2 * width);
    const double amplitude = 0.5 * format.GetHalfRange();
    for (uint32_t k = 0; k < frames; ++k) {
        // Rounded to a whole step before encoding, so the right channel is the exact mirror of the
        // left around ZeroLevel.
        const double v = std::round(amplitude * std::sin(2.0 * kPi * frequency * k / format.SamplingRate));
        EncodeSampleClipped(&bytes[2 * width * k], format, format.ZeroLevel + v);
        EncodeSampleClipped(&bytes[2 * width * k + width], format, format.ZeroLevel - v);
    }
    return bytes;
}

// The reference of the capture path written out plainly: offsets in 24-bit steps (shifted for
// 16-bit samples), then y = x - x1 + 0.9999 y1 per channel, truncated, clipped.
std::vector<double> Conditioned(const std::vector<uint8_t>& raw, uint32_t frames, const TWaveFormat& format,
                                DcBlockState state, bool module, int32_t left, int32_t right) {
    // The state is taken by value: the caller passes the filter memory from before the capture,
    // and this copy then advances frame by frame.
    const size_t width = format.BytesPerSample;
    const double lo = width == 2 ? -32768.0 : -8388608.0, hi = width == 2 ? 32767.0 : 8388607.0;
    // Division by 256 rounded down, as an arithmetic shift by 8 does. C++ division rounds toward
    // zero, so a negative remainder takes one more off: -12900 / 256 is -50 with remainder -100,
    // giving -51.
    const int32_t offsets[2] = {width == 2 ? left / 256 - (left % 256 < 0 ? 1 : 0) : left,
                                width == 2 ? right / 256 - (right % 256 < 0 ? 1 : 0) : right};
    std::vector<double> out;
    for (uint32_t k = 0; k < frames; ++k) {
        for (int c = 0; c < 2; ++c) {
            double x = DecodeSample(&raw[(2 * k + c) * width], format);
            // Offsets apply to the module alone, and the result is clipped before it enters the
            // filter.
            if (module) x = std::clamp(x - offsets[c], lo, hi);
            // With a zero state, a constant input of 1000 gives y = 1000, then 999.9, and goes on
            // decaying toward 0, which is how a constant level is removed.
            const double y = x - state.x1[c] + 0.9999 * state.y1[c];
            state.x1[c] = x;
            // The feedback keeps the full y. Only the output is truncated and clipped, so 999.9 is
            // stored as 999 while 999.9 goes into the next step.
            state.y1[c] = y;
            out.push_back(std::clamp(std::trunc(y), lo, hi));
        }
    }
    return out;
}

// The averaged flat-top spectrum of blocks of 8192 frames of `samples` from `first` on.
class FlatTopSpectrum {
public:
    FlatTopSpectrum(const std::vector<float>& samples, const TWaveFormat& format, size_t first)
        : m_Data(Settings(format), Scaling(), 0, false) {
        TSmoothing window(8192, kWindowFlattop, 2);
        // Only whole blocks count; a shorter tail is left out. The 196608 recorded samples read
        // from 48000 on give 18 blocks.
        for (size_t start = first; start + 8192 <= samples.size(); start += 8192) {
            std::copy(samples.begin() + std::ptrdiff_t(start), samples.begin() + std::ptrdiff_t(start + 8192),
                      m_Data.m_pWork);
            // The window is applied in place to the work buffer, so it has to come after the copy
            // and before the transform.
            window.Apply(m_Data.m_pWork);
            m_Data.ComputeSpectrum();
            m_Data.Average(false);
        }
    }
    // The result is a bin's frequency, so it is no finer than one bin: 48000 / 8192 = 5.86 Hz.
    float PeakFrequency() const { return m_Data.BinToFrequency(m_Data.GetPeakBin()); }
    float PeakDb() const { return m_Data.GetValue(m_Data.GetPeakBin(), false); }

private:
    // Static because it runs in the constructor's initializer list, before m_Data exists. One
    // channel is set, as the samples passed in are a single channel.
    static FftSettings Settings(const TWaveFormat& format) {
        FftSettings fft;
        fft.Format.Set(format.SamplingRate, 1, format.BytesPerSample, false);
        fft.FFTsize = 8192;
        fft.SmoothingWindow = fft.SmoothingWindowR = kWindowFlattop;
        // Far more than the 18 blocks that the capture test feeds in.
        fft.AverageBlocks = 100000;
        return fft;
    }
    static ScalingSettings Scaling() {
        ScalingSettings s;
        s.AmpScaleType = 1;
        return s;
    }
    TSpectralData m_Data;
};

// Truncates, so a shorter file leaves no tail of a longer one from an earlier case.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// GoogleTest builds a new fixture for each test, so every test selects the test devices afresh and
// starts with an empty record of message boxes.
class WaveAudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { played = testing_support::UseTestAlsaDevices(); }
    std::string played;
    testing_support::ScriptedMessageBoxPresenter boxes;
};

TEST_F(WaveAudioDeviceTest, EveryCapturedFrameReachesTheRingAndTheRecordingFiltered) {
    struct Case {
        const char* pcm;
        unsigned bytes;
        int32_t left, right;  // the module's offsets
    };
    // In 16-bit form the offsets are in 24-bit steps and come down to 100 and -51; the odd -100 on
    // the right makes the rounding direction matter. In 24-bit form they apply as they are.
    const Case cases[] = {
        {"virt_in", 2, 0, 0},
        {"virt_in", 3, 0, 0},
        {"module", 2, 100 * 256, -50 * 256 - 100},
        {"module", 3, 1000, -2000},
    };
    constexpr uint32_t kRecorded = 24 * 8192;
    // The device is not paced: while the test pumps once, the capture may run up to a
    // hand-over queue of buffers ahead. The file holds more than it can read by then.
    constexpr uint32_t kFileFrames = kRecorded + 140 * 8192;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pcm << ", " << c.bytes << " bytes");
        const TWaveFormat format(48000, 2, c.bytes);
        const std::vector<uint8_t> raw = SineFrames(kFileFrames, 997.0, format);
        WriteFile(testing_support::TestAlsaCaptureFile(), raw);  // before the device opens
        testing_support::TestTempDir dir;
        // Exactly kRecorded frames long, so the recording fills up while the capture may still run
        // on into the ring.
        TWaveFile target(kRecorded, format, dir.Path().string());

        TSoundInput in(DeviceNumber(PcmDirection::Capture, c.pcm), kWaveAudioPort);
        // The reference applies offsets only when the port reports a DAQ device, so this is
        // settled before the comparison relies on it.
        ASSERT_EQ(in.IsDaqDevice(), std::string(c.pcm) == "module");
        in.SetInputOffsets(c.left, c.right);
        ASSERT_TRUE(in.Open(format));
        ASSERT_TRUE(in.PrepareBuffers(&target, 4096));
        // The reference must start from the same filter memory as the capture, so it is copied
        // before Start lets the capture change it.
        const DcBlockState before = WaveAudioDcBlockState();
        ASSERT_TRUE(in.Start());
        // Frames reach the ring as the hand-overs are pumped on this thread, so the loop has to
        // keep pumping or the count would never rise.
        const InputRingBuffer& ring = *in.GetRing();
        while (ring.GetFramesWritten() < kRecorded) platform::PumpHandOvers();
        in.Stop();
        // A dropped buffer would shift all later frames against the raw file, and the comparisons
        // below rely on equal positions.
        EXPECT_EQ(static_cast<TMMESoundInput*>(in.GetWaveAudioInput())->GetDroppedFrames(), 0u);

        // Read after Stop, since the capture may have gone beyond kRecorded by then.
        const uint64_t written = ring.GetFramesWritten();
        ASSERT_EQ(written % 8192, 0u);  // whole buffers only
        // The reference decodes this many frames from raw, so the count must not pass its end.
        ASSERT_LE(written, kFileFrames);
        const std::vector<double> expected =
            Conditioned(raw, uint32_t(written), format, before, in.IsDaqDevice(), c.left, c.right);
        // The recording holds the first frames, the ring the newest, each in order.
        ASSERT_EQ(target.GetLength(), kRecorded);
        std::vector<float> left;
        for (uint32_t k = 0; k < kRecorded; ++k) {
            for (int ch = 0; ch < 2; ++ch)
                ASSERT_EQ(target.ReadSample(k, ch, false), float(expected[2 * k + ch])) << "recorded frame " << k;
            left.push_back(target.ReadSample(k, 0, false));
        }
        const uint32_t size = ring.GetRingSize();
        // Absolute frame a lies in slot a % size. Once more than size frames have been written,
        // the older ones are overwritten, so the check starts at written - size.
        for (uint64_t a = written > size ? written - size : 0; a < written; ++a)
            for (int ch = 0; ch < 2; ++ch)
                ASSERT_EQ(ring.GetData()->ReadSample(uint32_t(a % size), ch, false), float(expected[2 * a + ch]))
                    << "frame " << a << " in the ring";
        // Skips the first second so that the filter's start-up response dies down: 0.9999^48000 is
        // about 0.008.
        const FlatTopSpectrum spectrum(left, format, 48000);
        // The tolerance is the width of one bin, as the peak can only be located to a bin.
        EXPECT_NEAR(spectrum.PeakFrequency(), 997.0f, 48000.0f / 8192);
        // Half of full scale is 20 log10(0.5) = -6.02 dB. The flat-top window keeps that reading
        // nearly right although 997 Hz falls between two bins.
        EXPECT_NEAR(spectrum.PeakDb(), -6.02f, 0.05f);
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(WaveAudioDeviceTest, DeletingAPortWhileItCapturesEndsItsThreadAndNothingReachesIt) {
    WriteFile(testing_support::TestAlsaCaptureFile(), SineFrames(40 * 8192, 997.0, TWaveFormat(48000, 2, 2)));
    // The port is deleted at a different point each time: round 0 waits for no frames, round 4 for
    // at least 98304, so both a just started and a busy capture are covered.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        auto in = std::make_unique<TSoundInput>(DeviceNumber(PcmDirection::Capture, "virt_in"), kWaveAudioPort);
        ASSERT_TRUE(in->Open(TWaveFormat(48000, 2, 2)));
        // No recording target, so only the ring receives frames.
        ASSERT_TRUE(in->PrepareBuffers(nullptr, 4096));
        ASSERT_TRUE(in->Start());
        while (in->GetRing()->GetFramesWritten() < uint64_t(round) * 3 * 8192) platform::PumpHandOvers();
        in.reset();  // its thread is filling buffers and handing them over
        // Zero means that nothing was left to deliver: a hand-over still queued for the deleted
        // port would be counted here.
        EXPECT_EQ(platform::PumpHandOvers(), 0);
    }
}

// The sample frames of a WAV file's "data" chunk, with its format.
struct WavFile {
    int channels = 0, rate = 0, bits = 0;
    std::vector<uint8_t> data;
};

WavFile ReadWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WavFile wav;
    // Chunks begin after the 12-byte RIFF header. Each has a four-byte id and a little-endian
    // size, then its body at at + 8.
    for (size_t at = 12; at + 8 <= b.size();) {
        // The top byte is widened to unsigned before the shift; as an int, a value of 128 or more
        // would run into the sign bit.
        const uint32_t size = b[at + 4] | (b[at + 5] << 8) | (b[at + 6] << 16) | (uint32_t(b[at + 7]) << 24);
        // The body starts with a two-byte format tag, so channels are at at + 10, the rate at at +
        // 12 and the bits per sample at at + 22. Three bytes of the rate suffice up to 16777215.
        if (std::memcmp(&b[at], "fmt ", 4) == 0) {
            wav.channels = b[at + 10] | (b[at + 11] << 8);
            wav.rate = b[at + 12] | (b[at + 13] << 8) | (b[at + 14] << 16);
            wav.bits = b[at + 22] | (b[at + 23] << 8);
        }
        if (std::memcmp(&b[at], "data", 4) == 0) {
            // A size that reaches past the end of the file is cut to the bytes that are there.
            wav.data.assign(b.begin() + std::ptrdiff_t(at + 8),
                            b.begin() + std::ptrdiff_t(std::min(b.size(), at + 8 + size)));
            // The walk ends at the data, so the format is filled in only if "fmt " comes earlier
            // in the file.
            break;
        }
        // Chunks are padded to an even length: a body of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return wav;
}

// The first number after `label` in a sox report.
double SoxFigure(const std::string& report, const std::string& label) {
    const size_t at = report.find(label);
    // NAN makes any EXPECT_NEAR fail, so a missing label cannot pass as a measured value.
    if (at == std::string::npos) return NAN;
    std::istringstream in(report.substr(at + label.size()));
    std::string word;
    while (in >> word) {
        char* end = nullptr;
        const double value = std::strtod(word.c_str(), &end);
        // Words that do not begin with a number, such as a unit, are skipped. In a row with
        // several columns the first figure is returned.
        if (end != word.c_str()) return value;
    }
    return NAN;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(WaveAudioDeviceTest, PlaysALoopedSourceInEveryWidthFrameForFrame) {
    // An empty path means that sox was not found, and the test then fails instead of being
    // skipped.
    ASSERT_STRNE(QUORVEX_SOX, "") << "sox is needed (scripts/setup.sh installs it)";
    // One period is 48000 / 1000 = 48 frames, so the wave runs on without a jump where the loop
    // returns to its start.
    constexpr uint32_t kSourceFrames = 4800;  // a hundred periods of 1000 Hz: shorter than a buffer
    for (unsigned bytes : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(testing::Message() << bytes << " bytes");
        const TWaveFormat format(48000, 2, bytes);
        const std::vector<uint8_t> frames = SineFrames(kSourceFrames, 1000.0, format);
        TWaveData source(kSourceFrames, format);
        std::memcpy(source.m_pData, frames.data(), frames.size());
        int delivered = 0;
        {
            // The inner scope destroys the port before PLAYED.wav is read.
            TSoundOutput out(DeviceNumber(PcmDirection::Playback, "virt_out"), kWaveAudioPort);
            ASSERT_TRUE(out.Open(format));
            ASSERT_TRUE(out.SetSource(&source, true, -1, -1));
            ASSERT_TRUE(out.Start());
            while (delivered < 30) delivered += platform::PumpHandOvers();
            out.Stop();  // PLAYED.wav is complete once the device is closed
        }
        const WavFile wav = ReadWav(played);
        EXPECT_EQ(wav.channels, 2);
        EXPECT_EQ(wav.rate, 48000);
        EXPECT_EQ(wav.bits, int(8 * bytes));
        const size_t frameBytes = 2 * bytes;
        // Each delivery stands for one buffer of 8192 frames. The file may hold more, since
        // buffers can be played before their hand-over is pumped.
        ASSERT_GE(wav.data.size(), size_t(delivered) * 8192 * frameBytes);
        ASSERT_EQ(wav.data.size() % frameBytes, 0u);
        // Frame k must equal source frame k % 4800, byte for byte, so a frame lost, repeated or
        // altered, even at the loop's seam, is found: frame 4800 is frame 0 again.
        for (size_t k = 0; k < wav.data.size() / frameBytes; ++k)
            ASSERT_EQ(std::memcmp(&wav.data[k * frameBytes], &frames[(k % kSourceFrames) * frameBytes], frameBytes), 0)
                << "frame " << k;

        testing_support::TestTempDir dir;
        // "remix 1" keeps the left channel only. sox writes its reports to standard error, which
        // the last argument collects in a file.
        ASSERT_EQ(
            testing_support::RunProgram({QUORVEX_SOX, played, "-n", "remix", "1", "stat"}, "", dir.File("stat.txt")),
            0);
        ASSERT_EQ(testing_support::RunProgram({QUORVEX_SOX, played, "-n", "stats"}, "", dir.File("stats.txt")), 0);
        EXPECT_NEAR(SoxFigure(ReadText(dir.File("stat.txt")), "Rough   frequency:"), 1000.0, 10.0);
        // A sine at half scale has an RMS of 0.5 / sqrt(2) = 0.354, or -9.03 dB. The coarse steps
        // of 8-bit samples shift this a little, hence the wider tolerance.
        EXPECT_NEAR(SoxFigure(ReadText(dir.File("stats.txt")), "RMS lev dB"), -9.03, bytes == 1 ? 0.1 : 0.02);
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

}  // namespace
