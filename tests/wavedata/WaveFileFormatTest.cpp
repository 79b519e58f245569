// The bytes of written wave files and how files of every kind are read.
#include <gtest/gtest.h>
#include <cstring>

#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestTempDir.h"
#include "tests/wavedata/WaveFileTestSupport.h"
#include "wavedata/WaveFileLayout.h"

namespace {

using namespace wavetest;

// Saves the frames with the three program chunks, in memory mode or by streaming.
std::vector<uint8_t> SaveWithChunks(const TWaveFormat& f, const std::vector<uint8_t>& frames, bool streamed,
                                    const testing_support::TestTempDir& dir) {
    // Each way of saving has its own file name, so the second run cannot pass by reading what the
    // first one wrote.
    std::string path = dir.File(streamed ? "streamed.wav" : "memory.wav");
    auto wave = NewWave(f, frames, dir.Path().string(), path, streamed);
    wave->SetCalibration(SampleCalibration());
    wave->m_bHasTimeStamp = 1;
    wave->m_TimeStamp = 1700000000;
    // A half is exact in a float, so the stored value can be compared for equality.
    wave->m_TimeOffset = 3600.5f;
    wave->m_bHasMetadata = 1;
    std::strcpy(wave->m_Metadata, "site=north");
    EXPECT_TRUE(wave->Save());
    // The wave is closed before its file is read, so the bytes are those left after the destructor
    // has run.
    wave.reset();
    return ReadBytes(path);
}

// Saving from memory and streaming to disk must give the same bytes, so both runs are held to one
// set of fixed offsets.
TEST(WaveFileFormat, SixteenBitStereoFileWithOwnChunksHasExactLayout) {
    testing_support::TestTempDir dir;
    TWaveFormat f = Format(48000, 2, 2);
    auto frames = Frames(f, 1000);
    for (bool streamed : {false, true}) {
        SCOPED_TRACE(streamed ? "streamed" : "memory");
        auto b = SaveWithChunks(f, frames, streamed, dir);
        // The parts are the header, 1000 frames of 4 bytes, and three chunks with 8 bytes of id
        // and size each: 8 + 2048, 8 + 16 and 8 + 2000. The total is 8132.
        ASSERT_EQ(b.size(), 44u + 4000 + 2056 + 24 + 2008);
        // Numbers are stored low byte first: 0xC4, 0x0F is 4036, which is 36 + 4000. The RIFF size
        // therefore covers the frames but not the three chunks behind them. The byte rate is 48000
        // * 4 = 192000, and the data size at the end is 4000.
        const std::vector<uint8_t> header = {'R', 'I', 'F',  'F',  0xC4, 0x0F, 0,    0,    'W',  'A', 'V',
                                             'E', 'f', 'm',  't',  ' ',  16,   0,    0,    0,    1,   0,
                                             2,   0,   0x80, 0xBB, 0,    0,    0x00, 0xEE, 0x02, 0,   4,
                                             0,   16,  0,    'd',  'a',  't',  'a',  0xA0, 0x0F, 0,   0};
        EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 44), header);  // RIFF size 4036
        EXPECT_EQ(std::vector<uint8_t>(b.begin() + 44, b.begin() + 4044), frames);
        // The program's own chunks carry a plain number as their id, not four letters. The first
        // begins right after the frames, at 44 + 4000.
        EXPECT_EQ(Le32(b, 4044), 102u);
        EXPECT_EQ(Le32(b, 4048), 2048u);
        CalibrationBlock stored;
        // The block starts at 4052, behind the id and the size. It is copied out because a
        // position in a byte vector need not be aligned for the struct.
        std::memcpy(&stored, &b[4052], sizeof stored);
        CalibrationBlock expected = SampleCalibration();
        EXPECT_EQ(std::memcmp(&stored, &expected, sizeof stored), 0);
        EXPECT_EQ(Le32(b, 6100), 103u);
        EXPECT_EQ(Le32(b, 6104), 16u);
        int64_t stamp;
        float offset;
        // The 16 bytes of this chunk are an 8-byte time, a 4-byte offset and a reserved word,
        // which is written as zero.
        std::memcpy(&stamp, &b[6108], 8);
        std::memcpy(&offset, &b[6116], 4);
        EXPECT_EQ(stamp, 1700000000);
        EXPECT_EQ(offset, 3600.5f);
        EXPECT_EQ(Le32(b, 6120), 0u);
        EXPECT_EQ(Le32(b, 6124), 104u);
        EXPECT_EQ(Le32(b, 6128), 2000u);
        // The text ends with a zero inside its 2000-byte field, so it can be compared as a C
        // string.
        EXPECT_STREQ(reinterpret_cast<const char*>(&b[6132]), "site=north");
    }
}

