/*
 * Tests chunk reading and writing on small files whose every byte offset is known. Writing tests
 * build a file through RiffFile and inspect its raw bytes; reading tests lay out the bytes by hand
 * and search them with Descend. This keeps the two directions independent, so a mistake shared by
 * writer and reader cannot cancel out. The last test covers return values of calls on files that
 * are closed, read-only or full.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/core/RiffFile.h"
#include "support/TestTempDir.h"

namespace {

using platform::FourCC;
using platform::RiffChunk;
using platform::RiffFile;

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Reads four bytes with the lowest first, so 18, 0, 0, 0 gives 18. Each byte is widened before its
// shift, as a byte promoted to int could be shifted into the sign bit. The caller must make sure
// that at + 3 lies inside the vector.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Appends a header of id and little-endian size, then the data. The size counts the data without
// the pad: {9, 9, 9} stores 3 but takes 8 + 3 + 1 = 12 bytes. The array reference accepts just
// four-character ids with their terminator.
void PutChunk(std::vector<uint8_t>& out, const char (&id)[5], std::vector<uint8_t> data) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(id[i]));
    uint32_t size = uint32_t(data.size());
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(size >> (8 * i)));
    out.insert(out.end(), data.begin(), data.end());
    if (size & 1) out.push_back(0);
}

TEST(RiffFile, WritesFormAndOddChunkWithPadAndSizes) {
    testing_support::TestTempDir dir;
    std::string path = dir.File("form.riff");
    RiffFile file;
    ASSERT_TRUE(file.Open(path, RiffFile::Mode::Create));
    RiffChunk riff;
    riff.formType = FourCC("WAVE");
    ASSERT_TRUE(file.CreateChunk(riff, RiffFile::Find::Riff));
    RiffChunk data;
    data.id = FourCC("data");
    ASSERT_TRUE(file.CreateChunk(data));
    const uint8_t samples[5] = {1, 2, 3, 4, 5};
    ASSERT_EQ(file.Write(samples, 5), 5);
    // The inner chunk is closed before the form, since the form's size must include the inner
    // chunk's pad byte.
    ASSERT_TRUE(file.Ascend(data));
    EXPECT_EQ(data.size, 5u);
    EXPECT_EQ(file.Position(), 12 + 8 + 6);  // past the pad byte
    ASSERT_TRUE(file.Ascend(riff));
    ASSERT_TRUE(file.Close());

    auto bytes = FileBytes(path);
    ASSERT_EQ(bytes.size(), 26u);
    // This comparison holds only if FourCC packs its first character into the lowest byte.
    EXPECT_EQ(Le32(bytes, 0), FourCC("RIFF"));
    EXPECT_EQ(Le32(bytes, 4), 18u);  // form type, data header, 5 bytes and the pad
    EXPECT_EQ(Le32(bytes, 8), FourCC("WAVE"));
    EXPECT_EQ(Le32(bytes, 12), FourCC("data"));
    EXPECT_EQ(Le32(bytes, 16), 5u);
    EXPECT_EQ(bytes[25], 0);
}

TEST(RiffFile, DescendFindsChunksByIdFormAndStepsOverPads) {
    testing_support::TestTempDir dir;
    std::string path = dir.File("find.riff");
    // The form's data is 4 + 12 + 12 = 28 bytes, so the RIFF chunk fills bytes 0 to 35 and the
    // chunk with id 102 starts at 36. Searching for "fmt " without stepping over the pad of "odd "
    // would look one byte too early.
    std::vector<uint8_t> inner;
    for (char c : std::string("WAVE")) inner.push_back(uint8_t(c));
    PutChunk(inner, "odd ", {9, 9, 9});
    PutChunk(inner, "fmt ", {1, 2, 3, 4});
    std::vector<uint8_t> bytes;
    PutChunk(bytes, "RIFF", inner);
    std::vector<uint8_t> own = {0x66, 0, 0, 0, 2, 0, 0, 0, 7, 8};  // chunk id 102, 2 bytes
    bytes.insert(bytes.end(), own.begin(), own.end());
    WriteFile(path, bytes);

    RiffFile file;
    ASSERT_TRUE(file.Open(path, RiffFile::Mode::Read));
    struct Case {
        const char* what;
        uint32_t id;
        uint32_t form;
        RiffFile::Find find;
        bool inRiff;
        bool found;
        uint32_t size;
    };
    const Case cases[] = {
        {"form by type", 0, FourCC("WAVE"), RiffFile::Find::Riff, false, true, uint32_t(inner.size())},
        {"wrong form type", 0, FourCC("AVI "), RiffFile::Find::Riff, false, false, 0},
        {"chunk after an odd one", FourCC("fmt "), 0, RiffFile::Find::Chunk, true, true, 4},
        {"numeric id after the form", 102, 0, RiffFile::Find::Chunk, false, true, 2},
        {"absent chunk", FourCC("data"), 0, RiffFile::Find::Chunk, true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RiffChunk riff;
        riff.formType = FourCC("WAVE");
        // The cases share one open file, so each has to start again from the beginning.
        ASSERT_EQ(file.Seek(0), 0);
        const RiffChunk* parent = nullptr;
        if (c.inRiff) {
            ASSERT_TRUE(file.Descend(riff, nullptr, RiffFile::Find::Riff));
            parent = &riff;
        }
        // Taken after entering the form, so that a failed search inside it must return to that
        // place and not to the start of the file.
        int64_t before = file.Position();
        RiffChunk chunk;
        chunk.id = c.id;
        chunk.formType = c.form;
        EXPECT_EQ(file.Descend(chunk, parent, c.find), c.found);
        if (c.found) {
            EXPECT_EQ(chunk.size, c.size);
        } else {
            EXPECT_EQ(file.Position(), before);
        }
    }
    RiffChunk own102;
    own102.id = 102;
    ASSERT_EQ(file.Seek(0), 0);
    // From the top level the search steps over the whole form to the chunk behind it, and leaves
    // the position at its data.
    ASSERT_TRUE(file.Descend(own102, nullptr, RiffFile::Find::Chunk));
    uint8_t got[2];
    EXPECT_EQ(file.Read(got, 2), 2);
    EXPECT_EQ(got[0], 7);
    EXPECT_EQ(got[1], 8);
    // The end of the file reads as 0 bytes, distinct from the -1 of a failed read.
    EXPECT_EQ(file.Read(got, 2), 0);  // end of file
}

TEST(RiffFile, FindsDataChunkOfFormWhoseSizeWasNeverUpdated) {
    // A writer that stopped before ascending its form leaves the initial form size behind.
    testing_support::TestTempDir dir;
    std::string path = dir.File("cut.riff");
    std::vector<uint8_t> bytes;
    // The stored form size is 4, so the form ends at 8 + 4 = 12, just where the data header
    // begins.
    PutChunk(bytes, "RIFF", {'W', 'A', 'V', 'E'});
    PutChunk(bytes, "data", std::vector<uint8_t>(100, 3));
    WriteFile(path, bytes);
    RiffFile file;
    ASSERT_TRUE(file.Open(path, RiffFile::Mode::Read));
    RiffChunk riff;
    riff.formType = FourCC("WAVE");
    ASSERT_TRUE(file.Descend(riff, nullptr, RiffFile::Find::Riff));
    RiffChunk data;
    data.id = FourCC("data");
    EXPECT_FALSE(file.Descend(data, &riff, RiffFile::Find::Chunk));  // header lies past the form

    // Byte 4 is the low byte of the form size. The form now ends at 8 + 12 = 20: the 8 header
    // bytes at 12 to 19 lie inside, the 100 data bytes do not. The chunk must still be found with
    // its full stated size.
    bytes[4] = 12;  // the form now reaches over the data header
    WriteFile(path, bytes);
    RiffFile again;
    ASSERT_TRUE(again.Open(path, RiffFile::Mode::Read));
    // Entering the form again refreshes riff, which still holds the old size from the first file
    // object.
    ASSERT_TRUE(again.Descend(riff, nullptr, RiffFile::Find::Riff));
    ASSERT_TRUE(again.Descend(data, &riff, RiffFile::Find::Chunk));
    EXPECT_EQ(data.size, 100u);
    EXPECT_EQ(data.dataOffset, 20u);
}

TEST(RiffFile, ReportsFailures) {
    testing_support::TestTempDir dir;
    RiffFile file;
    EXPECT_FALSE(file.Open(dir.File("missing.wav"), RiffFile::Mode::Read));
    EXPECT_FALSE(file.Open(dir.File("missing.wav"), RiffFile::Mode::ReadWrite));
    // Linux lets a folder be opened for reading, so a successful system open alone does not prove
    // that this is a file.
    EXPECT_FALSE(file.Open(dir.Path().string(), RiffFile::Mode::Read));
    // After failed opens the object counts as closed: closing fails, and reads and writes give -1.
    EXPECT_FALSE(file.Close());
    uint8_t byte = 0;
    EXPECT_EQ(file.Read(&byte, 1), -1);
    EXPECT_EQ(file.Write(&byte, 1), -1);
    RiffChunk chunk;
    EXPECT_FALSE(file.CreateChunk(chunk));
    EXPECT_FALSE(file.Descend(chunk));

    // Creating and closing first leaves an existing file to open read-only, and shows that one
    // object can be opened again after failures.
    ASSERT_TRUE(file.Open(dir.File("ro.wav"), RiffFile::Mode::Create));
    ASSERT_TRUE(file.Close());
    ASSERT_TRUE(file.Open(dir.File("ro.wav"), RiffFile::Mode::Read));
    EXPECT_EQ(file.Write(&byte, 1), -1);
    EXPECT_FALSE(file.CreateChunk(chunk));
    EXPECT_EQ(file.Position(), 0);
    EXPECT_EQ(file.Seek(-1), -1);
    EXPECT_TRUE(file.Close());

    RiffFile full;
    // Writes to this device fail for lack of space. The error must show at the write itself, not
    // wait for the close. Where the device cannot be opened, the check is passed over.
    if (full.Open("/dev/full", RiffFile::Mode::ReadWrite)) {
        EXPECT_EQ(full.Write(&byte, 1), -1);
    }
}

}  // namespace
