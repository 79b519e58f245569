// The .thd result file: files written by Python's struct module are read field for field in both
// forms, ours are read back by it, and damaged files are refused before anything is allocated.
#include "utilities/ThdFreqFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/FileSizeLimit.h"
#include "support/RunProgram.h"
#include "support/TestTempDir.h"

namespace {

// Writes `path`: magic, N, (THD-only for 5200), start, stop, top, bottom, then `left` points
// (i + 1) × 100 Hz at i / 10 % and `right` points at i / 5 %.
const char* kWriter = R"(
import struct, sys
path, magic, n, thd, left, right = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6])
with open(path, 'wb') as f:
    f.write(struct.pack('<ii', magic, n))
    if magic == 5200:
        f.write(struct.pack('<i', thd))
    f.write(struct.pack('<ffff', 20.0, 20000.0, 10.0, 0.001))
    for i in range(left):
        f.write(struct.pack('<ff', (i + 1) * 100.0, i / 10.0))
    for i in range(right):
        f.write(struct.pack('<ff', (i + 1) * 100.0, i / 5.0))
)";

// Prints two lines: the file size with the header fields, then every float from byte 28 on. The
// offset is the newer form's header, three ints and four floats (7 × 4 bytes), so the script suits
// only files with magic 5200. Six significant digits hide float rounding: a stored 0.01f prints as
// 0.01.
const char* kReader = R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
magic, n, thd, start, stop, top, bottom = struct.unpack_from('<iiiffff', data, 0)
print(len(data), magic, n, thd, '%.6g %.6g %.6g %.6g' % (start, stop, top, bottom))
print(' '.join('%.6g' % v for v in struct.unpack_from('<%df' % ((len(data) - 28) // 4), data, 28)))
)";

class ThdFreqFileTest : public ::testing::Test {
protected:
    // Returns void because the ASSERT macros need it. A failure here ends only this helper, and
    // the calling test runs on. left and right are the records really written and may disagree
    // with n, which is how damaged files are made.
    void PythonWrites(const std::string& path, int magic, int n, int thd, int left, int right) {
        ASSERT_STRNE(QUORVEX_PYTHON3, "");
        ASSERT_EQ(
            testing_support::RunProgram({QUORVEX_PYTHON3, "-c", kWriter, path, std::to_string(magic), std::to_string(n),
                                         std::to_string(thd), std::to_string(left), std::to_string(right)}),
            0);
    }
    testing_support::TestTempDir dir;
};

TEST_F(ThdFreqFileTest, ReadsBothFormsThatPythonWrote) {
    // thd is handed to the Python writer and thdOnly is what the reader must report. They differ
    // for magic 5000, whose header has no such field: the 1 passed in is never written and 0 is
    // expected.
    struct Row {
        int magic, thd, right;
        int32_t thdOnly;
    };
    for (const Row& r : {Row{5200, 1, 3, 1}, Row{5200, 0, 0, 0}, Row{5000, 1, 3, 0}}) {
        const std::string path = dir.File("python.thd");
        PythonWrites(path, r.magic, 3, r.thd, 3, r.right);
        ThdFreqFileContents c;
        ASSERT_EQ(ReadThdFreqFile(path, c), ThdFreqReadStatus::Ok) << r.magic;
        EXPECT_EQ(c.Magic, r.magic);
        EXPECT_EQ(c.Count, 3);
        EXPECT_EQ(c.ThdOnly, r.thdOnly) << r.magic;
        EXPECT_EQ(c.StartFreq, 20.0f);
        EXPECT_EQ(c.StopFreq, 20000.0f);
        EXPECT_EQ(c.PlotTop, 10.0f);
        EXPECT_EQ(c.PlotBottom, 0.001f);
        ASSERT_EQ(c.Left.size(), 3u);
        // Right stays empty when the file ends after the left array, as in the second row.
        ASSERT_EQ(c.Right.size(), size_t(r.right));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(c.Left[i].Frequency, (i + 1) * 100.0f);
            // Exact comparison holds because both sides round the same double to the nearest
            // float, Python when packing and the cast here.
            EXPECT_EQ(c.Left[i].Value, float(i / 10.0));
            if (r.right) {
                EXPECT_EQ(c.Right[i].Value, float(i / 5.0));
            }
        }
    }
}

TEST_F(ThdFreqFileTest, RefusesDamagedFilesWithoutPoints) {
    // n is the count the header claims, left and right the records that follow it.
    struct Row {
        int magic, n, left, right;
        ThdFreqReadStatus status;
    };
    // The last two rows sit on either side of the 32-bit limit: 600000000 × 8 is 4.8 billion and
    // exceeds it, while 100000000 × 8 is 800 million, which fits but is far more than the 16 bytes
    // of points present.
    const Row rows[] = {
        {5100, 3, 3, 0, ThdFreqReadStatus::BadMagic},
        {5200, 0, 0, 0, ThdFreqReadStatus::NoData},
        {5200, -4, 0, 0, ThdFreqReadStatus::NoData},
        {5200, 5, 4, 0, ThdFreqReadStatus::ReadFailed},  // a left array shorter than N
        {5200, 5, 5, 2, ThdFreqReadStatus::ReadFailed},  // a right array of 1 … N − 1 records
        {5000, 5, 5, 4, ThdFreqReadStatus::ReadFailed},
        {5200, 600000000, 2, 0, ThdFreqReadStatus::OutOfMemory},  // N × 8 beyond 32 bits
        {5200, 100000000, 2, 0, ThdFreqReadStatus::ReadFailed},   // checked against the size first
    };
    for (const Row& r : rows) {
        const std::string path = dir.File("damaged.thd");
        PythonWrites(path, r.magic, r.n, 0, r.left, r.right);
        ThdFreqFileContents c;
        EXPECT_EQ(ReadThdFreqFile(path, c), r.status) << r.magic << " " << r.n << " " << r.left << " " << r.right;
        // Left must be empty even where its own array was complete and only the right one was
        // short, as with 5 left and 2 right records.
        EXPECT_TRUE(c.Left.empty());
        EXPECT_TRUE(c.Right.empty());
    }
    ThdFreqFileContents c;
    EXPECT_EQ(ReadThdFreqFile(dir.File("missing.thd"), c), ThdFreqReadStatus::OpenFailed);
    // A blocking open of a FIFO for reading waits for a writer, and none ever comes here, so such
    // an open would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(dir.File("fifo.thd").c_str(), 0600), 0);
    EXPECT_EQ(ReadThdFreqFile(dir.File("fifo.thd"), c), ThdFreqReadStatus::OpenFailed);  // never blocks
}

TEST_F(ThdFreqFileTest, WritesTheNewerFormThatPythonReadsBack) {
    ThdFreqFileContents c;
    c.Count = 2;
    c.ThdOnly = 1;
    c.StartFreq = 100.0f;
    c.StopFreq = 5000.0f;
    c.PlotTop = 5.0f;
    c.PlotBottom = 0.01f;
    c.Left = {{100.0f, 0.25f}, {200.0f, 0.5f}};
    for (bool stereo : {false, true}) {
        // An empty Right makes a mono file; otherwise it holds Count points like Left.
        c.Right = stereo ? std::vector<ThdFreqPoint>{{100.0f, 1.25f}, {200.0f, 1.5f}} : std::vector<ThdFreqPoint>{};
        const std::string path = dir.File(stereo ? "stereo.thd" : "mono.thd");
        ASSERT_EQ(WriteThdFreqFile(path, c), ThdFreqWriteStatus::Ok);
        // 28 header bytes plus 8 per point: 44 for two left points, 60 with two right ones as
        // well.
        EXPECT_EQ(std::filesystem::file_size(path), stereo ? 28u + 16u * 2 : 28u + 8u * 2);
        const std::string out = dir.File("python.txt");
        ASSERT_EQ(testing_support::RunProgram({QUORVEX_PYTHON3, "-c", kReader, path}, out), 0);
        std::ifstream text(out);
        std::string line;
        std::getline(text, line);
        EXPECT_EQ(line, stereo ? "60 5200 2 1 100 5000 5 0.01" : "44 5200 2 1 100 5000 5 0.01");
        std::getline(text, line);
        EXPECT_EQ(line, stereo ? "100 0.25 200 0.5 100 1.25 200 1.5" : "100 0.25 200 0.5");
    }
}

TEST_F(ThdFreqFileTest, AFailedSaveLeavesTheOldFile) {
    const std::string path = dir.File("kept.thd");
    PythonWrites(path, 5200, 3, 0, 3, 0);
    const auto before = std::filesystem::file_size(path);
    ThdFreqFileContents c;
    c.Count = 2;
    c.Left = {{1000.0f, 1.0f}, {2000.0f, 2.0f}};
    c.Right = c.Left;
    {
        // The new file would need 28 + 4 × 8 = 60 bytes, so it cannot be completed under this
        // limit. The scope lifts the limit before the later checks.
        testing_support::FileSizeLimit full(40);  // the disk fills within the right array
        EXPECT_EQ(WriteThdFreqFile(path, c), ThdFreqWriteStatus::WriteFailed);
    }
    EXPECT_EQ(std::filesystem::file_size(path), before);
    ThdFreqFileContents back;
    EXPECT_EQ(ReadThdFreqFile(path, back), ThdFreqReadStatus::Ok);
    // Three points are the old file's; the failed save carried two.
    EXPECT_EQ(back.Count, 3);
    EXPECT_EQ(WriteThdFreqFile(dir.File("no-folder/x.thd"), c), ThdFreqWriteStatus::CreateFailed);
}

}  // namespace
