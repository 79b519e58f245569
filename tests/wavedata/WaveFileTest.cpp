// Reading, writing and saving wave files in memory mode and in file mode.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstring>

#include "platform/core/FileSystem.h"
#include "support/RunProgram.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestTempDir.h"
#include "tests/wavedata/WaveFileTestSupport.h"

namespace {

using namespace wavetest;

// Ten formats, each written from memory and streamed, make the round trip test save twenty files.
// Sample widths of 1 to 4 bytes come in mono and stereo, and 4-byte samples both as integers and
// as floats.
const TWaveFormat kAllFormats[] = {
    Format(8000, 1, 1),        Format(11025, 2, 1),        Format(44100, 1, 2), Format(48000, 2, 2),
    Format(96000, 1, 3),       Format(48000, 2, 3),        Format(44100, 1, 4), Format(48000, 2, 4),
    Format(48000, 1, 4, true), Format(192000, 2, 4, true),
};

std::string Describe(const TWaveFormat& f) {
    return std::to_string(f.SamplingRate) + " Hz " + std::to_string(f.NumChannels) + " ch " +
           std::to_string(f.BitsPerSample) + (f.IsFloat ? " float" : " int");
}

// Fills all three of the program's own chunks with values that depend on the seed, so that
// ExpectExtras can tell this save's chunks from those of an earlier one. Both functions must build
// the values the same way: a change to one needs the same change in the other.
void SetExtras(TWaveFile& wave, int seed) {
    CalibrationBlock cal = SampleCalibration();
    cal.Left.CalRatio = float(seed);
    wave.SetCalibration(cal);
    wave.m_bHasTimeStamp = 1;
    wave.m_TimeStamp = 1600000000 + seed;
    // 45296.125 has an exact float representation, so ExpectExtras can compare it for equality
    // after a trip through the file.
    wave.m_TimeOffset = 45296.125f;
    wave.m_bHasMetadata = 1;
    std::snprintf(wave.m_Metadata, sizeof wave.m_Metadata, "run %d", seed);
}

void ExpectExtras(const TWaveFile& wave, int seed) {
    CalibrationBlock cal = SampleCalibration();
    cal.Left.CalRatio = float(seed);
    EXPECT_TRUE(wave.m_bHasCalibration);
    // Comparing the whole block byte by byte catches a change in a field that no other line here
    // looks at.
    EXPECT_EQ(std::memcmp(&wave.m_Calibration, &cal, sizeof cal), 0);
    EXPECT_TRUE(wave.m_bHasTimeStamp);
    EXPECT_EQ(wave.m_TimeStamp, 1600000000 + seed);
    EXPECT_EQ(wave.m_TimeOffset, 45296.125f);
    EXPECT_TRUE(wave.m_bHasMetadata);
    EXPECT_EQ(std::string(wave.m_Metadata), "run " + std::to_string(seed));
}

// Saves the frames from memory to `path` with the extras of `seed`.
void SaveWithExtras(const TWaveFormat& f, const std::vector<uint8_t>& frames, const std::string& path, int seed) {
    auto wave = MemoryWave(f, frames, "", path);
    SetExtras(*wave, seed);
    ASSERT_TRUE(wave->Save());
}

// Every pass saves over the same path with a new seed. Frames and extras left from the pass before
// would therefore differ from what this pass expects, even where the format is unchanged: seeds 1
// and 2 both belong to 8000 Hz 8-bit mono.
TEST(WaveFile, RoundTripsEveryFormatThroughBothModes) {
    testing_support::TestTempDir dir;
    const std::string folder = dir.Path().string();
    int seed = 0;
    for (const TWaveFormat& f : kAllFormats) {
        for (bool streamed : {false, true}) {
            ++seed;
            SCOPED_TRACE(Describe(f) + (streamed ? " written streamed" : " written from memory"));
            // An odd frame count gives 8-bit and 24-bit mono an odd number of data bytes (1237 and
            // 3711). The extras behind the data are then found again only if writer and reader
            // agree on the pad byte.
            auto frames = Frames(f, 1237, uint32_t(seed));
            std::string path = dir.File("rt.wav");
            {
                // The wave is destroyed at the end of this block, before the file is opened again,
                // so the readers below see what is on disk and nothing that the writer still held.
                auto wave = NewWave(f, frames, folder, path, streamed);
                ASSERT_FALSE(wave->m_bError);
                SetExtras(*wave, seed);
                ASSERT_TRUE(wave->Save());
                EXPECT_FALSE(wave->m_bModified);
            }
            for (uint16_t mode : {TWaveFile::kMemoryMode, TWaveFile::kFileMode}) {
                SCOPED_TRACE(mode == TWaveFile::kFileMode ? "read in file mode" : "read in memory mode");
                TWaveFile read(path, mode, mode == TWaveFile::kFileMode, folder);
                ASSERT_FALSE(read.m_bError);
                ExpectFormat(read, f);
                EXPECT_EQ(read.m_Length, 1237u);
                EXPECT_EQ(AllFrames(read), frames);
                ExpectExtras(read, seed);
            }
        }
    }
    // Working files were made in this same folder, so a single remaining name shows that the
    // streamed writers and the file mode readers removed theirs.
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"rt.wav"});
}

// Block reads of analysis sizes and of more than a read buffer holds, one after another on the
// same thread and after a write, give what memory mode gives.
TEST(WaveFile, FileModeBlockReadsMatchMemoryModeAtEverySize) {
    testing_support::TestTempDir dir;
    const TWaveFormat f = Format(48000, 2, 2);
    const uint32_t length = 400000;
    auto frames = Frames(f, length);
    std::string path = dir.File("blocks.wav");
    ASSERT_TRUE(MemoryWave(f, frames, dir.Path().string(), path)->Save());
    TWaveFile memory(path, TWaveFile::kMemoryMode, false, "");
    TWaveFile file(path, TWaveFile::kFileMode, true, dir.Path().string());
    ASSERT_FALSE(file.m_bError);
    struct Read {
        uint32_t start, count;
    };
    // The second read starts halfway through the first, the third covers the whole file, the
    // fourth ends one frame before the end (99999 + 300000 = 399999) and the fifth exactly at it.
    // The last goes back to a single frame, so the reads do not just move forward.
    const Read reads[] = {{0, 8192}, {4096, 8192}, {0, length}, {99999, 300000}, {length - 7, 7}, {8191, 1}};
    auto expectSame = [&](const Read& r) {
        for (int channel : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << r.start << " + " << r.count << ", channel " << channel);
            // The two buffers start with different bytes. If neither read filled some part, that
            // part would still differ and the comparison would fail; equal fill bytes would hide
            // it.
            std::vector<uint8_t> a(size_t(r.count) * Block(f), 0xAA), b(a.size(), 0x55);
            EXPECT_TRUE(file.ReadBlock(a.data(), r.start, r.count, channel));
            EXPECT_TRUE(memory.ReadBlock(b.data(), r.start, r.count, channel));
            // Channel 2 stands for both channels interleaved and fills the buffer. A single
            // channel comes out packed, so of these 16-bit stereo frames it fills half: 8192
            // frames give 16384 bytes instead of 32768.
            const size_t used = channel == 2 ? a.size() : a.size() / 2;
            EXPECT_TRUE(std::equal(a.begin(), a.begin() + std::ptrdiff_t(used), b.begin()));
        }
        // Both channels at once, each as its own read gives it.
        for (const TWaveFile* wave : {&file, &memory}) {
            SCOPED_TRACE(testing::Message() << r.start << " + " << r.count << " both, file " << (wave == &file));
            const size_t half = size_t(r.count) * f.BytesPerSample;
            std::vector<uint8_t> left(half, 0xAA), right(half, 0xAA), one(half, 0x55);
            EXPECT_TRUE(wave->ReadBothChannels(left.data(), right.data(), r.start, r.count));
            // Memory mode's single-channel read, compared with file mode above, is the reference
            // for both kinds of wave. The buffer `one` is used again for the right channel, so the
            // left one must be compared first.
            EXPECT_TRUE(memory.ReadBlock(one.data(), r.start, r.count, 0));
            EXPECT_EQ(left, one);
            EXPECT_TRUE(memory.ReadBlock(one.data(), r.start, r.count, 1));
            EXPECT_EQ(right, one);
            // Past the end: refused.
            EXPECT_FALSE(wave->ReadBothChannels(left.data(), right.data(), length - r.count + 1, r.count));
        }
    };
    // This round runs before the write, so that the second round starts with whatever file mode
    // has kept from earlier reads.
    for (const Read& r : reads) expectSame(r);
    // A changed block reads back changed in both.
    std::vector<uint8_t> changed(1000 * Block(f), 0x3C);
    // Frames 5000 to 5999 lie within the first three reads of the list. A read buffer that
    // survived the write would give the old bytes there, while memory mode gives 0x3C.
    ASSERT_TRUE(file.WriteBlock(changed.data(), 5000, 1000, 2));
    ASSERT_TRUE(memory.WriteBlock(changed.data(), 5000, 1000, 2));
    for (const Read& r : reads) expectSame(r);

    // A mono wave has no two channels to read.
    const TWaveFormat mono = Format(8000, 1, 2);
    // The refusal has to come from the channel count alone: the range 0 to 100 is valid, and 200
    // bytes hold all 100 frames of 16-bit mono.
    std::string monoPath = dir.File("mono.wav");
    ASSERT_TRUE(MemoryWave(mono, Frames(mono, 100), dir.Path().string(), monoPath)->Save());
    for (uint16_t mode : {TWaveFile::kMemoryMode, TWaveFile::kFileMode}) {
        TWaveFile wave(monoPath, mode, false, "");
        std::vector<uint8_t> left(200), right(200);
        EXPECT_FALSE(wave.ReadBothChannels(left.data(), right.data(), 0, 100)) << mode;
    }
}