TEST(WaveFileFormat, HeaderFieldsOfEveryFormatAndPadAfterOddData) {
    struct Case {
        unsigned channels, bytes;
        bool isFloat;
        uint32_t frames;
        uint32_t tag;
    };
    // The first case alone has an odd number of data bytes: 3 frames of one byte. It makes a file
    // of 44 + 3 + 1 = 48 bytes, with a RIFF size of 40 and a data size of 3.
    const Case cases[] = {
        {1, 1, false, 3, 1}, {2, 1, false, 5, 1}, {1, 2, false, 7, 1}, {2, 3, false, 9, 1},
        {1, 4, false, 4, 1}, {2, 4, true, 6, 3},  {1, 4, true, 1, 3},
    };
    testing_support::TestTempDir dir;
    for (const auto& c : cases) {
        for (bool streamed : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.channels << "ch " << c.bytes << "B float=" << c.isFloat
                                            << (streamed ? " streamed" : " memory"));
            TWaveFormat f = Format(44100, c.channels, c.bytes, c.isFloat);
            auto frames = Frames(f, c.frames);
            std::string path = dir.File("h.wav");
            // The wave is a temporary, so it is closed at the end of this statement and the file
            // can be read on the next lines.
            ASSERT_TRUE(NewWave(f, frames, dir.Path().string(), path, streamed)->Save());
            auto b = ReadBytes(path);
            uint32_t data = uint32_t(frames.size());
            uint32_t pad = data & 1;
            ASSERT_EQ(b.size(), 44 + data + pad);
            // The pad byte counts in the RIFF size but not in the data size checked further down.
            EXPECT_EQ(Le32(b, 4), 36 + data + pad);
            EXPECT_EQ(Le16(b, 20), c.tag);
            EXPECT_EQ(Le16(b, 22), c.channels);
            EXPECT_EQ(Le32(b, 24), 44100u);
            // Bytes per second, so it has to follow the channels and the sample size: 24-bit
            // stereo gives 44100 * 2 * 3 = 264600.
            EXPECT_EQ(Le32(b, 28), 44100u * c.channels * c.bytes);
            EXPECT_EQ(Le16(b, 32), c.channels * c.bytes);
            EXPECT_EQ(Le16(b, 34), 8 * c.bytes);
            EXPECT_EQ(Le32(b, 40), data);
            if (pad) {
                EXPECT_EQ(b.back(), 0);
            }
        }
    }
}

