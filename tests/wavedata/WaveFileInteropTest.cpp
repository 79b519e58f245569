// Our wave files against readers and writers that no one here wrote: sox and Python's wave
// module. Sample values must come through byte for byte.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <cmath>
#include <cstring>

#include "support/RunProgram.h"
#include "support/TestTempDir.h"
#include "tests/wavedata/WaveFileTestSupport.h"

// Wave files cross a process boundary here in three ways. First TWaveFile saves generated frames
// and sox and Python turn the file back into headerless samples; then the tools build a file from
// headerless samples and TWaveFile opens it in both modes; last, sox gets the bytes that a
// recording has on disk before any save. The frames handed in are the reference each time. A
// nonzero result of RunProgram ends the test, since the output file would then say nothing about
// the wave file.
extern char** environ;

namespace {

using namespace wavetest;

using testing_support::RunProgram;

// Under "-c" sys.argv[0] is "-c" itself, so the arguments count from 1: the wave file, the file
// for the bare frames and the file for the format as text.
const char* kPythonRead =
    "import sys, wave\n"
    "w = wave.open(sys.argv[1], 'rb')\n"
    "open(sys.argv[2], 'wb').write(w.readframes(w.getnframes()))\n"
    "open(sys.argv[3], 'w').write('%d %d %d %d' % (w.getnchannels(), w.getframerate(), w.getsampwidth(), "
    "w.getnframes()))\n";

// The format must be set before writeframes, which refuses to write a header it cannot fill in.
// The arguments are the target, the bare frames, then channels, bytes per sample and rate.
const char* kPythonWrite =
    "import sys, wave\n"
    "w = wave.open(sys.argv[1], 'wb')\n"
    "w.setnchannels(int(sys.argv[3])); w.setsampwidth(int(sys.argv[4])); w.setframerate(int(sys.argv[5]))\n"
    "w.writeframes(open(sys.argv[2], 'rb').read())\n"
    "w.close()\n";

std::vector<std::string> SoxRaw(const TWaveFormat& f) {
    // Wave files hold 8-bit samples unsigned and wider integers signed. With the wrong word sox
    // would convert the values, and correct files would compare as different.
    std::string encoding = f.IsFloat ? "floating-point" : f.BytesPerSample == 1 ? "unsigned-integer" : "signed-integer";
    return {"-t", "raw",    "-r", std::to_string(f.SamplingRate), "-c", std::to_string(f.NumChannels),
            "-e", encoding, "-b", std::to_string(f.BitsPerSample)};
}

// Integer samples must match exactly. sox carries float samples through 32-bit integers, which
// may change the last bit of a float's mantissa and clips +1.0 a step below full scale.
void ExpectSameSamples(const TWaveFormat& f, const std::vector<uint8_t>& got, const std::vector<uint8_t>& expected) {
    if (!f.IsFloat) {
        EXPECT_EQ(got, expected);
        return;
    }
    // The loop below indexes both vectors by the size of the first, so unequal sizes have to end
    // the check here.
    ASSERT_EQ(got.size(), expected.size());
    size_t mismatches = 0;
    for (size_t i = 0; i + 4 <= got.size(); i += 4) {
        float a, b;
        std::memcpy(&a, &got[i], 4);
        std::memcpy(&b, &expected[i], 4);
        // Just below 1.0 neighbouring floats lie about 6e-8 apart, so one step passes and two
        // steps (1.2e-7) count as a mismatch.
        if (std::fabs(a - b) > 1e-7f) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0u);
}

// The first list is a copy, so it can grow and be returned. Nested calls keep the order sox needs:
// format options describe the file name that follows them.
std::vector<std::string> Cat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each sample width from 1 to 4 bytes appears in mono and in stereo, with 4 bytes both as integer
// and as float.
const TWaveFormat kFormats[] = {
    Format(8000, 1, 1),  Format(22050, 2, 1), Format(44100, 1, 2), Format(48000, 2, 2),       Format(96000, 1, 3),
    Format(48000, 2, 3), Format(44100, 1, 4), Format(48000, 2, 4), Format(48000, 1, 4, true), Format(96000, 2, 4, true),
};

std::string Describe(const TWaveFormat& f) {
    return std::to_string(f.NumChannels) + " ch " + std::to_string(f.BitsPerSample) + (f.IsFloat ? " float" : " int");
}

class WaveFileInterop : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so an absent tool is reported
    // once and not for each format.
    void SetUp() override {
        ASSERT_STRNE(QUORVEX_SOX, "") << "sox is needed (scripts/setup.sh installs it)";
        ASSERT_STRNE(QUORVEX_PYTHON3, "");
    }
    testing_support::TestTempDir m_Dir;
};