// Overlapping blocks read one after another, as a Post Process run reads them, give the frames
// as the file holds them at that moment: after a write to frames the last read already passed,
// and with another file read in between at the same places, on the same thread.
TEST(WaveFile, OverlappingBlockReadsGiveTheFramesAsTheyStandAfterEveryWrite) {
    testing_support::TestTempDir dir;
    struct Walk {
        uint32_t count, hop;
    };
    // The walks differ in what neighbouring blocks share: half a block (4096 frames), two thirds
    // of one (2000 of 3000), nothing, and a single frame (700 against 699).
    const Walk walks[] = {{8192, 4096}, {3000, 1000}, {4096, 4096}, {700, 699}};
    for (const TWaveFormat& f : {Format(48000, 2, 2), Format(44100, 1, 2), Format(11025, 2, 1), Format(48000, 2, 3),
                                 Format(44100, 1, 4), Format(48000, 2, 4, true)}) {
        // With 150001 frames none of the four walks ends on the last frame. Blocks of 3000 every
        // 1000, for instance, stop at 150000, which is why the last block is read separately after
        // each walk.
        const uint32_t length = 150001;
        const std::string path = dir.File("walk.wav"), otherPath = dir.File("other.wav");
        // The two files have the same length and format but different samples. Frames of one file
        // given out for the other, at the same place, therefore show up in the comparison.
        ASSERT_TRUE(MemoryWave(f, Frames(f, length, 3), dir.Path().string(), path)->Save());
        ASSERT_TRUE(MemoryWave(f, Frames(f, length, 4), dir.Path().string(), otherPath)->Save());
        TWaveFile memory(path, TWaveFile::kMemoryMode, false, "");
        TWaveFile otherMemory(otherPath, TWaveFile::kMemoryMode, false, "");
        TWaveFile file(path, TWaveFile::kFileMode, true, dir.Path().string());
        TWaveFile other(otherPath, TWaveFile::kFileMode, true, dir.Path().string());
        ASSERT_FALSE(file.m_bError);
        ASSERT_FALSE(other.m_bError);
        const bool stereo = f.NumChannels == 2;
        // The block at `start` as `wave` reads it (both channels of a stereo wave at once).
        auto read = [&](const TWaveFile& wave, uint32_t start, uint32_t count) {
            const size_t half = size_t(count) * f.BytesPerSample;
            // A mono wave fills just the first half. The rest keeps the fill byte in both results,
            // so whole vectors can be compared for either channel count.
            std::vector<uint8_t> out(2 * half, 0xA5);
            const bool ok = stereo ? wave.ReadBothChannels(out.data(), out.data() + half, start, count)
                                   : wave.ReadBlock(out.data(), start, count, 0);
            EXPECT_TRUE(ok);
            return out;
        };
        // Grows with each write, so new frames differ from those written before. The four walks
        // make 7 + 30 + 8 + 43 = 88 changes for a format, well below the 255 at which the value
        // would wrap.
        uint8_t changes = 0;
        for (const Walk& walk : walks) {
            SCOPED_TRACE(Describe(f) + ", blocks of " + std::to_string(walk.count) + " every " +
                         std::to_string(walk.hop));
            for (uint32_t start = 0; start + walk.count <= length; start += walk.hop) {
                ASSERT_EQ(read(file, start, walk.count), read(memory, start, walk.count)) << "block at " << start;
                // True for every fifth block, beginning with the first. The blocks between the
                // changes check that reading stays right when nothing was written.
                if (start % (5 * walk.hop) == 0) {
                    // Frames just ahead of this block, and the last ones the next block takes.
                    std::vector<uint8_t> changed(size_t(3) * Block(f), ++changes);
                    // For blocks of 8192 every 4096, at start 0, the writes go to 8197 and 12285.
                    // The first lies just past the block that was read, where a reader may have
                    // read ahead; the second covers frames 12285 to 12287, the last three of the
                    // block that starts at 4096.
                    for (uint32_t at : {start + walk.count + 5, start + walk.hop + walk.count - 3}) {
                        // Near the end of the file a write would run past the last frame, so it is
                        // left out for both waves and they stay alike.
                        if (at + 3 > length) continue;
                        ASSERT_TRUE(file.WriteBlock(changed.data(), at, 3, 2));
                        ASSERT_TRUE(memory.WriteBlock(changed.data(), at, 3, 2));
                    }
                }
                // The other file is read after the write, at the same start and size, so file mode
                // turns from one file to the other between two overlapping blocks. Every third
                // block does this, which falls out of step with the writes at every fifth.
                if (start % (3 * walk.hop) == 0) {
                    ASSERT_EQ(read(other, start, walk.count), read(otherMemory, start, walk.count))
                        << "the other file's block at " << start;
                }
            }
            // The last block, ending at the file's last frame.
            ASSERT_EQ(read(file, length - walk.count, walk.count), read(memory, length - walk.count, walk.count));
        }
    }
}

// Memory mode is the reference for each reading method. File mode has a position of its own for
// the sequential calls, and none of the methods called here may move it: it is set to 77 at the
// start and must still be 77 after all of them.
TEST(WaveFile, FileModeSamplesMatchMemoryModeAndKeepThePosition) {
    testing_support::TestTempDir dir;
    for (const TWaveFormat& f :
         {Format(48000, 2, 2), Format(8000, 1, 1), Format(48000, 2, 3), Format(48000, 2, 4, true)}) {
        SCOPED_TRACE(Describe(f));
        auto frames = Frames(f, 300);
        std::string path = dir.File("s.wav");
        ASSERT_TRUE(MemoryWave(f, frames, dir.Path().string(), path)->Save());
        TWaveFile memory(path, TWaveFile::kMemoryMode, false, "");
        TWaveFile file(path, TWaveFile::kFileMode, false, "");
        // Both waves get the same scales, and the two channels get unequal ones, so that a scale
        // taken from the wrong channel changes the result.
        memory.SetChannelScales(2.0f, 0.5f);
        file.SetChannelScales(2.0f, 0.5f);
        file.Seek(77);
        // Frame 299 is the last. 300 and 5000 lie past the end, where the two modes must still
        // agree on what they return.
        for (uint32_t frame : {0u, 1u, 150u, 299u, 300u, 5000u}) {
            for (int channel : {0, 1}) {
                for (bool normalise : {false, true}) {
                    EXPECT_EQ(file.ReadSample(frame, channel, normalise), memory.ReadSample(frame, channel, normalise))
                        << frame << " " << channel << " " << normalise;
                }
            }
        }
        for (int channel : {0, 1, 2}) {
            std::vector<uint8_t> a(300 * Block(f)), b(300 * Block(f));
            // 10 + 290 ends exactly at the length of 300 and is allowed. The same start with 291
            // frames goes one past it and must be refused as a whole.
            EXPECT_TRUE(file.ReadBlock(a.data(), 10, 290, channel));
            EXPECT_TRUE(memory.ReadBlock(b.data(), 10, 290, channel));
            EXPECT_EQ(a, b);
            EXPECT_FALSE(file.ReadBlock(a.data(), 10, 291, channel));
            float maxF = 0, minF = 0, maxM = 0, minM = 0;
            for (bool rms : {false, true}) {
                file.MinMax(5, 280, &maxF, &minF, channel, true, rms);
                memory.MinMax(5, 280, &maxM, &minM, channel, true, rms);
                EXPECT_EQ(maxF, maxM);
                EXPECT_EQ(minF, minM);
            }
        }
        EXPECT_DOUBLE_EQ(file.IntegrateSegment(0.0f, 1.0f, 0), memory.IntegrateSegment(0.0f, 1.0f, 0));
        EXPECT_DOUBLE_EQ(file.SumSegment(0.0f, 1.0f, 1), memory.SumSegment(0.0f, 1.0f, 1));
        // A range whose end comes before its start gives zero.
        EXPECT_EQ(file.IntegrateSegment(1.0f, 0.5f, 0), 0.0);
        EXPECT_EQ(file.GetPosition(), 77u);
    }
}

