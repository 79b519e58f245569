// The .rvb result file: files written by Python's struct module are read field for field, ours
// are read back by it, and damaged files are refused before anything is allocated for them.
#include "utilities/ReverbFile.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/ZeroedMemory.h"
#include "support/RunProgram.h"
#include "support/TestTempDir.h"

namespace {

// Writes `path` with Python's struct: the magic, the counts, N slices whose fields are
// f(j, k) = j + k / 100 (field k of slice j, time last), and the offset unless it is None.
const char* kWriter = R"(
import struct, sys
path, magic, bands, slices, offset = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
with open(path, 'wb') as f:
    f.write(struct.pack('<iii', magic, bands, slices))
    for j in range(slices):
        f.write(struct.pack('<94f', *[j + k / 100.0 for k in range(94)]))
    if offset != 'None':
        f.write(struct.pack('<i', int(offset)))
)";

// Reads `path` with Python's struct and prints the header, the offset and every field.
const char* kReader = R"(
import struct, sys, os
data = open(sys.argv[1], 'rb').read()
magic, bands, slices = struct.unpack_from('<iii', data, 0)
print(len(data), magic, bands, slices, struct.unpack_from('<i', data, 12 + 376 * slices)[0])
for j in range(slices):
    print(' '.join('%.6g' % v for v in struct.unpack_from('<94f', data, 12 + 376 * j)))
)";

class ReverbFileTest : public ::testing::Test {
protected:
    void PythonWrites(const std::string& path, int magic, int bands, int slices, const std::string& offset) {
        ASSERT_STRNE(QUORVEX_PYTHON3, "");
        ASSERT_EQ(testing_support::RunProgram({QUORVEX_PYTHON3, "-c", kWriter, path, std::to_string(magic),
                                               std::to_string(bands), std::to_string(slices), offset}),
                  0);
    }
    testing_support::TestTempDir dir;
};

TEST_F(ReverbFileTest, ReadsEveryFieldOfAFileThatPythonWrote) {
    const std::string path = dir.File("python.rvb");
    PythonWrites(path, 50270, 7, 3, "123");
    ReverbSliceTable table;
    ReverbFileContents c;
    ASSERT_EQ(ReadReverbFile(path, table, c), ReverbFileResult::Ok);
    EXPECT_EQ(c.Magic, 50270);
    EXPECT_EQ(c.BandCount, 7);
    EXPECT_EQ(c.SliceCount, 3);
    EXPECT_EQ(c.OffsetMsec, 123);
    ASSERT_EQ(table.Capacity(), 3);
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 31; ++i) {
            EXPECT_FLOAT_EQ(table[j].Frequency[i], float(j + i / 100.0));
            EXPECT_FLOAT_EQ(table[j].Level[i], float(j + (31 + i) / 100.0));
            EXPECT_FLOAT_EQ(table[j].SmoothedLevel[i], float(j + (62 + i) / 100.0));
        }
        EXPECT_FLOAT_EQ(table[j].Time, float(j + 0.93));
    }

    // The older form has no offset.
    PythonWrites(path, 13211, 2, 2, "None");
    ASSERT_EQ(ReadReverbFile(path, table, c), ReverbFileResult::Ok);
    EXPECT_EQ(c.Magic, 13211);
    EXPECT_EQ(c.OffsetMsec, 0);
    EXPECT_FLOAT_EQ(table[1].Time, 1.93f);
}

TEST_F(ReverbFileTest, WritesTheNewerFormThatPythonReadsBack) {
    std::vector<ReverbSlice> slices(4);
    for (int j = 0; j < 4; ++j) {
        ClearReverbSlice(slices[j]);
        slices[j].Frequency[0] = 1000.0f;
        slices[j].Frequency[1] = -999.0f;
        slices[j].Level[0] = -1.5f * j;
        slices[j].SmoothedLevel[1] = -2.25f * j;
        slices[j].Time = 0.125f * j;
    }
    const std::string path = dir.File("ours.rvb");
    ASSERT_EQ(WriteReverbFile(path, slices.data(), 4, 2, 250), ReverbWriteResult::Ok);
    EXPECT_EQ(std::filesystem::file_size(path), 16u + 376u * 4);
    const std::string out = dir.File("python.txt");
    ASSERT_EQ(testing_support::RunProgram({QUORVEX_PYTHON3, "-c", kReader, path}, out), 0);
    std::ifstream text(out);
    long long size = 0;
    int magic = 0, bands = 0, count = 0, offset = 0;
    text >> size >> magic >> bands >> count >> offset;
    EXPECT_EQ(size, 16 + 376 * 4);
    EXPECT_EQ(magic, 50270);
    EXPECT_EQ(bands, 2);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(offset, 250);
    for (int j = 0; j < 4; ++j) {
        std::vector<double> fields(94);
        for (double& f : fields) text >> f;
        EXPECT_EQ(fields[0], 1000.0);
        EXPECT_EQ(fields[1], -999.0);
        EXPECT_EQ(fields[2], 0.0);
        EXPECT_EQ(fields[31], -1.5 * j);
        EXPECT_EQ(fields[32], -999.0);
        EXPECT_EQ(fields[62], -999.0);
        EXPECT_EQ(fields[63], -2.25 * j);
        EXPECT_EQ(fields[93], 0.125 * j);
    }
}

