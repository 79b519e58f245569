#include "app/ConfigFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/ConfigLookup.h"
#include "app/ConfigName.h"
#include "app/TestFiles.h"
#include "support/RunUnprivileged.h"
#include "support/TestTempDir.h"

namespace {

class ConfigFileTest : public ::testing::Test {
protected:
    std::vector<ConfigRow> Load(const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
        std::vector<ConfigRow> rows;
        EXPECT_TRUE(ReadConfigRows(path, rows));
        return rows;
    }

    testing_support::TestTempDir dir;
    std::string path = dir.File("test.cfg");
};

TEST_F(ConfigFileTest, LookupFollowsTheLineRules) {
    const std::string longValue(300, 'v');
    const std::string text =
        "Orphan=before any section\n"
        "[Device]\n"
        "soundcarddrivermode=1\n"
        "InputDeviceName =spaced key\n"
        "OutputDeviceName= spaced value\r\n"
        "=starts with equals\n"
        "no equals sign here\n"
        "[settings]\r\n"
        "FFTsize=4096\r\n"
        "FFTsize=1024\r\n"
        "Empty=\n"
        "KeyString=12=34==\n"
        "Long=" +
        longValue +
        "\n"
        "[Trigger]  \n"
        "Enable=1\n"
        "[RunControl]\n"
        "Mode=2\n"
        "[runcontrol]\n"
        "LimitFFT=7\n"
        "[Last]\n"
        "NoLineEnd=kept";
    const std::vector<ConfigRow> rows = Load(text);

    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"DEVICE", "SoundCardDriverMode", "1"},    // names ignore case
        {"Device", "InputDeviceName", "default"},  // the space belongs to the key
        {"Device", "InputDeviceName ", "spaced key"},
        {"Device", "OutputDeviceName", " spaced value"},  // and to the value; CR LF dropped
        {"Device", "", "default"},
        {"Settings", "FFTsize", "4096"},                 // first key of a name wins
        {"Settings", "Empty", ""},                       // an empty value is not the default
        {"Settings", "KeyString", "12=34=="},            // "=" inside a value is kept
        {"Settings", "Long", longValue.c_str()},         // long lines are read whole
        {"Settings", "SoundCardDriverMode", "default"},  // keys stay in their section
        {"Trigger", "Enable", "default"},                // "]" followed by spaces names "Trigger] "
        {"Trigger] ", "Enable", "1"},
        {"RunControl", "Mode", "2"},
        {"RunControl", "LimitFFT", "default"},  // only the first section of a name
        {"Last", "NoLineEnd", "kept"},          // the last line needs no line end
        {"", "Orphan", "default"},              // keys above every section are lost
        {"Missing", "Enable", "default"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LookupConfigValue(c.section, c.key, "default", rows, 1000), c.expected)
            << "[" << c.section << "] " << c.key;
    }
}

TEST_F(ConfigFileTest, ValuesAreCutToTheirField) {
    const std::vector<ConfigRow> rows = Load("[Paths]\nWav=" + std::string(400, 'p') + "\n");
    EXPECT_EQ(LookupConfigValue("Paths", "Wav", "", rows, 260), std::string(259, 'p'));
    EXPECT_EQ(LookupConfigValue("Paths", "Wav", "", rows, 1), "");
    EXPECT_EQ(LookupConfigValue("Paths", "Missing", "abcdef", rows, 4), "abc");
}

TEST_F(ConfigFileTest, NamesCompareOnTheirFirstFortyCharacters) {
    const std::string key40(40, 'k');
    const std::vector<ConfigRow> rows = Load("[" + std::string(45, 's') + "]\n" + key40 + "tail=1\n");
    EXPECT_EQ(rows[0].section, std::string(38, 's'));
    EXPECT_EQ(LookupConfigValue(std::string(38, 's'), key40, "0", rows), "1");
    EXPECT_EQ(LookupConfigValue(std::string(38, 's'), key40 + "other", "0", rows), "1");
}