// The wave is opened without a working copy and never saved, so what the test finds on disk was
// put there by the write calls themselves. The bytes are read after the wave is gone.
TEST(WaveFile, FileModeWritesChangeTheDiskInPlace) {
    testing_support::TestTempDir dir;
    TWaveFormat f = Format(48000, 2, 2);
    auto frames = Frames(f, 50);
    std::string path = dir.File("w.wav");
    ASSERT_TRUE(MemoryWave(f, frames, dir.Path().string(), path)->Save());
    {
        TWaveFile file(path, TWaveFile::kFileMode, false, "");
        file.Seek(3);
        // Writing a single sample at frame 10 must leave the position for sequential calls at 3.
        EXPECT_TRUE(file.WriteSample(10, 1, -1234.0f));
        EXPECT_EQ(file.GetPosition(), 3u);
        // For one channel the samples come packed: two values for two frames, with no gaps for the
        // other channel.
        const int16_t left[2] = {111, 222};
        EXPECT_TRUE(file.WriteBlock(left, 20, 2, 0));  // the right channel stays
        // Frames 49 and 50 are asked for and 49 is the last, so the whole block is refused and the
        // valid frame is not written either. The size check at the end shows that the file did not
        // grow.
        EXPECT_FALSE(file.WriteBlock(left, 49, 2, 0));
        EXPECT_FALSE(file.WriteSample(50, 0, 1.0f));
        EXPECT_TRUE(file.m_bModified);
    }
    auto b = ReadBytes(path);
    // The data begins at byte 44 and a frame takes 4 bytes, so frame 10 of channel 1 is at 44 + 40
    // + 2 = 86. `original` does the same sum without the 44, as its vector holds bare frames.
    auto sample = [&](uint32_t frame, int ch) { return int16_t(Le16(b, 44 + frame * 4 + ch * 2)); };
    auto original = [&](uint32_t frame, int ch) {
        return int16_t(frames[frame * 4 + ch * 2] | frames[frame * 4 + ch * 2 + 1] << 8);
    };
    EXPECT_EQ(sample(10, 1), -1234);
    EXPECT_EQ(sample(10, 0), original(10, 0));
    EXPECT_EQ(sample(20, 0), 111);
    EXPECT_EQ(sample(21, 0), 222);
    EXPECT_EQ(sample(20, 1), original(20, 1));
    EXPECT_EQ(b.size(), 44u + 200);
}

// A read that asks for more than is left still succeeds as long as one frame remains; a read that
// starts at the end fails.
TEST(WaveFile, ReadsTheLastFrameOfAFile) {
    testing_support::TestTempDir dir;
    TWaveFormat f = Format(8000, 2, 2);
    auto frames = Frames(f, 4097);  // one whole copy block and the single last frame
    std::string path = dir.File("last.wav");
    ASSERT_TRUE(MemoryWave(f, frames, dir.Path().string(), path)->Save());
    for (uint16_t mode : {TWaveFile::kMemoryMode, TWaveFile::kFileMode}) {
        SCOPED_TRACE(mode);
        TWaveFile wave(path, mode, false, "");
        ASSERT_FALSE(wave.m_bError);
        wave.Seek(4096);
        uint8_t frame[8] = {};
        // Two frames are requested and one is left. The call succeeds, the second half of the
        // buffer must be zero, and the position goes forward by the one real frame to 4097, not to
        // 4098.
        ASSERT_TRUE(wave.ReadNext(frame, 8));
        EXPECT_EQ(std::vector<uint8_t>(frame, frame + 4), std::vector<uint8_t>(frames.end() - 4, frames.end()));
        EXPECT_EQ(std::vector<uint8_t>(frame + 4, frame + 8), std::vector<uint8_t>(4, 0));
        EXPECT_EQ(wave.GetPosition(), 4097u);
        EXPECT_FALSE(wave.ReadNext(frame, 4));

        // The target starts with no frames, so CopySegment has to make room for all 4097 before
        // the content can match.
        TWaveFile copy(0, f, "");
        ASSERT_TRUE(wave.CopySegment(&wave, &copy, 0, 0, 4097));
        EXPECT_EQ(AllFrames(copy), frames);
    }
}

TEST(WaveFile, MemorySaveNeedsANameAndSameCalibrationChangesNothing) {
    testing_support::TestTempDir dir;
    TWaveFormat f = Format(48000, 1, 2);
    // Without a file name a wave in memory has nowhere to go. Both save calls must report that,
    // and the same object must save once it has a name.
    auto wave = MemoryWave(f, Frames(f, 10), dir.Path().string());
    EXPECT_FALSE(wave->Save());
    EXPECT_FALSE(wave->SaveMemory());
    wave->SetFileName(dir.File("named.wav"));
    EXPECT_TRUE(wave->Save());
    EXPECT_FALSE(wave->m_bModified);

    wave->SetCalibration(SampleCalibration());
    EXPECT_TRUE(wave->m_bModified);
    EXPECT_TRUE(wave->m_bCalibrationChanged);
    // The flag is cleared by hand, so that the next call shows whether setting an equal
    // calibration raises it again. Without this step the flag from the first call would still be
    // up.
    wave->m_bModified = 0;
    wave->SetCalibration(SampleCalibration());
    EXPECT_FALSE(wave->m_bModified);

    // A wave without frames accepts the calibration but does not count as modified, as it holds no
    // recording that would need a save.
    TWaveFile empty(0, f, "");
    empty.SetCalibration(SampleCalibration());
    EXPECT_FALSE(empty.m_bModified);
    EXPECT_FALSE(empty.m_bCalibrationChanged);
    EXPECT_TRUE(empty.m_bHasCalibration);

    CalibrationSettings left = SampleCalibration().Left, right = SampleCalibration().Right, out{};
    wave->SetChannelCalibrations(left, right);
    // Channel 1 is the right one and 0 the left. Reading them in reverse order into the same
    // struct makes sure that the second call really overwrites it.
    wave->GetChannelCalibration(&out, 1);
    EXPECT_EQ(std::memcmp(&out, &right, sizeof out), 0);
    wave->GetChannelCalibration(&out, 0);
    EXPECT_EQ(std::memcmp(&out, &left, sizeof out), 0);
}

// Covers both sides of the decision to write: an untouched wave leaves the file identical to the
// byte, and a changed one has its chunks replaced where they stand.
TEST(WaveFile, InPlaceSaveWritesOwnChunksOnlyWhenTheyChanged) {
    testing_support::TestTempDir dir;
    TWaveFormat f = Format(48000, 2, 2);
    std::string path = dir.File("in.wav");
    SaveWithExtras(f, Frames(f, 100), path, 7);
    const auto before = ReadBytes(path);
    {
        TWaveFile wave(path, TWaveFile::kFileMode, false, dir.Path().string());
        ASSERT_FALSE(wave.m_bError);
        ASSERT_TRUE(wave.SaveStreamed());
    }
    EXPECT_EQ(ReadBytes(path), before);  // nothing changed, nothing written
    {
        TWaveFile wave(path, TWaveFile::kFileMode, false, dir.Path().string());
        CalibrationBlock cal = SampleCalibration();
        cal.Left.CalRatio = 123.0f;
        // The calibration goes through its setter, while the time stamp and the text are put
        // straight into their fields. The save has to deliver all three, not just the value that
        // had a setter to record the change.
        wave.SetCalibration(cal);
        wave.m_TimeStamp = 42;
        std::strcpy(wave.m_Metadata, "changed");
        ASSERT_TRUE(wave.SaveStreamed());
    }
    TWaveFile read(path, TWaveFile::kMemoryMode, false, "");
    EXPECT_EQ(read.m_Calibration.Left.CalRatio, 123.0f);
    EXPECT_EQ(read.m_TimeStamp, 42);
    EXPECT_STREQ(read.m_Metadata, "changed");
    // An equal size shows that the new chunks took the place of the old ones. Chunks added behind
    // the old set would make the file longer.
    EXPECT_EQ(ReadBytes(path).size(), before.size());
}

