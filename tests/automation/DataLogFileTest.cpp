// A logging channel's file: rows readable at once by another reader, overwrite and append,
// refusals that never block, and a failed write (a size limit, a full disk) that closes the file,
// leaves only whole rows in it and says why.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "app/TestFiles.h"
#include "automation/DataLogFile.h"
#include "support/FileSizeLimit.h"
#include "support/SmallFileSystem.h"
#include "support/TestTempDir.h"

namespace {

TEST(DataLogFileTest, EachWrittenRowIsInTheFileAtOnce) {
    testing_support::TestTempDir dir;
    const std::string path = dir.File("Left.txt");
    DataLogFile file;
    ASSERT_TRUE(file.Open(path, true)) << file.Failure();
    EXPECT_TRUE(file.Write("Time\tPeak Level in Spectrum\n"));
    EXPECT_EQ(ReadAll(path), "Time\tPeak Level in Spectrum\n");  // flushed, still open
    EXPECT_TRUE(file.Write("00:00:00.085\t-6.02\n"));
    EXPECT_EQ(ReadAll(path), "Time\tPeak Level in Spectrum\n00:00:00.085\t-6.02\n");
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Write("late\n"));
}

TEST(DataLogFileTest, OverwriteEmptiesTheFileAndAppendKeepsIt) {
    testing_support::TestTempDir dir;
    const std::string path = dir.File("run1.txt");
    std::ofstream(path) << "old row\n";
    {
        DataLogFile file;
        ASSERT_TRUE(file.Open(path, false));
        file.Write("new row\n");
    }
    EXPECT_EQ(ReadAll(path), "old row\nnew row\n");
    {
        DataLogFile file;
        ASSERT_TRUE(file.Open(path, true));
        file.Write("only row\n");
    }
    EXPECT_EQ(ReadAll(path), "only row\n");
}

TEST(DataLogFileTest, NamesThatCannotBeWrittenAreRefusedWithTheReason) {
    testing_support::TestTempDir dir;
    const std::string fifo = dir.File("pipe.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {fifo, "is not a file"},  // would block a writer without a reader
        {dir.File("missing/Left.txt"), "No such file or directory"},
        {dir.Path().string(), "is not a file"},
    };
    for (const Case& c : cases) {
        DataLogFile file;
        EXPECT_FALSE(file.Open(c.path, true)) << c.path;
        EXPECT_FALSE(file.IsOpen());
        EXPECT_NE(file.Failure().find(c.path), std::string::npos) << file.Failure();
        EXPECT_NE(file.Failure().find(c.reason), std::string::npos) << file.Failure();
    }
}

TEST(DataLogFileTest, AFailedWriteClosesTheFileLeavesItsWholeRowsAndSaysWhy) {
    testing_support::TestTempDir dir;
    const std::string path = dir.File("Left.txt");
    DataLogFile file;
    ASSERT_TRUE(file.Open(path, true));
    ASSERT_TRUE(file.Write("0123456789\n"));
    {
        testing_support::FileSizeLimit full(16);
        EXPECT_FALSE(file.Write("a row that does not fit\n"));
    }
    EXPECT_FALSE(file.IsOpen());
    EXPECT_NE(file.Failure().find("File too large"), std::string::npos) << file.Failure();
    EXPECT_EQ(ReadAll(path), "0123456789\n");  // not a part of the row that failed
}

TEST(DataLogFileTest, ADiskThatFillsUpKeepsEveryWholeRowAndNoPartOfTheNext) {
    testing_support::SmallFileSystem disk(64 << 10, 16);
    if (!disk.Mounted()) GTEST_SKIP() << "no small file system can be mounted here";
    const std::string path = disk.File("Left.txt");
    // Rows of 479 bytes, as a wide row of levels is, until the disk takes no more.
    const std::string row = std::string(478, '7') + "\n";
    for (bool overwrite : {true, false}) {
        SCOPED_TRACE(overwrite ? "overwrite" : "append");
        DataLogFile file;
        ASSERT_TRUE(file.Open(path, overwrite)) << file.Failure();
        int rows = 0;
        while (file.Write(row) && rows < 1000) ++rows;
        EXPECT_FALSE(file.IsOpen());
        EXPECT_NE(file.Failure().find("No space left on device"), std::string::npos) << file.Failure();
        const std::string text = ReadAll(path);
        EXPECT_EQ(text.size() % row.size(), 0u) << text.size() << " bytes";
        std::string whole;
        for (size_t i = 0; i < text.size() / row.size(); ++i) whole += row;
        EXPECT_TRUE(text == whole) << "the file is not " << text.size() / row.size() << " whole rows";
    }
}

}  // namespace