TEST_F(ConfigFileTest, RowsStopAtTenThousandLines) {
    std::string text = "[S]\n";
    for (int i = 2; i <= 10005; ++i) text += "K" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    const std::vector<ConfigRow> rows = Load(text);
    EXPECT_EQ(rows.size(), 10000u);
    EXPECT_EQ(LookupConfigValue("S", "K10000", "none", rows), "10000");
    for (const char* key : {"K10001", "K10005"}) EXPECT_EQ(LookupConfigValue("S", key, "none", rows), "none");
}

TEST_F(ConfigFileTest, FileThatCannotBeReadReadsNothing) {
    // A missing file, and a folder, which opens but cannot be read.
    std::filesystem::create_directories(dir.File("folder.cfg"));
    for (const char* name : {"absent.cfg", "folder.cfg"}) {
        std::vector<ConfigRow> rows(3);
        EXPECT_FALSE(ReadConfigRows(dir.File(name), rows)) << name;
        EXPECT_TRUE(rows.empty()) << name;
    }
}

// Up to 60 rows of sections and keys picked from `names`, some ignored lines among them; each
// value is "v" and the row's number, then up to `padding` - 1 characters more.
std::vector<ConfigRow> RandomRows(std::mt19937& rng, const std::vector<std::string>& names, unsigned padding) {
    const auto pick = [&] { return names[rng() % names.size()]; };
    std::vector<ConfigRow> rows;
    const int count = int(rng() % 60);
    for (int i = 0; i < count; ++i) {
        ConfigRow row;
        if (rng() % 5 == 0) {
            row.flag = 1;
            row.section = pick();
        } else if (rng() % 7 != 0) {
            row.key = pick();
            row.value = "v" + std::to_string(i) + std::string(rng() % padding, 'z');
        }
        rows.push_back(row);
    }
    return rows;
}

// The indexed lookup the reader uses gives what the row-by-row lookup gives, on tables of
// random sections and keys that repeat, differ in case, run past 40 characters and lie before
// any section, asked for names that are there and names that are not.
TEST(ConfigLookupTest, GivesWhatTheLookupOfEveryRowGives) {
    std::mt19937 rng(50);
    const std::vector<std::string> names = {
        "Device", "device", "DEVICE ", "Settings", "", "S", std::string(40, 'x'), std::string(40, 'x') + "tail",
        "Trigger"};
    for (int table = 0; table < 200; ++table) {
        const std::vector<ConfigRow> rows = RandomRows(rng, names, 300);
        const ConfigLookup lookup(rows);
        for (const std::string& section : names)
            for (const std::string& key : names)
                for (std::size_t size : {std::size_t(256), std::size_t(1), std::string::npos}) {
                    ASSERT_EQ(lookup.Value(section, key, "dflt", size),
                              LookupConfigValue(section, key, "dflt", rows, size))
                        << "table " << table << " [" << section << "] " << key << " size " << size;
                }
    }
}

// A reader that asks for the keys as the rows list them, and then at random, through one
// cursor, gets what the row-by-row lookup gives: the row after the cursor's is taken only when it
// is the answer, also where names repeat, differ in case or run past 40 characters.
TEST(ConfigLookupTest, AReaderFollowingTheRowsGetsWhatTheLookupOfEveryRowGives) {
    std::mt19937 rng(51);
    const std::vector<std::string> names = {"Device",
                                            "device",
                                            "DEVICE ",
                                            "Settings",
                                            "",
                                            "S",
                                            std::string(40, 'x'),
                                            std::string(40, 'x') + "tail",
                                            std::string(40, 'x') + "other",
                                            "Trigger"};
    const auto pick = [&] { return names[rng() % names.size()]; };
    for (int table = 0; table < 300; ++table) {
        const std::vector<ConfigRow> rows = RandomRows(rng, names, 1);
        const std::size_t count = rows.size();
        // Each row's own section and key, in the rows' order, then as many picked at random.
        std::vector<std::pair<std::string, std::string>> asked;
        std::string section = "none";
        for (const ConfigRow& row : rows) {
            if (row.flag != 0)
                section = row.section;
            else
                asked.emplace_back(section, row.key);
        }
        for (std::size_t i = 0; i < count; ++i) asked.emplace_back(pick(), pick());
        const ConfigLookup lookup(rows);
        ConfigLookup::Cursor cursor;
        for (const auto& [sectionName, key] : asked)
            ASSERT_EQ(lookup.ValueView(cursor, lookup.FindSection(sectionName), key, "dflt"),
                      LookupConfigValue(sectionName, key, "dflt", rows))
                << "table " << table << " [" << sectionName << "] " << key;
    }
}