// Frames appended to a saved file overwrite the calibration, time stamp and text that stood behind
// the data. The save must then write these again, behind the new end, from what the wave read when
// it was opened. Both ways of saving are checked.
TEST(WaveFile, AppendingToANamedFileKeepsItsOwnChunks) {
    testing_support::TestTempDir dir;
    TWaveFormat f = Format(48000, 2, 2);
    std::string path = dir.File("grow.wav");
    auto first = Frames(f, 100, 1), more = Frames(f, 1500, 2);
    SaveWithExtras(f, first, path, 3);
    for (bool closeAfter : {false, true}) {
        SCOPED_TRACE(closeAfter ? "SaveAndClose" : "SaveStreamed");
        // The first pass starts with the file saved above. The second needs that file restored,
        // since the first pass has left it with 1600 frames.
        if (closeAfter) SaveWithExtras(f, first, path, 3);
        {
            TWaveFile wave(path, TWaveFile::kFileMode, false, dir.Path().string());
            ASSERT_FALSE(wave.m_bError);
            // Moves the position behind the last frame, so the new frames follow the old ones and
            // do not replace them.
            wave.Seek(wave.m_Length);
            // Grows over the chunks that follow the data on disk.
            ASSERT_TRUE(wave.AppendNext(more.data(), uint32_t(more.size())));
            ASSERT_TRUE(closeAfter ? wave.SaveAndClose() : wave.SaveStreamed());
        }
        TWaveFile read(path, TWaveFile::kMemoryMode, false, "");
        ASSERT_FALSE(read.m_bError);
        EXPECT_EQ(read.m_Length, 1600u);
        auto all = first;
        all.insert(all.end(), more.begin(), more.end());
        EXPECT_EQ(AllFrames(read), all);
        ExpectExtras(read, 3);
        auto b = ReadBytes(path);
        // 44 bytes of header, 1600 frames of 4 bytes, then three chunks, each with its 8-byte
        // head: 2048 bytes of calibration, 16 of time stamp and 2000 of text.
        EXPECT_EQ(b.size(), 44u + 6400 + 2056 + 24 + 2008);
        // The RIFF size leaves out its own first 8 bytes, hence 36 instead of 44. The program's
        // own chunks stand behind the RIFF chunk and are not counted in it.
        EXPECT_EQ(Le32(b, 4), 36u + 6400);
    }
}

// The two passes build on each other. The first edits the file in place and leaves 4000 of 5000
// frames; the second opens that result through a working copy and leaves 3000. Restoring the file
// between them would make the expected lengths wrong.
TEST(WaveFile, DeletingFromANamedFileLeavesNoStaleFramesBeforeItsChunks) {
    testing_support::TestTempDir dir;
    TWaveFormat f = Format(48000, 1, 2);
    std::string path = dir.File("cut.wav");
    auto frames = Frames(f, 5000);
    SaveWithExtras(f, frames, path, 4);
    for (bool tempCopy : {false, true}) {
        SCOPED_TRACE(tempCopy);
        {
            TWaveFile wave(path, TWaveFile::kFileMode, tempCopy, dir.Path().string());
            ASSERT_TRUE(wave.DeleteSegment(&wave, 0, 1000));
            // A new calibration makes this save write the chunks, and a value of its own for each
            // pass (8, then 9) shows which save the file on disk comes from.
            CalibrationBlock cal = SampleCalibration();
            cal.Left.CalRatio = float(tempCopy ? 9 : 8);
            wave.SetCalibration(cal);
            ASSERT_TRUE(wave.Save());
        }
        auto b = ReadBytes(path);
        uint32_t length = tempCopy ? 3000 : 4000;
        // After the second pass that is 44 + 6000 + 4088 = 10132 bytes. Frames left between the
        // shortened data and the chunks would make the file larger.
        EXPECT_EQ(b.size(), 44u + 2 * length + 2056 + 24 + 2008);
        TWaveFile read(path, TWaveFile::kMemoryMode, false, "");
        EXPECT_EQ(read.m_Length, length);
        EXPECT_EQ(read.m_Calibration.Left.CalRatio, float(tempCopy ? 9 : 8));
        // The cut took frames from the front, so the remaining ones must equal the tail of the
        // original data.
        EXPECT_EQ(AllFrames(read), std::vector<uint8_t>(frames.end() - 2 * length, frames.end()));
    }
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"cut.wav"});
}

// Without a working copy, edits go straight into the opened file, so that file does change by the
// edited sample. What the save under a new name must not do is rename, delete or otherwise alter
// it.
TEST(WaveFile, SavingUnderAnotherNameNeverTouchesTheOriginal) {
    testing_support::TestTempDir dir;
    TWaveFormat f = Format(48000, 2, 2);
    std::string original = dir.File("take.wav");
    auto frames = Frames(f, 64);
    ASSERT_TRUE(MemoryWave(f, frames, dir.Path().string(), original)->Save());
    const auto originalBytes = ReadBytes(original);
    struct Case {
        const char* target;
        bool closing;
    };
    // The last target differs from the original only in case: a different file here.
    const Case cases[] = {{"other.wav", false}, {"closed.wav", true}, {"Take.wav", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        {
            TWaveFile wave(original, TWaveFile::kFileMode, false, dir.Path().string());
            ASSERT_FALSE(wave.m_bError);
            const int16_t value = 5;
            ASSERT_TRUE(wave.WriteSample(0, 0, value));
            wave.SetFileName(dir.File(c.target));
            ASSERT_TRUE(c.closing ? wave.SaveAndClose() : wave.SaveStreamed());
            // After SaveStreamed the wave stays open and works on the new file, so later edits no
            // longer reach the original. SaveAndClose leaves no open file, so the name is not
            // checked for it.
            if (!c.closing) {
                EXPECT_EQ(wave.m_WorkFileName, dir.File(c.target));
            }
        }
        ASSERT_TRUE(platform::FileExists(original));
        auto saved = ReadBytes(dir.File(c.target));
        ASSERT_EQ(saved.size(), originalBytes.size());
        EXPECT_EQ(Le16(saved, 44), 5u);
        // The sample written before the save went to the working file, which was the original.
        auto now = ReadBytes(original);
        // Puts the two bytes of the edited sample back in the copy held in memory. Everything else
        // must then match the state before the first pass. Each pass writes the same value, so the
        // passes do not disturb one another.
        now[44] = originalBytes[44];
        now[45] = originalBytes[45];
        EXPECT_EQ(now, originalBytes);
    }
}

// A recording lives under a temporary name until its first save. That save gives the file its
// target name, and from then on the wave works on the target itself.
TEST(WaveFile, NewRecordingIsRenamedToItsTargetOnFirstSave) {
    testing_support::TestTempDir dir;
    TWaveFormat f = Format(44100, 1, 2);
    auto frames = Frames(f, 3000);
    std::string target = dir.File("rec.wav");
    TWaveFile wave(f, false, dir.Path().string());
    ASSERT_FALSE(wave.m_bError);
    EXPECT_TRUE(wave.m_bNew);
    EXPECT_TRUE(wave.m_bUnnamed);
    // 2000 of the 3000 frames, at 2 bytes each. The rest follows after the save.
    ASSERT_TRUE(wave.AppendNext(frames.data(), 2000 * 2));
    wave.SetFileName(target);
    ASSERT_TRUE(wave.Save());
    EXPECT_FALSE(wave.m_bNew);
    EXPECT_EQ(wave.m_WorkFileName, target);
    // One name in the folder means the working file became the target and no second copy was left
    // behind.
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"rec.wav"});
    // Recording goes on into the saved file, and the next save is in place.
    EXPECT_EQ(wave.GetPosition(), 2000u);
    // Byte 4000 is the start of frame 2000, which is where the position stood after the save.
    ASSERT_TRUE(wave.AppendNext(&frames[4000], 1000 * 2));
    ASSERT_TRUE(wave.Save());
    TWaveFile read(target, TWaveFile::kMemoryMode, false, "");
    EXPECT_EQ(AllFrames(read), frames);
}

