/*
 * Checks the INI reader and writer against real files in a fresh temporary folder per test. A test
 * usually writes raw text, calls platform::IniFile on the same path, then compares a returned
 * value or the whole file. Text passes through binary streams, so line ends, untouched lines and
 * the place of new lines are all part of what is compared. Later tests cover links, permissions
 * and paths that cannot be read or written.
 */
#include "platform/core/IniFile.h"

#include <gtest/gtest.h>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "support/RunUnprivileged.h"
#include "support/TestTempDir.h"

namespace {

// A file that is missing and one that is empty both come back as an empty string, so a comparison
// with expected text also fails when the file was never made.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The folder must stay declared before the path, because members are initialised in that order and
// the path is built from the folder. No file exists at the path until a test writes one.
class IniFileTest : public ::testing::Test {
protected:
    testing_support::TestTempDir dir;
    std::string path = dir.File("test.ini");
};

// Several keys in one replacement end as the same calls one by one would leave them.
TEST_F(IniFileTest, WriteEntriesEqualsWritesOneByOne) {
    // Section B is hit three times in different case, and its old key twice: OLD=4 and then old=8
    // leave one line, old=8, spelled as in the last write. Section A does not exist, so its two
    // keys end up under a new header after [C].
    const std::string start = "; notes\r\n[B]\r\nold=1\r\nkeep=2\r\n\r\n[C]\r\nc=3\r\n";
    const std::vector<platform::IniEntry> entries = {
        {"b", "OLD", "4"}, {"A", "new", "5"}, {"B", "added", "6"}, {"A", "second", "7"}, {"B", "old", "8"}};
    const std::string single = dir.File("single.ini");
    WriteAll(path, start);
    WriteAll(single, start);
    ASSERT_TRUE(platform::IniFile(path).WriteEntries(entries));
    platform::IniFile one(single);
    for (const auto& e : entries) ASSERT_TRUE(one.WriteString(e.section, e.key, e.value));
    EXPECT_EQ(ReadAll(path), ReadAll(single));
    EXPECT_EQ(ReadAll(path),
              "; notes\r\n[B]\r\nold=8\r\nkeep=2\r\nadded=6\r\n\r\n[C]\r\nc=3\r\n"
              "[A]\r\nnew=5\r\nsecond=7\r\n");
}

TEST_F(IniFileTest, MissingFileOrKeyGivesDefault) {
    platform::IniFile ini(path);
    EXPECT_EQ(ini.ReadString("A", "b", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadInt("A", "b", 42), 42);
    WriteAll(path, "[A]\r\nx=1\r\n");
    EXPECT_EQ(ini.ReadString("A", "b", "dflt"), "dflt");
    // The key x exists, but under [A]; a lookup in [B] must not find it there.
    EXPECT_EQ(ini.ReadInt("B", "x", -3), -3);
}

TEST_F(IniFileTest, SectionsAndKeysIgnoreCaseAndFirstSectionWins) {
    WriteAll(path, "[Paths]\r\nWave = /data/wave \r\n[paths]\r\nwave=/other\r\nExtra=1\r\n");
    platform::IniFile ini(path);
    // The blanks around the equals sign and after the value are not part of the key or value.
    EXPECT_EQ(ini.ReadString("PATHS", "WAVE"), "/data/wave");
    EXPECT_FALSE(ini.HasKey("paths", "extra"));  // only the first section of a name is searched
}

TEST_F(IniFileTest, ReadsIntegersAndQuotedValues) {
    WriteAll(path, "[S]\nn=-17\nh=12abc\nt=abc\nq=\"  spaced \"\n");
    platform::IniFile ini(path);
    EXPECT_EQ(ini.ReadInt("S", "n", 0), -17);
    EXPECT_EQ(ini.ReadInt("S", "h", 0), 12);
    // The default 5 stands in only for a missing key. Text without leading digits reads as 0,
    // while 12abc above gives its leading 12.
    EXPECT_EQ(ini.ReadInt("S", "t", 5), 0);
    EXPECT_EQ(ini.ReadString("S", "q"), "  spaced ");
    // A zero byte of a damaged file ends the value, which is then trimmed like any other, so
    // that the value written back reads the same (found by fuzzing).
    WriteAll(path, std::string("[S]\r\ncfg=/tmp/o\t\0\0ct\0config\r\n", 29));
    // The same object sees the rewritten file, so values must not be kept from the earlier reads.
    // The length 29 given to the string is needed to carry the zero bytes into the file.
    EXPECT_EQ(ini.ReadString("S", "cfg"), "/tmp/o");
}

TEST_F(IniFileTest, FirstWriteCreatesFileWithCrLf) {
    platform::IniFile ini(path);
    ASSERT_TRUE(ini.WriteString("DDE", "ServerName", "quorvex"));
    EXPECT_EQ(ReadAll(path), "[DDE]\r\nServerName=quorvex\r\n");
}

TEST_F(IniFileTest, WriteReplacesInPlaceAndKeepsOtherLines) {
    WriteAll(path, "; comment\r\n[A]\r\nkeep=1\r\nVal=old\r\nforeign=x\r\n\r\n[B]\r\nz=9\r\n");
    platform::IniFile ini(path);
    // The header keeps its spelling [A], while the key line takes the spelling of the call:
    // Val=old becomes val=new.
    ASSERT_TRUE(ini.WriteString("a", "val", "new"));
    // A new key goes after the last entry of its section, before the blank line that separates it
    // from [B].
    ASSERT_TRUE(ini.WriteString("A", "added", "2"));
    ASSERT_TRUE(ini.WriteString("C", "c", "3"));
    EXPECT_EQ(ReadAll(path),
              "; comment\r\n[A]\r\nkeep=1\r\nval=new\r\nforeign=x\r\nadded=2\r\n\r\n[B]\r\nz=9\r\n[C]\r\nc=3\r\n");
}

TEST_F(IniFileTest, DeletesKeysAndSections) {
    WriteAll(path, "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
    platform::IniFile ini(path);
    ASSERT_TRUE(ini.DeleteKey("A", "X"));
    ASSERT_TRUE(ini.DeleteSection("b"));
    EXPECT_EQ(ReadAll(path), "[A]\r\ny=2\r\n");
    EXPECT_EQ(ini.SectionNames(), std::vector<std::string>{"A"});
    auto entries = ini.SectionEntries("a");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, "y");
    EXPECT_EQ(entries[0].second, "2");
}

TEST_F(IniFileTest, WritesThroughALinkAndKeepsPermissions) {
    const std::string shared = dir.File("shared.ini");
    WriteAll(shared, "[A]\r\nx=1\r\n");
    ASSERT_EQ(::chmod(shared.c_str(), 0640), 0);
    // The link target is relative, so it resolves inside the folder that holds the link.
    std::filesystem::create_symlink("shared.ini", path);
    ASSERT_TRUE(platform::IniFile(path).WriteString("A", "y", "2"));
    // Renaming a new file over the link's own path would turn the link into a plain file and leave
    // the shared one without y=2.
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(ReadAll(shared), "[A]\r\nx=1\r\ny=2\r\n");
    struct stat st;
    ASSERT_EQ(::stat(shared.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A file that exists but cannot be read must not be replaced by a file holding only the keys
// being written: the other programs' keys in it would be lost.
TEST_F(IniFileTest, UnreadableFileIsLeftAlone) {
    WriteAll(path, "[Recent]\r\nFile1=/data/a.wav\r\n");
    ASSERT_EQ(::chmod(path.c_str(), 0200), 0);  // write-only for its owner
    // Anyone may create files in the folder, so a refused write must come from the unreadable file
    // and not from the folder.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    // Root passes permission checks, so the write has to run as another user. The result is 0 when
    // the write was refused, 1 when it went through and 77 when the folder could not be used.
    const int result = testing_support::RunUnprivileged([&] {
        if (::access(dir.Path().c_str(), W_OK | X_OK) != 0) return 77;
        return platform::IniFile(path).WriteString("DDE", "ServerName", "x") ? 1 : 0;
    });
    if (result == -1 || result == 77) GTEST_SKIP() << "no unprivileged user to write as";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadAll(path), "[Recent]\r\nFile1=/data/a.wav\r\n");
}

TEST_F(IniFileTest, UnwritableFileReportsFailure) {
    // The parent folder does not exist, and writing must report that as false.
    platform::IniFile ini(dir.File("missing-folder/x.ini"));
    EXPECT_FALSE(ini.WriteString("A", "b", "c"));
}

}  // namespace
