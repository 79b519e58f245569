// The numbers' texts against the standard library's formatting ("%.<d>f" and "%g" of the C
// locale, the texts the request items and data logs were first written with), byte for byte:
// floats spread over whole binades, random floats and doubles of every magnitude, exact ties
// at every rounding position, the edges of the decimal exponents and the values no 128-bit step
// reaches.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "automation/DecimalText.h"

namespace {

std::string Reference(double value, std::chars_format format, int precision) {
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, format, precision);
    return std::string(text, result.ptr);
}

// Compares both forms of one value; gives false (and says which) at the first difference.
bool SameTexts(double value) {
    std::string general;
    AppendGeneralDecimal(general, value);
    const std::string expected = Reference(value, std::chars_format::general, 6);
    EXPECT_EQ(general, expected) << "%g of " << std::hexfloat << value;
    bool same = general == expected;
    for (int decimals = 0; decimals <= 9; ++decimals) {
        std::string fixed;
        AppendFixedDecimal(fixed, value, decimals);
        const std::string want = Reference(value, std::chars_format::fixed, decimals);
        EXPECT_EQ(fixed, want) << "%." << decimals << "f of " << std::hexfloat << value;
        same = same && fixed == want;
    }
    return same;
}

TEST(DecimalText, FloatsOfWholeBinadesAndRandomValuesOfEveryMagnitude) {
    // Every 61st float of binades where the decimal exponent and the digit count change: around
    // 1, 10, 1e-4 and 1e6 (the %g form switches), and subnormal.
    std::vector<float> starts = {1.0f, 8.0f, 6.103515625e-05f, 524288.0f, 1.17549435e-38f};
    for (float start : starts) {
        const uint32_t first = std::bit_cast<uint32_t>(start);
        for (uint32_t bits = first; bits < first + (1u << 23); bits += 61)
            ASSERT_TRUE(SameTexts(std::bit_cast<float>(bits)));
    }
    std::mt19937_64 random(17);
    for (int i = 0; i < 100000; ++i) {
        ASSERT_TRUE(SameTexts(std::bit_cast<float>(uint32_t(random()))));
        ASSERT_TRUE(SameTexts(-std::bit_cast<float>(uint32_t(random()))));
    }
    for (int i = 0; i < 50000; ++i) ASSERT_TRUE(SameTexts(std::bit_cast<double>(random())));
    // Numbers as the logs hold them: levels, frequencies, phases, small linear values.
    std::uniform_real_distribution<float> level(-200.0f, 200.0f), frequency(0.0f, 96000.0f), linear(0.0f, 1e-3f);
    for (int i = 0; i < 100000; ++i)
        ASSERT_TRUE(SameTexts(level(random)) && SameTexts(frequency(random)) && SameTexts(linear(random)));
}

// A list written in one pass (as the per-bin log items write theirs) holds each value's own
// text, TAB-separated, with a leading TAB when asked: signs, zeros of either sign, subnormals,
// infinities, NaN and values at every rounding edge mixed as a spectrum's bins mix them.
TEST(DecimalText, ListsOfFloatsHoldEachValuesOwnText) {
    std::mt19937_64 random(41);
    std::vector<float> values = {0.0f, -0.0f, 1e-45f, -1.17549435e-38f, std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                                 999999.5f, 9.999995e-5f, 0.000123456f, -180.0f, 1.5f, 2.5f, 100000.0f, 1e6f};
    for (int i = 0; i < 20000; ++i) values.push_back(std::bit_cast<float>(uint32_t(random())));
    std::uniform_real_distribution<float> level(-200.0f, 200.0f), linear(-1e-3f, 1e-3f);
    for (int i = 0; i < 20000; ++i) values.push_back(i % 2 ? level(random) : linear(random));
    for (size_t count : {size_t(0), size_t(1), size_t(2), size_t(7), values.size()}) {
        for (bool tabFirst : {false, true}) {
            std::string expected;
            for (size_t i = 0; i < count; ++i) {
                if (i > 0 || tabFirst) expected += '\t';
                expected += Reference(values[i], std::chars_format::general, 6);
            }
            std::vector<char> text(count * 14 + 9, '#');
            char* end = WriteGeneralDecimalList(text.data(), values.data(), count, tabFirst);
            ASSERT_EQ(std::string(text.data(), end), expected) << count << " values, tabFirst " << tabFirst;
        }
    }
}