// Runs the same checks on a recording on disk and on a wave in memory. A paused wave refuses data
// through both write calls, and a null buffer is refused even when it is not paused.
TEST(WaveFile, PausedWaveRefusesAppends) {
    testing_support::TestTempDir dir;
    TWaveFormat f = Format(48000, 1, 2);
    auto frames = Frames(f, 10);
    TWaveFile file(f, false, dir.Path().string());
    auto memory = MemoryWave(f, std::vector<uint8_t>(40), dir.Path().string());
    // The wave was made from 40 bytes, room for 20 frames. Setting the length to zero leaves that
    // room but no content, as for a recording in memory that is about to start.
    memory->m_Length = 0;
    for (TWaveFile* wave : {&file, memory.get()}) {
        wave->m_bPaused = 1;
        EXPECT_FALSE(wave->AppendNext(frames.data(), 20));
        EXPECT_FALSE(wave->RawWrite(frames.data(), 20));
        wave->m_bPaused = 0;
        EXPECT_FALSE(wave->AppendNext(nullptr, 20));
        EXPECT_TRUE(wave->AppendNext(frames.data(), 20));
        // 20 bytes are 10 frames. The refused calls before must not have added to the length.
        EXPECT_EQ(wave->m_Length, 10u);
    }
    // Memory mode takes what fits below its capacity.
    EXPECT_TRUE(memory->AppendNext(frames.data(), 20));
    // 10 + 10 frames fill the capacity of 20 exactly, so the next append has no room and fails.
    EXPECT_EQ(memory->m_Length, 20u);
    EXPECT_FALSE(memory->AppendNext(frames.data(), 20));
}

// A child process records ten blocks and ends with neither a save nor a destructor. The parent
// then reads what is left on disk, which is usable only if each append has brought the sizes in
// the header up to date along with the data.
TEST(WaveFile, KilledRecordingLeavesAReadableDataChunk) {
    testing_support::TestTempDir dir;
    TWaveFormat f = Format(48000, 2, 2);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Allocated with new and never deleted, so no destructor can finish or remove the file.
        // Together with _exit, which skips the usual cleanup at exit, this leaves the disk as the
        // last append left it.
        auto* wave = new TWaveFile(f, false, dir.Path().string());
        auto block = Frames(f, 4096);
        for (int i = 0; i < 10; ++i) {
            // Marks each block with its number in the lowest byte of its first sample, so that the
            // parent can tell the tenth block from the ones before it.
            block[0] = uint8_t(i);
            if (!wave->AppendNext(block.data(), uint32_t(block.size()))) _exit(2);
        }
        _exit(0);  // no destructor, no save: the program died here
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    auto files = FolderEntries(dir.Path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].rfind("wav", 0), 0u);
    std::string path = dir.File(files[0]);
    auto b = ReadBytes(path);
    // Byte 40 holds the size of the data chunk: 10 blocks of 4096 frames at 4 bytes, 163840 in
    // all.
    EXPECT_EQ(Le32(b, 40), 40960u * 4);
    EXPECT_EQ(b.size(), 44u + 40960 * 4);
    // The RIFF size moves with the data size, so that a reader that keeps within the RIFF
    // chunk reads every frame too.
    EXPECT_EQ(Le32(b, 4), 36u + 40960 * 4);
    EXPECT_EQ(testing_support::PythonWaveFramesRead(path, dir.File("python.txt")), 40960);
    for (uint16_t mode : {TWaveFile::kMemoryMode, TWaveFile::kFileMode}) {
        TWaveFile read(path, mode, true, dir.Path().string());
        ASSERT_FALSE(read.m_bError);
        EXPECT_EQ(read.m_Length, 40960u);
        // Frame 36864 is the first of the tenth block. Its low byte is the 9 set by the child, and
        // its high byte is read at 45 because the data begins at 44.
        EXPECT_EQ(read.ReadSample(4096 * 9, 0, false), float(int16_t(9 | b[45 + 4096 * 4 * 9] << 8)));
    }
    // A save keeps it.
    {
        // Opens the file left behind directly, without a working copy, so this save works on the
        // same file and must leave the sizes correct.
        TWaveFile repair(path, TWaveFile::kFileMode, false, dir.Path().string());
        ASSERT_TRUE(repair.Save());
    }
    EXPECT_EQ(Le32(ReadBytes(path), 4), 36u + 40960 * 4);
}

// Goes through the operations that create temporary files, such as working copies, clipboard
// images and undo files, on waves that are saved, closed, discarded or just dropped. The temporary
// folder is kept apart from the target folder, so that each can be compared as a whole.
TEST(WaveFile, NoTemporaryFileOutlivesItsOwner) {
    testing_support::TestTempDir dir;
    testing_support::TestTempDir temp;  // the objects' temporary folder
    TWaveFormat f = Format(48000, 2, 2);
    std::string named = dir.File("named.wav");
    ASSERT_TRUE(MemoryWave(f, Frames(f, 20000), temp.Path().string(), named)->Save());
    const auto before = FolderEntries(temp.Path());
    {
        TWaveFile copy(named, TWaveFile::kFileMode, true, temp.Path().string());
        ASSERT_FALSE(copy.m_bError);
        // The working copy accounts for the one additional file. This also shows that temporary
        // files do go to the folder the test watches.
        EXPECT_EQ(FolderEntries(temp.Path()).size(), before.size() + 1);  // the working copy
        copy.CutSeconds(0.1f, 0.2f);                                      // clipboard image and undo file
        copy.MuteSegment(10, 500);
        copy.PasteInsert(0);
        copy.PasteOverSeconds(0.3f);
        copy.Undo();
        copy.MuteSegment(10, 500);  // leaves an undo file for the destructor
        copy.SetFileName(dir.File("saved.wav"));
        ASSERT_TRUE(copy.Save());

        TWaveFile memory(named, TWaveFile::kMemoryMode, false, temp.Path().string());
        memory.CutSeconds(0.0f, 0.1f);
        memory.PasteInsertSeconds(0.2f);
        memory.MuteSegmentSeconds(0.0f, 0.05f);

        TWaveFile recording(f, false, temp.Path().string());
        auto frames = Frames(f, 1000);
        ASSERT_TRUE(recording.AppendNext(frames.data(), uint32_t(frames.size())));
        recording.MuteSegment(0, 100);

        // This one is never named or saved, so its destructor has to remove the file with the
        // recorded frames.
        TWaveFile discarded(f, true, temp.Path().string());
        ASSERT_TRUE(discarded.AppendNext(frames.data(), uint32_t(frames.size())));

        TWaveFile closed(f, false, temp.Path().string());
        ASSERT_TRUE(closed.AppendNext(frames.data(), uint32_t(frames.size())));
        closed.MuteSegment(0, 10);
        closed.SetFileName(dir.File("closed.wav"));
        ASSERT_TRUE(closed.SaveAndClose());
        // Closing also ends the undo history, so no undo file may stay behind for this wave.
        EXPECT_FALSE(closed.m_bCanUndo);

        TWaveFile copyClosed(named, TWaveFile::kFileMode, true, temp.Path().string());
        copyClosed.SetFileName(dir.File("copy-closed.wav"));
        ASSERT_TRUE(copyClosed.SaveAndClose());
        // While the waves still live there are more files than at the start. Without this check
        // the comparison after the block would also pass if no temporary file had ever been made.
        EXPECT_GT(FolderEntries(temp.Path()).size(), before.size());
    }
    // All the waves have been destroyed by now, and the folder must list the same names as before.
    EXPECT_EQ(FolderEntries(temp.Path()), before);
    EXPECT_EQ(FolderEntries(dir.Path()),
              (std::vector<std::string>{"closed.wav", "copy-closed.wav", "named.wav", "saved.wav"}));
}

}  // namespace

