// The command language's matching: which entry a text selects and what argument it carries, in
// one table of texts; the table's own shape; and reception of overlong or unterminated texts.
#include <gtest/gtest.h>

#include <string>

#include "automation/DdeCommandTable.h"

namespace {

TEST(DdeCommandTable, HoldsEachKindInTheCountsOfTheLanguageAndEveryPrefixInItsOwnText) {
    int whole = 0, prefix = 0, received = 0;
    for (const DdeCommand& c : DdeCommandTable()) {
        SCOPED_TRACE(c.text);
        const std::string text = c.text;
        EXPECT_EQ(&c, FindDdeCommand(c.row));
        EXPECT_EQ(text.front(), '[');
        switch (c.compare) {
        case DdeCompare::Whole: ++whole; break;
        case DdeCompare::Received: ++received; break;
        case DdeCompare::Prefix:
            ++prefix;
            // n is the whole text, or all of it but a trailing blank.
            EXPECT_TRUE(c.n == text.size() || (c.n + 1u == text.size() && text.back() == ' '));
            break;
        }
        if (c.compare != DdeCompare::Prefix) {
            EXPECT_EQ(text.back(), ']');
            EXPECT_FALSE(c.separator || c.copy260 || c.goesOn);
        }
    }
    EXPECT_EQ(whole, 78);
    EXPECT_EQ(prefix, 128);
    EXPECT_EQ(received, 75);
    EXPECT_EQ(FindDdeCommand(0), nullptr);
    EXPECT_EQ(FindDdeCommand(282), nullptr);
    // Only the sampling and marker commands let the later entries try a refused text.
    std::vector<int> goOn;
    for (const DdeCommand& c : DdeCommandTable())
        if (c.goesOn) goOn.push_back(c.row);
    EXPECT_EQ(goOn, (std::vector<int>{35, 36, 95, 96, 97}));
}

TEST(DdeCommandTable, EachCommandTextSelectsItsOwnEntry) {
    // The full text of every entry finds that entry, so no earlier one shadows it; prefix
    // entries with something after the prefix.
    for (const DdeCommand& c : DdeCommandTable()) {
        std::string text = c.text;
        if (c.compare == DdeCompare::Prefix) text += "1]";
        EXPECT_EQ(MatchDdeCommand(text), c.row) << text;
    }
}

struct MatchCase {
    std::string text;
    int row;
    std::string argument;
};

void PrintTo(const MatchCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class DdeMatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(DdeMatchTest, SelectsTheEntryAndItsArgument) {
    const MatchCase& c = GetParam();
    const int row = MatchDdeCommand(c.text);
    EXPECT_EQ(row, c.row);
    if (row != 0) {
        EXPECT_EQ(DdeCommandArgument(*FindDdeCommand(row), c.text), c.argument);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, DdeMatchTest,
                         ::testing::Values(
                             // case is ignored, the whole text counts
                             MatchCase{"[Run]", 1, ""}, MatchCase{"[run]", 1, ""}, MatchCase{"[RUN]", 1, ""},
                             MatchCase{"[Run] ", 0, ""}, MatchCase{"[Run Generator]", 2, ""},
                             // a prefix with its argument, the last character taken as the bracket
                             MatchCase{"[Run 5]", 3, "5"}, MatchCase{"[Run 5", 3, ""}, MatchCase{"[Run ]", 3, ""},
                             MatchCase{"[Run ", 3, ""}, MatchCase{"[Set FFT Size 4096]", 31, "4096"},
                             MatchCase{"[Set FFT Size 4096", 31, "409"}, MatchCase{"[FFT Size 1024]", 30, "1024"},
                             // the compared part stops before the blank: the argument begins with it
                             MatchCase{"[Set Overlay 4]", 79, " 4"}, MatchCase{"[Set Delay -2500]", 66, " -2500"},
                             MatchCase{"[Set Peak Search Bandwidth 500 100]", 56, " 500 100"},
                             MatchCase{"[Set Peak Search Bandwidth]", 56, ""},
                             // the longer texts are tried first
                             MatchCase{"[Set Overlay Offset 3 250]", 70, " 3 250"},
                             MatchCase{"[Go To Sample 12]", 13, "12"}, MatchCase{"[Go To 2.5]", 14, "2.5"},
                             MatchCase{"[Set Comment Line10 x]", 222, "x"},
                             MatchCase{"[Set Comment Line1 x]", 223, "x"},
                             // a separator is skipped whatever it is; nothing after it leaves the argument empty
                             MatchCase{"[Set Channel_Both]", 27, "Both"},
                             MatchCase{"[Set Channel Transfer LR+C]", 27, "Transfer LR+C"},
                             MatchCase{"[Set Channel", 27, ""}, MatchCase{"[File Open run1.wav]", 98, "run1.wav"},
                             MatchCase{"[File Save]", 99, ""}, MatchCase{"[Set Annotation Line1 ]", 220, ""},
                             MatchCase{"[Set Comment Line3 Batch 17, amplifier B]", 225, "Batch 17, amplifier B"},
                             // a leading part of a received-length entry selects it; an empty text the first one
                             MatchCase{"", 11, ""}, MatchCase{"[", 11, ""}, MatchCase{"[Open Gen", 57, ""},
                             MatchCase{"[open spec", 199, ""}, MatchCase{"[Open Spectrum]", 199, ""},
                             MatchCase{"[Open Spectrum]x", 0, ""}, MatchCase{"[Open Macro File a.mac]", 251, "a.mac"},
                             MatchCase{"[Ambient Compensate Disable]", 281, ""}, MatchCase{"Run", 0, ""}));

TEST(DdeCommandTable, ARefusedEntryThatGoesOnLeavesNoLaterEntryForTheText) {
    for (const char* text : {"[Set Sampling Rate 44100]", "[Set Sampling Precision 32]", "[Set Marker 9 1000]",
                             "[Show Marker 9]", "[Hide Marker 0]"}) {
        const int row = MatchDdeCommand(text);
        ASSERT_NE(row, 0) << text;
        ASSERT_TRUE(FindDdeCommand(row)->goesOn) << text;
        EXPECT_EQ(MatchDdeCommand(text, row), 0) << text;
    }
}

TEST(DdeCommandTable, ReceivesAtMost279BytesUpToTheFirstZero) {
    EXPECT_EQ(ReceiveDdeText(std::string("[Run]\0[Stop]", 12)), "[Run]");
    std::string padded(260, '\0');
    padded.replace(0, 6, "[Stop]");
    EXPECT_EQ(ReceiveDdeText(padded), "[Stop]");
    // 400 bytes without a zero: cut within the buffer, the argument read from what is left.
    const std::string overlong = "[Play Segment " + std::string(386, '7');
    const std::string text = ReceiveDdeText(overlong);
    EXPECT_EQ(text.size(), kDdeReceivedChars);
    ASSERT_EQ(MatchDdeCommand(text), 10);
    EXPECT_EQ(DdeCommandArgument(*FindDdeCommand(10), text), std::string(259, '7'));  // cut to 260, less one
    const std::string longArgument = "[Set FFT Size " + std::string(386, '8');
    EXPECT_EQ(DdeCommandArgument(*FindDdeCommand(31), ReceiveDdeText(longArgument)), std::string(264, '8'));
}

}  // namespace
