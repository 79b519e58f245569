#include <gtest/gtest.h>

#include "Mp3TestFiles.h"
#include "mp3/TMp3Error.h"
#include "mp3/TMpegFileStream.h"
#include "mp3/TMpegHeader.h"
#include "mp3/TProgressCallback.h"
#include "support/TestTempDir.h"

#include <cmath>
#include <cstdint>
#include <filesystem>

namespace {

using mp3test::Append;
using mp3test::FrameFields;
using mp3test::MakeFrame;

// Reads every frame of `path` and returns the markers of the frames found.
std::vector<int> ReadMarkers(const std::string& path, TMpegHeader* last = nullptr) {
    TMpegFileStream stream(path);
    TMpegHeader header;
    uint16_t checksum = 0;
    std::vector<int> markers;
    while (header.Read(stream, checksum)) markers.push_back(static_cast<int>(stream.GetBits(16)));
    if (last != nullptr) *last = header;
    return markers;
}

std::string WriteFrames(const testing_support::TestTempDir& dir, const std::vector<uint8_t>& bytes) {
    const std::string path = dir.File("frames.mp3");
    mp3test::WriteBytes(path, bytes);
    return path;
}

struct LengthRow {
    int version, layer, bitrateIndex, rateIndex, padding;
    int frameLength;  // bytes after the header, from the standards' formulas worked by hand
    double milliseconds;
};

// Rows worked out by hand: the biggest frames, the smallest, MPEG-2 Layer II (not halved)
// beside MPEG-2 Layer III (halved), and Layer I slots of 4 bytes.
const LengthRow kLengthRows[] = {
    {1, 3, 9, 0, 0, 413, 26.12245},                                 // 128 kbit/s 44.1 kHz: 417 bytes
    {1, 3, 9, 0, 1, 414, 26.12245},  {1, 3, 14, 2, 1, 1437, 36.0},  // 320 kbit/s 32 kHz padded: 1441 bytes, the longest
    {1, 3, 1, 1, 0, 92, 24.0},                                      // 32 kbit/s 48 kHz: 96 bytes
    {1, 2, 14, 2, 0, 1724, 36.0},                                   // Layer II 384 kbit/s 32 kHz: 1728 bytes
    {1, 1, 14, 2, 1, 672, 12.0},                                    // Layer I 448 kbit/s 32 kHz: (168 + 1) x 4 bytes
    {1, 1, 1, 0, 0, 28, 8.707483},                                  // Layer I 32 kbit/s 44.1 kHz: 8 slots
    {0, 3, 1, 2, 0, 32, 36.0},                                      // MPEG-2 Layer III 8 kbit/s 16 kHz: 36 bytes
    {0, 3, 14, 0, 1, 519, 26.12245},                                // 160 kbit/s 22.05 kHz: 522 + 1 bytes
    {0, 2, 14, 2, 0, 1436, 72.0},                                   // MPEG-2 Layer II 160 kbit/s 16 kHz: 1440 bytes
    {0, 2, 9, 0, 0, 518, 52.244898},                                // 80 kbit/s 22.05 kHz: 522 bytes
    {0, 1, 14, 1, 1, 512, 16.0},                                    // MPEG-2 Layer I 256 kbit/s 24 kHz: (128 + 1) x 4
};

TEST(TMpegHeader, FrameLengthsAndTimesMatchWorkedRows) {
    testing_support::TestTempDir dir;
    for (const LengthRow& row : kLengthRows) {
        SCOPED_TRACE(testing::Message() << "version " << row.version << " layer " << row.layer << " index "
                                        << row.bitrateIndex << " rate " << row.rateIndex);
        FrameFields fields{row.version, row.layer, row.bitrateIndex, row.rateIndex, row.padding, 0, 0};
        const std::string path = WriteFrames(dir, MakeFrame(fields, 1));
        TMpegFileStream stream(path);
        TMpegHeader header;
        uint16_t checksum = 0;
        ASSERT_TRUE(header.Read(stream, checksum));
        EXPECT_EQ(header.FrameLength(), row.frameLength);
        EXPECT_NEAR(header.MillisecondsPerFrame(), row.milliseconds, 1e-5);
        EXPECT_EQ(checksum, 0x1234);
    }
}

// Every version, layer, bit rate, sampling rate and padding: each frame of a file of three
// is found where the previous one ends, with the right fields and payload.
TEST(TMpegHeader, ParsesEveryBitRateRateAndPadding) {
    testing_support::TestTempDir dir;
    for (int version = 0; version <= 1; ++version)
        for (int layer = 1; layer <= 3; ++layer)
            for (int index = 1; index <= 14; ++index)
                for (int rate = 0; rate <= 2; ++rate)
                    for (int padding = 0; padding <= 1; ++padding) {
                        SCOPED_TRACE(testing::Message() << "version " << version << " layer " << layer << " index "
                                                        << index << " rate " << rate << " pad " << padding);
                        // An MPEG-1 Layer I header without checksum begins FF FF, which never
                        // starts a frame; give those a checksum.
                        const int protection = (version == 1 && layer == 1) ? 0 : 1;
                        const int mode = (index + rate) % 4;
                        FrameFields fields{version, layer, index, rate, padding, mode, protection};
                        std::vector<uint8_t> bytes;
                        for (uint16_t marker = 1; marker <= 3; ++marker) Append(bytes, MakeFrame(fields, marker));
                        const std::string path = WriteFrames(dir, bytes);

                        TMpegFileStream stream(path);
                        TMpegHeader header;
                        uint16_t checksum = 0;
                        for (uint16_t marker = 1; marker <= 3; ++marker) {
                            ASSERT_TRUE(header.Read(stream, checksum));
                            EXPECT_EQ(stream.FrameNumber(), marker - 1);
                            EXPECT_EQ(header.ProtectionBit(), protection);
                            if (protection == 0) {
                                EXPECT_EQ(checksum, 0x1234);
                            }
                            EXPECT_EQ(stream.GetBits(16), marker);
                        }
                        EXPECT_FALSE(header.Read(stream, checksum));
                        EXPECT_EQ(header.Layer(), layer);
                        EXPECT_EQ(header.Version(), version);
                        EXPECT_EQ(header.Mode(), mode);
                        EXPECT_EQ(header.PaddingBit(), padding);
                        EXPECT_EQ(header.BitrateIndex(), index);
                        EXPECT_EQ(header.Bitrate(), mp3test::PublishedBitrate(version, layer, index));
                        EXPECT_EQ(header.SamplingRate(), mp3test::PublishedSamplingRate(version, rate));
                        EXPECT_EQ(header.FrameLength() + 4, mp3test::FrameBytes(fields));
                        if (layer == 3) {
                            const int side = version == 1 ? (mode == 3 ? 17 : 32) : (mode == 3 ? 9 : 17);
                            EXPECT_EQ(header.MainDataLength(), mp3test::FrameBytes(fields) - 4 - side);
                        }
                    }
}

TEST(TMpegHeader, HeaderBeginningWithTwoFFBytesIsNotAFrame) {
    testing_support::TestTempDir dir;
    FrameFields fields{1, 1, 9, 0, 0, 0, 1};  // MPEG-1 Layer I without checksum: FF FF ...
    std::vector<uint8_t> bytes;
    Append(bytes, MakeFrame(fields, 1));
    Append(bytes, MakeFrame(fields, 2));
    EXPECT_TRUE(ReadMarkers(WriteFrames(dir, bytes)).empty());

    // FF FF FB: the frame starts at the second FF.
    std::vector<uint8_t> shifted{0xFF};
    Append(shifted, MakeFrame(FrameFields{}, 7));
    EXPECT_EQ(ReadMarkers(WriteFrames(dir, shifted)), std::vector<int>{7});
}

struct SyncCase {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<int> markers;
};

std::vector<uint8_t> Junk(std::initializer_list<uint8_t> bytes) { return std::vector<uint8_t>(bytes); }

std::vector<SyncCase> SyncCases() {
    const FrameFields stereo{};
    FrameFields mono = stereo;
    mono.mode = 3;
    FrameFields layer2 = stereo;
    layer2.layer = 2;
    FrameFields otherRate = stereo;
    otherRate.rateIndex = 1;
    std::vector<SyncCase> cases;

    SyncCase junk{"junk before the first frame", Junk({0x00, 0xFF, 0x12, 0xFF, 0xE0, 0x44, 0xFF}), {1, 2}};
    Append(junk.bytes, MakeFrame(stereo, 1));
    Append(junk.bytes, MakeFrame(stereo, 2));
    cases.push_back(junk);

    // (A stream's first frame is taken only when a frame follows it, so the damage of the
    // cases below comes after a second sound frame.)
    SyncCase damaged{"damaged header in the middle", MakeFrame(stereo, 0), {0, 1, 3, 4}};
    Append(damaged.bytes, MakeFrame(stereo, 1));
    auto broken = MakeFrame(stereo, 2);
    broken[1] = 0x3B;
    Append(damaged.bytes, broken);
    Append(damaged.bytes, MakeFrame(stereo, 3));
    Append(damaged.bytes, MakeFrame(stereo, 4));
    cases.push_back(damaged);

    // A header with layer field 00, then one with bit-rate index 15, each before real frames.
    // Frame 2 is cut short: the reader takes the start of frame 3 as frame 2's data and finds
    // its way back at frame 4.
    SyncCase cutShort{"frame cut short in the middle", MakeFrame(stereo, 0), {0, 1, 2, 4}};
    Append(cutShort.bytes, MakeFrame(stereo, 1));
    auto shortened = MakeFrame(stereo, 2);
    shortened.resize(shortened.size() / 2);
    Append(cutShort.bytes, shortened);
    Append(cutShort.bytes, MakeFrame(stereo, 3));
    Append(cutShort.bytes, MakeFrame(stereo, 4));
    cases.push_back(cutShort);

    SyncCase impossible{"layer 00 and bit-rate index 15", Junk({0xFF, 0xF9, 0x90, 0x00, 0x11, 0x22}), {0, 1, 2}};
    Append(impossible.bytes, MakeFrame(stereo, 0));
    Append(impossible.bytes, MakeFrame(stereo, 1));
    Append(impossible.bytes, Junk({0xFF, 0xFB, 0xF0, 0x00, 0x33}));
    Append(impossible.bytes, MakeFrame(stereo, 2));
    cases.push_back(impossible);

    SyncCase free{"free-format header", Junk({0xFF, 0xFB, 0x00, 0x00, 0x10}), {1}};
    Append(free.bytes, MakeFrame(stereo, 1));
    cases.push_back(free);

    SyncCase monoInStereo{"single-channel frame in a stereo stream", MakeFrame(stereo, 0), {0, 1, 3}};
    Append(monoInStereo.bytes, MakeFrame(stereo, 1));
    Append(monoInStereo.bytes, MakeFrame(mono, 2));
    Append(monoInStereo.bytes, MakeFrame(stereo, 3));
    cases.push_back(monoInStereo);

    SyncCase rateChange{"frame of another sampling rate", MakeFrame(stereo, 0), {0, 1, 3}};
    Append(rateChange.bytes, MakeFrame(stereo, 1));
    Append(rateChange.bytes, MakeFrame(otherRate, 2));
    Append(rateChange.bytes, MakeFrame(stereo, 3));
    cases.push_back(rateChange);

    SyncCase layerChange{"layer change", MakeFrame(stereo, 0), {0, 1, 2, 3}};
    Append(layerChange.bytes, MakeFrame(stereo, 1));
    Append(layerChange.bytes, MakeFrame(layer2, 2));
    Append(layerChange.bytes, MakeFrame(stereo, 3));
    cases.push_back(layerChange);

    SyncCase truncated{"truncated last frame", {}, {1, 2}};
    Append(truncated.bytes, MakeFrame(stereo, 1));
    Append(truncated.bytes, MakeFrame(stereo, 2));
    auto last = MakeFrame(stereo, 3);
    last.resize(last.size() / 2);
    Append(truncated.bytes, last);
    cases.push_back(truncated);

    return cases;
}

TEST(TMpegFileStream, RecoversSyncAndSkipsWhatCannotBeAFrame) {
    testing_support::TestTempDir dir;
    for (const SyncCase& c : SyncCases()) {
        SCOPED_TRACE(c.name);
        TMpegHeader header;
        EXPECT_EQ(ReadMarkers(WriteFrames(dir, c.bytes), &header), c.markers);
        EXPECT_EQ(header.SamplingRate(), 44100);
    }
}

TEST(TMpegFileStream, TruncatedLastFrameEndsTheStreamAndStaysEnded) {
    testing_support::TestTempDir dir;
    std::vector<uint8_t> bytes;
    Append(bytes, MakeFrame(FrameFields{}, 1));
    auto last = MakeFrame(FrameFields{}, 2);
    last.resize(100);
    Append(bytes, last);
    TMpegFileStream stream(WriteFrames(dir, bytes));
    TMpegHeader header;
    uint16_t checksum = 0;
    ASSERT_TRUE(header.Read(stream, checksum));
    EXPECT_FALSE(header.Read(stream, checksum));
    EXPECT_FALSE(header.Read(stream, checksum));
    uint32_t word = 0;
    EXPECT_FALSE(stream.FindHeader(true, word));
}

// An ID3v2 tag whose binary data holds 0xFF bytes and a whole 48 kHz frame (marker 9).
std::vector<uint8_t> Id3v2Tag(bool footer) {
    std::vector<uint8_t> body;
    for (int i = 0; i < 300; ++i) body.push_back(static_cast<uint8_t>(i % 3 == 0 ? 0xFF : (i * 11) & 0x7F));
    FrameFields fake{};
    fake.rateIndex = 1;
    Append(body, MakeFrame(fake, 9));
    const size_t size = body.size();  // header and footer not counted
    std::vector<uint8_t> bytes{'I',
                               'D',
                               '3',
                               4,
                               0,
                               static_cast<uint8_t>(footer ? 0x10 : 0),
                               static_cast<uint8_t>((size >> 21) & 0x7F),
                               static_cast<uint8_t>((size >> 14) & 0x7F),
                               static_cast<uint8_t>((size >> 7) & 0x7F),
                               static_cast<uint8_t>(size & 0x7F)};
    Append(bytes, body);
    if (footer) Append(bytes, {'3', 'D', 'I', 4, 0, 0x10, bytes[6], bytes[7], bytes[8], bytes[9]});
    return bytes;
}

// Without the skip the stream would lock onto the tag's 48 kHz frame and lose every real one.
TEST(TMpegFileStream, SkipsId3v2TagByItsDeclaredSize) {
    testing_support::TestTempDir dir;
    for (bool footer : {false, true}) {
        SCOPED_TRACE(footer ? "with footer" : "without footer");
        std::vector<uint8_t> bytes = Id3v2Tag(footer);
        const size_t tagBytes = bytes.size();
        for (uint16_t marker = 1; marker <= 4; ++marker) Append(bytes, MakeFrame(FrameFields{}, marker));

        const std::string path = WriteFrames(dir, bytes);
        TMpegHeader header;
        EXPECT_EQ(ReadMarkers(path, &header), (std::vector<int>{1, 2, 3, 4}));
        EXPECT_EQ(header.SamplingRate(), 44100);
        TMpegFileStream stream(path);
        EXPECT_EQ(static_cast<size_t>(stream.FirstFrameOffset()), tagBytes);
        TMpegHeader first;
        uint16_t checksum = 0;
        ASSERT_TRUE(first.Read(stream, checksum));
        EXPECT_EQ(first.FrameCount(stream), 4);
    }
}

TEST(TMpegFileStream, MissingFileRaisesStreamError) {
    testing_support::TestTempDir dir;
    try {
        TMpegFileStream stream(dir.File("absent.mp3"));
        FAIL() << "no exception";
    } catch (const TMp3Error& error) {
        EXPECT_STREQ(error.what(), "Stream error");
    }
    EXPECT_THROW(TMpegFileStream{dir.Path().string()}, TMp3Error);
}

TEST(TMpegFileStream, GetBitsReadsMostSignificantFirstAcrossWords) {
    testing_support::TestTempDir dir;
    std::vector<uint8_t> bytes = MakeFrame(FrameFields{}, 0);
    const uint8_t pattern[] = {0xA5, 0x0F, 0x3C, 0x96, 0x5A, 0xC3, 0x81, 0x7E};
    std::copy(std::begin(pattern), std::end(pattern), bytes.begin() + 4);
    TMpegFileStream stream(WriteFrames(dir, bytes));
    TMpegHeader header;
    uint16_t checksum = 0;
    ASSERT_TRUE(header.Read(stream, checksum));
    // 64 bits read in pieces of 3, 13, 1, 31 and 16 bits, checked against the bytes.
    uint64_t all = 0;
    for (uint8_t b : pattern) all = (all << 8) | b;
    int used = 0;
    for (int n : {3, 13, 1, 31, 16}) {
        const uint64_t expected = (all >> (64 - used - n)) & ((uint64_t(1) << n) - 1);
        EXPECT_EQ(stream.GetBits(n), expected) << "after " << used << " bits";
        used += n;
    }
    // Reading past the end of the frame gives zeros.
    for (int i = 0; i < 200; ++i) stream.GetBits(32);
    EXPECT_EQ(stream.GetBits(32), 0u);
}

// A 44.1 kHz stream whose padding follows no rule: frames already read are found at their
// exact starts, frames beyond are reached by reading forward.
TEST(TMpegHeader, SeeksByPaddingTableAndByFixedLength) {
    testing_support::TestTempDir dir;
    struct SeekCase {
        const char* name;
        int layer, rateIndex, protection;
        bool tag;
    };
    // Layer I pads by a slot of 4 bytes, the other layers by one byte. Behind a tag, frame
    // positions count from the first frame, not from the start of the file.
    const SeekCase cases[] = {
        {"Layer III 44.1 kHz", 3, 0, 1, false},
        {"Layer III 48 kHz", 3, 1, 1, false},
        {"Layer I 44.1 kHz", 1, 0, 0, false},
        {"Layer III 44.1 kHz after an ID3v2 tag", 3, 0, 1, true},
        {"Layer III 48 kHz after an ID3v2 tag", 3, 1, 1, true},
    };
    for (const SeekCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int rateIndex = c.rateIndex;
        std::vector<uint8_t> bytes = c.tag ? Id3v2Tag(false) : std::vector<uint8_t>{};
        const int frames = 40;
        for (int i = 0; i < frames; ++i) {
            FrameFields fields{};
            fields.layer = c.layer;
            fields.protection = c.protection;
            fields.rateIndex = rateIndex;
            fields.padding = rateIndex == 0 ? ((i * 7 + i / 3) % 5 < 2 ? 1 : 0) : 0;
            Append(bytes, MakeFrame(fields, static_cast<uint16_t>(1000 + i)));
        }
        const std::string path = WriteFrames(dir, bytes);
        TMpegFileStream stream(path);
        TMpegHeader header;
        uint16_t checksum = 0;
        for (int i = 0; i < 20; ++i) ASSERT_TRUE(header.Read(stream, checksum));

        for (int target : {0, 5, 19, 20, 33, 10, 39, 1}) {
            SCOPED_TRACE(target);
            ASSERT_TRUE(header.Seek(stream, target));
            if (rateIndex != 0) {
                ASSERT_TRUE(header.Read(stream, checksum));  // fixed length: next read is the frame
            }
            EXPECT_EQ(stream.FrameNumber(), target);
            EXPECT_EQ(stream.GetBits(16), 1000u + target);
            // Reading on continues with the next frame.
            if (target + 1 < frames) {
                ASSERT_TRUE(header.Read(stream, checksum));
                EXPECT_EQ(stream.GetBits(16), 1000u + target + 1);
            }
        }
        // Past the last frame: the padding table reads forward and fails; the fixed length
        // lands past the end of the file.
        EXPECT_FALSE(header.Seek(stream, rateIndex == 0 ? frames : frames + 1));

        ASSERT_TRUE(stream.Rewind());
        EXPECT_EQ(stream.FrameNumber(), -1);
        ASSERT_TRUE(header.Read(stream, checksum));
        EXPECT_EQ(stream.GetBits(16), 1000u);
    }
}

int g_ProgressCalls = 0;
int32_t CountProgress(int32_t) { return ++g_ProgressCalls; }

TEST(TMpegHeader, AddsFrameLengthsToPlayerProgressAndCallsBackPerStep) {
    testing_support::TestTempDir dir;
    std::vector<uint8_t> bytes;
    const FrameFields fields{};  // 417 bytes a frame
    const int frames = 600;
    for (int i = 0; i < frames; ++i) Append(bytes, MakeFrame(fields, 1));
    int32_t counter = 0;
    TProgressCallback* progress = PlayerProgressCallback(2);
    ASSERT_NE(progress, nullptr);
    progress->Set(CountProgress, &counter, 0);
    g_ProgressCalls = 0;

    // One call each time the counter has grown by more than 102400 bytes.
    int expectedCalls = 0;
    for (int32_t value = 0, last = 0; value < frames * 413;) {
        value += 413;
        if (value - last > 102400) {
            ++expectedCalls;
            last = value;
        }
    }

    TMpegFileStream stream(WriteFrames(dir, bytes));
    stream.SetPlayer(2);
    TMpegHeader header;
    uint16_t checksum = 0;
    while (header.Read(stream, checksum)) {}
    EXPECT_EQ(counter, frames * 413);
    EXPECT_EQ(g_ProgressCalls, expectedCalls);

    // The caller starts counting again from zero (a new file): no call comes before the new
    // count exceeds 102400 bytes, and the calls follow as on the first pass.
    counter = 0;
    g_ProgressCalls = 0;
    ASSERT_TRUE(stream.Rewind());
    ASSERT_TRUE(header.Read(stream, checksum));
    EXPECT_EQ(g_ProgressCalls, 0);
    while (header.Read(stream, checksum)) {}
    progress->Set(nullptr, nullptr, 0);
    EXPECT_EQ(counter, frames * 413);
    EXPECT_EQ(g_ProgressCalls, expectedCalls);
    EXPECT_EQ(PlayerProgressCallback(3), nullptr);
}

}  // namespace

