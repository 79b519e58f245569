// The decimation pass against references no one here wrote: scipy's FIR low-pass of the
// zero-padded input, sox and Python's wave module reading the decimated file; the frame counts
// of whole blocks and remainders; a recording held in memory; failures that leave no file.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/FileSizeLimit.h"
#include "support/ReferenceReaders.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestTempDir.h"
#include "tests/wavedata/WaveFileTestSupport.h"
#include "wavedata/FileDecimationPass.h"
#include "wavedata/SharedUtilities.h"

namespace {

using namespace wavetest;
using testing_support::ReadWaveWithPython;
using testing_support::SoxInfo;

// White noise of ±16000 in each channel of a 16-bit wave (no filtered value can clip).
std::vector<int16_t> Noise(size_t samples, unsigned seed) {
    // A fixed seed makes the noise the same on each run, so a failure can be repeated.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(-16000, 16000);
    std::vector<int16_t> out(samples);
    for (int16_t& s : out) s = int16_t(value(random));
    return out;
}

// scipy's low-pass firwin(L, 1/ratio, window='hann', scale=False) over channel c of the
// interleaved input followed by L zeros: output m is y[ratio × m + L − 1].
const char* kScipyDecimation =
    "import sys, numpy as np\n"
    "from scipy.signal import firwin, lfilter\n"
    "x = np.fromfile(sys.argv[1], dtype='<i2').astype(float)\n"
    "channels, c, ratio, outputs = int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6])\n"
    "L = int(sys.argv[7])\n"
    "x = np.concatenate([x[c::channels], np.zeros(L)])\n"
    "y = lfilter(firwin(L, 1.0 / ratio, window='hann', scale=False), 1, x)\n"
    "y[ratio * np.arange(outputs) + L - 1].astype('<f8').tofile(sys.argv[2])\n";

// Finished files go to one folder and working files to another, so a test can check separately
// that no temporary is left and that nothing unexpected stands beside the target.
class FileDecimationPassTest : public testing::Test {
protected:
    std::string Temp() const { return temp.Path().string(); }
    // A 16-bit memory-mode source of the samples.
    std::unique_ptr<TWaveFile> Source(const TWaveFormat& f, const std::vector<int16_t>& samples) {
        // The count passed is in frames, so interleaved samples are divided by the channels. The
        // copy bypasses the wave's own writing, so its length has to be set by hand afterwards; an
        // empty vector may have a null data pointer and is not copied.
        auto wave = std::make_unique<TWaveFile>(uint32_t(samples.size() / f.NumChannels), f, Temp());
        if (!samples.empty()) std::memcpy(wave->m_pData, samples.data(), samples.size() * 2);
        wave->m_Length = wave->m_FrameCapacity;
        return wave;
    }
    // The calibration is left unset; a test that wants one adds it and must keep the records alive
    // until the pass returns, since the request holds only a pointer.
    DecimationRequest Request(const std::string& name, int ratio, bool lowPass) const {
        DecimationRequest request;
        request.targetName = dir.File(name);
        request.ratio = ratio;
        request.lowPass = lowPass;
        request.tempFolder = Temp();
        return request;
    }

    testing_support::TestTempDir dir;
    testing_support::TestTempDir temp;
    testing_support::ScriptedMessageBoxPresenter boxes;
};

TEST_F(FileDecimationPassTest, FilteredOutputIsScipysLowPassOfTheZeroPaddedInput) {
    // Three full blocks of 4000 frames, the last of them shorter than a block and its filter
    // length, and a remainder of 150 frames.
    const TWaveFormat f = Format(48000, 2, 2);
    // 12150 frames at ratio 4 give 3 × 1000 outputs from the blocks and 150 / 4 = 37 from the
    // remainder, 3037 in all; the half group at the end gives none.
    const uint32_t frames = 3 * 4000 + 150;
    const std::vector<int16_t> input = Noise(size_t(frames) * 2, 7);
    auto source = Source(f, input);
    ASSERT_EQ(DecimateWaveFile(source.get(), Request("decimated.wav", 4, true)), DecimationResult::Written);

    const auto read = ReadWaveWithPython(dir.File("decimated.wav"), dir.Path().string());
    ASSERT_EQ(read.frames, 3037);
    EXPECT_EQ(read.rate, 12000);
    EXPECT_EQ(read.channels, 2);
    EXPECT_EQ(read.width, 2);
    ASSERT_EQ(read.data.size(), 3037u * 4);
    const std::string raw = dir.File("input.raw");
    WriteBytes(raw, std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(input.data()),
                                         reinterpret_cast<const uint8_t*>(input.data() + input.size())));
    const unsigned taps = GetDecimationFilterLength(4);
    // The reference must use the same filter length. Output m is read at 4m + 198, where the 199
    // taps cover input frames 4m to 4m + 198. The last one, 4 × 3036 + 198 = 12342, lies past the
    // 12150 input frames, which is why the reference is padded with zeros.
    ASSERT_EQ(taps, 199u);
    for (int c = 0; c < 2; ++c) {
        const std::string expected = dir.File("expected.raw");
        ASSERT_EQ(testing_support::RunPython(
                      kScipyDecimation, {raw, expected, "2", std::to_string(c), "4", "3037", std::to_string(taps)}),
                  0);
        const auto bytes = ReadBytes(expected);
        // Checked before the loop copies eight bytes per output from this buffer.
        ASSERT_EQ(bytes.size(), 3037u * 8);
        // Stored values are truncated toward zero, so the reference is too.
        double sum = 0.0;
        for (size_t m = 0; m < 3037; ++m) {
            double reference;
            std::memcpy(&reference, &bytes[m * 8], 8);
            int16_t got;
            std::memcpy(&got, &read.data[(m * 2 + c) * 2], 2);
            const double difference = std::fabs(got - std::trunc(reference));
            // Truncation turns a tiny arithmetic difference next to a whole number into a full
            // step, so single outputs may be off by 1. The mean below 0.1 makes sure this stays
            // rare and is not a constant offset.
            ASSERT_LE(difference, 1.0) << "channel " << c << " output " << m;
            sum += difference;
        }
        EXPECT_LT(sum / 3037, 0.1) << "channel " << c;
    }
}