// The sample size is the block size divided by the channels, so 8 bytes in stereo are 4-byte
// samples. Tag 3 means float only when that size is 4; other combinations here are read as
// integers, even with an unknown tag.
TEST(WaveFileFormat, ReadsSampleFormFromTagAndBlockSize) {
    struct Case {
        const char* what;
        uint16_t tag;
        uint16_t channels;
        uint16_t block;
        unsigned bytes;
        bool isFloat;
    };
    const Case cases[] = {
        {"float stereo", 3, 2, 8, 4, true},
        {"32-bit integer stereo", 1, 2, 8, 4, false},
        {"unknown tag read as integer", 2, 1, 2, 2, false},
        {"tag 3 with 2-byte samples is integer", 3, 1, 2, 2, false},
        {"24-bit mono", 1, 1, 3, 3, false},
        {"8-bit stereo", 1, 2, 2, 1, false},
    };
    testing_support::TestTempDir dir;
    for (const auto& c : cases) {
        for (uint16_t mode : {TWaveFile::kMemoryMode, TWaveFile::kFileMode}) {
            SCOPED_TRACE(testing::Message() << c.what << " mode " << mode);
            // Ten blocks of data, so the length must come out as 10 frames whatever the block size
            // is.
            std::vector<uint8_t> data(size_t(c.block) * 10, 0x11);
            std::string path = dir.File("r.wav");
            WriteBytes(path, HandMadeWave(c.tag, c.channels, 22050, c.block, data));
            TWaveFile wave(path, mode, false, dir.Path().string());
            ASSERT_FALSE(wave.m_bError);
            EXPECT_EQ(wave.m_Format.NumChannels, c.channels);
            EXPECT_EQ(wave.m_Format.BytesPerSample, c.bytes);
            EXPECT_EQ(wave.m_Format.IsFloat, c.isFloat ? 1 : 0);
            EXPECT_EQ(wave.m_Format.SamplingRate, 22050u);
            EXPECT_EQ(wave.m_Length, 10u);
            // Opening a file fills in the format and the length but must not mark the wave as
            // changed.
            EXPECT_EQ(wave.m_bModified, 0);
        }
    }
}

TEST(WaveFileFormat, ExtensibleHeaderNamesFloatInItsSubFormat) {
    testing_support::TestTempDir dir;
    std::vector<uint8_t> fmt;
    // This tag says that the real sample form stands in the extension of the header, so a reader
    // that looks at the tag alone would take the samples for integers.
    Put16(fmt, 0xFFFE);
    Put16(fmt, 2);
    Put32(fmt, 48000);
    Put32(fmt, 48000 * 8);
    Put16(fmt, 8);
    Put16(fmt, 32);
    // The number of extension bytes that follow: 2 for the valid bits, 4 for the next field and 16
    // for the sub-format.
    Put16(fmt, 22);
    Put16(fmt, 32);
    Put32(fmt, 3);
    const uint8_t guidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    // The sub-format starts with the real format tag, and 3 is float. This value decides the
    // result expected below.
    Put16(fmt, 3);
    fmt.insert(fmt.end(), guidTail, guidTail + 14);
    std::vector<uint8_t> form;
    PutId(form, "WAVE");
    PutChunk(form, Id("fmt "), fmt);
    // The 16 bytes make two frames, since a stereo frame of 4-byte samples takes 8.
    PutChunk(form, Id("data"), std::vector<uint8_t>(16, 0));
    std::vector<uint8_t> file;
    PutChunk(file, Id("RIFF"), form);
    WriteBytes(dir.File("x.wav"), file);
    TWaveFile wave(dir.File("x.wav"), TWaveFile::kMemoryMode, false, "");
    ASSERT_FALSE(wave.m_bError);
    EXPECT_EQ(wave.m_Format.IsFloat, 1);
    EXPECT_EQ(wave.m_Length, 2u);
}