// The same rows from a text in memory as from a file, whatever its line ends and last line.
TEST_F(ConfigFileTest, RowsFromTextInMemoryAreTheRowsOfTheFile) {
    std::mt19937 rng(7);
    const char pieces[] = {'[', ']', '=', '\r', '\n', 'a', 'B', ' ', '\0'};
    for (int round = 0; round < 100; ++round) {
        // Every tenth text is long enough to cross the reader's 64 KiB pieces.
        std::string text(round % 10 == 0 ? 150000 : rng() % 400, '\0');
        for (char& c : text) c = pieces[rng() % sizeof pieces];
        std::vector<ConfigRow> fromText;
        ASSERT_TRUE(ParseConfigRows(text, fromText));
        const std::vector<ConfigRow> fromFile = Load(text);
        ASSERT_EQ(fromText.size(), fromFile.size());
        for (std::size_t i = 0; i < fromText.size(); ++i) {
            ASSERT_EQ(fromText[i].flag, fromFile[i].flag);
            ASSERT_EQ(fromText[i].section, fromFile[i].section);
            ASSERT_EQ(fromText[i].key, fromFile[i].key);
            ASSERT_EQ(fromText[i].value, fromFile[i].value);
        }
    }
}

TEST(ConfigConversionTest, IntegersReadLikeAtoi) {
    const struct {
        const char* text;
        int64_t value;
    } cases[] = {{"42", 42},  {"  -12abc", -12},         {"+7", 7}, {"abc", 0}, {"", 0}, {"\t3 4", 3}, {"- 5", 0},
                 {"0x1F", 0}, {"2000000000", 2000000000}};
    for (const auto& c : cases) EXPECT_EQ(ConfigToInt(c.text), c.value) << c.text;
    // Stored by truncation to the field's width.
    EXPECT_EQ(static_cast<int16_t>(ConfigToInt("65537")), 1);
    EXPECT_EQ(static_cast<uint8_t>(ConfigToInt("-1")), 255);
}

// Long digit runs: the value wraps modulo 2^64 digit by digit, and a number fits when its
// exact magnitude is within int64 (one more for a negative one), checked against a digit-at-a-
// time reference in 128-bit arithmetic.
TEST(ConfigConversionTest, LongIntegersWrapAndReportWhetherTheyFit) {
    const char* const texts[] = {"9223372036854775807",         "9223372036854775808",
                                 "-9223372036854775808",        "-9223372036854775809",
                                 "18446744073709551615",        "18446744073709551616",
                                 "18446744073709551626",        "36893488147419103232",
                                 "000000000000000000000000042", "-00000000000000000000009223372036854775808",
                                 "99999999999999999999999999",  "1844674407370955161",
                                 "18446744073709551620x"};
    for (const char* text : texts) {
        std::string_view digits = text;
        const bool negative = digits.front() == '-';
        if (negative) digits.remove_prefix(1);
        unsigned __int128 exact = 0;
        bool tooLong = false;
        uint64_t wrapped = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') break;
            wrapped = wrapped * 10 + uint64_t(c - '0');
            tooLong = tooLong || exact > (unsigned __int128)UINT64_MAX;
            exact = exact * 10 + unsigned(c - '0');
        }
        const unsigned __int128 limit = negative ? (unsigned __int128)INT64_MAX + 1 : INT64_MAX;
        const int64_t expected = static_cast<int64_t>(negative ? 0 - wrapped : wrapped);
        int64_t value = 0;
        EXPECT_EQ(ConfigToIntChecked(text, &value), !tooLong && exact <= limit) << text;
        EXPECT_EQ(value, expected) << text;
        EXPECT_EQ(ConfigToInt(text), expected) << text;
    }
}

