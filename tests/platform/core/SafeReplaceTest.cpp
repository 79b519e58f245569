// Saving through ReplaceFileSafely where a save can fail on a user's machine: a full disk, a
// folder the user may not write holding a file the user may, a name too long for a name of its
// own beside it, no free inode, a FIFO in the file's place. The old file must survive each byte
// for byte, the reason must name the cause, and no temporary file may be left. Also the
// non-blocking open that every reader goes through.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/core/FileSystem.h"
#include "support/RunUnprivileged.h"
#include "support/SmallFileSystem.h"
#include "support/TestTempDir.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A writer as the savers have: the whole text through stdio, checked at the close.
std::function<bool(const std::string&)> Writer(const std::string& text) {
    return [text](const std::string& path) {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (!out) return false;
        const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
        return std::fclose(out) == 0 && written;
    };
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Pattern(size_t bytes) {
    std::string text(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i) text[i] = char('a' + i % 23);
    return text;
}

TEST(ReplaceFileSafely, AFullDiskOrNoFreeInodeLeavesTheOldFileByteForByte) {
    struct Case {
        const char* name;
        bool inodes;  // fill the inodes; else the data blocks
        const char* reason;
    };
    for (const Case& c : {Case{"full disk", false, "Writing it failed: No space left on device."},
                          Case{"no free inode", true, "No file can be made beside it in "}}) {
        SCOPED_TRACE(c.name);
        testing_support::SmallFileSystem disk(256 * 1024, 64);
        if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (not root)";
        const std::string target = disk.File("recording.wav");
        const std::string old = Pattern(192044);
        WriteAll(target, old);
        if (c.inodes)
            disk.FillInodes();
        else
            disk.FillSpace();
        const std::vector<std::string> before = Names(disk.Path());
        EXPECT_FALSE(platform::ReplaceFileSafely(target, Writer(Pattern(192044 + 1000))));
        EXPECT_EQ(ReadAll(target), old);
        EXPECT_EQ(Names(disk.Path()), before) << "a temporary file was left";
        const std::string reason = platform::ReplaceFailureReason();
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        EXPECT_NE(reason.find("The file there is unchanged."), std::string::npos) << reason;
    }
}

TEST(ReplaceFileSafely, AFolderTheUserMayNotWriteRefusesTheSaveAndKeepsTheFile) {
    testing_support::TestTempDir dir;
    const std::string folder = dir.File("kept");
    fs::create_directory(folder);
    const std::string target = folder + "/settings.cfg";
    WriteAll(target, "old settings");
    // The file is the user's and writable; the folder is not: no new file can be made in it.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    std::string reason;
    const int result = testing_support::RunUnprivileged([&] {
        if (::access(target.c_str(), W_OK) != 0) return 77;
        if (platform::ReplaceFileSafely(target, Writer("new settings"))) return 1;
        return platform::ReplaceFailureReason().find("No file can be made beside it in " + folder +
                                                     ": Permission denied. The file there is unchanged.") == 0
                   ? 0
                   : 2;
    });
    ::chmod(folder.c_str(), 0755);
    if (result == -1 || result == 77) GTEST_SKIP() << "no unprivileged user to save as";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadAll(target), "old settings");
    EXPECT_EQ(Names(folder), std::vector<std::string>{"settings.cfg"});
}

TEST(ReplaceFileSafely, ANameTooLongForOneOfItsOwnBesideItIsSavedThroughAShortOne) {
    testing_support::TestTempDir dir;
    for (size_t length : {200u, 246u, 247u, 250u, 255u}) {
        SCOPED_TRACE(length);
        const std::string target = dir.File(std::string(length - 4, 'n') + ".wav");
        WriteAll(target, "old");
        ASSERT_TRUE(platform::ReplaceFileSafely(target, Writer("new"))) << platform::ReplaceFailureReason();
        EXPECT_EQ(ReadAll(target), "new");
        EXPECT_EQ(Names(dir.Path().string()).size(), 1u) << "a temporary file was left";
        fs::remove(target);
    }
}

TEST(ReplaceFileSafely, WhatIsNotAFileIsNeverReplaced) {
    testing_support::TestTempDir dir;
    const std::string fifo = dir.File("pipe.cfg");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(platform::ReplaceFileSafely(fifo, Writer("x")));
    EXPECT_EQ(platform::ReplaceFailureReason(), "It is not a file. The file there is unchanged.");
    struct stat info {};
    ASSERT_EQ(::stat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    fs::create_directory(dir.File("folder.cfg"));
    EXPECT_FALSE(platform::ReplaceFileSafely(dir.File("folder.cfg"), Writer("x")));
    EXPECT_TRUE(fs::is_directory(dir.File("folder.cfg")));
    EXPECT_EQ(Names(dir.Path().string()), (std::vector<std::string>{"folder.cfg", "pipe.cfg"}));
}

// No writer on the other end: a blocking open would wait for ever.
TEST(OpenRegularFile, RefusesAFifoAFolderAndADeviceWithoutWaiting) {
    testing_support::TestTempDir dir;
    const std::string fifo = dir.File("fifo.wav");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, dir.Path().string(), std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        for (int flags : {O_RDONLY, O_RDWR, O_WRONLY}) {
            bool notAFile = false;
            EXPECT_EQ(platform::OpenRegularFile(path, flags, &notAFile), -1);
            EXPECT_TRUE(notAFile);
            EXPECT_TRUE(platform::IsNotAFile(path));
        }
        std::string text = "left";
        bool notAFile = false;
        EXPECT_FALSE(platform::ReadRegularFile(path, text, &notAFile));
        EXPECT_TRUE(notAFile);
        EXPECT_EQ(text, "");
    }
    EXPECT_EQ(platform::NotAFileMessage(fifo), fifo + " is not a file");

    // A missing file is no refusal of that kind, and a regular file opens and reads as usual.
    bool notAFile = true;
    EXPECT_EQ(platform::OpenRegularFile(dir.File("missing"), O_RDONLY, &notAFile), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(notAFile);
    WriteAll(dir.File("plain"), "text");
    const int fd = platform::OpenRegularFile(dir.File("plain"), O_RDONLY, &notAFile);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(notAFile);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "the descriptor must block as usual";
    ::close(fd);
    std::string text;
    EXPECT_TRUE(platform::ReadRegularFile(dir.File("plain"), text));
    EXPECT_EQ(text, "text");
}

}  // namespace