TEST_F(FileDecimationPassTest, WithoutTheFilterEveryRatioThFrameIsKept) {
    const TWaveFormat f = Format(48000, 2, 2);
    const uint32_t frames = 2 * 4000 + 1003;
    const std::vector<int16_t> input = Noise(size_t(frames) * 2, 11);
    auto source = Source(f, input);
    ASSERT_EQ(DecimateWaveFile(source.get(), Request("kept.wav", 4, false)), DecimationResult::Written);
    const auto read = ReadWaveWithPython(dir.File("kept.wav"), dir.Path().string());
    // 9003 frames are two blocks of 4000 and 1003 over; 1003 / 4 leaves 250 whole groups.
    ASSERT_EQ(read.frames, 2000 + 250);
    for (size_t m = 0; m < 2250; ++m)
        for (int c = 0; c < 2; ++c) {
            int16_t got;
            std::memcpy(&got, &read.data[(m * 2 + c) * 2], 2);
            // Output m is input frame 4m, the first of its group. This holds across block borders
            // because a block is a whole multiple of the ratio.
            ASSERT_EQ(got, input[4 * m * 2 + c]) << m << " " << c;
        }
}

TEST_F(FileDecimationPassTest, FramesComeFromWholeBlocksAndTheRemainder) {
    struct Case {
        uint32_t frames;
        int ratio;
        bool lowPass;
        long long expected;
    };
    // A block is 1000 × ratio frames, so 100000 frames at ratio 50 are exactly two blocks with no
    // remainder. The filter does not change the count, as the two rows of 10500 show.
    const Case cases[] = {
        {10500, 10, true, 1050},                         // one block of 10000 frames and a remainder of 500
        {10500, 10, false, 1050}, {2500, 4, true, 625},  // shorter than one block: the remainder alone
        {4, 4, true, 0},                                 // no more frames than the ratio: nothing
        {5, 4, false, 1},         {0, 2, true, 0},      {100000, 50, true, 2000},
    };
    const TWaveFormat f = Format(44100, 1, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames, ratio " + std::to_string(c.ratio));
        auto source = Source(f, Noise(c.frames, 3));
        // An input that yields no frames still counts as Written and leaves a valid file of 0
        // frames. All cases write the same name, so each one also replaces the file before it.
        ASSERT_EQ(DecimateWaveFile(source.get(), Request("count.wav", c.ratio, c.lowPass)), DecimationResult::Written);
        EXPECT_EQ(testing_support::SoxFrameCount(dir.File("count.wav"), dir.File("sox.txt")), c.expected);
        // The new rate is the old one divided by the ratio in whole numbers: 44100 / 50 = 882.
        EXPECT_EQ(SoxInfo(dir.File("count.wav"), "-r", dir.Path().string()), std::to_string(44100 / c.ratio));
    }
}

TEST_F(FileDecimationPassTest, StereoAt96kHzByFourIsA24kHzStereoFileOfTheSamePrecision) {
    const TWaveFormat f = Format(96000, 2, 2);
    auto source = Source(f, Noise(96000 * 2, 5));
    ASSERT_EQ(DecimateWaveFile(source.get(), Request("24k.wav", 4, true)), DecimationResult::Written);
    const std::string file = dir.File("24k.wav"), scratch = dir.Path().string();
    EXPECT_EQ(SoxInfo(file, "-r", scratch), "24000");
    EXPECT_EQ(SoxInfo(file, "-c", scratch), "2");
    EXPECT_EQ(SoxInfo(file, "-b", scratch), "16");
    // The count is per channel: one second of input, 96000 frames, becomes 24000 frames, the same
    // number as the new rate.
    EXPECT_EQ(SoxInfo(file, "-s", scratch), "24000");
}