TEST_F(WaveFileInterop, SoxAndPythonReadOurFilesSampleForSample) {
    for (const TWaveFormat& f : kFormats) {
        for (bool streamed : {false, true}) {
            SCOPED_TRACE(Describe(f) + (streamed ? " streamed" : " from memory"));
            // For 8-bit and 24-bit mono, 1001 frames give an odd byte count (1001 and 3003). The
            // data chunk then needs a pad byte, which a reader must not return as sample data.
            auto frames = Frames(f, 1001, f.BitsPerSample);
            std::string path = m_Dir.File("ours.wav");
            {
                auto wave = NewWave(f, frames, m_Dir.Path().string(), path, streamed);
                // The program's chunks after the RIFF chunk must not disturb other readers.
                wave->SetCalibration(SampleCalibration());
                wave->m_bHasTimeStamp = 1;
                wave->m_bHasMetadata = 1;
                ASSERT_TRUE(wave->Save());
            }
            std::string raw = m_Dir.File("sox.raw");
            // "-D" turns dithering off, which could otherwise alter samples, and "-V1" limits sox
            // to failure messages.
            ASSERT_EQ(RunProgram(Cat(Cat({QUORVEX_SOX, "-D", "-V1", path}, SoxRaw(f)), {raw})), 0);
            ExpectSameSamples(f, ReadBytes(raw), frames);

            if (f.IsFloat) continue;  // Python's wave module reads integer PCM only
            std::string pyRaw = m_Dir.File("py.raw"), info = m_Dir.File("py.txt");
            ASSERT_EQ(RunProgram({QUORVEX_PYTHON3, "-c", kPythonRead, path, pyRaw, info}), 0);
            EXPECT_EQ(ReadBytes(pyRaw), frames);
            auto text = ReadBytes(info);
            // For 48000 Hz 16-bit stereo the text must be "2 48000 2 1001", so the header is
            // checked apart from the samples.
            EXPECT_EQ(std::string(text.begin(), text.end()), std::to_string(f.NumChannels) + " " +
                                                                 std::to_string(f.SamplingRate) + " " +
                                                                 std::to_string(f.BytesPerSample) + " 1001");
        }
    }
}

TEST_F(WaveFileInterop, WeReadFilesThatSoxAndPythonWrite) {
    for (const TWaveFormat& f : kFormats) {
        for (bool python : {false, true}) {
            if (python && f.IsFloat) continue;
            SCOPED_TRACE(Describe(f) + (python ? " by Python" : " by sox"));
            auto frames = Frames(f, 777, f.BitsPerSample + 1);  // odd: 8-bit mono data gets a pad byte
            std::string raw = m_Dir.File("in.raw"), path = m_Dir.File("theirs.wav");
            WriteBytes(raw, frames);
            if (python) {
                ASSERT_EQ(RunProgram({QUORVEX_PYTHON3, "-c", kPythonWrite, path, raw, std::to_string(f.NumChannels),
                                      std::to_string(f.BytesPerSample), std::to_string(f.SamplingRate)}),
                          0);
            } else {
                ASSERT_EQ(RunProgram(Cat(Cat({QUORVEX_SOX, "-D", "-V1"}, SoxRaw(f)), {raw, path})), 0);
            }
            for (uint16_t mode : {TWaveFile::kMemoryMode, TWaveFile::kFileMode}) {
                // File mode opens a working copy here, so reading does not depend on the tool's
                // file staying in use.
                TWaveFile wave(path, mode, mode == TWaveFile::kFileMode, m_Dir.Path().string());
                ASSERT_FALSE(wave.m_bError);
                ExpectFormat(wave, f);
                EXPECT_EQ(wave.m_Length, 777u);
                ExpectSameSamples(f, AllFrames(wave), frames);
            }
        }
    }
}

TEST_F(WaveFileInterop, SoxReadsARecordingCutOffBeforeItsSave) {
    TWaveFormat f = Format(48000, 2, 2);
    auto frames = Frames(f, 5000);
    std::string working;
    {
        TWaveFile recording(f, false, m_Dir.Path().string());
        ASSERT_TRUE(recording.AppendNext(frames.data(), uint32_t(frames.size())));
        // The bytes are copied while the recording is still open and has never been saved, so sox
        // sees just what AppendNext has put on disk, header included.
        working = recording.m_WorkFileName;
        // What the disk holds at this moment is what a crash would leave.
        WriteBytes(m_Dir.File("crash.wav"), ReadBytes(working));
    }
    std::string raw = m_Dir.File("crash.raw");
    ASSERT_EQ(RunProgram(Cat(Cat({QUORVEX_SOX, "-D", "-V1", m_Dir.File("crash.wav")}, SoxRaw(f)), {raw})), 0);
    EXPECT_EQ(ReadBytes(raw), frames);
}

}  // namespace
