/*
 * Checks the text of a scale label against a table of values running from zero to both extremes of
 * magnitude, with either sign.
 */
#include <gtest/gtest.h>

#include "plots/FormatScaleLabel.h"

namespace {

struct LabelCase {
    double value;
    const char* text;
};

TEST(FormatScaleLabel, DigitsFollowTheMagnitudeAndExponentsLoseLeadingZeros) {
    // Decimals shrink as values grow: 0.005 keeps three, 500 one, 5000 none, and 12345 turns to an
    // exponent.
    const LabelCase cases[] = {
        {5e-8, "0.0"},        {-5e-8, "0.0"},   {0.0, "0.0"},     {1e-5, "1.0e-5"},      {0.0005, "5.0e-4"},
        {-0.0005, "-5.0e-4"}, {0.005, "0.005"}, {0.05, "0.05"},   {0.5, "0.50"},         {50, "50.00"},
        {-50, "-50.00"},      {500, "500.0"},   {-120, "-120.0"}, {5000, "5000"},        {12345, "1.2e+4"},
        {-12345, "-1.2e+4"},  {1e6, "1.0e+6"},  {1e-7, "1.0e-7"}, {-1e100, "-1.0e+100"}, {1e300, "1.0e+300"},
    };
    for (const LabelCase& c : cases) EXPECT_EQ(FormatScaleLabel(c.value), c.text) << c.value;
}

}  // namespace
