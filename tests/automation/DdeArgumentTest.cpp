// How commands read their arguments: numbers as atoi and atof read them (with a point in every
// locale), words, keywords, and file names joined to a data folder; and the item names.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>

#include "automation/DdeArgument.h"
#include "automation/DdeItemNames.h"

namespace {

// Leading blanks and a sign are accepted, and reading stops at the first character that does not
// fit: " -12abc" gives -12 and "+7 8" gives 7. A text without digits gives 0, not an error.
TEST(DdeArgument, ReadsNumbersAsTheCLibraryWouldInEveryLocale) {
    EXPECT_EQ(DdeArgument(" -12abc").Integer(), -12);
    EXPECT_EQ(DdeArgument("abc").Integer(), 0);
    EXPECT_EQ(DdeArgument("").Integer(), 0);
    EXPECT_EQ(DdeArgument("+7 8").Integer(), 7);
    EXPECT_FLOAT_EQ(DdeArgument("1e3").Real(), 1000.0f);
    EXPECT_FLOAT_EQ(DdeArgument(" -12.5x").Real(), -12.5f);
    EXPECT_FLOAT_EQ(DdeArgument("x").Real(), 0.0f);
    // Under a locale whose decimal mark is a comma the point still reads.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the locale de_DE.UTF-8 is made by scripts/setup.sh";
    // The C library's atof would stop at the point in this locale and give 2, so the reading must
    // not depend on the locale.
    EXPECT_FLOAT_EQ(DdeArgument("2.5").Real(), 2.5f);
    EXPECT_EQ(DdeArgument("2,5").Integer(), 2);
    std::setlocale(LC_ALL, previous.c_str());
}

// The ends of the 32-bit range are accepted and one step past either is refused. Wrapping would be
// worse than an error: 4294967296 would turn into 0, which looks like a real argument. The longest
// text does not fit 64 bits either.
TEST(DdeArgument, RefusesNumbersTheirTypesCannotHoldAndTakesTheirEnds) {
    EXPECT_EQ(DdeArgument("2147483647").Integer(), 2147483647);
    EXPECT_EQ(DdeArgument(" -2147483648x").Integer(), INT32_MIN);
    for (const char* beyond : {"2147483648", "-2147483649", "4294967296", "99999999999999999999999"}) {
        SCOPED_TRACE(beyond);
        EXPECT_THROW(DdeArgument(beyond).Integer(), DdeNumberRefused);
    }
    // Texts without digits, and the digits before any other character, stay what atoi reads.
    EXPECT_EQ(DdeArgument("nan").Integer(), 0);
    // The exponent is no part of an integer, so reading stops at the "e".
    EXPECT_EQ(DdeArgument("1e99").Integer(), 1);

    EXPECT_EQ(DdeArgument("3.4028234e38").Real(), 3.4028234e38f);
    EXPECT_EQ(DdeArgument("-3.4028234e38").Real(), -3.4028234e38f);
    // Too small is not refused as too large is: the value becomes 0, whether it still fits a
    // double (1e-99) or not (1e-999).
    EXPECT_EQ(DdeArgument("1e-99").Real(), 0.0f);  // below the smallest float
    EXPECT_EQ(DdeArgument("1e-999").Real(), 0.0f);
    // 1e39 and 1e99 fit a double but not a float, so the check has to be made against the float's
    // range. The words for infinity and NaN are refused in any case and sign, even with text after
    // them, as in "infx".
    for (const char* beyond :
         {"nan", "NAN", "-nan", "inf", "-INF", "infinity", "infx", "1e39", "-3.5e38", "1e99", "1e999", "-1e999"}) {
        SCOPED_TRACE(beyond);
        EXPECT_THROW(DdeArgument(beyond).Real(), DdeNumberRefused);
    }
}

// Words returns at most the number asked for and drops the rest, so "c" is lost from the first
// text; blanks alone give an empty list. A keyword must match in full apart from case, so a
// trailing blank or a missing letter fails.
TEST(DdeArgument, SplitsWordsAtWhiteSpaceAndComparesKeywordsWhole) {
    using Words = std::vector<std::string>;
    EXPECT_EQ(DdeArgument("  a  b c").Words(2), (Words{"a", "b"}));
    EXPECT_EQ(DdeArgument("a\tb").Words(3), (Words{"a", "b"}));
    EXPECT_EQ(DdeArgument("   ").Words(2), Words{});
    EXPECT_EQ(DdeArgument("1.5").Words(2), Words{"1.5"});
    EXPECT_TRUE(DdeArgument("transfer lr+c").Is("Transfer LR+C"));
    EXPECT_FALSE(DdeArgument("Both ").Is("Both"));
    EXPECT_FALSE(DdeArgument("Bot").Is("Both"));
}

// A name of up to three characters is returned as it stands, so "abc" stays and "abcd" is joined
// to the folder; an absolute path is also left alone. Refusal is an empty optional, which differs
// from the empty text that an empty name gives.
TEST(DdeArgument, JoinsLongRelativeNamesToTheFolderAndRefusesAPathPastTheFieldsLength) {
    const std::string wave = "/home/lab/Documents/Quorvia_KV/wave";
    EXPECT_EQ(DdeFileName("run1.wav", wave), wave + "/run1.wav");
    EXPECT_EQ(DdeFileName("/mnt/lab/x.wav", wave), "/mnt/lab/x.wav");
    EXPECT_EQ(DdeFileName("abc", wave), "abc");
    EXPECT_EQ(DdeFileName("abcd", wave), wave + "/abcd");
    EXPECT_EQ(DdeFileName("", wave), "");
    EXPECT_EQ(DdeFileName(std::string(300, 'a'), wave), std::nullopt);
    // The 1 is for the slash between folder and name, so the joined path has exactly
    // kDdeMaxPathChars characters. One more is refused, not cut.
    const std::string fits(kDdeMaxPathChars - wave.size() - 1, 'b');
    EXPECT_EQ(DdeFileName(fits, wave), wave + "/" + fits);
    EXPECT_EQ(DdeFileName(fits + "b", wave), std::nullopt);
}

// A name that is not found gives -1, and so must each poke name. The closing loop asks for every
// name and expects its own index back; a name held twice could give only one of its two indexes
// and would fail there.
TEST(DdeItemNames, FindsItemsIgnoringCaseAndKnowsNoPokeItem) {
    EXPECT_EQ(FindDdeItemNumber("Peak Frequency"), 0);
    EXPECT_EQ(FindDdeItemNumber("peak frequency"), 0);
    EXPECT_EQ(FindDdeItemNumber("FFT Count"), 21);
    EXPECT_EQ(FindDdeItemNumber("File Closed"), kDdeItemFileClosed);
    EXPECT_EQ(FindDdeItemNumber("Pass String"), kDdeItemPassString);
    EXPECT_EQ(FindDdeItemNumber("Macro Status"), kDdeItemMacroStatus);
    EXPECT_EQ(FindDdeItemNumber("Version Number"), 58);
    EXPECT_EQ(FindDdeItemNumber("Wave Sample Right"), 152);
    for (const char* poke : kDdePokeItemNames) EXPECT_EQ(FindDdeItemNumber(poke), -1) << poke;
    // The match covers the whole name, so a trailing blank is enough to miss it.
    EXPECT_EQ(FindDdeItemNumber("Peak Frequency "), -1);
    // No two items share a name.
    for (int i = 0; i < kDdeItemCount; ++i) EXPECT_EQ(FindDdeItemNumber(kDdeItemNames[std::size_t(i)]), i);
}

}  // namespace
