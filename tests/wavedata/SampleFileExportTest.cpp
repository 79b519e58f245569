// The sample-file writer of File › Export: the bytes and lines of each format for waves of every
// precision, the channel, the blocks, and files that appear only complete.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/FileSizeLimit.h"
#include "support/TestTempDir.h"
#include "tests/wavedata/WaveFileTestSupport.h"
#include "wavedata/SampleFileExport.h"
#include "wavedata/SampleForm.h"

namespace {

using namespace wavetest;

// Exports small waves through SampleFileExport and compares the resulting file with expected bytes
// or lines. Export() shows the order of calls: Open, then WriteNextBlock until FramesDone reaches
// TotalFrames, then Finish, after which the target can be read. ExportText() and Values() present
// the same bytes as text or as numbers. The last two tests drive the exporter by hand, to look at
// the folder between blocks and after an export that was abandoned or failed.
class SampleFileExportTest : public testing::Test {
protected:
    // A memory-mode wave of the samples (interleaved raw values).
    std::unique_ptr<TWaveFile> Wave(const TWaveFormat& f, const std::vector<double>& samples) {
        // The constructor takes frames, while the loop below counts single samples over all
        // channels.
        auto wave = std::make_unique<TWaveFile>(uint32_t(samples.size() / f.NumChannels), f, dir.Path().string());
        for (size_t i = 0; i < samples.size(); ++i)
            EncodeSampleClipped(wave->m_pData + i * f.BytesPerSample, f, samples[i]);
        // Writing into the buffer does not set the length, and the exporter needs it to know how
        // many frames there are.
        wave->m_Length = wave->m_FrameCapacity;
        return wave;
    }
    // The whole export of a channel in a format, as the file's bytes.
    std::vector<uint8_t> Export(const TWaveFile& wave, int channel, int format) {
        // Each export in a test uses the same name, so a later one replaces the file of the one
        // before.
        const std::string target = dir.File("out.dat");
        SampleFileExport exporter(wave, channel, 1, format);
        EXPECT_TRUE(exporter.HasBlock());
        EXPECT_TRUE(exporter.Open(target));
        while (exporter.FramesDone() < exporter.TotalFrames())
            EXPECT_EQ(exporter.WriteNextBlock(), SampleFileExport::Step::Written);
        // The target appears only with Finish, so it has to come before the file is read.
        EXPECT_TRUE(exporter.Finish());
        return ReadBytes(target);
    }
    std::string ExportText(const TWaveFile& wave, int channel, int format) {
        const auto bytes = Export(wave, channel, format);
        return std::string(bytes.begin(), bytes.end());
    }
    template <class T>
    static std::vector<T> Values(const std::vector<uint8_t>& bytes) {
        std::vector<T> values(bytes.size() / sizeof(T));
        // Copying avoids reading the byte buffer through a pointer of another type. The values are
        // taken in the byte order of the machine.
        std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
        return values;
    }