// Every refusal names the file and what is wrong with it, in one box, and leaves the file and
// its folder as they were (no temporary copy left behind).
TEST(WaveFileFormat, DamagedFilesAreRefusedWithAClearMessage) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        std::string cause;
    };
    // Built by hand as a RIFF file whose WAVE form ends after the format chunk, so the format is
    // valid and just the data is absent.
    std::vector<uint8_t> noData;
    {
        std::vector<uint8_t> fmt;
        Put16(fmt, 1);
        Put16(fmt, 1);
        Put32(fmt, 8000);
        Put32(fmt, 16000);
        Put16(fmt, 2);
        Put16(fmt, 16);
        std::vector<uint8_t> form;
        PutId(form, "WAVE");
        PutChunk(form, Id("fmt "), fmt);
        PutChunk(noData, Id("RIFF"), form);
    }
    std::vector<uint8_t> riffSizeZero = HandMadeWave(1, 1, 8000, 2, std::vector<uint8_t>(20));
    // Bytes 4 to 8 hold the RIFF size. The rest of the file stays valid, so the zero size must be
    // the cause reported.
    std::fill(riffSizeZero.begin() + 4, riffSizeZero.begin() + 8, 0);
    std::vector<uint8_t> notWave = HandMadeWave(1, 1, 8000, 2, std::vector<uint8_t>(20));
    // Bytes 8 to 12 name the form inside the RIFF chunk.
    std::copy_n("AVI ", 4, notWave.begin() + 8);
    // Each file has one fault to report, and the order of checks shows where two meet: zero
    // channels with a zero block still give the format message, so the block is not divided by the
    // channels first. Three channels with 6-byte blocks are a proper format of 2-byte samples and
    // are refused for their number alone.
    const Case cases[] = {
        {"no channels", HandMadeWave(1, 0, 8000, 2, std::vector<uint8_t>(20)), wavefile::kBadFormatMessage},
        {"no channels, no block", HandMadeWave(1, 0, 8000, 0, std::vector<uint8_t>(20)), wavefile::kBadFormatMessage},
        {"rate 0", HandMadeWave(1, 1, 0, 2, std::vector<uint8_t>(20)), wavefile::kBadFormatMessage},
        {"block size 0", HandMadeWave(1, 2, 8000, 0, std::vector<uint8_t>(20)), wavefile::kBadFormatMessage},
        {"block not whole samples", HandMadeWave(1, 2, 8000, 3, std::vector<uint8_t>(21)), wavefile::kBadFormatMessage},
        {"samples of 5 bytes", HandMadeWave(1, 1, 8000, 5, std::vector<uint8_t>(20)), wavefile::kBadFormatMessage},
        {"six channels", HandMadeWave(1, 6, 8000, 12, std::vector<uint8_t>(24)), wavefile::kTooManyChannelsMessage},
        {"three channels", HandMadeWave(1, 3, 8000, 6, std::vector<uint8_t>(24)), wavefile::kTooManyChannelsMessage},
        {"no data chunk", noData, "TWaveFile - invalid wave file data found (DATA section)"},
        {"empty data chunk", HandMadeWave(1, 1, 8000, 2, {}),
         "TWaveFile - the wave file holds no samples (empty DATA section)"},
        {"RIFF size 0", riffSizeZero, "TWaveFile - the RIFF chunk of the file is empty (its size is 0)"},
        {"RIFF without WAVE", notWave, "TWaveFile - the RIFF file holds no WAVE form"},
        {"not RIFF", std::vector<uint8_t>(64, 'x'),
         "TWaveFile - the file is not a RIFF file (it does not start with \"RIFF\")"},
        {"empty file", {}, "TWaveFile - the file is empty"},
    };
    testing_support::TestTempDir dir;
    for (const auto& c : cases) {
        for (uint16_t mode : {TWaveFile::kMemoryMode, TWaveFile::kFileMode}) {
            for (bool copy : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.what << " mode " << mode << " copy " << copy);
                // A new presenter for each combination, so that exactly one box can be demanded
                // each time.
                testing_support::ScriptedMessageBoxPresenter boxes;
                WriteBytes(dir.File("bad.wav"), c.file);
                {
                    // The inner block destroys the wave before the folder is listed. The working
                    // folder is the one that holds the file, so a leftover copy would show up in
                    // that list.
                    TWaveFile wave(dir.File("bad.wav"), mode, copy, dir.Path().string());
                    EXPECT_TRUE(wave.m_bError);
                    EXPECT_EQ(wave.m_Length, 0u);
                    // A refused wave must still answer reads, with its zero level, although it has
                    // no frames.
                    EXPECT_EQ(wave.ReadSample(0, 0, false), float(wave.m_Format.ZeroLevel));
                }
                // The message is the cause, a blank line and the full path.
                EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.cause + "\n\n" + dir.File("bad.wav")});
                EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"bad.wav"});
                EXPECT_EQ(ReadBytes(dir.File("bad.wav")), c.file);
            }
        }
    }
    // A folder where a file was expected.
    std::filesystem::remove(dir.File("bad.wav"));
    std::filesystem::create_directory(dir.File("folder.wav"));
    for (uint16_t mode : {TWaveFile::kMemoryMode, TWaveFile::kFileMode}) {
        for (bool copy : {false, true}) {
            SCOPED_TRACE(testing::Message() << "folder, mode " << mode << " copy " << copy);
            testing_support::ScriptedMessageBoxPresenter boxes;
            {
                // A folder can exist under a wave's name, so it needs its own message in both
                // modes, with or without a copy.
                TWaveFile wave(dir.File("folder.wav"), mode, copy, dir.Path().string());
                EXPECT_TRUE(wave.m_bError);
            }
            EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"TWaveFile - the name is a folder, not a wave file\n\n" +
                                                              dir.File("folder.wav")});
            EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"folder.wav"});
        }
    }
}

