/*
 * Encodes sine tones with LAME and checks that TMpegHeader, reading through a TMpegFileStream,
 * finds the frames the encoder wrote. Each test writes a WAV file into a temporary directory,
 * encodes it and calls Read until it returns false. The first test compares count, bytes and
 * duration with the encoder's Info record, over a table of settings. The second keeps a
 * fingerprint of each frame from a sequential read and expects Seek to land on the same ones.
 */
#include <gtest/gtest.h>

#include "Mp3TestFiles.h"
#include "mp3/TMpegFileStream.h"
#include "mp3/TMpegHeader.h"
#include "support/TestTempDir.h"

#include <cmath>

namespace {

struct LameCase {
    const char* name;
    int rate;
    int channels;
    std::vector<std::string> options;
    // 1 for the MPEG-1 rates of 32 kHz and up, 0 for the lower MPEG-2 rates.
    int version;  // expected in the headers
    // Goes with the -p option. The header bit is inverted: a protection bit of 0 means that a
    // checksum follows the header.
    bool checksum;
};

const LameCase kLameCases[] = {
    {"44.1 kHz stereo 128 kbit/s", 44100, 2, {"-b", "128"}, 1, false},
    {"48 kHz joint stereo 192 kbit/s", 48000, 2, {"-b", "192", "-m", "j"}, 1, false},
    {"32 kHz mono 64 kbit/s", 32000, 1, {"-b", "64", "-m", "m"}, 1, false},
    {"44.1 kHz variable bit rate", 44100, 2, {"-V", "4"}, 1, false},
    {"44.1 kHz with checksums", 44100, 2, {"-b", "160", "-p"}, 1, true},
    // (MPEG-2 frames need 64 kbit/s or more to hold the encoder's Info record.)
    {"22.05 kHz mono 64 kbit/s", 22050, 1, {"-b", "64", "-m", "m"}, 0, false},
    {"24 kHz stereo 64 kbit/s", 24000, 2, {"-b", "64"}, 0, false},
    {"16 kHz mono 48 kbit/s", 16000, 1, {"-b", "48", "-m", "m"}, 0, false},
    {"44.1 kHz with an ID3v2 tag", 44100, 2, {"-b", "128", "--add-id3v2", "--id3v2-only", "--tt", "Tone"}, 1, false},
};

TEST(LameFiles, EveryFrameIsFoundAndCountAndDurationMatchTheEncoder) {
    testing_support::TestTempDir dir;
    for (const LameCase& c : kLameCases) {
        SCOPED_TRACE(c.name);
        // One and a half seconds: 66150 sample frames at 44.1 kHz, 33075 at 22.05 kHz.
        const int pcmFrames = c.rate * 3 / 2;
        const std::string wav = dir.File("tone.wav");
        const std::string mp3 = dir.File("tone.mp3");
        mp3test::WriteWav16(wav, c.rate, c.channels, mp3test::Sine(c.rate, c.channels, pcmFrames, 1000.0, 0.5));
        std::vector<std::string> args = c.options;
        args.push_back(wav);
        args.push_back(mp3);
        ASSERT_TRUE(mp3test::RunLame(args));
        const std::vector<uint8_t> file = mp3test::ReadBytes(mp3);

        TMpegFileStream stream(mp3);
        TMpegHeader header;
        uint16_t checksum = 0;
        int frames = 0;
        int64_t frameBytes = 0;
        std::vector<uint8_t> info;  // the first frame, for the encoder's record
        while (header.Read(stream, checksum)) {
            if (frames == 0) {
                const int64_t start = stream.FirstFrameOffset();
                // FrameLength leaves out the four header bytes, so they are added here and in the
                // byte total below. The start offset matters for the tagged case, where an ID3v2
                // tag precedes the first frame.
                info.assign(file.begin() + start, file.begin() + start + 4 + header.FrameLength());
            }
            ++frames;
            frameBytes += header.FrameLength() + 4;
            EXPECT_EQ(header.Layer(), 3);
            EXPECT_EQ(header.Version(), c.version);
            EXPECT_EQ(header.ProtectionBit(), c.checksum ? 0 : 1);
        }
        // Frames follow each other without a gap from the first header to the end of the file.
        EXPECT_EQ(stream.FirstFrameOffset() + frameBytes, static_cast<int64_t>(file.size()));

        const mp3test::LameInfo lame = mp3test::ReadLameInfo(info);
        ASSERT_TRUE(lame.found);
        EXPECT_EQ(static_cast<uint32_t>(frames), lame.frames + 1);  // the Info frame is a frame too
        EXPECT_EQ(static_cast<int64_t>(lame.bytes), frameBytes);

        // Duration: the audio frames hold the encoder's delay, the PCM and its padding.
        const int outRate = header.SamplingRate();
        // The header is used after the Read that returned false, so it must still describe the
        // last good frame.
        const int64_t samples =
            int64_t(lame.frames) * header.SamplesPerFrame() - lame.encoderDelay - lame.encoderPadding;
        const double expected = double(pcmFrames) * outRate / c.rate;
        // At an unchanged rate the count must match exactly; if the encoder resampled, two samples
        // of rounding are allowed.
        EXPECT_NEAR(static_cast<double>(samples), expected, outRate == c.rate ? 0.0 : 2.0);
        EXPECT_NEAR(header.MillisecondsPerFrame() * frames, 1000.0 * frames * header.SamplesPerFrame() / outRate, 1e-6);
    }
}

// A real 44.1 kHz file, whose padding the encoder spreads irregularly: seeking lands on the
// same frames as reading straight through, both among the frames read and beyond them.
TEST(LameFiles, SeekingFindsTheFramesOfASequentialRead) {
    testing_support::TestTempDir dir;
    const std::string wav = dir.File("tone.wav");
    const std::string mp3 = dir.File("tone.mp3");
    mp3test::WriteWav16(wav, 44100, 2, mp3test::Sine(44100, 2, 44100 * 3, 440.0, 0.3));
    ASSERT_TRUE(mp3test::RunLame({"-b", "160", wav, mp3}));

    std::vector<uint32_t> firstWords;
    int padded = 0;
    {
        TMpegFileStream stream(mp3);
        TMpegHeader header;
        uint16_t checksum = 0;
        while (header.Read(stream, checksum)) {
            // The 64 bits after the header, folded into one word, identify the frame. XOR gives
            // the same result whichever GetBits call the compiler evaluates first.
            firstWords.push_back(stream.GetBits(32) ^ stream.GetBits(32));
            padded += header.PaddingBit();
        }
        ASSERT_EQ(header.PaddingTable().size(), firstWords.size());
        // The padding table is a running sum with one entry per frame, so its last entry equals
        // the total.
        EXPECT_EQ(header.PaddingTable().back(), padded);
    }
    // At 160 kbit/s a frame averages 144 * 160000 / 44100 = 522.4 bytes, so lengths alternate
    // between 522 and 523. Enough of both kinds are needed, or a seek that assumed a fixed length
    // could pass.
    ASSERT_GT(padded, 10);
    ASSERT_LT(padded, static_cast<int>(firstWords.size()) - 10);

    TMpegFileStream stream(mp3);
    TMpegHeader header;
    uint16_t checksum = 0;
    // Frames 0 to 39 are now known. Targets 3, 39 and 0 lie among them, while 41 and 77 make the
    // seek go on past what has been read.
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(header.Read(stream, checksum));
    const int last = static_cast<int>(firstWords.size()) - 1;
    for (int target : {3, 39, 0, 41, 77, 12, last, 60}) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(header.Seek(stream, target));
        EXPECT_EQ(stream.FrameNumber(), target);
        EXPECT_EQ(stream.GetBits(32) ^ stream.GetBits(32), firstWords[target]);
    }
    EXPECT_FALSE(header.Seek(stream, last + 1));
    EXPECT_NEAR(header.FrameCount(stream), last + 1, 1);
}

}  // namespace