TEST(ConfigNameTest, NumbersHaveTheDigitsOfToString) {
    const int64_t numbers[] = {0,
                               1,
                               -1,
                               9,
                               10,
                               -10,
                               99,
                               100,
                               2147483647,
                               -2147483648LL,
                               4294967295LL,
                               INT64_MAX,
                               INT64_MIN,
                               INT64_MIN + 1,
                               1000000000000000000LL};
    for (int64_t n : numbers) EXPECT_EQ(std::string_view(ConfigName(n)), std::to_string(n)) << n;
    EXPECT_EQ(std::string_view("Marker" + ConfigName(-3) + "X"), "Marker-3X");
    EXPECT_STREQ(ConfigName(-42).c_str(), "-42");
}

TEST(ConfigConversionTest, RealsReadLikeAtof) {
    const struct {
        const char* text;
        double value;
    } cases[] = {{"25.0", 25.0}, {" -0.5", -0.5}, {"+2.5x", 2.5}, {"1e3", 1000.0}, {"1.5E-2", 0.015},
                 {".5", 0.5},    {"abc", 0.0},    {"", 0.0},      {"7", 7.0},      {"--5", 0.0},
                 {"+-5", 0.0},   {"-+5", 0.0},    {"- 5", 0.0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ConfigToReal(c.text), c.value) << c.text;
}

TEST(ConfigConversionTest, NumbersAreWrittenInTheFileForms) {
    // Checked against the C library's own printf forms.
    const double reals[] = {0.0, 0.5, -0.25, 25.0, 1234567.125, 0.0000004, -1e-7, 3.14159265};
    for (double v : reals) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%f", v);
        EXPECT_EQ(FormatConfigReal(v), expected) << v;
        std::snprintf(expected, sizeof expected, "%9.7f", v);
        EXPECT_EQ(FormatConfigFixed(v, 9, 7), expected) << v;
    }
    EXPECT_EQ(FormatConfigInt(-2147483647), "-2147483647");
}

TEST_F(ConfigFileTest, WriterPutsSectionLinesBeforeEachRunOfKeys) {
    ConfigWriter writer;
    ASSERT_TRUE(writer.Open(path));
    writer.WriteConfigValue("Device", "SoundCardDriverMode", "0");
    writer.WriteConfigValue("Device", "InputDeviceName", "USB Audio");
    writer.WriteConfigValue("Mode", "OpMode", "1");
    writer.WriteConfigValue("Device", "Again", "");
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(ReadAll(path),
              "[Device]\r\nSoundCardDriverMode=0\r\nInputDeviceName=USB Audio\r\n"
              "[Mode]\r\nOpMode=1\r\n[Device]\r\nAgain=\r\n");
    // Nothing is written after Close.
    writer.WriteConfigValue("Mode", "Late", "1");
    EXPECT_EQ(ReadAll(path).find("Late"), std::string::npos);
}