namespace {

mode_t Permissions(const std::string& path) {
    // The mask strips the file type from st_mode and keeps the permission bits. A file that cannot
    // be examined gives 0, which matches none of the expected values.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The copy of a file its user may only read is the user's own to edit, and no one else's.
TEST(WaveFile, WorkingCopyOfAReadOnlyFileIsPrivateAndWritable) {
    testing_support::TestTempDir dir;
    TWaveFormat f = Format(8000, 1, 2);
    std::string original = dir.File("readonly.wav");
    ASSERT_TRUE(MemoryWave(f, Frames(f, 100), dir.Path().string(), original)->Save());
    ::chmod(original.c_str(), 0444);
    TWaveFile wave(original, TWaveFile::kFileMode, true, dir.Path().string());
    ASSERT_FALSE(wave.m_bError);
    // The working copy must not take over the 0444 of its source: the owner has to be able to
    // write to it, and no one else may read it. The write to frame 10 that follows depends on
    // that.
    EXPECT_EQ(Permissions(wave.m_WorkFileName), 0600u);
    EXPECT_TRUE(wave.WriteSample(10, 0, 0.0f));
    EXPECT_EQ(Permissions(original), 0444u);
}

// Temporary files are private, but a saved file must not stay so. A new target gets what the umask
// leaves of 0666, and a target that already exists keeps the permissions it had.
TEST(WaveFile, SavedFilesGetTheUsersPermissionsNotThoseOfTemporaryFiles) {
    testing_support::TestTempDir dir;
    // Sets the mask to a known value, so that the expected mode does not depend on who runs the
    // test: 0666 without 022 is 0644. The old mask is restored at the end because it belongs to
    // the whole process.
    const mode_t oldMask = ::umask(022);
    TWaveFormat f = Format(8000, 1, 2);
    auto frames = Frames(f, 100);
    std::string original = dir.File("orig.wav");
    ASSERT_TRUE(MemoryWave(f, frames, dir.Path().string(), original)->Save());
    struct Case {
        const char* what;
        bool existing;
        bool recording;
        mode_t expected;
    };
    const Case cases[] = {
        {"new recording to a new name", false, true, 0644},
        {"new recording over a file", true, true, 0640},
        {"working copy to a new name", false, false, 0644},
        {"working copy over a file", true, false, 0640},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string target = dir.File("target.wav");
        ::unlink(target.c_str());
        // An existing target gets 0640, which differs both from the 0644 of a new file and from
        // the 0600 of a working copy, so the result shows where the mode came from.
        if (c.existing) {
            WriteBytes(target, {1});
            ::chmod(target.c_str(), 0640);
        }
        std::unique_ptr<TWaveFile> wave;
        // A recording has its own new temporary file, while the other kind of wave starts from a
        // private copy of an existing file. Both have to end with the same permissions.
        if (c.recording) {
            wave = NewWave(f, frames, dir.Path().string(), target, true);
        } else {
            wave = std::make_unique<TWaveFile>(original, TWaveFile::kFileMode, true, dir.Path().string());
            wave->SetFileName(target);
        }
        ASSERT_TRUE(wave->Save());
        EXPECT_EQ(Permissions(target), c.expected);
    }
    ::umask(oldMask);
}

}  // namespace

namespace {

// The save has to fail before it touches the file under the target name. The test runs it in a
// child process, because a limit on file size applies to the whole process and would hinder the
// parent's own writes.
TEST(WaveFile, SaveThatFailsHalfWayLeavesTheEarlierFileAsItWas) {
    testing_support::TestTempDir dir;
    testing_support::TestTempDir temp;
    TWaveFormat f = Format(8000, 2, 2);
    std::string target = dir.File("keep.wav");
    ASSERT_TRUE(MemoryWave(f, Frames(f, 1000, 1), temp.Path().string(), target)->Save());
    const auto before = ReadBytes(target);
    for (bool fileMode : {false, true}) {
        SCOPED_TRACE(fileMode ? "file mode" : "memory mode");
        // Written before the fork, so the limit set in the child does not affect it. Its samples
        // differ from those of the target, so even a partly replaced target would show.
        std::string source = temp.File("new.wav");
        ASSERT_TRUE(MemoryWave(f, Frames(f, 1000, 2), temp.Path().string(), source)->Save());
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            testing_support::ScriptedMessageBoxPresenter quiet;
            TWaveFile wave(source, fileMode ? TWaveFile::kFileMode : TWaveFile::kMemoryMode, true,
                           temp.Path().string());
            wave.SetFileName(target);
            // The disk fills up: no file may grow past 1000 bytes from here on.
            signal(SIGXFSZ, SIG_IGN);
            // The wave needs 44 + 4000 bytes, so the write breaks off at 1000. With SIGXFSZ
            // ignored, the write returns an error and the child is not killed by the signal.
            struct rlimit limit = {1000, 1000};
            setrlimit(RLIMIT_FSIZE, &limit);
            // 0 stands for the expected failure of the save, 1 for a save that claimed success,
            // and 3 for a source that could not be opened, which would make the rest pointless.
            _exit(wave.m_bError ? 3 : wave.Save() ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);  // the save reported its failure
        EXPECT_EQ(ReadBytes(target), before);
        // A half-written file next to the target would appear here under another name.
        EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"keep.wav"});
    }
}

// A save that replaces its target by renaming would put a plain file where the link was and leave
// the linked file as it stood. Here the link must survive and the new frames must arrive in the
// file it points to.
TEST(WaveFile, SavingThroughASymbolicLinkWritesTheLinkedFile) {
    TWaveFormat f = Format(8000, 1, 2);
    for (bool streamed : {false, true}) {
        SCOPED_TRACE(streamed ? "new recording" : "from memory");
        testing_support::TestTempDir dir;
        std::string real = dir.File("real.wav"), link = dir.File("link.wav");
        ASSERT_TRUE(MemoryWave(f, Frames(f, 10, 1), dir.Path().string(), real)->Save());
        ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
        auto frames = Frames(f, 20, 2);
        {
            auto wave = NewWave(f, frames, dir.Path().string(), link, streamed);
            ASSERT_TRUE(wave->Save());
            if (streamed) {
                // Recording goes on into the saved file.
                ASSERT_TRUE(wave->AppendNext(frames.data(), 4));
                ASSERT_TRUE(wave->Save());
                frames.insert(frames.end(), frames.begin(), frames.begin() + 4);
            }
        }
        struct stat st;
        // lstat looks at the link itself. stat would follow it and report the linked file, so the
        // check for a link could never succeed.
        ASSERT_EQ(::lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        // Read through the real name, so the content is checked without going through the link.
        TWaveFile read(real, TWaveFile::kMemoryMode, false, "");
        EXPECT_EQ(AllFrames(read), frames);
        EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"link.wav", "real.wav"}));
    }
}

}  // namespace