TEST(WaveFileFormat, DataChunkLongerThanTheFileGivesTheFramesThatAreThere) {
    testing_support::TestTempDir dir;
    auto bytes = HandMadeWave(1, 2, 8000, 4, std::vector<uint8_t>(400, 7));
    // The header still promises 400 bytes, but 299 remain: 74 frames of 4 bytes make 296, and the
    // 3 left over are dropped.
    bytes.resize(bytes.size() - 101);  // 74 whole frames and a part
    WriteBytes(dir.File("cut.wav"), bytes);
    for (uint16_t mode : {TWaveFile::kMemoryMode, TWaveFile::kFileMode}) {
        TWaveFile wave(dir.File("cut.wav"), mode, false, "");
        // A short file is not refused; the length is taken from the bytes that are there.
        ASSERT_FALSE(wave.m_bError);
        EXPECT_EQ(wave.m_Length, 74u);
    }
}

// Gives one finished chunk as bytes, ready to be placed behind the data of a hand-made file.
std::vector<uint8_t> OwnChunk(uint32_t id, std::vector<uint8_t> data) {
    std::vector<uint8_t> out;
    PutChunk(out, id, data);
    return out;
}

// The file carries two calibration chunks, and the first one must win. The chunks stand in the
// order metadata, first calibration, time stamp, second calibration, so reading may not depend on
// ascending ids.
TEST(WaveFileFormat, ReadsFirstCalibrationChunkTimeStampAndMetadata) {
    testing_support::TestTempDir dir;
    CalibrationBlock first = SampleCalibration(), second = SampleCalibration();
    // The text marks the first block and the ratio of 99 the second, so a byte comparison tells
    // which of them was kept.
    std::strcpy(first.Text, "first");
    second.Left.CalRatio = 99.0f;
    std::vector<uint8_t> a(sizeof first), b(sizeof second);
    std::memcpy(a.data(), &first, sizeof first);
    std::memcpy(b.data(), &second, sizeof second);
    std::vector<uint8_t> stamp(16, 0xEE);  // the reserved word is ignored
    // A negative time, 24 * 3600 seconds before zero, shows that the value is read as signed.
    int64_t seconds = -86400;
    float offset = 12.25f;
    std::memcpy(stamp.data(), &seconds, 8);
    std::memcpy(stamp.data() + 8, &offset, 4);
    // All 2000 bytes are letters with no ending zero, so the last one has to give way to it and
    // 1999 remain.
    std::vector<uint8_t> meta(2000, 'm');  // fills the buffer: still ends in the buffer
    auto after = OwnChunk(104, meta);
    for (auto chunk : {OwnChunk(102, a), OwnChunk(103, stamp), OwnChunk(102, b)})
        after.insert(after.end(), chunk.begin(), chunk.end());
    // The 18 data bytes are an even number, so the first extra chunk follows them without a pad
    // byte.
    WriteBytes(dir.File("own.wav"), HandMadeWave(1, 1, 8000, 2, std::vector<uint8_t>(9 * 2, 1), after));
    for (uint16_t mode : {TWaveFile::kMemoryMode, TWaveFile::kFileMode}) {
        TWaveFile wave(dir.File("own.wav"), mode, false, "");
        ASSERT_FALSE(wave.m_bError);
        EXPECT_EQ(wave.m_Length, 9u);
        EXPECT_TRUE(wave.m_bHasCalibration);
        EXPECT_EQ(std::memcmp(&wave.m_Calibration, &first, sizeof first), 0);
        EXPECT_TRUE(wave.m_bHasTimeStamp);
        EXPECT_EQ(wave.m_TimeStamp, -86400);
        EXPECT_EQ(wave.m_TimeOffset, 12.25f);
        EXPECT_TRUE(wave.m_bHasMetadata);
        EXPECT_EQ(std::strlen(wave.m_Metadata), 1999u);
    }
}