TEST_F(FileDecimationPassTest, RecordingInMemoryIsDecimatedOverItsLengthNotItsCapacity) {
    // Ten seconds recorded into room for an hour.
    const TWaveFormat f = Format(8000, 1, 2);
    // The buffer has room for 28.8 million frames. A pass over the capacity would write 7.2
    // million frames, nearly all of them beyond the recording, instead of 20000.
    TWaveFile recording(3600 * 8000, f, Temp());
    ASSERT_FALSE(recording.m_bError);
    const auto noise = Noise(80000, 9);
    // AppendNext takes a size in bytes, hence two per sample, and advances the length that the
    // pass has to respect.
    ASSERT_TRUE(recording.AppendNext(noise.data(), uint32_t(noise.size() * 2)));
    ASSERT_EQ(recording.GetLength(), 80000u);
    ASSERT_EQ(DecimateWaveFile(&recording, Request("ten.wav", 4, true)), DecimationResult::Written);
    const auto read = ReadWaveWithPython(dir.File("ten.wav"), dir.Path().string());
    EXPECT_EQ(read.rate, 2000);
    EXPECT_EQ(read.frames, 20000);  // ten seconds at 2000 Hz
    // The pass leaves the source positioned at its start, ready to be played or read again.
    EXPECT_EQ(recording.GetPosition(), 0u);
}

TEST_F(FileDecimationPassTest, CalibrationsGoWithTheNewFileWhenGiven) {
    const TWaveFormat f = Format(48000, 2, 3);
    auto source = MemoryWave(f, Frames(f, 20000), Temp());
    const CalibrationBlock calibration = SampleCalibration();
    // Left comes first, then right; the records are compared byte for byte below, so the reserved
    // bytes have to travel too.
    const CalibrationSettings pair[2] = {calibration.Left, calibration.Right};
    DecimationRequest request = Request("calibrated.wav", 2, true);
    request.calibration = pair;
    ASSERT_EQ(DecimateWaveFile(source.get(), request), DecimationResult::Written);
    TWaveFile read(dir.File("calibrated.wav"), TWaveFile::kMemoryMode, false, Temp());
    ASSERT_FALSE(read.m_bError);
    ExpectFormat(read, Format(24000, 2, 3));
    ASSERT_TRUE(read.m_bHasCalibration);
    EXPECT_EQ(std::memcmp(&read.m_Calibration.Left, &calibration.Left, sizeof calibration.Left), 0);
    EXPECT_EQ(std::memcmp(&read.m_Calibration.Right, &calibration.Right, sizeof calibration.Right), 0);

    // The same source is decimated a second time, so a pass must leave its data usable. Without a
    // calibration in the request the new file has none enabled.
    ASSERT_EQ(DecimateWaveFile(source.get(), Request("plain.wav", 2, true)), DecimationResult::Written);
    TWaveFile plain(dir.File("plain.wav"), TWaveFile::kMemoryMode, false, Temp());
    EXPECT_FALSE(int32_t(plain.m_Calibration.Left.IsEnabled));
}

TEST_F(FileDecimationPassTest, NoSourceOrARatioOutsideTwoToFiftyMakesNothing) {
    auto source = Source(Format(48000, 1, 2), Noise(20000, 1));
    // Both sides of the range 2 to 50 are tried, along with zero and a negative ratio. The refusal
    // has to come before a file is created, since neither the target nor a temporary may exist
    // afterwards.
    for (int ratio : {0, 1, 51, -4})
        EXPECT_EQ(DecimateWaveFile(source.get(), Request("never.wav", ratio, true)), DecimationResult::NothingToDo);
    EXPECT_EQ(DecimateWaveFile(nullptr, Request("never.wav", 4, true)), DecimationResult::NothingToDo);
    EXPECT_FALSE(std::filesystem::exists(dir.File("never.wav")));
    EXPECT_TRUE(FolderEntries(temp.Path()).empty());
}

TEST_F(FileDecimationPassTest, FullDiskLeavesTheTargetAsItWasAndNoTemporary) {
    const TWaveFormat f = Format(48000, 1, 2);
    const std::string target = dir.File("existing.wav");
    ASSERT_TRUE(MemoryWave(f, Frames(f, 100), Temp(), target)->Save());
    const auto before = ReadBytes(target);
    auto source = Source(f, Noise(200000, 2));
    DecimationResult result;
    {
        // The output needs about 200000 bytes, 100000 frames of two bytes, so a limit of 20000
        // stops the writing partway. The source and the existing target are made before the limit
        // applies, and the inner scope lifts it before the files are checked.
        testing_support::FileSizeLimit full(20000);
        result = DecimateWaveFile(source.get(), Request("existing.wav", 2, true));
    }
    EXPECT_EQ(result, DecimationResult::WriteFailed);
    // The old file must survive byte for byte, so the new data may not touch it until it has been
    // written completely.
    EXPECT_EQ(ReadBytes(target), before);
    EXPECT_TRUE(FolderEntries(temp.Path()).empty());
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"existing.wav"});
}

}  // namespace