namespace {

// The chunks of one level of a RIFF file from `from` up to `to`: (id, data), or an empty list
// when a chunk runs past `to` (the layout is broken).
std::vector<std::pair<uint32_t, std::vector<uint8_t>>> ChunksOf(const std::vector<uint8_t>& b, size_t from, size_t to) {
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> chunks;
    size_t at = from;
    while (at + 8 <= to) {
        uint32_t size = Le32(b, at + 4);
        // Chunks begin at even offsets, so an odd size is followed by a pad byte that the size
        // does not count: 7 bytes of data take 8 + 7 + 1 = 16 bytes.
        size_t end = at + 8 + size + (size & 1);
        if (end > to) return {};
        // The data is copied without its pad byte, so callers can compare it directly with what
        // they put in.
        chunks.emplace_back(Le32(b, at),
                            std::vector<uint8_t>(b.begin() + long(at) + 8, b.begin() + long(at) + 8 + size));
        at = end;
    }
    // One to seven bytes left over are too few for another chunk head, so they count as a broken
    // layout as well.
    if (at != to) return {};
    return chunks;
}

// A file that another program wrote: a LIST chunk after the data inside the RIFF chunk, and
// the analyzer's own chunks after the RIFF chunk with a tag chunk of another program among
// them.
TEST(WaveFile, FileModeSavesKeepChunksThatFollowTheData) {
    testing_support::TestTempDir dir;
    TWaveFormat f = Format(8000, 2, 2);
    auto frames = Frames(f, 600, 1), more = Frames(f, 250, 2);
    std::vector<uint8_t> list;
    PutId(list, "INFO");
    PutChunk(list, Id("ICMT"), {'m', 'a', 'r', 'k', 's', 0, 'x'});  // odd: padded
    CalibrationBlock cal = SampleCalibration();
    std::vector<uint8_t> calBytes(sizeof cal), stamp(16, 0), meta(2000, 0);
    std::memcpy(calBytes.data(), &cal, sizeof cal);
    // The first byte of the 16 is the lowest of the time stamp, so this reads back as 77 further
    // down.
    stamp[0] = 77;
    std::strcpy(reinterpret_cast<char*>(meta.data()), "foreign");
    // Eleven bytes, an odd count, so this chunk needs a pad byte as well, and the chunks after it
    // are found only if that byte is counted.
    const std::vector<uint8_t> tag = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 1, 'T'};
    auto makeFile = [&](const std::string& path) {
        std::vector<uint8_t> fmt = HandMadeWave(1, 2, 8000, 4, {}), form;
        // Cuts the RIFF head from the front and the head of the empty data chunk from the end, 8
        // bytes each. The real data and the LIST chunk are then added inside the same RIFF chunk.
        form.assign(fmt.begin() + 8, fmt.end() - 8);  // "WAVE" and the "fmt " chunk
        PutChunk(form, Id("data"), frames);
        PutChunk(form, Id("LIST"), list);
        std::vector<uint8_t> file;
        PutChunk(file, Id("RIFF"), form);
        PutChunk(file, 102, calBytes);
        PutChunk(file, Id("id3 "), tag);
        PutChunk(file, 103, stamp);
        PutChunk(file, 104, meta);
        WriteBytes(path, file);
    };
    struct Case {
        const char* what;
        bool tempCopy;
        bool append;        // 250 frames at the end
        uint32_t cutEnd;    // frames cut from the end afterwards
        uint32_t cutFront;  // frames cut from the front
        const char* saveAs;
        bool close;
    };
    const Case cases[] = {
        {"unchanged, in place", false, false, 0, 0, nullptr, false},
        {"grown, in place", false, true, 0, 0, nullptr, false},
        {"grown, in place, closed", false, true, 0, 0, nullptr, true},
        {"grown and cut back, in place", false, true, 250, 0, nullptr, false},
        {"shortened, in place", false, false, 0, 100, nullptr, false},
        {"grown, working copy", true, true, 0, 0, nullptr, false},
        {"unchanged, working copy", true, false, 0, 0, nullptr, true},
        {"grown, saved as", false, true, 0, 0, "as.wav", false},
        {"shortened, saved as and closed", false, false, 0, 100, "as.wav", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.File("foreign.wav");
        makeFile(path);
        // Follows each edit made to the wave below, step by step and in the same order, so that it
        // ends as the frames every saved file must hold.
        auto expected = frames;
        {
            TWaveFile wave(path, TWaveFile::kFileMode, c.tempCopy, dir.Path().string());
            ASSERT_FALSE(wave.m_bError);
            if (c.append) {
                wave.Seek(wave.m_Length);
                ASSERT_TRUE(wave.AppendNext(more.data(), uint32_t(more.size())));
                expected.insert(expected.end(), more.begin(), more.end());
            }
            // In the one case that uses this, the 250 appended frames are removed again: 850 - 250
            // = 600. The length is back where it began, but the append has already overwritten the
            // chunks behind the data, so the save may not take the file as unchanged.
            if (c.cutEnd) {
                ASSERT_TRUE(wave.DeleteSegment(&wave, wave.m_Length - c.cutEnd, wave.m_Length));
                expected.resize(expected.size() - c.cutEnd * Block(f));
            }
            if (c.cutFront) {
                ASSERT_TRUE(wave.DeleteSegment(&wave, 0, c.cutFront));
                expected.erase(expected.begin(), expected.begin() + c.cutFront * Block(f));
            }
            if (c.saveAs) wave.SetFileName(dir.File(c.saveAs));
            ASSERT_TRUE(c.close ? wave.SaveAndClose() : wave.SaveStreamed());
        }
        std::vector<std::string> targets = {path};
        // With a new name there are two files to check. These cases have no working copy, so the
        // original was edited too and must be complete as well, foreign chunks included.
        if (c.saveAs) targets.push_back(dir.File(c.saveAs));
        for (const auto& target : targets) {
            SCOPED_TRACE(target);
            auto b = ReadBytes(target);
            auto top = ChunksOf(b, 0, b.size());
            ASSERT_EQ(top.size(), 5u);
            EXPECT_EQ(top[0].first, Id("RIFF"));
            // The order of the chunks behind the RIFF chunk is left open. Sorting by id gives them
            // fixed places: 102, 103 and 104 are small numbers, and the four letters of the tag
            // make a far larger one.
            std::sort(top.begin() + 1, top.end());
            EXPECT_EQ(top[1], std::make_pair(102u, calBytes));
            EXPECT_EQ(top[2], std::make_pair(103u, stamp));
            EXPECT_EQ(top[3], std::make_pair(104u, meta));
            EXPECT_EQ(top[4], std::make_pair(Id("id3 "), tag));
            // Begins behind the RIFF head and the "WAVE" id, 12 bytes in, and ends where the RIFF
            // size says. The three chunks there are the format, the data and the LIST chunk.
            auto inner = ChunksOf(b, 12, 8 + Le32(b, 4));
            ASSERT_EQ(inner.size(), 3u);
            EXPECT_EQ(inner[1].first, Id("data"));
            EXPECT_EQ(inner[2], std::make_pair(Id("LIST"), list));
            TWaveFile read(target, TWaveFile::kMemoryMode, false, "");
            ASSERT_FALSE(read.m_bError);
            // Without a working copy the edits went into the original, and a save as copies it.
            EXPECT_EQ(AllFrames(read), expected);
            EXPECT_STREQ(read.m_Metadata, "foreign");
            EXPECT_EQ(read.m_TimeStamp, 77);
        }
        for (const auto& target : targets) ::unlink(target.c_str());
    }
    // Each case removes its targets, so any name still here would be a working file that a save or
    // a destructor had left.
    EXPECT_TRUE(FolderEntries(dir.Path()).empty());
}

}  // namespace

namespace {

// A recording that reaches the largest size a wave file can describe stops there: its sizes
// never wrap round to a small number. The file is sparse, so the test writes almost nothing.
TEST(WaveFile, RecordingStopsBeforeTheFileOutgrowsItsSizeFields) {
    testing_support::TestTempDir dir;
    TWaveFormat f = Format(48000, 2, 2);
    // Leaves a little room below the largest 32-bit number: 4294943152 bytes, a multiple of the
    // 4-byte frame. Another 400 bytes still fit, while 40000 more would pass 4294967295.
    const uint32_t dataBytes = (UINT32_MAX - 44 - 4096 - 20000) & ~3u;
    std::string path = dir.File("huge.wav");
    WriteBytes(path, HandMadeWave(1, 2, 48000, 4, {}));
    {
        auto header = ReadBytes(path);
        // Writes the data size into bytes 40 to 43, lowest byte first, as the header stores it.
        for (int i = 0; i < 4; ++i) header[40 + i] = uint8_t(dataBytes >> (8 * i));
        WriteBytes(path, header);
        // Extends the file to the length the header claims. The new part reads as zeros and needs
        // hardly any disk space where the file system supports holes.
        ASSERT_EQ(::truncate(path.c_str(), off_t(44) + dataBytes), 0);
    }
    auto block = Frames(f, 10000);
    {
        TWaveFile wave(path, TWaveFile::kFileMode, false, dir.Path().string());
        ASSERT_FALSE(wave.m_bError);
        ASSERT_EQ(wave.m_Length, dataBytes / 4);
        wave.Seek(wave.m_Length);
        EXPECT_TRUE(wave.AppendNext(block.data(), 100 * 4));  // still fits
        EXPECT_FALSE(wave.AppendNext(block.data(), 10000 * 4));
        EXPECT_TRUE(wave.m_bError);
        // The refused block adds nothing: the length holds the 100 frames that fitted and none of
        // the 10000 that did not.
        EXPECT_EQ(wave.m_Length, dataBytes / 4 + 100);
    }
    // Just the header is read. Loading the file in the usual way would take more than 4 GB of
    // memory.
    std::vector<uint8_t> header(44);
    std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(header.data()), 44);
    EXPECT_EQ(Le32(header, 40), dataBytes + 400);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(uint64_t(st.st_size), 44ull + dataBytes + 400);
}

}  // namespace