// Without the chunks the flags stay off and the channel names keep their defaults. Saving must not
// add chunks that were never set, so the copy is 44 + 40 = 84 bytes.
TEST(WaveFileFormat, FileWithoutOwnChunksReadsCleanAndSavesWithout) {
    testing_support::TestTempDir dir;
    WriteBytes(dir.File("plain.wav"), HandMadeWave(1, 2, 8000, 4, std::vector<uint8_t>(40, 3)));
    TWaveFile wave(dir.File("plain.wav"), TWaveFile::kMemoryMode, false, "");
    ASSERT_FALSE(wave.m_bError);
    EXPECT_FALSE(wave.m_bHasCalibration);
    EXPECT_FALSE(wave.m_bHasTimeStamp);
    EXPECT_FALSE(wave.m_bHasMetadata);
    EXPECT_STREQ(wave.m_Calibration.Left.ChannelName, "Left");
    EXPECT_STREQ(wave.m_Calibration.Right.ChannelName, "Right");
    // The new name comes before Save, so the copy is written to its own file and its size can be
    // checked there.
    wave.SetFileName(dir.File("copy.wav"));
    ASSERT_TRUE(wave.Save());
    EXPECT_EQ(ReadBytes(dir.File("copy.wav")).size(), 44u + 40);
}

// The old chunk holds one set of settings for both channels, with just the full-scale fraction,
// the ratio and the name given per channel. Conversion must therefore repeat the shared part in
// both records and split the rest.
TEST(WaveFileFormat, ConvertsOldCalibrationChunkToBothChannels) {
    testing_support::TestTempDir dir;
    std::vector<uint8_t> old(1024, 0);
    // Writes a value at its byte offset in the old layout. The offsets are the file format itself,
    // so they must not follow changes in the current structs.
    auto put = [&](size_t at, const void* p, size_t n) { std::memcpy(&old[at], p, n); };
    int32_t enabled = 1, refType = 2, units = 3, labelType = 1, conv = 4, integ = 1;
    float level = 94.0f, pctL = 0.5f, pctR = 0.25f, ratioL = 10.0f, ratioR = 20.0f;
    put(0, &enabled, 4);
    // The length of 9 includes the ending zero, as do the lengths of the other texts.
    put(4, "old text", 9);
    put(264, &level, 4);
    put(268, &refType, 4);
    put(272, &units, 4);
    put(276, "Linear", 7);
    put(336, "Log", 4);
    put(396, &labelType, 4);
    put(400, &pctL, 4);
    put(404, &pctR, 4);
    put(408, &ratioL, 4);
    put(412, &ratioR, 4);
    put(416, &conv, 4);
    put(420, &integ, 4);
    put(424, "Left mic", 9);  // the right name stays empty
    WriteBytes(dir.File("old.wav"), HandMadeWave(1, 2, 8000, 4, std::vector<uint8_t>(40), OwnChunk(101, old)));
    TWaveFile wave(dir.File("old.wav"), TWaveFile::kMemoryMode, false, "");
    ASSERT_FALSE(wave.m_bError);
    ASSERT_TRUE(wave.m_bHasCalibration);
    const CalibrationBlock& c = wave.m_Calibration;
    EXPECT_STREQ(c.Text, "old text");
    // The records lie at odd offsets of the packed block: compare aligned copies.
    for (const CalibrationSettings* record : {&c.Left, &c.Right}) {
        // The copy is made once per channel, so the same checks prove that the shared settings
        // reached both records.
        alignas(4) const CalibrationSettings copy = *record;
        const CalibrationSettings* s = &copy;
        EXPECT_EQ(s->IsEnabled, 1);
        EXPECT_EQ(s->RefLevel, 94.0f);
        EXPECT_EQ(s->RefType, 2);
        EXPECT_EQ(s->RefUnits, 3);
        EXPECT_STREQ(s->LabelLinear, "Linear");
        EXPECT_STREQ(s->LabelLog, "Log");
        EXPECT_EQ(s->LabelType, 1);
        EXPECT_EQ(s->ConversionType, 4);
        EXPECT_EQ(s->IntegrationType, 1);
    }
    // The conversion makes a temporary float. Passed directly, the field would be bound to a
    // reference in the gtest macro, which needs an aligned address.
    EXPECT_EQ(float(c.Left.PctFullScale), 0.5f);
    EXPECT_EQ(float(c.Right.PctFullScale), 0.25f);
    EXPECT_EQ(float(c.Left.CalRatio), 10.0f);
    EXPECT_EQ(float(c.Right.CalRatio), 20.0f);
    EXPECT_STREQ(c.Left.ChannelName, "Left mic");
    // An empty old name falls back to the default one, while the left name above is taken over.
    EXPECT_STREQ(c.Right.ChannelName, "Right");
}