TEST_F(ReverbFileTest, DamagedFilesAreRefusedWithTheirReasonAndLeaveNoTable) {
    const std::string path = dir.File("bad.rvb");
    struct Row {
        int magic, bands, slices;
        std::string offset;
        ReverbFileResult result;
    };
    const Row rows[] = {
        {12345, 3, 2, "0", ReverbFileResult::NotReverbFile},
        {50270, 0, 2, "0", ReverbFileResult::NotReverbFile},
        {50270, 32, 2, "0", ReverbFileResult::NotReverbFile},
        {50270, 3, 0, "0", ReverbFileResult::Damaged},
        {50270, 3, -4, "0", ReverbFileResult::Damaged},
        {50270, 3, 2, "None", ReverbFileResult::Damaged},  // cut off before the offset
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.magic) + " " + std::to_string(r.bands) + " " + std::to_string(r.slices));
        PythonWrites(path, r.magic, r.bands, std::max(r.slices, 0), r.offset);
        if (r.slices < 0) {
            // The count says −4 where the file holds none.
            std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(8);
            const char minusFour[4] = {char(0xFC), char(0xFF), char(0xFF), char(0xFF)};
            f.write(minusFour, 4);
        }
        ReverbSliceTable table;
        ASSERT_TRUE(table.Allocate(5));
        ReverbFileContents c;
        EXPECT_EQ(ReadReverbFile(path, table, c), r.result);
        EXPECT_FALSE(table.Exists());
        EXPECT_EQ(c.SliceCount, 0);
    }

    // A count of two billion slices in a small file is refused before anything is allocated:
    // the allocation that would be made next fails, unnoticed.
    PythonWrites(path, 50270, 3, 2, "0");
    {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(8);
        const char huge[4] = {char(0x00), char(0x94), char(0x35), char(0x77)};
        f.write(huge, 4);
    }
    ReverbSliceTable table;
    ReverbFileContents c;
    EXPECT_EQ(ReadReverbFile(path, table, c), ReverbFileResult::Damaged);

    // A file that cannot be had at all, and a folder.
    EXPECT_EQ(ReadReverbFile(dir.File("missing.rvb"), table, c), ReverbFileResult::CannotOpen);
    EXPECT_EQ(ReadReverbFile(dir.Path().string(), table, c), ReverbFileResult::CannotOpen);
    // The memory for a good file's table cannot be had.
    PythonWrites(path, 50270, 3, 2, "0");
    platform::FailAllocationAfter(1);
    EXPECT_EQ(ReadReverbFile(path, table, c), ReverbFileResult::NoMemory);
    platform::FailAllocationAfter(0);

    EXPECT_EQ(ReverbFileReadMessage(ReverbFileResult::CannotOpen, "/a/b.rvb"), "Failure opening reverb file: /a/b.rvb");
    EXPECT_EQ(ReverbFileReadMessage(ReverbFileResult::NotReverbFile, "/a/b.rvb"), "Invalid reverb file: /a/b.rvb");
    EXPECT_EQ(ReverbFileReadMessage(ReverbFileResult::Damaged, "/a/b.rvb"), "Error reading reverb file: /a/b.rvb");
    EXPECT_EQ(ReverbFileReadMessage(ReverbFileResult::NoMemory, "/a/b.rvb"),
              "Reverb Cut Data - insufficient memory available");
}

TEST_F(ReverbFileTest, ASaveThatFailsHalfWayLeavesTheEarlierFileAsItWas) {
    std::vector<ReverbSlice> slices(40);
    for (ReverbSlice& s : slices) ClearReverbSlice(s);
    const std::string path = dir.File("kept.rvb");
    ASSERT_EQ(WriteReverbFile(path, slices.data(), 2, 2, 0), ReverbWriteResult::Ok);
    const auto before = std::filesystem::file_size(path);

    // Files may not grow past 4 KB: the 40 slices (15 KB) fail, at a write or at the close.
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit limit{}, saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    limit = saved;
    limit.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &limit);
    const ReverbWriteResult result = WriteReverbFile(path, slices.data(), 40, 2, 0);
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_EQ(result, ReverbWriteResult::WriteFailed);
    EXPECT_EQ(std::filesystem::file_size(path), before);
    // Nothing but the file itself is left in its folder.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);

    // A folder that does not exist has no place for the file.
    EXPECT_EQ(WriteReverbFile(dir.File("none/x.rvb"), slices.data(), 2, 2, 0), ReverbWriteResult::CannotCreate);
}

}  // namespace
