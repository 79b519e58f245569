/*
 * Checks free helper functions that turn seconds into text, judge and join file names, look up
 * folders, size the decimation filter, order floats and read the clock. Table-driven tests loop
 * over rows of input and expected result, so a new case is one more row. The folder test needs a
 * temporary directory and a scripted message box presenter, and the clock test compares with real
 * local time. One test depends on call order, since the formatted text stays behind from one call
 * to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestTempDir.h"
#include "wavedata/SharedUtilities.h"

namespace {

TEST(FormatSeconds, TimesAsText) {
    struct Case {
        bool showFraction;
        bool forceHours;
        double seconds;
        int precision;
        const char* text;
    };
    // Hours appear from one hour up or when forced, and then minutes take two digits: 75.25 is
    // 1:15.250, forced 00:01:15.250. Precision 0 writes three decimals and 1 writes six, but only
    // when the fraction is shown; otherwise it is cut, so 59.9 gives 59. 90000 wraps to 90000 −
    // 86400 = 3600, one hour.
    const Case cases[] = {
        {true, false, 75.25, 0, "1:15.250"},  {true, true, 75.25, 0, "00:01:15.250"},
        {false, false, -5, 0, "-5"},          {false, false, 90000, 0, "01:00:00"},  // above a day wraps
        {false, false, 86400, 0, "24:00:00"},                                        // a day exactly does not
        {false, true, 5, 0, "00:00:05"},      {false, false, 59.9, 0, "59"},
        {false, false, 60, 0, "1:00"},        {true, false, -61.125, 0, "-1:01.125"},
        {true, false, 0.5, 0, "0.500"},       {true, false, 3725.5, 1, "01:02:05.500000"},
        {true, false, 2.25, 1, "2.250000"},   {true, true, -3725.5, 1, "-01:02:05.500000"},
        {false, false, 1e30, 0, "21:24:16"},  // far beyond a day still wraps, without overflow
        {false, false, std::nan(""), 0, "0"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(FormatSeconds(c.showFraction, c.forceHours, c.seconds, c.precision), c.text) << c.seconds;
    }
}

TEST(FormatSeconds, UnknownPrecisionKeepsThePreviousText) {
    // This call leaves "42" as the previous text. It must directly precede the check, or the text
    // of some other call would come back.
    FormatSeconds(false, false, 42, 0);
    EXPECT_STREQ(FormatSeconds(true, false, 1.5, 2), "42");
}

TEST(GetDecimationFilterLength, TapsByRatio) {
    // The length is 50 · ratio − 1 between 2 and 10, so 4 gives 199. Ratios 0 and 1 use the value
    // for 2, and ratios above 10 stay at 499. Each length is odd, which gives the filter a middle
    // tap.
    const std::pair<unsigned, unsigned> cases[] = {{0, 99},  {1, 99},  {2, 99},  {3, 149}, {4, 199},  {5, 249},
                                                   {6, 299}, {7, 349}, {8, 399}, {9, 449}, {10, 499}, {25, 499}};
    for (auto [ratio, taps] : cases) {
        EXPECT_EQ(GetDecimationFilterLength(ratio), taps) << ratio;
    }
}

TEST(IsConfigFileName, FirstDotOfTheFileName) {
    const std::pair<const char*, bool> cases[] = {
        {"setup.CFG", true},
        {"/home/me/my.data/setup.cfg", true},  // a dot in a folder name does not count
        {"setup.cfg.bak", true},
        {"setup.bak.cfg", false},  // the first dot decides
        {"a.cfg", true},
        {".cfg", false},  // not longer than 4 characters
        {"setup.", false},
        {"setup.cf", false},
        {"setupcfg", false},
        {"/conf.cfg/setup", false},
        {"", false},
    };
    for (auto [name, expected] : cases) {
        EXPECT_EQ(IsConfigFileName(name), expected) << name;
    }
    // The extension is passed without its dot, and case is ignored.
    EXPECT_TRUE(HasFirstDotExtension("/macros/run.MAC", "mac"));
    EXPECT_FALSE(HasFirstDotExtension("/macros/run.cfg", "mac"));
}

TEST(ResolveDataFileName, JoinsNamesWithoutAFolder) {
    struct Case {
        const char* name;
        const char* folder;
        const char* path;
    } cases[] = {
        {"lab.cal", "/data/cal", "/data/cal/lab.cal"},
        {"lab.cal", "/data/cal/", "/data/cal/lab.cal"},
        {"sub/lab.cal", "/data/cal", "/data/cal/sub/lab.cal"},
        {"/home/me/lab.cal", "/data/cal", "/home/me/lab.cal"},
        {"a.c", "/data/cal", "a.c"},  // three characters or fewer stay as they are
        {"abcd", "/data/cal", "/data/cal/abcd"},
        {"lab.cal", "", "lab.cal"},
        {"", "/data/cal", ""},
    };
    // A leading slash marks a name as complete, whereas a slash further in does not: sub/lab.cal
    // is still joined.
    for (const Case& c : cases) {
        EXPECT_EQ(ResolveDataFileName(c.name, c.folder), c.path) << c.name << " in " << c.folder;
    }
}

TEST(ExtractFolder, CutsAtTheLastSlash) {
    // A slash in first place does not count as a cut, so /file.wav comes back whole, just like a
    // name without a slash.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/me/file.wav", "/home/me"}, {"data/file.wav", "data"}, {"file.wav", "file.wav"},
        {"/file.wav", "/file.wav"},        {"/home/me/", "/home/me"}, {"", ""},
    };
    for (auto [path, folder] : cases) {
        EXPECT_EQ(ExtractFolder(path), folder) << path;
    }
}

TEST(FolderExists, ExistingFilesAndFoldersAndTheErrorBox) {
    testing_support::TestTempDir dir;
    testing_support::ScriptedMessageBoxPresenter boxes;
    // The unnamed stream closes at the end of this statement, so the file exists before the checks
    // run.
    std::ofstream(dir.File("a.wav")) << "x";

    EXPECT_TRUE(FolderExists(dir.Path().c_str(), true));
    EXPECT_TRUE(FolderExists(dir.File("a.wav").c_str(), true));
    // Null gives false without a box, even though the second argument asks for one.
    EXPECT_FALSE(FolderExists(nullptr, true));
    EXPECT_EQ(boxes.Count(), 0u);

    const std::string missing = dir.File("missing");
    EXPECT_FALSE(FolderExists(missing.c_str(), false));
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_FALSE(FolderExists(missing.c_str(), true));
    // Stops the test here if no box was recorded, because the next lines read element 0.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "The file folder \"" + missing +
                                    "\" does not exist (error code = 2).  Please check the "
                                    "path/folder settings under the <File><Set Paths> menu.");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Quorvia-KV Tesmara");
}

TEST(CompareFloats, SortsAscending) {
    std::vector<float> values = {3.5f, -1.0f, 0.0f, 2.0f, -7.25f, 2.0f};
    // The repeated 2.0 makes the comparison meet equal values, for which qsort expects 0.
    std::qsort(values.data(), values.size(), sizeof(float), CompareFloats);
    EXPECT_EQ(values, (std::vector<float>{-7.25f, -1.0f, 0.0f, 2.0f, 2.0f, 3.5f}));
}

TEST(FormatWithName, PutsTheNameInOnceAndTakesItAsItStands) {
    // The inserted name contains %s itself, which must come out unchanged and not be filled again.
    EXPECT_EQ(FormatWithName("Failure deleting wave file: %s", "/m/100%s d.wav"),
              "Failure deleting wave file: /m/100%s d.wav");
    EXPECT_EQ(FormatWithName("The wave file (%s) has changed: %s", "a.wav"), "The wave file (a.wav) has changed: %s");
    EXPECT_EQ(FormatWithName("No name here", "a.wav"), "No name here");
}

TEST(GetTimeOfDaySeconds, AgreesWithTheLocalClock) {
    // This clock is read first, so the difference is at least zero apart from rounding. Across
    // midnight, 0.1 − 86399.9 = −86399.8 becomes 0.2 after adding a day.
    const platform::LocalTime now = platform::LocalTimeNow();
    const double expected = now.hour * 3600.0 + now.minute * 60.0 + now.second + now.milliseconds / 1000.0;
    double difference = GetTimeOfDaySeconds() - expected;
    if (difference < -43200) {
        difference += 86400;  // midnight passed between the two reads
    }
    EXPECT_GE(difference, -0.01);
    EXPECT_LT(difference, 5.0);
}

}  // namespace