TEST(WaveFileFormat, AccelerometerRecordCalibratesWhenCountsAreValid) {
    struct Case {
        const char* what;
        std::string record;
        bool calibrated;
        int left, right;
    };
    // Builds the text record. The model name is padded to 7 characters, and with 18 filler
    // characters the left count starts at 25 and the right one at 30, five digits each. The
    // leading junk forces the reader to search for the model instead of expecting it at the start.
    auto record = [](const std::string& model, const std::string& left, const std::string& right) {
        std::string r = model + std::string(18, '.') + left + right + "......";  // name at 0, counts at 25, 30
        return "junk" + r;
    };
    // The preferred model stands second in its chunk and still wins over the one before it. A
    // count of 999 on either side rejects the calibration for both channels. The short record
    // breaks off two digits into the right count.
    const Case cases[] = {
        {"first model", record("333D04 ", "04000", "05000"), true, 4000, 5000},
        {"preferred model wins", record("333D01 ", "01500", "01500") + record("633A01 ", "02000", "03000"), true, 2000,
         3000},
        {"left count 999", record("MB63   ", "00999", "05000"), false, 0, 0},
        {"right count 999", record("333D02 ", "05000", "00999"), false, 0, 0},
        {"record too short", "junk333D04 ..................0400005", false, 0, 0},
        {"no model", std::string(60, 'z'), false, 0, 0},
    };
    testing_support::TestTempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> fmt;
        Put16(fmt, 1);
        Put16(fmt, 2);
        Put32(fmt, 8000);
        Put32(fmt, 8000 * 6);
        Put16(fmt, 6);
        // The samples have 24 bits, which sets the full scale of 8388608 used in the expected
        // fraction.
        Put16(fmt, 24);
        std::vector<uint8_t> form;
        PutId(form, "WAVE");
        PutChunk(form, Id("fmt "), fmt);
        // The record has its own chunk ahead of the data, so it must be picked up on the way
        // there.
        PutChunk(form, Id("CAL1"), std::vector<uint8_t>(c.record.begin(), c.record.end()));
        PutChunk(form, Id("data"), std::vector<uint8_t>(60));
        std::vector<uint8_t> file;
        PutChunk(file, Id("RIFF"), form);
        WriteBytes(dir.File("acc.wav"), file);
        TWaveFile wave(dir.File("acc.wav"), TWaveFile::kMemoryMode, false, "");
        // A record that cannot be used is no reason to refuse the file: the wave opens, just
        // without a calibration.
        ASSERT_FALSE(wave.m_bError);
        EXPECT_EQ(wave.m_bHasCalibration, c.calibrated ? 1 : 0);
        if (!c.calibrated) continue;
        const int counts[2] = {c.left, c.right};
        // Aligned copies of the records, which lie at odd offsets of the packed block.
        alignas(4) const CalibrationSettings left = wave.m_Calibration.Left;
        alignas(4) const CalibrationSettings right = wave.m_Calibration.Right;
        const CalibrationSettings* s[2] = {&left, &right};
        for (int ch = 0; ch < 2; ++ch) {
            EXPECT_EQ(s[ch]->IsEnabled, 1);
            EXPECT_EQ(s[ch]->RefLevel, 1.0f);
            EXPECT_EQ(s[ch]->RefType, 1);
            EXPECT_EQ(s[ch]->RefUnits, 3);
            EXPECT_STREQ(s[ch]->LabelLinear, "Acceleration (G) rms");
            EXPECT_STREQ(s[ch]->LabelLog, "Acceleration (dB re 1G) rms");
            // 1 g rms as a peak fraction of 24-bit full scale.
            EXPECT_NEAR(s[ch]->PctFullScale, 1.41421356 * counts[ch] * 9.80665 / 8388608.0, 1e-6);
        }
        EXPECT_STREQ(s[0]->ChannelName, "Left");
        EXPECT_STREQ(s[1]->ChannelName, "Right");
    }
}

