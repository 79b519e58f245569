// The length of files that are not what their first frame or their Info tag says: cut files,
// tags that claim more frames than the file holds, a second stream of another sampling rate,
// variable bit rates without a tag, and what is not a regular file.
#include <gtest/gtest.h>

#include "Mp3TestFiles.h"
#include "PlayerTestSupport.h"
#include "mp3/Brindec.h"
#include "support/TestTempDir.h"

#include <sys/stat.h>
#include <cmath>
#include <filesystem>

namespace {

// Whole frames from the first header on, counted here from the header fields by the frame
// lengths of the standards: a frame that the end of the file cuts short does not count.
int CountWholeFrames(const std::vector<uint8_t>& file, size_t from = 0) {
    int frames = 0;
    size_t at = from;
    while (at + 4 <= file.size() && file[at] == 0xFF && (file[at + 1] & 0xF0) == 0xF0) {
        mp3test::FrameFields f;
        f.version = (file[at + 1] >> 3) & 1;
        f.layer = 4 - ((file[at + 1] >> 1) & 3);
        f.bitrateIndex = file[at + 2] >> 4;
        f.rateIndex = (file[at + 2] >> 2) & 3;
        f.padding = (file[at + 2] >> 1) & 1;
        const size_t bytes = static_cast<size_t>(mp3test::FrameBytes(f));
        if (at + bytes > file.size()) break;
        at += bytes;
        ++frames;
    }
    return frames;
}

int32_t LengthOf(int audioFrames, int rate) {
    return static_cast<int32_t>(std::trunc(1152.0 * 1000.0 / rate * audioFrames));
}

class Mp3FileLength : public testing::Test {
protected:
    void TearDown() override {
        for (int p = 0; p < 3; ++p) MP3DeInit(p);
    }

    // Opens `mp3` on player 0 and plays it to its end into a WAV file; the samples, with the
    // length at open in `openLength` and the last error at the end in `error` (read first, as
    // every other call clears it).
    std::vector<int16_t> Play(const std::string& mp3, int32_t& openLength, int32_t& error) {
        bool done = false;
        const std::string wav = m_Dir.File("out.wav");
        EXPECT_TRUE(MP3Init(0));
        EXPECT_TRUE(MP3SetDevice(0, 2, wav.c_str()));
        EXPECT_TRUE(MP3Open(0, mp3.c_str()));
        openLength = MP3GetLength(0);
        EXPECT_EQ(MP3Play(0, 0, 0, &done), 0);
        EXPECT_TRUE(mp3test::WaitForDoneFlag(done));
        error = MP3LastError(0);
        EXPECT_EQ(MP3GetPlayerMode(0), 2);
        return mp3test::WavSamples(wav);
    }

