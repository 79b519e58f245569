// The sample-file conversion of File › Import: what the examination counts and finds, the scale
// and offset of each scaling option with the calibration of defined values, and the values a
// text or binary source gives, line ends, decimal commas, NaN and infinities included.
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <clocale>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "support/TestTempDir.h"
#include "tests/wavedata/WaveFileTestSupport.h"
#include "wavedata/SampleFileImport.h"
#include "wavedata/SampleForm.h"
#include "wavedata/TWaveData.h"

namespace {

using namespace wavetest;

// The arguments are, in order, the source type, its number of channels, the bytes of one
// destination sample and the scaling option.
constexpr auto Settings = ImportOptions;

// googletest builds a new fixture object for each test, so no two tests share a directory object
// or the source files written through it.
class SampleFileImportTest : public testing::Test {
protected:
    // Takes the text byte by byte, so CR LF pairs and a missing last line feed are under the
    // test's control. The name is fixed: a test has to finish importing one source before it
    // writes the next.
    std::string Write(const std::string& text) {
        const std::string path = dir.File("source.dat");
        WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
        return path;
    }
    // Writes the values as they lie in memory, in the byte order of the machine. The extra bytes
    // follow the last value and give a length that is no multiple of the value size.
    template <class T>
    std::string WriteValues(const std::vector<T>& values, size_t extraBytes = 0) {
        std::vector<uint8_t> bytes(values.size() * sizeof(T));
        std::memcpy(bytes.data(), values.data(), bytes.size());
        bytes.insert(bytes.end(), extraBytes, uint8_t(0x7f));
        const std::string path = dir.File("source.bin");
        WriteBytes(path, bytes);
        return path;
    }
    // Opens, skips the header, examines, rewinds and skips it again, as the import does, then
    // converts everything and gives the samples (interleaved) of the destination's format.
    std::vector<double> Import(SampleFileImport& import, const std::string& path,
                               CalibrationBlock* calibration = nullptr) {
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so does not
        // compile in a function that returns one.
        EXPECT_TRUE(import.Open(path));
        import.SkipHeader();
        import.Examine();
        import.Rewind();
        import.SkipHeader();
        // Tests that do not look at the calibration pass none, and this block then takes what
        // ComputeScaling writes.
        CalibrationBlock unused{};
        import.ComputeScaling(calibration ? calibration : &unused);
        // The buffer holds 8192 frames, which is also the most that one round below asks for.
        TWaveData buffer(8192, import.Format());
        std::vector<double> samples;
        // Read only after Examine has counted the source. With 0 frames the loop is not entered
        // and the result is empty.
        uint32_t left = import.TotalFrames();
        while (left > 0) {
            const uint32_t want = std::min<uint32_t>(left, 8192);
            const uint32_t got = import.ConvertFrames(buffer, want);
            EXPECT_EQ(got, want);
            // A short count has already failed the expectation above. Without this exit a count of
            // 0 would leave the remainder unchanged and the loop would not end.
            if (got == 0) break;
            // Samples are addressed by frame, then channel, then width: in 16-bit stereo, channel
            // 1 of frame 3 starts at byte (3 * 2 + 1) * 2 = 14.
            for (uint32_t f = 0; f < got; ++f)
                for (unsigned c = 0; c < buffer.GetChannels(); ++c)
                    samples.push_back(DecodeSample(
                        buffer.m_pData + (size_t(f) * buffer.GetChannels() + c) * buffer.m_Format.BytesPerSample,
                        buffer.m_Format));
            left -= got;
        }
        return samples;
    }