    testing_support::TestTempDir dir;
};

TEST_F(SampleFileExportTest, SixteenBitWaveAsBinaryAndTextKeepsItsValues) {
    const TWaveFormat f = Format(48000, 1, 2);
    auto wave = MemoryWave(f, Frames(f, 20000), dir.Path().string());
    // Equal precision means no conversion: the file must match the wave's own frames byte for
    // byte.
    EXPECT_EQ(Export(*wave, 0, kSampleBinary16), AllFrames(*wave));

    auto small = Wave(f, {0, 32767, -32767, -5, 16384});
    // Each value ends with a single LF, the last one included.
    EXPECT_EQ(ExportText(*small, 0, kSampleAsciiInteger), "0\n32767\n-32767\n-5\n16384\n");
    // Going from 16 to 32 bits only widens the integers; 16384 stays 16384 and is not scaled up to
    // the larger range.
    EXPECT_EQ(Values<int32_t>(Export(*small, 0, kSampleBinary32)), (std::vector<int32_t>{0, 32767, -32767, -5, 16384}));
}

TEST_F(SampleFileExportTest, BinaryIntegersOfOtherPrecisionsAreRescaledOrKept) {
    struct Case {
        const char* name;
        TWaveFormat format;
        int output;
        std::vector<double> stored;
        // 64 bits hold the results of all three output widths, signed or unsigned, so one table
        // serves them all.
        std::vector<int64_t> expected;
    };
    // 8-bit output is centred on 127, and full scale spans 127 steps: 16384 * 127 / 32767 + 127 =
    // 190.5, stored as 190. Fractions are cut toward zero, so float -0.5 becomes -16383 in 16 bits
    // and the 24-bit value 256 becomes 0. Values beyond full scale stop at the limit of the output
    // type: 2.0 gives 255 and -3.0 gives -32768. 8-bit input to 16 bits only loses its zero level,
    // 255 - 127 = 128. 16777217 has no exact float, so it shows that 32-bit samples are not passed
    // through one.
    const Case cases[] = {
        {"8-bit as 8 bit: the stored bytes",
         Format(8000, 1, 1),
         kSampleBinary8,
         {0, 127, 200, 255},
         {0, 127, 200, 255}},
        {"16-bit as 8 bit", Format(8000, 1, 2), kSampleBinary8, {32767, -32767, 0, 16384}, {254, 0, 127, 190}},
        {"24-bit as 8 bit", Format(8000, 1, 3), kSampleBinary8, {8388607, -8388607}, {254, 0}},
        {"32-bit as 8 bit", Format(8000, 1, 4), kSampleBinary8, {2147483647, -2147483647, 0}, {254, 0, 127}},
        {"float as 8 bit", Format(8000, 1, 4, true), kSampleBinary8, {1.0, -1.0, 0.0, 2.0}, {254, 0, 127, 255}},
        {"8-bit as 16 bit: relative to 127", Format(8000, 1, 1), kSampleBinary16, {0, 127, 255}, {-127, 0, 128}},
        {"24-bit as 16 bit", Format(8000, 1, 3), kSampleBinary16, {8388607, -8388607, 256}, {32767, -32767, 0}},
        {"32-bit as 16 bit", Format(8000, 1, 4), kSampleBinary16, {2147483647, -2147483647}, {32767, -32767}},
        {"float as 16 bit", Format(8000, 1, 4, true), kSampleBinary16, {1.0, -0.5, -3.0}, {32767, -16383, -32768}},
        {"24-bit as 32 bit: kept", Format(8000, 1, 3), kSampleBinary32, {8388607, -8388607}, {8388607, -8388607}},
        {"32-bit as 32 bit: exact",
         Format(8000, 1, 4),
         kSampleBinary32,
         {2147483647, 16777217},
         {2147483647, 16777217}},
        {"float as 32 bit", Format(8000, 1, 4, true), kSampleBinary32, {1.0, -1.0}, {2147483647, -2147483647}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto wave = Wave(c.format, c.stored);
        const auto bytes = Export(*wave, 0, c.output);
        std::vector<int64_t> got;
        // 8-bit output is unsigned, the two wider formats are signed.
        if (c.output == kSampleBinary8)
            for (uint8_t b : bytes) got.push_back(b);
        else if (c.output == kSampleBinary16)
            for (int16_t v : Values<int16_t>(bytes)) got.push_back(v);
        else
            for (int32_t v : Values<int32_t>(bytes)) got.push_back(v);
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(SampleFileExportTest, FloatingPointFormatsCarryNormalisedValues) {
    const TWaveFormat f = Format(48000, 1, 2);
    auto wave = Wave(f, {32767, -32767, 16384, 0});
    // Samples are divided by 32767, so both ends give exactly 1 and -1. 16384 / 32767 is written
    // with six significant digits.
    EXPECT_EQ(ExportText(*wave, 0, kSampleAsciiFloat), "1\n-1\n0.500015\n0\n");

    // With the channel's stored calibration: CalRatio units at full scale.
    CalibrationBlock calibration{};
    calibration.Left.IsEnabled = 1;
    // A full-scale sample is now exported as 10 instead of 1, and the others in proportion.
    calibration.Left.CalRatio = 10.0f;
    wave->SetCalibration(calibration);
    const auto values = Values<float>(Export(*wave, 0, kSampleBinaryFloat));
    // Stops the test here if the count is wrong, before the values are indexed.
    ASSERT_EQ(values.size(), 4u);
    EXPECT_FLOAT_EQ(values[0], 10.0f);
    EXPECT_FLOAT_EQ(values[1], -10.0f);

    // A calibration that is off counts as none.
    calibration.Left.IsEnabled = 0;
    wave->SetCalibration(calibration);
    // CalRatio is still 10, but with IsEnabled at 0 full scale is exported as 1 again.
    EXPECT_FLOAT_EQ(Values<float>(Export(*wave, 0, kSampleBinaryFloat))[0], 1.0f);
}

TEST_F(SampleFileExportTest, RightChannelOfStereoAndChannelZeroOfMono) {
    // The values are interleaved, so channel 0 holds 1, 2, 3 and channel 1 holds 100, 200, 300.
    auto stereo = Wave(Format(48000, 2, 2), {1, 100, 2, 200, 3, 300});
    EXPECT_EQ(ExportText(*stereo, 1, kSampleAsciiInteger), "100\n200\n300\n");
    EXPECT_EQ(ExportText(*stereo, 0, kSampleAsciiInteger), "1\n2\n3\n");
    // A channel number the wave does not have falls back to channel 0, in stereo as well as in
    // mono.
    EXPECT_EQ(ExportText(*stereo, 7, kSampleAsciiInteger), "1\n2\n3\n");
    auto mono = Wave(Format(48000, 1, 2), {4, 5});
    EXPECT_EQ(ExportText(*mono, 1, kSampleAsciiInteger), "4\n5\n");
}

TEST_F(SampleFileExportTest, BlocksOf8192FramesAndNoFileUntilTheLast) {
    const TWaveFormat f = Format(48000, 1, 2);
    auto wave = MemoryWave(f, Frames(f, 20000), dir.Path().string());
    const std::string target = dir.File("blocks.raw");
    SampleFileExport exporter(*wave, 0, 1, kSampleBinary16);
    ASSERT_TRUE(exporter.Open(target));
    std::vector<uint32_t> done;
    while (exporter.FramesDone() < exporter.TotalFrames()) {
        ASSERT_EQ(exporter.WriteNextBlock(), SampleFileExport::Step::Written);
        done.push_back(exporter.FramesDone());
        // Checked after the last block too: even with all frames written, the target must not
        // exist before Finish.
        EXPECT_FALSE(std::filesystem::exists(target));
    }
    // The last block carries the remainder: 20000 - 2 * 8192 = 3616 frames.
    EXPECT_EQ(done, (std::vector<uint32_t>{8192, 16384, 20000}));
    ASSERT_TRUE(exporter.Finish());
    EXPECT_EQ(ReadBytes(target), AllFrames(*wave));
    // The finished file is the sole entry, so no temporary file is left beside it.
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"blocks.raw"});
}

TEST_F(SampleFileExportTest, FailureOrAbandonLeavesAnExistingTargetAndNoTemporary) {
    const TWaveFormat f = Format(48000, 1, 2);
    auto wave = MemoryWave(f, Frames(f, 20000), dir.Path().string());
    const std::string target = dir.File("kept.txt");
    WriteBytes(target, {'o', 'l', 'd'});
    {
        // The inner scope ends the exporter's life before the folder is checked, so whatever its
        // destructor does has happened by then.
        SampleFileExport exporter(*wave, 0, 1, kSampleAsciiInteger);
        ASSERT_TRUE(exporter.Open(target));
        ASSERT_EQ(exporter.WriteNextBlock(), SampleFileExport::Step::Written);
        exporter.Abandon();
    }
    EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"kept.txt"});
    {
        SampleFileExport exporter(*wave, 0, 1, kSampleAsciiInteger);
        ASSERT_TRUE(exporter.Open(target));
        bool failed = false;
        {
            // 20000 lines of at least a digit and an LF need 40000 bytes or more, so the export
            // cannot fit into 10000. The limit ends with this scope, before the files are read
            // back.
            testing_support::FileSizeLimit full(10000);
            while (!failed && exporter.FramesDone() < exporter.TotalFrames())
                failed = exporter.WriteNextBlock() == SampleFileExport::Step::WriteFailed;
            // Buffered output may reach the disk only when the file is completed, so the failure
            // is accepted from either a block or Finish.
            failed = failed || !exporter.Finish();
        }
        EXPECT_TRUE(failed);
    }
    // Abandon was not called this time: after a failed export the old file must be intact and the
    // temporary gone without it.
    EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"kept.txt"});
}

}  // namespace
