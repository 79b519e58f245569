// Files of unusual or damaged layout, many of them found by fuzzing the readers: each opens in
// every mode or is refused, and a wave that opened saves to a file that opens again with the
// same frames, both in place and under another name.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestTempDir.h"
#include "tests/wavedata/WaveFileTestSupport.h"

namespace {

using namespace wavetest;

struct DamagedFile {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> frames;  // what every mode reads
};

// A 16-bit stereo file at 8000 Hz of one frame, after a zero-sized chunk of a one-letter id:
// a reader finds the RIFF chunk behind it, so a save must write the size of that RIFF chunk.
const std::vector<uint8_t> kRiffAfterLeadingChunk = {
    'R', 0,   0,   0,   0,   0,  0,   0,   'R', 'I', 'F', 'F', 40, 0,    0,    0,    'W',  'A',  'V',
    'E', 'f', 'm', 't', ' ', 16, 0,   0,   0,   1,   0,   2,   0,  0x40, 0x1f, 0,    0,    0,    0x7d,
    0,   0,   4,   0,   16,  0,  'd', 'a', 't', 'a', 4,   0,   0,  0,    0x0b, 0x30, 0x50, 0x7a,
};

std::vector<DamagedFile> Cases() {
    return {
        {"RIFF chunk after a leading chunk", kRiffAfterLeadingChunk, {0x0b, 0x30, 0x50, 0x7a}},
    };
}

struct SavePath {
    const char* what;
    uint16_t mode;
    bool tempCopy;
    bool inPlace;
};

constexpr SavePath kSavePaths[] = {
    {"memory mode, another name", TWaveFile::kMemoryMode, false, false},
    {"memory mode, in place", TWaveFile::kMemoryMode, false, true},
    {"file mode, another name", TWaveFile::kFileMode, false, false},
    {"file mode, in place", TWaveFile::kFileMode, false, true},
    {"file mode on a copy, another name", TWaveFile::kFileMode, true, false},
    {"file mode on a copy, in place", TWaveFile::kFileMode, true, true},
};

TEST(WaveFileDamagedInput, OpensAndSavesWithoutLosingFrames) {
    testing_support::ScriptedMessageBoxPresenter boxes;
    for (const DamagedFile& file : Cases()) {
        for (const SavePath& path : kSavePaths) {
            SCOPED_TRACE(std::string(file.what) + ", " + path.what);
            testing_support::TestTempDir dir;
            const std::string input = dir.File("input.wav");
            const std::string saved = path.inPlace ? input : dir.File("saved.wav");
            WriteBytes(input, file.bytes);
            {
                TWaveFile wave(input, path.mode, path.tempCopy, dir.Path().string());
                ASSERT_FALSE(wave.m_bError);
                ASSERT_EQ(AllFrames(wave), file.frames);
                wave.SetFileName(saved);
                ASSERT_TRUE(wave.Save());
            }
            for (uint16_t mode : {TWaveFile::kMemoryMode, TWaveFile::kFileMode}) {
                TWaveFile again(saved, mode, true, dir.Path().string());
                ASSERT_FALSE(again.m_bError) << "mode " << mode;
                EXPECT_EQ(AllFrames(again), file.frames) << "mode " << mode;
            }
            EXPECT_EQ(boxes.Count(), 0u);
        }
    }
}

// A RIFF chunk of odd size (its last byte is no whole chunk), padded, then the time stamp
// chunk: a file-mode save must write the time stamp where a reader finds it again.
std::vector<uint8_t> OddRiffWithTimeStamp() {
    std::vector<uint8_t> file = {
        'R', 'I', 'F', 'F', 41,  0,   0, 0,    'W',  'A', 'V',  'E',  'f',  'm',  't',  ' ', 16,
        0,   0,   0,   1,   0,   1,   0, 0x40, 0x1f, 0,   0,    0x80, 0x3e, 0,    0,    2,   0,
        16,  0,   'd', 'a', 't', 'a', 4, 0,    0,    0,   0x0b, 0x30, 0x55, 0x7a, 0xe9, 0,
    };
    std::vector<uint8_t> stamp(16, 0);
    stamp[0] = 0x40, stamp[1] = 0xe2, stamp[2] = 0x01;  // 123456 seconds
    stamp[11] = 0x3f;                                   // offset 0.5
    PutChunk(file, 103, stamp);
    return file;
}

TEST(WaveFileDamagedInput, FileModeSavesKeepTheTimeStampAfterAnOddSizedRiffChunk) {
    testing_support::ScriptedMessageBoxPresenter boxes;
    const uint8_t frame[2] = {0x11, 0x22};
    for (const SavePath& path : kSavePaths) {
        if (path.mode != TWaveFile::kFileMode) continue;
        for (bool append : {false, true}) {
            SCOPED_TRACE(std::string(path.what) + (append ? ", a frame appended" : ""));
            testing_support::TestTempDir dir;
            const std::string input = dir.File("input.wav");
            const std::string saved = path.inPlace ? input : dir.File("saved.wav");
            WriteBytes(input, OddRiffWithTimeStamp());
            {
                TWaveFile wave(input, path.mode, path.tempCopy, dir.Path().string());
                ASSERT_FALSE(wave.m_bError);
                ASSERT_TRUE(wave.m_bHasTimeStamp);
                if (append) {
                    wave.SetPosition(wave.m_Length);
                    ASSERT_TRUE(wave.AppendNext(frame, 2));
                }
                wave.SetFileName(saved);
                ASSERT_TRUE(wave.Save());
            }
            TWaveFile again(saved, TWaveFile::kMemoryMode, false, dir.Path().string());
            ASSERT_FALSE(again.m_bError);
            EXPECT_EQ(again.m_Length, append ? 3u : 2u);
            EXPECT_TRUE(again.m_bHasTimeStamp);
            EXPECT_EQ(again.m_TimeStamp, 123456);
            EXPECT_EQ(again.m_TimeOffset, 0.5f);
        }
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

}  // namespace

namespace {

// A FIFO without a writer, or a device, named as a wave: opening it must neither wait for a
// writer nor read the device; it is refused with the name, in every mode.
TEST(WaveFileDamagedInput, AFifoOrADeviceIsRefusedAtOnceAsNotAFile) {
    testing_support::TestTempDir dir;
    const std::string fifo = dir.File("fifo.wav");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Mode {
        const char* what;
        uint16_t mode;
        bool copy;
    };
    for (const std::string& name : {fifo, std::string("/dev/zero")}) {
        for (const Mode& m : {Mode{"memory", TWaveFile::kMemoryMode, false}, Mode{"file", TWaveFile::kFileMode, false},
                              Mode{"working copy", TWaveFile::kFileMode, true}}) {
            SCOPED_TRACE(name + ", " + m.what);
            testing_support::ScriptedMessageBoxPresenter boxes;
            TWaveFile wave(name, m.mode, m.copy, dir.Path().string());
            EXPECT_TRUE(wave.m_bError);
            EXPECT_EQ(boxes.Texts(), std::vector<std::string>{name + " is not a file"});
        }
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "a working copy was left";
}

}  // namespace