    testing_support::TestTempDir m_Dir;
};

// A file cut at 1000 bytes and at 200 KB of its 536 KB: the length is that of the frames left,
// they all play, and the end of playback says the frames the tag declares are not all there.
TEST_F(Mp3FileLength, CutFileHasTheLengthOfItsFramesAndEndsWithError3) {
    const auto tone = mp3test::EncodeTone(m_Dir.Path().string(), "long", 44100, 2, 33.6, 440.0, {"-b", "128"});
    const std::vector<uint8_t> whole = mp3test::ReadBytes(tone.mp3);
    ASSERT_NEAR(whole.size(), 536000.0, 4096.0);
    for (size_t cut : {size_t(1000), size_t(200000)}) {
        SCOPED_TRACE(cut);
        const std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        const std::string path = m_Dir.File("cut.mp3");
        mp3test::WriteBytes(path, part);
        const int audioFrames = CountWholeFrames(part) - 1;  // less the Info frame
        ASSERT_GT(audioFrames, 0);
        int32_t length = 0, error = 0;
        const std::vector<int16_t> samples = Play(path, length, error);
        EXPECT_EQ(length, LengthOf(audioFrames, 44100));
        EXPECT_EQ(samples.size(), size_t(audioFrames) * 1152 * 2);
        EXPECT_EQ(error, 3);
        EXPECT_EQ(MP3GetLength(0), length);
        MP3DeInit(0);
    }
    // The whole file ends without an error.
    int32_t length = 0, error = 0;
    Play(tone.mp3, length, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(length, LengthOf(CountWholeFrames(whole) - 1, 44100));
}

// A tag that claims more frames than the file's size can hold at its rate (more than frames
// of the lowest bit rate would fill) is not believed: the frames are counted. A claim the size
// can hold stands.
TEST_F(Mp3FileLength, TagClaimingMoreFramesThanTheFileHoldsIsNotBelieved) {
    const auto tone = mp3test::EncodeTone(m_Dir.Path().string(), "tone", 44100, 2, 2.0, 440.0, {"-b", "128"});
    std::vector<uint8_t> file = mp3test::ReadBytes(tone.mp3);
    const mp3test::LameInfo info = mp3test::ReadLameInfo(file);
    ASSERT_TRUE(info.found);
    const int audioFrames = CountWholeFrames(file) - 1;
    ASSERT_EQ(static_cast<uint32_t>(audioFrames), info.frames);
    // "Info", its flags, then the frame count, after the side information.
    ASSERT_EQ(std::string(file.begin() + 36, file.begin() + 40), "Info");
    const size_t count = 44;
    // 32 kbit/s frames of 104 bytes are the shortest at 44.1 kHz.
    const uint32_t most = static_cast<uint32_t>(file.size() / 104) - 1;
    struct Claim {
        uint32_t frames;
        int32_t length;
    };
    for (const Claim& claim :
         {Claim{0xFFFFFFFFu, LengthOf(audioFrames, 44100)}, Claim{most + 1, LengthOf(audioFrames, 44100)},
          Claim{most, LengthOf(static_cast<int>(most), 44100)}}) {
        SCOPED_TRACE(claim.frames);
        for (int i = 0; i < 4; ++i)
            file[count + static_cast<size_t>(i)] = static_cast<uint8_t>(claim.frames >> (24 - 8 * i));
        const std::string path = m_Dir.File("claims.mp3");
        mp3test::WriteBytes(path, file);
        ASSERT_TRUE(MP3Init(0));
        ASSERT_TRUE(MP3Open(0, path.c_str()));
        EXPECT_EQ(MP3GetLength(0), claim.length);
        MP3DeInit(0);
    }
}

// A second file of another sampling rate behind the first: the first plays whole, and the end
// of playback says that something followed that was not played. The length is the first
// stream's once playback has met its end (a first stream without a tag has only the estimate
// of the whole file's size before).
TEST_F(Mp3FileLength, SecondStreamOfAnotherRateEndsPlaybackWithError3) {
    const auto second = mp3test::EncodeTone(m_Dir.Path().string(), "second", 48000, 2, 1.0, 440.0, {"-b", "128"});
    for (bool tagged : {true, false}) {
        SCOPED_TRACE(tagged ? "first with its tag" : "first without a tag");
        std::vector<std::string> options = {"-b", "128"};
        if (!tagged) options.push_back("-t");
        const auto first = mp3test::EncodeTone(m_Dir.Path().string(), "first", 44100, 2, 1.0, 440.0, options);
        std::vector<uint8_t> joined = mp3test::ReadBytes(first.mp3);
        const int audioFrames = CountWholeFrames(joined) - (tagged ? 1 : 0);
        mp3test::Append(joined, mp3test::ReadBytes(second.mp3));
        const std::string path = m_Dir.File("joined.mp3");
        mp3test::WriteBytes(path, joined);
        int32_t length = 0, error = 0;
        const std::vector<int16_t> samples = Play(path, length, error);
        EXPECT_EQ(samples.size(), size_t(audioFrames) * 1152 * 2);
        EXPECT_EQ(error, 3);
        if (tagged) {
            EXPECT_EQ(length, LengthOf(audioFrames, 44100));
        }
        EXPECT_EQ(MP3GetLength(0), LengthOf(audioFrames, 44100));
        MP3DeInit(0);
    }
}

// Frames of differing bit rates without a tag: the frames are counted at open, so the length
// is exact and seeks and ranges reach the whole file.
TEST_F(Mp3FileLength, VariableBitRateWithoutTagHasItsExactLength) {
    const auto tone = mp3test::EncodeTone(m_Dir.Path().string(), "vbr", 44100, 2, 20.0, 440.0, {"-V", "2", "-t"});
    const std::vector<uint8_t> file = mp3test::ReadBytes(tone.mp3);
    const int frames = CountWholeFrames(file);
    ASSERT_TRUE(MP3Init(0));
    ASSERT_TRUE(MP3Open(0, tone.mp3.c_str()));
    EXPECT_EQ(MP3GetLength(0), LengthOf(frames, 44100));
    bool done = false;
    ASSERT_TRUE(MP3SetDevice(0, 2, m_Dir.File("range.wav").c_str()));
    ASSERT_EQ(MP3Play(0, 15000, 16000, &done), 0);
    ASSERT_TRUE(mp3test::WaitForDoneFlag(done));
    EXPECT_EQ(MP3LastError(0), 0);
    const size_t rangeFrames = mp3test::WavSamples(m_Dir.File("range.wav")).size() / (2 * 1152);
    EXPECT_NEAR(double(rangeFrames), 1000.0 / (1152000.0 / 44100), 2.0);
}

// What is not a regular file is refused at once, as a file that cannot be opened; an empty
// file holds no stream.
TEST_F(Mp3FileLength, FifoDirectoryAndEmptyFileAreRefused) {
    const std::string fifo = m_Dir.File("fifo.mp3");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string empty = m_Dir.File("empty.mp3");
    mp3test::WriteBytes(empty, {});
    struct Case {
        std::string path;
        int32_t error;
    };
    for (const Case& c : {Case{fifo, 1}, Case{m_Dir.Path().string(), 1}, Case{"/dev/zero", 1}, Case{empty, 3}}) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(MP3Init(0));
        EXPECT_FALSE(MP3Open(0, c.path.c_str()));
        EXPECT_EQ(MP3LastError(0), c.error);
        EXPECT_EQ(MP3GetPlayerMode(0), 0);
        EXPECT_EQ(MP3GetLength(0), -1);
        MP3DeInit(0);
    }
}

}  // namespace
