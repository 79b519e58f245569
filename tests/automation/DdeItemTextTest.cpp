// The texts of the request items, checked against literal texts: pairs, table lines, the
// time-series scaling and the Leq lists.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <string>

#include "automation/DdeItemText.h"
#include "wavedata/CalibrationSettings.h"

namespace {

TEST(DdeItemTextTest, PairsAndNumbersAsPrintfPrintsThemInTheCLocale) {
    struct Case {
        std::string got;
        const char* expected;
    } cases[] = {
        {DdePairText(750.0, std::nullopt), "750.000000"},
        {DdePairText(750.0, 3000.0), "750.000000\t3000.000000"},
        {DdePairText(-6.0206, -12.0412), "-6.020600\t-12.041200"},
        {DdePairText(-999.0, -999.0, 2), "-999.00\t-999.00"},
        {DdePairText(0.005, std::nullopt, 2), "0.01"},
        {DdeFixedText(0.0, 4), "0.0000"},
        {DdeFixedText(3.14159, 2, 6), "  3.14"},
        {DdeFixedText(-1234.5, 2, 6), "-1234.50"},
        {DdeFixedText(-3.4028234663852886e38, 6), "-340282346638528859811704183484516925440.000000"},
        {DdeIntegerText(-1), "-1"},
        {DdeIntegerText(8192), "8192"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
    // The same texts as the C library's in the "C" locale, over many values.
    for (int i = -2000; i <= 2000; ++i) {
        const double v = i * 0.7310123 + 1e-7 * i * i;
        char printed[64];
        std::snprintf(printed, sizeof printed, "%3.6f", v);
        ASSERT_EQ(DdeFixedText(v, 6), printed) << v;
        std::snprintf(printed, sizeof printed, "%6.2f", v);
        ASSERT_EQ(DdeFixedText(v, 2, 6), printed) << v;
    }
}

TEST(DdeItemTextTest, NumbersKeepTheirPointInALocaleWithADecimalComma) {
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale";
    std::string line;
    AppendDdeTableLine(line, 1.5, -2.25);
    const std::string pair = DdePairText(750.0, 3000.5);
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_EQ(line, "1.500000\t-2.250000\n");
    EXPECT_EQ(pair, "750.000000\t3000.500000");
}

TEST(DdeItemTextTest, TableLinesHaveTwoOrThreeColumnsAndEndWithALineFeedAlone) {
    std::string text;
    AppendDdeTableLine(text, 0.000333, 50.0);
    AppendDdeTableLine(text, 750.0, -6.02, -120.5);
    AppendDdeTableLine(text, -1.0, 1e20);
    EXPECT_EQ(text,
              "0.000333\t50.000000\n"
              "750.000000\t-6.020000\t-120.500000\n"
              "-1.000000\t100000000000000000000.000000\n");
}

TEST(DdeItemTextTest, TimeSeriesValuesFollowTheScaleAndTheCalibration) {
    CalibrationSettings off = CalibrationSettings::Defaults(0);
    off.IsEnabled = 0;
    CalibrationSettings on = off;
    on.IsEnabled = 1;
    struct Case {
        float v;
        int scale;
        const CalibrationSettings* cal;
        float expected;
    } cases[] = {
        {0.5f, 0, &off, 50.0f},                           // percent of full scale
        {-0.25f, 0, &off, -25.0f}, {0.5f, 0, &on, 0.5f},  // the calibrated unit as it stands
        {0.5f, 2, &off, 0.5f},                            // other scales: unchanged
        {-0.5f, 7, &on, -0.5f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(DdeTimeSeriesValue(c.v, c.scale, *c.cal), c.expected) << c.v;
    // The logarithmic scale takes the magnitude: a negative sample reads as its positive twin,
    // half the level reads 6.02 dB lower, and silence gives the floor of the dB conversion.
    EXPECT_FLOAT_EQ(DdeTimeSeriesValue(-0.5f, 1, off), DdeTimeSeriesValue(0.5f, 1, off));
    EXPECT_NEAR(DdeTimeSeriesValue(0.5f, 1, off) - DdeTimeSeriesValue(0.25f, 1, off), 20.0 * std::log10(2.0), 1e-4);
    EXPECT_LT(DdeTimeSeriesValue(0.0f, 1, off), -900.0f);
}

TEST(DdeItemTextTest, LeqValuesAlternateLeftAndRightWhenBothEnginesRun) {
    const float left[3] = {1.0f, 2.5f, -3.0f};
    const float right[3] = {10.0f, 20.0f, 30.0f};
    EXPECT_EQ(DdeLeqText(left, nullptr, 3), "  1.00\t  2.50\t -3.00");
    EXPECT_EQ(DdeLeqText(left, right, 3), "  1.00\t 10.00\t  2.50\t 20.00\t -3.00\t 30.00");
    EXPECT_EQ(DdeLeqText(left + 1, right + 1, 1), "  2.50\t 20.00");
}

}  // namespace
