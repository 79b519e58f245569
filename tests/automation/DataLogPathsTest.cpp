// Where the two logging channels' files go: channel names from the results, the three filename
// formats, and two channels that would name one file.
#include <gtest/gtest.h>

#include <string>

#include "automation/DataLogPaths.h"

namespace {

// The third field is the weekday and stands between month and day: 5 is the Friday and the 2 after
// it is the day of the month.
const platform::LocalTime kNow{2026, 1, 5, 2, 3, 4, 5, 0};  // 2026-01-02 03:04:05 (a Friday)
const std::string kLog = "/data/Log";

// A null or empty result falls back to the channel's side, Left for 0 and Right for 1. Characters
// that cannot stay in a file name are replaced: a slash becomes v and an asterisk x, so "a*b/c"
// gives "axbvc".
TEST(DataLogPathsTest, ChannelNamesComeFromTheResultsMadeIntoOneFileName) {
    struct Case {
        const char* result;
        int channel;
        const char* expected;
    } cases[] = {
        {"Left", 0, "Left"},   {nullptr, 0, "Left"},
        {"", 1, "Right"},      {"Transfer Function (Left/Right)", 0, "Transfer Function (LeftvRight)"},
        {"a*b/c", 1, "axbvc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataLogChannelName(c.result, c.channel), c.expected) << (c.result ? c.result : "(null)");
    // Long names are cut to 256 characters, not refused.
    EXPECT_EQ(DataLogChannelName(std::string(300, 'n').c_str(), 0).size(), 256u);
}

// Names are compared without regard to case, but each keeps its own spelling: "Left" and "LEFT"
// become "Left_L" and "LEFT_R". Names that differ stay as they are.
TEST(DataLogPathsTest, EqualChannelNamesGetTheirSideAppended) {
    struct Case {
        const char* left;
        const char* right;
        const char* expectedLeft;
        const char* expectedRight;
    } cases[] = {
        {"Left", "Left", "Left_L", "Left_R"},
        {"Left", "LEFT", "Left_L", "LEFT_R"},
        {"Left", "Right", "Left", "Right"},
    };
    for (const Case& c : cases) {
        std::string left = c.left, right = c.right;
        DistinguishDataLogNames(left, right);
        EXPECT_EQ(left, c.expectedLeft);
        EXPECT_EQ(right, c.expectedRight);
    }
}

// Format 0 uses the channel name, 1 adds the date and time, and 2 takes the user's name. An
// unknown format such as 7 acts as 0. The extension is added even after another one, so "run1.csv"
// becomes "run1.csv.txt".
TEST(DataLogPathsTest, EachFilenameFormatBuildsItsPath) {
    struct Case {
        int format;
        const char* channelName;
        const char* userName;
        std::string expected;
    } cases[] = {
        {0, "Left", "ignored", kLog + "/Left.txt"},
        {0, "Right", "", kLog + "/Right.txt"},
        {0, "Transfer Function (LeftvRight)", "", kLog + "/Transfer Function (LeftvRight).txt"},
        {1, "Left", "", kLog + "/Left_2026_01_02_030405.txt"},
        {2, "Left", "run1", kLog + "/run1.txt"},
        {2, "Left", "run1.csv", kLog + "/run1.csv.txt"},
        // A path a start has already resolved is used again as it stands.
        {2, "Left", "/data/Log/run1.txt", "/data/Log/run1.txt"},
        {7, "Left", "", kLog + "/Left.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataLogFilePath(c.format, kLog, c.channelName, c.userName, kNow), c.expected)
            << "format " << c.format << " " << c.userName;
    // A folder that already ends in a slash does not get a second one.
    EXPECT_EQ(DataLogFilePath(0, kLog + "/", "Left", "", kNow), kLog + "/Left.txt");
}

// The side goes before the extension, or at the end if there is none. Only a dot in the last part
// of the path counts: "/tmp.d/run" becomes "/tmp.d/run_L", not "/tmp_L.d/run".
TEST(DataLogPathsTest, TwoChannelsNamingOneFileWriteTwoFiles) {
    struct Case {
        std::string left, right, expectedLeft, expectedRight;
    } cases[] = {
        {kLog + "/run1.txt", kLog + "/run1.txt", kLog + "/run1_L.txt", kLog + "/run1_R.txt"},
        {"/tmp/run", "/tmp/run", "/tmp/run_L", "/tmp/run_R"},
        {"/tmp.d/run", "/tmp.d/run", "/tmp.d/run_L", "/tmp.d/run_R"},
        {"/tmp/a.txt", "/tmp/b.txt", "/tmp/a.txt", "/tmp/b.txt"},
    };
    // Each case is copied because the call rewrites both paths in place.
    for (Case c : cases) {
        SeparateSharedDataLogPaths(c.left, c.right);
        EXPECT_EQ(c.left, c.expectedLeft);
        EXPECT_EQ(c.right, c.expectedRight);
    }
}

}  // namespace