// Checks the image that the clipboard carries, built and parsed in memory without a wave object or
// a file.
TEST(WaveFileLayout, WaveImageRoundTripAndForeignChunks) {
    TWaveFormat f = Format(48000, 2, 2);
    auto frames = Frames(f, 100);
    auto image = wavefile::BuildWaveImage(f, frames.data(), 100);
    ASSERT_EQ(image.size(), 444u);
    TWaveFormat read;
    size_t offset = 0;
    uint32_t count = 0;
    std::string error;
    // The frames are not copied out: the parser reports where they start and how many there are,
    // here 100 from byte 44.
    ASSERT_TRUE(wavefile::ParseWaveImage(image, &read, &offset, &count, &error));
    EXPECT_EQ(offset, 44u);
    EXPECT_EQ(count, 100u);
    EXPECT_EQ(read.NumChannels, 2);
    EXPECT_EQ(read.SamplingRate, 48000u);

    // An image from elsewhere: a LIST chunk before the data, and a data size past the end.
    std::vector<uint8_t> foreign = HandMadeWave(1, 1, 8000, 1, std::vector<uint8_t>(7, 9));
    std::vector<uint8_t> list;
    PutChunk(list, Id("LIST"), {'I', 'N', 'F', 'O', 1});
    // Byte 36 is where the data chunk begins, after 12 bytes of RIFF header and 24 of format
    // chunk. The outer RIFF size is left as it was, and the parser must still step over LIST and
    // find the data.
    foreign.insert(foreign.begin() + 36, list.begin(), list.end());
    // Changes the low byte of the data size from 7 to 200. The field lies 4 bytes into the data
    // chunk, which has moved back by the length of the list.
    foreign[36 + list.size() + 4] = 200;
    ASSERT_TRUE(wavefile::ParseWaveImage(foreign, &read, &offset, &count, &error));
    EXPECT_EQ(read.BytesPerSample, 1);
    // The frames start later by the whole inserted chunk, including the pad byte after its 5 bytes
    // of content.
    EXPECT_EQ(offset, 44u + list.size());
    EXPECT_EQ(count, 8u);  // the seven samples and the pad byte are all the image holds

    struct Bad {
        std::vector<uint8_t> image;
        const char* message;
    };
    // The second image stops at byte 36, right after the format chunk, so it has a valid format
    // and no data. The last one has proper 2-byte samples but four channels.
    const Bad bad[] = {
        {{}, wavefile::kBadFormatMessage},
        {std::vector<uint8_t>(image.begin(), image.begin() + 36),
         "TWaveFile - invalid wave file data found (DATA section)"},
        {HandMadeWave(1, 0, 8000, 2, {1, 2}), wavefile::kBadFormatMessage},
        {HandMadeWave(1, 4, 8000, 8, {1, 2}), wavefile::kTooManyChannelsMessage},
    };
    for (const auto& b : bad) {
        // The outputs still hold values from the parses above, so after a failure just the result
        // and the message are checked.
        EXPECT_FALSE(wavefile::ParseWaveImage(b.image, &read, &offset, &count, &error));
        EXPECT_EQ(error, b.message);
    }
}

}  // namespace
