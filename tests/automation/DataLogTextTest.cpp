// The texts of the log files (dates, row times, numbers in any locale) and the item tables.
#include <gtest/gtest.h>

#include <clocale>
#include <set>
#include <string>
#include <vector>

#include "automation/DataLogItems.h"
#include "automation/DataLogText.h"

namespace {

// The append functions add to the text they are given, so each helper starts from an empty one and
// returns the number's text alone.
std::string Fixed(double v) {
    std::string t;
    AppendLogFixed(t, v);
    return t;
}
std::string General(double v) {
    std::string t;
    AppendLogGeneral(t, v);
    return t;
}
std::string Leq(double v) {
    std::string t;
    AppendLogLeq(t, v);
    return t;
}

// Runs once in the starting locale and again in a German one, and must give the same texts both
// times.
void ExpectCLocaleTexts() {
    EXPECT_EQ(DataLogDateText({2026, 1, 5, 2, 3, 4, 5, 0}), "January 02 2026 03:04:05");
    // The last field, 999, is dropped and does not round the seconds up to 59.
    EXPECT_EQ(DataLogDateText({2025, 12, 3, 31, 23, 59, 58, 999}), "December 31 2025 23:59:58");
    // 37445.25 seconds are 10 hours (36000), 24 minutes (1440) and 5.25 seconds.
    EXPECT_EQ(DataLogRowTime(37445.25f), "10:24:05.250");
    EXPECT_EQ(DataLogRowTime(0.085f), "00:00:00.085");
    EXPECT_EQ(Fixed(750.0), "750.000000");
    EXPECT_EQ(Fixed(-6.0206), "-6.020600");
    EXPECT_EQ(General(-6.0206), "-6.0206");
    // The general form keeps six significant digits: 5.859375 becomes 5.85938, and 1234567 needs
    // an exponent.
    EXPECT_EQ(General(5.859375), "5.85938");
    EXPECT_EQ(General(24000.0), "24000");
    EXPECT_EQ(General(1234567.0), "1.23457e+06");
    EXPECT_EQ(General(0.0001), "0.0001");
    EXPECT_EQ(Leq(3.14159), "  3.14");
    // The field is six characters wide with two decimals. A longer number such as this one widens
    // it and is not cut.
    EXPECT_EQ(Leq(-999.0), "-999.00");
}

TEST(DataLogTextTest, DatesAndNumbersAsTheCLocalePrintsThem) {
    ExpectCLocaleTexts();
    // Copied into a string because the next setlocale call may overwrite the returned text. The
    // locale belongs to the whole process, so it is put back for the tests that follow.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale";
    ExpectCLocaleTexts();  // still "January" and points
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(DataLogTextTest, ItemListOffersEveryItemOnceAndThresholdsOnlySingleValues) {
    std::set<int> items;
    for (const DataLogListRow& row : kDataLogItemRows) items.insert(row.item);
    // As many distinct numbers as there are items, running from 0 to the last, leave no gap.
    EXPECT_EQ(items.size(), std::size_t(kDataLogItems));
    EXPECT_EQ(*items.begin(), 0);
    EXPECT_EQ(*items.rbegin(), kDataLogItems - 1);

    for (const DataLogListRow& type : DataLogThresholdTypes())
        EXPECT_TRUE(DataLogItemHasSingleValue(type.item)) << type.label;
    const std::vector<DataLogListRow>& types = DataLogThresholdTypes();
    // The indexed reads below go up to 40, so a shorter list has to stop the test here.
    ASSERT_EQ(types.size(), 41u);
    EXPECT_STREQ(types[6].label, "THD + N");
    EXPECT_STREQ(types[10].label, "Marker 1 Level");
    EXPECT_STREQ(types[18].label, "Peak Level between marker 1 and 2");
    EXPECT_STREQ(types[23].label, "Peak Hold Level in Spectrum*");
    // A row's place in the threshold list is not its item number: row 23 is item 36.
    EXPECT_EQ(types[23].item, 36);
    EXPECT_STREQ(types[40].label, "Peak Hold Total Power C between marker 1 and 2 *");
    for (int item : {11, 12, 13, 14, 29, 30, 31, 33, 34}) {
        EXPECT_FALSE(DataLogItemHasSingleValue(item)) << item;
        // Item 11 has no single value either, but it is exempt from the check for a missing column
        // name.
        if (item != 11) {
            EXPECT_EQ(DataLogItemColumnName(item), nullptr) << item;
        }
    }
    EXPECT_FALSE(DataLogItemHasSingleValue(56));
    EXPECT_STREQ(DataLogItemColumnName(1), "Peak Level in Spectrum");
    EXPECT_STREQ(DataLogItemColumnName(54), "Marked Total Power C in Peak Hold Spectrum");
}

}  // namespace