namespace {

// After an in-place save of a shortened wave the frames past its end are gone from the file:
// reads and writes there are refused instead of reaching the chunks that follow the data.
TEST(WaveFile, InPlaceSaveOfAShortenedWaveEndsItsCapacity) {
    testing_support::TestTempDir dir;
    TWaveFormat f = Format(8000, 2, 2);
    std::string path = dir.File("short.wav");
    auto frames = Frames(f, 1000);
    SaveWithExtras(f, frames, path, 5);
    {
        TWaveFile wave(path, TWaveFile::kFileMode, false, dir.Path().string());
        ASSERT_FALSE(wave.m_bError);
        // Puts the position at the old end, which the cut and the save are about to remove.
        // Afterwards it must stand at the new end, 900.
        wave.Seek(1000);
        ASSERT_TRUE(wave.DeleteSegment(&wave, 900, 1000));
        ASSERT_TRUE(wave.SaveStreamed());
        EXPECT_EQ(wave.m_FrameCapacity, 900u);
        EXPECT_EQ(wave.GetPosition(), 900u);
        std::vector<uint8_t> block(40, 0x55);
        // Frame 900 is the first one past the new end. In the file that place now belongs to the
        // calibration chunk, so a read there would return chunk bytes as samples, and the write at
        // 950 would damage them.
        EXPECT_FALSE(wave.ReadBlock(block.data(), 900, 1, 2));
        EXPECT_FALSE(wave.WriteBlock(block.data(), 950, 10, 2));
        EXPECT_FALSE(wave.WriteSample(950, 0, 1.0f));
        EXPECT_EQ(wave.ReadSample(950, 0, false), 0.0f);
        // Saves once more after the refused calls, so that the check of the extras below also
        // covers a second save of the shortened wave.
        ASSERT_TRUE(wave.SaveStreamed());
    }
    TWaveFile read(path, TWaveFile::kMemoryMode, false, "");
    ASSERT_FALSE(read.m_bError);
    EXPECT_EQ(AllFrames(read), std::vector<uint8_t>(frames.begin(), frames.begin() + 900 * 4));
    ExpectExtras(read, 5);
}

}  // namespace

namespace {

// A save that cannot end the RIFF chunk (the disk is full) keeps the working file open, so
// that a later save still delivers everything recorded.
TEST(WaveFile, SaveThatCannotEndTheRiffChunkKeepsTheWorkingFile) {
    testing_support::TestTempDir dir;
    testing_support::TestTempDir temp;
    TWaveFormat f = Format(8000, 2, 2);
    auto frames = Frames(f, 600, 1), more = Frames(f, 2000, 2);
    std::vector<uint8_t> list;
    PutId(list, "INFO");
    // With its heads the LIST chunk takes 120 bytes. They have to go behind the data when the wave
    // is saved, and that is the write that will find no room.
    PutChunk(list, Id("ICMT"), std::vector<uint8_t>(100, 'c'));
    std::vector<uint8_t> form = HandMadeWave(1, 2, 8000, 4, {});
    form.assign(form.begin() + 8, form.end() - 8);  // "WAVE" and the "fmt " chunk
    PutChunk(form, Id("data"), frames);
    PutChunk(form, Id("LIST"), list);
    std::vector<uint8_t> file;
    PutChunk(file, Id("RIFF"), form);
    const std::string source = dir.File("take.wav"), target = dir.File("saved.wav");
    WriteBytes(source, file);
    for (bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "SaveAndClose" : "SaveStreamed");
        ::unlink(target.c_str());
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            testing_support::ScriptedMessageBoxPresenter quiet;
            TWaveFile wave(source, TWaveFile::kFileMode, true, temp.Path().string());
            wave.Seek(wave.m_Length);
            if (wave.m_bError || !wave.AppendNext(more.data(), uint32_t(more.size()))) _exit(3);
            wave.SetFileName(target);
            // The disk is full: the working file cannot grow any more.
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit;
            getrlimit(RLIMIT_FSIZE, &limit);
            const rlim_t unlimited = limit.rlim_cur;
            // Exactly the header and the 600 + 2000 frames, 10444 bytes. All the recorded data is
            // already in the file, but not one byte of the LIST chunk fits behind it.
            limit.rlim_cur = rlim_t(44 + 4 * 2600);
            setrlimit(RLIMIT_FSIZE, &limit);
            // The same call runs twice on the same object, first without room and then with room.
            // The second can succeed only if the first has kept the working file and what it knows
            // about it.
            auto save = [&] { return closing ? wave.SaveAndClose() : wave.SaveStreamed(); };
            if (save()) _exit(4);
            // Just the soft limit was lowered and the hard one left alone, so the process may
            // raise it again.
            limit.rlim_cur = unlimited;
            setrlimit(RLIMIT_FSIZE, &limit);
            _exit(save() ? 0 : 5);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
        TWaveFile read(target, TWaveFile::kFileMode, false, "");
        ASSERT_FALSE(read.m_bError);
        auto all = frames;
        all.insert(all.end(), more.begin(), more.end());
        // All 2600 frames must have arrived, those appended before the failed save included.
        EXPECT_EQ(AllFrames(read), all);
    }
}

}  // namespace

namespace {

// Another program's chunk that ends the file without its pad byte survives a save that
// rewrites the program's chunks, and gets its pad byte.
TEST(WaveFile, InPlaceSaveKeepsALastForeignChunkWithoutItsPadByte) {
    testing_support::TestTempDir dir;
    const std::string path = dir.File("tagged.wav");
    const std::vector<uint8_t> tag = {'t', 'a', 'g', 'g', 'd'};
    auto file = HandMadeWave(1, 1, 8000, 2, std::vector<uint8_t>(20, 9));
    // The chunk is put together by hand, without the pad byte its 5 bytes call for, so the file
    // ends on an odd length.
    Put32(file, Id("id3 "));
    Put32(file, uint32_t(tag.size()));
    file.insert(file.end(), tag.begin(), tag.end());
    WriteBytes(path, file);
    {
        TWaveFile wave(path, TWaveFile::kFileMode, false, dir.Path().string());
        ASSERT_FALSE(wave.m_bError);
        // Adding a text gives the save a chunk of its own to write behind the tag. Without the pad
        // byte that chunk would begin at an odd offset.
        wave.m_bHasMetadata = 1;
        std::strcpy(wave.m_Metadata, "note");
        ASSERT_TRUE(wave.SaveStreamed());
    }
    auto b = ReadBytes(path);
    auto top = ChunksOf(b, 0, b.size());
    // ChunksOf counts the pad byte and gives an empty list when the layout does not add up, so
    // three chunks also show that the byte was added.
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[1], std::make_pair(Id("id3 "), tag));
    EXPECT_EQ(top[2].first, 104u);
    TWaveFile read(path, TWaveFile::kMemoryMode, false, "");
    EXPECT_STREQ(read.m_Metadata, "note");
    EXPECT_EQ(read.m_Length, 10u);
}

}  // namespace

namespace {

// A new recording that could not be delivered to its name keeps its working file when it is
// destroyed (a recorder rolling over to a new file destroys it whatever the save gave); one
// that is simply discarded leaves nothing behind.
TEST(WaveFile, RecordingThatCouldNotBeSavedKeepsItsWorkingFile) {
    testing_support::TestTempDir dir;
    TWaveFormat f = Format(8000, 1, 2);
    auto frames = Frames(f, 3000);
    struct Case {
        const char* what;
        bool tempCopy;
        bool closing;
        bool save;
    };
    const Case cases[] = {
        {"save fails", false, false, true},
        {"save and close fails", false, true, true},
        {"working copy, save fails", true, false, true},
        {"working copy, save and close fails", true, true, true},
        {"named and discarded", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case, so the files found after the wave is gone belong to this
        // case.
        testing_support::TestTempDir temp;
        testing_support::ScriptedMessageBoxPresenter boxes;
        {
            TWaveFile wave(f, c.tempCopy, temp.Path().string());
            ASSERT_TRUE(wave.AppendNext(frames.data(), uint32_t(frames.size())));
            // The folder does not exist, so delivery to this name fails although the recording
            // itself is in order.
            wave.SetFileName(dir.File("no such folder/rec.wav"));
            if (c.save) {
                EXPECT_FALSE(c.closing ? wave.SaveAndClose() : wave.SaveStreamed());
            }
        }
        // Looked at after the wave was destroyed, since it is the destructor that decides whether
        // the working file goes.
        auto left = FolderEntries(temp.Path());
        if (!c.save) {
            EXPECT_TRUE(left.empty());
            continue;
        }
        ASSERT_EQ(left.size(), 1u);
        // The kept file must open as an ordinary wave file with all 3000 frames, so that the
        // recording can be recovered from it.
        TWaveFile kept(temp.File(left[0]), TWaveFile::kMemoryMode, false, "");
        ASSERT_FALSE(kept.m_bError);
        EXPECT_EQ(AllFrames(kept), frames);
    }
}

}  // namespace