    testing_support::TestTempDir dir;
};

TEST_F(SampleFileImportTest, TextSourcesCountLinesAndKeepTheirValuesWithTruncate) {
    struct Case {
        const char* name;
        uint16_t type;
        uint16_t channels;
        std::string text;
        std::vector<double> expected;
    };
    // Expected values are listed interleaved, so a row of pairs has two for each frame. With two
    // channels the comma parts the values of a frame, as in "-3.5,7", which gives -3 and 7.
    const Case cases[] = {
        {"integers", kSampleAsciiInteger, 1, "12\n-7\n+300\n", {12, -7, 300}},
        {"CR LF as LF", kSampleAsciiInteger, 1, "12\r\n-7\r\n300\r\n", {12, -7, 300}},
        {"leading blanks, trailing text", kSampleAsciiInteger, 1, "  5 volts\n\t6\n", {5, 6}},
        {"a line that is no number ends the data", kSampleAsciiInteger, 1, "1\n2\nabc\n3\n", {1, 2}},
        {"a last line without its line feed is not imported", kSampleAsciiInteger, 1, "1\n2\n3", {1, 2}},
        {"integer pairs", kSampleAsciiInteger, 2, "1,2\r\n-3,4\n5, 6\n", {1, 2, -3, 4, 5, 6}},
        {"a last pair without its line feed is not imported", kSampleAsciiInteger, 2, "1,2\n3,4", {1, 2}},
        {"reals truncated toward zero", kSampleAsciiFloat, 1, "2.75\n-2.75\n1e2\n", {2, -2, 100}},
        {"a decimal comma", kSampleAsciiFloat, 1, "0,25\n12,5\n", {0, 12}},
        {"real pairs", kSampleAsciiFloat, 2, "0.25,0.5\n-3.5,7\n", {0, 0, -3, 7}},
        {"NaN and infinities read as 0", kSampleAsciiFloat, 1, "5\nnan\ninf\n-INF\n6\n", {5, 0, 0, 0, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampleFileImport import(Settings(c.type, c.channels, 2, kImportTruncate));
        EXPECT_EQ(Import(import, Write(c.text)), c.expected);
        // The count of the examination has to agree with what was converted: the integer pairs
        // give 6 samples over 2 channels, 3 frames.
        EXPECT_EQ(import.TotalFrames(), c.expected.size() / c.channels);
    }
}

TEST_F(SampleFileImportTest, NumbersAreReadInTheCLocaleWhateverTheProcessLocale) {
    // A null locale only asks for the current one. The answer is copied at once, since a later
    // setlocale call may overwrite the string it points to.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    // A decimal-comma locale, when the machine has one; the conversion must not follow it.
    const bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    SampleFileImport import(Settings(kSampleAsciiFloat, 2, 2, kImportTruncate));
    const auto samples = Import(import, Write("1.5,-2.5\n"));
    // Put back before the expectation, so that neither a failure here nor the tests that follow
    // run under the other locale.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(samples, (std::vector<double>{1, -2})) << (switched ? "under de_DE" : "no de_DE locale here");
}

TEST_F(SampleFileImportTest, BinarySourcesCountWholeValues) {
    {
        SCOPED_TRACE("16-bit into 16 bits with Truncate: every value unchanged");
        SampleFileImport import(Settings(kSampleBinary16, 1, 2, kImportTruncate));
        const std::vector<int16_t> values = {0, 1, -1, 32767, -32767, 12345};
        // An odd length: the last byte is no whole value.
        const auto samples = Import(import, WriteValues(values, 1));
        EXPECT_EQ(samples, std::vector<double>(values.begin(), values.end()));
        EXPECT_EQ(import.Scale(), 1.0);
        EXPECT_EQ(import.Offset(), 0.0);
    }
    {
        SCOPED_TRACE("8-bit into 16 bits, stereo: the byte less 127");
        SampleFileImport import(Settings(kSampleBinary8, 2, 2, kImportTruncate));
        // 200 - 127 = 73, 127 becomes 0 and 0 becomes -127. The fifth byte has no partner for a
        // second channel and is dropped.
        const auto samples = Import(import, WriteValues(std::vector<uint8_t>{200, 200, 127, 0, 255}));
        EXPECT_EQ(samples, (std::vector<double>{73, 73, 0, -127}));
        EXPECT_EQ(import.TotalFrames(), 2u);  // five values, two frames
    }
    {
        SCOPED_TRACE("8-bit into 8 bits: the byte itself");
        SampleFileImport import(Settings(kSampleBinary8, 1, 1, kImportTruncate));
        EXPECT_EQ(Import(import, WriteValues(std::vector<uint8_t>{200, 0, 255})), (std::vector<double>{200, 0, 255}));
    }
    {
        SCOPED_TRACE("32-bit into 32 bits: exact");
        // 16777217 is 2^24 + 1, which a float cannot hold; a conversion by way of float would give
        // 16777216.
        SampleFileImport import(Settings(kSampleBinary32, 1, 4, kImportTruncate));
        EXPECT_EQ(Import(import, WriteValues(std::vector<int32_t>{2147483647, -2147483647, 16777217})),
                  (std::vector<double>{2147483647, -2147483647, 16777217}));
    }
    {
        SCOPED_TRACE("floats: NaN and infinities as 0, values held to the range");
        SampleFileImport import(Settings(kSampleBinaryFloat, 1, 2, kImportTruncate));
        const float nan = std::nanf(""), inf = INFINITY;
        EXPECT_EQ(Import(import, WriteValues(std::vector<float>{1.5f, nan, inf, -inf, 1e6f, -1e6f})),
                  (std::vector<double>{1, 0, 0, 0, 32767, -32767}));
        // The infinities in the source do not widen the range: its ends are the largest finite
        // values. 1e6 is exact as a float, so it can be compared for equality.
        EXPECT_EQ(import.Smallest(), -1e6);
        EXPECT_EQ(import.Largest(), 1e6);
    }
}

TEST_F(SampleFileImportTest, HeaderIsSkippedBeforeBothPasses) {
    // For a text source the header size counts lines: two are skipped here, the second of them
    // although it starts with a number.
    ImportSettings text = Settings(kSampleAsciiInteger, 1, 2, kImportTruncate);
    text.HeaderPresent = 1;
    text.HeaderSize = 2;
    SampleFileImport lines(text);
    EXPECT_EQ(Import(lines, Write("time,value\r\n12 9999\n4\n5\n")), (std::vector<double>{4, 5}));

    // For a binary source the size counts bytes. Three of them put the 16-bit values at odd file
    // positions, low byte first.
    ImportSettings binary = Settings(kSampleBinary16, 1, 2, kImportTruncate);
    binary.HeaderPresent = 1;
    binary.HeaderSize = 3;
    SampleFileImport bytes(binary);
    // Three header bytes, then 0x0102 and 0x0304.
    EXPECT_EQ(Import(bytes, Write(std::string("\x7f\x7f\x7f\x02\x01\x04\x03", 7))),
              (std::vector<double>{0x0102, 0x0304}));

    // The copy still has a header size of 2. If that were obeyed, both lines of the source would
    // be skipped and no value would be left.
    ImportSettings off = text;
    off.HeaderPresent = 0;  // the size counts only with the flag
    SampleFileImport none(off);
    EXPECT_EQ(Import(none, Write("1\n2\n")), (std::vector<double>{1, 2}));
}

TEST_F(SampleFileImportTest, AutomaticRescaleSpreadsTheRangeOverFullScale) {
    std::string text;
    for (int v = 0; v <= 1000; v += 250) text += std::to_string(v) + "\n";
    SampleFileImport import(Settings(kSampleAsciiInteger, 1, 2, kImportAutoRescale));
    const auto samples = Import(import, Write(text));
    // The scale is the full swing, 2 * 32767 = 65534, over the width of the range, and the offset
    // is its middle. So 250 becomes (250 - 500) * 65.534 = -16383.5, which is cut toward zero to
    // -16383.
    EXPECT_DOUBLE_EQ(import.Scale(), 65534.0 / 1000.0);
    EXPECT_EQ(import.Offset(), 500.0);
    EXPECT_EQ(samples, (std::vector<double>{-32767, -16383, 0, 16383, 32767}));

    // The range is 10 wide around 0, so -5 and 5 land 127 below and above the zero level, at 0 and
    // 254; 255 is not reached.
    SampleFileImport byte(Settings(kSampleAsciiInteger, 1, 1, kImportAutoRescale));
    // 8 bits: 0 … 255 around the zero level 127.
    EXPECT_EQ(Import(byte, Write("-5\n5\n")), (std::vector<double>{0, 254}));
}

TEST_F(SampleFileImportTest, DefinedValuesCalibrateBothChannels) {
    ImportSettings s = Settings(kSampleAsciiFloat, 1, 2, kImportDefinedValues);
    s.DataValue = 1.0f;
    s.EqualsValue = 2.0f;
    s.UnitCode = 0;
    SampleFileImport import(s);
    CalibrationBlock calibration{};
    // Filled with text first, so that the check of its first character at the end shows that it
    // was cleared.
    std::memset(calibration.Text, 'x', sizeof calibration.Text);
    const auto samples = Import(import, Write("0.5\n-0.25\n0.125\n"), &calibration);
    // 0.5 * 65534 = 32767, -0.25 gives -16383.5 and 0.125 gives 8191.75, both cut toward zero.
    // Nothing is shifted, whereas automatic rescale would centre this range on 0.125.
    EXPECT_EQ(import.Scale(), 65534.0);
    EXPECT_EQ(samples, (std::vector<double>{32767, -16383, 8191}));
    const CalibrationSettings& left = calibration.Left;
    // The record is packed: its fields are copied before they are compared.
    EXPECT_EQ(int32_t(left.IsEnabled), 1);
    EXPECT_EQ(float(left.RefLevel), 2.0f);
    EXPECT_EQ(int32_t(left.RefType), 0);
    EXPECT_EQ(int32_t(left.RefUnits), 0);
    EXPECT_STREQ(left.LabelLinear, "Volts");
    EXPECT_STREQ(left.LabelLog, "dBV");
    EXPECT_EQ(int32_t(left.LabelType), 1);
    EXPECT_FLOAT_EQ(float(left.PctFullScale), 2.0f);
    EXPECT_FLOAT_EQ(float(left.CalRatio), 1.0f);
    EXPECT_EQ(int(left.CalVersion), 5100);
    // The source has one channel, yet the right record has to equal the left one byte for byte.
    EXPECT_EQ(std::memcmp(&calibration.Right, &left, sizeof left), 0);
    EXPECT_EQ(calibration.Text[0], 0);

    // The other options leave both channels uncalibrated.
    SampleFileImport plain(Settings(kSampleAsciiFloat, 1, 2, kImportAutoRescale));
    // The same block goes in again, still enabled from the import above, so the zeros below show
    // that ComputeScaling switches it off.
    Import(plain, Write("0.5\n-0.25\n"), &calibration);
    EXPECT_EQ(int32_t(calibration.Left.IsEnabled), 0);
    EXPECT_EQ(int32_t(calibration.Right.IsEnabled), 0);
}

TEST_F(SampleFileImportTest, SourceWithoutValuesHasNoFramesAndAUnitRange) {
    SampleFileImport import(Settings(kSampleAsciiInteger, 1, 2, kImportAutoRescale));
    // The first line already ends the data, so the number on the second is not reached.
    EXPECT_TRUE(Import(import, Write("no numbers here\n1\n")).empty());
    EXPECT_EQ(import.TotalFrames(), 0u);
    // The stand-by range has a width of 2 and not 0, which leaves automatic rescale something to
    // divide by.
    EXPECT_EQ(import.Smallest(), -1.0);
    EXPECT_EQ(import.Largest(), 1.0);
}

TEST_F(SampleFileImportTest, OnlyRegularFilesOpen) {
    SampleFileImport import(Settings(kSampleAsciiInteger, 1, 2, kImportTruncate));
    EXPECT_FALSE(import.Open(dir.File("missing.txt")));
    EXPECT_FALSE(import.Open(dir.Path().string()));
    const std::string fifo = dir.File("pipe");
    // Owner access is granted, so a refusal does not come from the permissions. ASSERT stops here
    // if no pipe was made, because Open would then fail merely for a missing file.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(import.Open(fifo));  // and it does not wait for a writer
    EXPECT_FALSE(import.IsOpen());
}

}  // namespace