TEST(DecimalText, ExactTiesRoundToEvenAtEveryPosition) {
    // j / 2^k for odd j: an exact tie one binary place after a decimal cut whenever the cut
    // falls there, at every decimal count and for the six significant digits.
    for (int k = 1; k <= 40; ++k)
        for (int j = 1; j < 4000; j += 2) {
            ASSERT_TRUE(SameTexts(std::ldexp(double(j), -k)));
            ASSERT_TRUE(SameTexts(-std::ldexp(double(j), -k)));
        }
    // Whole numbers whose seventh significant digit is 5: ties of "%g".
    for (double v = 1000000.0; v < 1100000.0; v += 1.0) ASSERT_TRUE(SameTexts(v * 10.0 + 5.0));
    for (double v : {2.5, 0.5, 1.5, 0.125, 0.0078125, 1234565.0, 9999995.0, 999999.5, 99999.95})
        ASSERT_TRUE(SameTexts(v));
}

TEST(DecimalText, WholePartsOfEveryDigitCountAndTheirCarries) {
    // Whole parts of one to seven digits and past them, each digit count's ends, the values
    // whose rounding carries into one more digit (9.9999996 at six decimals) and those just
    // short of it, with either sign; and the edges of the short form's range of magnitudes.
    const double inf = std::numeric_limits<double>::infinity();
    for (int digits = 0; digits <= 9; ++digits) {
        const double power = std::pow(10.0, digits);
        for (double v : {power, power - 1.0, power - 0.5, power - 5e-7, power - 4e-7, power - 5e-5, power - 5e-3,
                         power + 0.25, 2.0 * power, 9.0 * power + 0.999999}) {
            ASSERT_TRUE(SameTexts(v) && SameTexts(-v));
            ASSERT_TRUE(SameTexts(std::nextafter(v, 0.0)) && SameTexts(std::nextafter(v, inf)));
        }
    }
    for (int exponent = -14; exponent <= 36; ++exponent) {
        const double power = std::ldexp(1.0, exponent);
        for (double v : {power, std::nextafter(power, 0.0), std::nextafter(power, inf), 1.5 * power})
            ASSERT_TRUE(SameTexts(v) && SameTexts(-v));
    }
    // Doubles of full significands over the same magnitudes, as bin frequencies are.
    std::mt19937_64 random(23);
    std::uniform_int_distribution<int> exponent(-14, 36);
    for (int i = 0; i < 100000; ++i) {
        const double v = std::ldexp(1.0 + double(random() >> 12) * 0x1p-52, exponent(random));
        ASSERT_TRUE(SameTexts(i % 2 ? v : -v));
    }
}

TEST(DecimalText, EdgesOfTheFormsAndValuesLeftToTheLibrary) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> values = {0.0,
                                        -0.0,
                                        inf,
                                        -inf,
                                        std::nan(""),
                                        -std::nan(""),
                                        1e-4,
                                        std::nextafter(1e-4, 0.0),
                                        9.999995e-5,
                                        999999.5,
                                        999999.4999,
                                        1e6,
                                        std::nextafter(1e6, 0.0),
                                        1e15,
                                        1e16,
                                        1e22,
                                        1e23,
                                        1e38,
                                        1e100,
                                        1e300,
                                        std::numeric_limits<double>::max(),
                                        std::numeric_limits<double>::min(),
                                        std::numeric_limits<double>::denorm_min(),
                                        1e-30,
                                        1e-45,
                                        double(std::numeric_limits<float>::max()),
                                        double(std::numeric_limits<float>::denorm_min()),
                                        -999.0,
                                        -999.9f,
                                        -999999.0f,
                                        5e-7,
                                        4.9999999e-7,
                                        0.0000005};
    for (double v : values) ASSERT_TRUE(SameTexts(v));
    for (int e = -330; e <= 310; ++e) {
        const double p = std::pow(10.0, e);
        ASSERT_TRUE(SameTexts(p) && SameTexts(std::nextafter(p, 0.0)) && SameTexts(std::nextafter(p, inf)));
    }
}

TEST(DecimalText, RightAlignedInItsWidthAndPointsInAnyLocale) {
    std::string text;
    AppendFixedDecimal(text, 3.14159, 2, 6);
    AppendFixedDecimal(text, -999.0, 2, 6);
    AppendFixedDecimal(text, 12345.678, 2, 6);
    EXPECT_EQ(text, "  3.14-999.0012345.68");
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        std::string local;
        AppendGeneralDecimal(local, 0.25);
        AppendFixedDecimal(local, 0.25, 3);
        EXPECT_EQ(local, "0.250.250");
        std::setlocale(LC_ALL, saved.c_str());
    }
}

}  // namespace