TEST_F(ConfigFileTest, UnfinishedWriteLeavesTheOldFile) {
    std::ofstream(path, std::ios::binary) << "[Old]\r\nKey=1\r\n";
    {
        ConfigWriter writer;
        ASSERT_TRUE(writer.Open(path));
        writer.WriteConfigValue("New", "Key", "2");
        // Destroyed without Close, as when writing is abandoned half-way.
    }
    EXPECT_EQ(ReadAll(path), "[Old]\r\nKey=1\r\n");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) (void)entry, ++files;
    EXPECT_EQ(files, 1);  // no temporary file left behind

    // Targets that can never be written are refused at Open, before any work: a missing
    // folder, and a folder in the file's place.
    std::filesystem::create_directory(dir.File("folder.cfg"));
    for (const std::string& target : {dir.File("no/such/folder/x.cfg"), dir.File("folder.cfg")}) {
        SCOPED_TRACE(target);
        ConfigWriter writer;
        EXPECT_FALSE(writer.Open(target));
        EXPECT_FALSE(writer.Close());
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("folder.cfg")));
}

TEST_F(ConfigFileTest, LinkedFileIsWrittenWhereTheLinkPoints) {
    const std::string shared = dir.File("shared/lab.cfg");
    WriteAll(shared, "[Old]\r\nKey=1\r\n");
    std::filesystem::create_symlink("shared/lab.cfg", path);
    ConfigWriter writer;
    ASSERT_TRUE(writer.Open(path));
    writer.WriteConfigValue("New", "Key", "2");
    EXPECT_TRUE(writer.Close());
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(ReadAll(shared), "[New]\r\nKey=2\r\n");
}

TEST_F(ConfigFileTest, ReadOnlyFileIsLeftAsItIs) {
    const std::string writable = dir.File("writable.cfg");
    std::ofstream(path, std::ios::binary) << "[Old]\r\nKey=1\r\n";
    std::ofstream(writable, std::ios::binary) << "[Old]\r\nKey=1\r\n";
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(writable.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);  // new files may be made beside both

    auto write = [](const std::string& target) {
        ConfigWriter writer;
        bool opened = writer.Open(target);
        writer.WriteConfigValue("New", "Key", "2");
        return opened && writer.Close();
    };
    const int result = testing_support::RunUnprivileged([&] {
        if (::access(dir.Path().c_str(), W_OK | X_OK) != 0) return 77;  // folder out of reach
        return (write(writable) ? 1 : 0) | (write(path) ? 2 : 0);
    });
    if (result == -1 || result == 77) GTEST_SKIP() << "no unprivileged user to write as";
    EXPECT_EQ(result, 1);  // the writable file is written, the read-only one refused
    EXPECT_EQ(ReadAll(writable), "[New]\r\nKey=2\r\n");
    EXPECT_EQ(ReadAll(path), "[Old]\r\nKey=1\r\n");
}

// The rows as parts of a text are the rows the reader copies out of it, whatever the line ends,
// the last line and the row limit.
TEST(ConfigRowViewTest, ViewsOfATextAreItsRows) {
    std::mt19937 rng(11);
    const char pieces[] = {'[', ']', '=', '\r', '\n', 'a', 'B', ' ', '\0'};
    for (int round = 0; round < 100; ++round) {
        // Every tenth text has more lines than a file may hold.
        std::string text(round % 10 == 0 ? 40000 : rng() % 400, '\0');
        for (char& c : text) c = pieces[rng() % sizeof pieces];
        std::vector<ConfigRow> copies;
        std::vector<ConfigRowView> views;
        ASSERT_TRUE(ParseConfigRows(text, copies));
        ASSERT_TRUE(ParseConfigRows(text, views));
        ASSERT_EQ(views.size(), copies.size()) << "round " << round;
        for (std::size_t i = 0; i < views.size(); ++i) {
            ASSERT_EQ(views[i].flag, copies[i].flag) << "round " << round << " row " << i;
            ASSERT_EQ(views[i].section, copies[i].section) << "round " << round << " row " << i;
            ASSERT_EQ(views[i].key, copies[i].key) << "round " << round << " row " << i;
            ASSERT_EQ(views[i].value, copies[i].value) << "round " << round << " row " << i;
        }
    }
}