// A huge file (sparse here: one frame, then a hole) at the lowest bit rate holds more frames
// than an int32 counts. The estimate saturates instead of wrapping to a negative count, and the
// padding table of a 22.05 kHz stream does not try to reserve room for all of them at once.
TEST(TMpegHeader, FrameCountOfAHugeFileSaturates) {
    struct Row {
        int rateIndex;  // MPEG-2 Layer III at 8 kbit/s
        int64_t fileBytes;
        int32_t frames;
    };
    const Row rows[] = {
        {2, int64_t(3) << 30, static_cast<int32_t>((int64_t(3) << 30) / 36)},  // 16 kHz: 36-byte frames
        {0, int64_t(60) << 30, INT32_MAX},                                     // 22.05 kHz: 26 bytes
    };
    testing_support::TestTempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fileBytes);
        FrameFields fields;
        fields.version = 0;
        fields.bitrateIndex = 1;
        fields.rateIndex = row.rateIndex;
        fields.mode = 3;
        // Two frames (a first frame counts when a second follows it), then a sparse tail.
        std::vector<uint8_t> frames = MakeFrame(fields, 1);
        Append(frames, MakeFrame(fields, 2));
        const std::string path = WriteFrames(dir, frames);
        std::filesystem::resize_file(path, static_cast<uintmax_t>(row.fileBytes));
        TMpegFileStream stream(path);
        TMpegHeader header;
        uint16_t checksum = 0;
        ASSERT_TRUE(header.Read(stream, checksum));
        EXPECT_EQ(header.FrameCount(stream), row.frames);
        EXPECT_EQ(header.PaddingTable().size(), row.rateIndex == 0 ? 1u : 0u);
    }
}
