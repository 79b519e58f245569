// Files of unusual or damaged layout, many of them found by fuzzing the readers: each opens in
// every mode or is refused, and a wave that opened saves to a file that opens again with the
// same frames, both in place and under another name.
#include <gtest/gtest.h>

#include <cstdint>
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
    'R', 0, 0, 0, 0, 0, 0, 0,
    'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E',
    'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 2, 0, 0x40, 0x1f, 0, 0, 0, 0x7d, 0, 0, 4, 0, 16, 0,
    'd', 'a', 't', 'a', 4, 0, 0, 0, 0x0b, 0x30, 0x50, 0x7a,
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

}  // namespace
