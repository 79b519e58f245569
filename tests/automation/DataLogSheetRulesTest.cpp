// The settings sheet's rules: enabling by filename format, the name and interval checks, and
// the resets and copies of its buttons.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "automation/DataLogSheetRules.h"
#include "platform/core/FixedText.h"

namespace {

// Only format 2 looks at the names. Three characters are too few and four are enough: "abc" is
// refused and "abcd" passes. The left name is judged before the right one, equality ignores case,
// and with a single channel the right name is not looked at, so "ab" or a repeated name is
// accepted there.
TEST(DataLogSheetRulesTest, FileNamesAreCheckedOnlyWhenTheUserGivesThem) {
    const char* left = "You must enter a data logging filename for the left channel.";
    const char* right = "You must enter a data logging filename for the right channel.";
    const char* same = "You cannot specify the same filename for both channels.";
    struct Case {
        int format;
        const char* left;
        const char* right;
        bool twoChannels;
        const char* expected;  // nullptr: accepted
    } cases[] = {
        {0, "", "", true, nullptr},         {1, "abc", "x", true, nullptr},      {2, "abc", "right", true, left},
        {2, "abcd", "ab", false, nullptr},  {2, "abcd", "xyz", true, right},     {2, "run1", "RUN1", true, same},
        {2, "run1", "run2", true, nullptr}, {2, "run1", "run1", false, nullptr},
    };
    for (const Case& c : cases) {
        // An empty optional means accepted. Turning it into a word lets one comparison cover both
        // outcomes.
        const std::optional<std::string> message = CheckDataLogFileNames(c.format, c.left, c.right, c.twoChannels);
        EXPECT_EQ(message.value_or("accepted"), c.expected ? c.expected : "accepted")
            << c.format << " " << c.left << " " << c.right;
    }
}

// Both limits belong to the range, so 0.1 and 3600 pass, and leading blanks are skipped. The "nan"
// case matters because a NaN compares false with both limits, so a test for "too small or too
// large" alone would let it through.
TEST(DataLogSheetRulesTest, IntervalsOutsideATenthOfASecondToAnHourAreRefused) {
    struct Case {
        const char* text;
        std::optional<float> expected;
    } cases[] = {
        {"0.05", std::nullopt},   {"0.1", 0.1f},         {"  1.00", 1.0f},      {"3600", 3600.0f},
        {"3600.5", std::nullopt}, {"abc", std::nullopt}, {"nan", std::nullopt}, {"-1", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadDataLogInterval(c.text), c.expected) << c.text;
}

// Format 1 turns both controls off, format 0 leaves only the overwrite choice, and format 2 allows
// both.
TEST(DataLogSheetRulesTest, FormatsEnableTheirControls) {
    EXPECT_FALSE(DataLogFileEnablingFor(1).overwriteChoice);
    EXPECT_FALSE(DataLogFileEnablingFor(1).fileNames);
    EXPECT_TRUE(DataLogFileEnablingFor(0).overwriteChoice);
    EXPECT_FALSE(DataLogFileEnablingFor(0).fileNames);
    EXPECT_TRUE(DataLogFileEnablingFor(2).overwriteChoice);
    EXPECT_TRUE(DataLogFileEnablingFor(2).fileNames);
}

// The channel is filled with values that differ from the defaults, apart from the first item, so a
// field that the reset or the copy misses shows up.
TEST(DataLogSheetRulesTest, DefaultsAndCopiesKeepWhatTheyMust) {
    DataLogChannelSettings c{};
    c.Enable = 1;
    for (uint8_t& item : c.Items) item = 1;
    c.IntervalFlag = 1;
    c.IntervalSecs = 7.0f;
    c.bApplyThreshold = 1;
    c.ThresholdType = 24;
    c.ThresholdLevel = -3.0f;
    c.bResetAverage = c.bResetPeakHold = 1;
    SetFixedText(c.LogFileName, "/data/run1.txt");

    // The copy takes everything but the target's file name. Once that is checked, the name is made
    // equal by hand so that comparing the whole structs tests all the other fields.
    DataLogChannelSettings copy{};
    SetFixedText(copy.LogFileName, "other");
    CopyDataLogChannel(c, copy);
    EXPECT_STREQ(copy.LogFileName, "other");
    SetFixedText(copy.LogFileName, "/data/run1.txt");
    EXPECT_EQ(copy, c);

    // A reset keeps the enable flag and the file name. Of the items only the first stays on, and
    // the threshold returns to type 1 at level 50.
    ResetDataLogChannel(c);
    EXPECT_EQ(c.Enable, 1);
    EXPECT_STREQ(c.LogFileName, "/data/run1.txt");
    for (int i = 0; i < kDataLogItems; ++i) EXPECT_EQ(c.Items[i], i == 0 ? 1 : 0) << i;
    EXPECT_EQ(c.IntervalFlag, 0);
    EXPECT_FLOAT_EQ(c.IntervalSecs, 1.0f);
    EXPECT_EQ(c.bApplyThreshold, 0);
    EXPECT_EQ(c.ThresholdType, 1);
    EXPECT_FLOAT_EQ(c.ThresholdLevel, 50.0f);
    EXPECT_EQ(c.bResetAverage + c.bResetPeakHold, 0);

    // These options start at zero, so the sum of 3 below shows that the reset turned all three
    // flags on, while Enable is kept.
    DataLogSettings d{};
    d.Enable = 1;
    d.FilenameFormat = 2;
    ResetDataLogFileOptions(d);
    EXPECT_EQ(d.Enable, 1);
    EXPECT_EQ(d.FilenameFormat, 0);
    EXPECT_EQ(d.OverwriteFlag + d.IncludeHeaderFlag + d.IncludeTimeStampFlag, 3);
    EXPECT_STREQ(d.LogViewerProgram, "Notepad.exe");
}

}  // namespace