// Names fold to lower case a word of eight characters at a time: every character that lies
// next to a capital in the code table, at every place in a word, in every word a name
// compares, finds what the row-by-row lookup finds, and the characters above 127 stay as
// tolower leaves them.
// Names of every length up to past the compared forty characters, in pairs that differ in
// their last character only, so that a character lost or misplaced at the end of a name finds
// its neighbour's row.
TEST(ConfigLookupTest, NamesOfEveryLengthFindTheirOwnRow) {
    const std::string text = "aBcDeFgHiJkLmNoPqRsTuVwXyZ0123456789!#$%&()*+";
    std::vector<ConfigRow> rows(1);
    rows[0].flag = 1;
    rows[0].section = "S";
    for (std::size_t size = 1; size <= text.size(); ++size)
        for (char last : {'x', 'Y'}) {
            ConfigRow row;
            row.key = text.substr(0, size - 1) + last;
            row.value = last + std::to_string(size);
            rows.push_back(row);
        }
    const ConfigLookup lookup(rows);
    for (std::size_t size = 1; size <= text.size(); ++size)
        for (char last : {'X', 'y', 'z'}) {
            std::string name = text.substr(0, size - 1) + last;
            for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            ASSERT_EQ(lookup.Value("s", name, "none"), LookupConfigValue("s", name, "none", rows)) << name;
            if (size <= kConfigNameChars)
                EXPECT_EQ(
                    lookup.Value("s", name, "none"),
                    last == 'z' ? std::string("none") : std::string(1, last == 'X' ? 'x' : 'Y') + std::to_string(size))
                    << name;
        }
}

TEST(ConfigLookupTest, NamesFoldAsTheRowByRowLookupFolds) {
    const std::string base = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";  // 40 characters
    const unsigned char edges[] = {'@', 'A', 'M', 'Z', '[', '`', 'a', 'z', '{', 0x7F, 0x80, 0xC4, 0xE4, 0xDF, 0xFF};
    for (std::size_t at :
         {std::size_t(0), std::size_t(7), std::size_t(8), std::size_t(15), std::size_t(31), std::size_t(39)}) {
        for (unsigned char rowChar : edges) {
            std::string rowName = base;
            rowName[at] = static_cast<char>(rowChar);
            std::vector<ConfigRow> rows(2);
            rows[0].flag = 1;
            rows[0].section = rowName;
            rows[1].key = rowName;
            rows[1].value = "found";
            const ConfigLookup lookup(rows);
            for (unsigned char asked : edges) {
                std::string name = base;
                name[at] = static_cast<char>(asked);
                for (const std::string& tail : {std::string(), std::string("past forty")}) {
                    ASSERT_EQ(lookup.Value(name + tail, name + tail, "none"),
                              LookupConfigValue(name + tail, name + tail, "none", rows))
                        << "place " << at << ", row " << int(rowChar) << ", asked " << int(asked);
                }
            }
        }
    }
}

// A text longer than the writer's first room grows without losing or moving a line, and the
// keys written in the last section need no section line of their own.
TEST_F(ConfigFileTest, LongTextIsWrittenWhole) {
    ConfigWriter writer;
    ASSERT_TRUE(writer.Open(path));
    std::string expected;
    for (int section = 0; section < 40; ++section) {
        const std::string name = "Section" + std::to_string(section);
        expected += "[" + name + "]\r\n";
        for (int key = 0; key < 50; ++key) {
            const std::string k = "Key" + std::to_string(key);
            const std::string value(static_cast<std::size_t>((section * 50 + key) % 97), char('a' + key % 26));
            if (key == 0)
                writer.WriteConfigValue(name, k, value);
            else
                writer.WriteConfigValueInLastSection(k, value);
            expected += k + "=" + value + "\r\n";
        }
    }
    ASSERT_GT(expected.size(), 64u * 1024);
    EXPECT_EQ(writer.Text(), expected);
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(ReadAll(path), expected);
    writer.WriteConfigValueInLastSection("Late", "1");  // closed: nothing
    EXPECT_EQ(writer.Text(), "");
}

}  // namespace
