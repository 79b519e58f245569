#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "plots/FrequencyLabels.h"

namespace {

// A view's column table over start … stop, in equal steps or equal ratios, as the phase and
// surface views build theirs (the bins do not matter to the labels).
std::vector<FrequencyColumn> Columns(float start, float stop, int width, bool logarithmic) {
    std::vector<FrequencyColumn> columns(static_cast<std::size_t>(width));
    const double d = std::log10(start), e = std::log10(stop);
    for (int i = 0; i < width; ++i) {
        const double f = logarithmic ? std::pow(10.0, d + i * (e - d) / (width - 1))
                                     : start + (double(stop) - start) * i / (width - 1);
        columns[std::size_t(i)].Frequency = float(f);
    }
    columns.front().Frequency = start;
    columns.back().Frequency = stop;
    return columns;
}

using Tick = std::pair<int, std::string>;

std::vector<Tick> Ticks(const std::vector<AxisLabel>& labels) {
    std::vector<Tick> ticks;
    for (const AxisLabel& l : labels) ticks.emplace_back(l.Position, l.Text);
    return ticks;
}

// The labels before thinning, at the phase and surface views' capacity.
std::vector<Tick> Unthinned(double start, double stop, int width, int scaleType) {
    const auto columns = Columns(start, stop, width, scaleType != 0);
    return Ticks(BuildFrequencyTicks(start, stop, columns, scaleType, std::size_t(width - 1), 0));
}

// The value a label's text stands for ("1.5k" is 1500).
double TextValue(const std::string& text) {
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (*end == 'k') v *= 1e3;
    if (*end == 'M') v *= 1e6;
    return v;
}

// Column positions below were worked out apart from this code, from the column frequencies in
// single precision; a value that falls between the last two columns takes the last-but-one.
TEST(FrequencyLabels, LogarithmicAxisTicksAtEachDecadeStep) {
    const std::vector<Tick> expected = {
        {0, "20"},     {35, "30"},    {60, "40"},    {79, "50"},    {95, "60"},    {108, "70"},    {120, "80"},
        {130, "90"},   {139, "100"},  {199, "200"},  {234, "300"},  {259, "400"},  {279, "500"},   {294, "600"},
        {308, "700"},  {319, "800"},  {330, "900"},  {339, "1.0k"}, {399, "2.0k"}, {434, "3.0k"},  {459, "4.0k"},
        {478, "5.0k"}, {494, "6.0k"}, {507, "7.0k"}, {519, "8.0k"}, {529, "9.0k"}, {538, "10.0k"}, {598, "20.0k"}};
    EXPECT_EQ(Unthinned(20, 20000, 600, 1), expected);
    EXPECT_EQ(Unthinned(20, 20000, 600, 2), expected);  // an octave axis uses the same steps
}

TEST(FrequencyLabels, FewDecadeTicksAreReplacedByLinearSteps) {
    // 1000 … 1500 has a single decade tick; 200 … 300 two.
    EXPECT_EQ(Unthinned(1000, 1500, 300, 1),
              (std::vector<Tick>{
                  {0, "1.00k"}, {70, "1.10k"}, {134, "1.20k"}, {193, "1.30k"}, {248, "1.40k"}, {298, "1.50k"}}));
    EXPECT_EQ(Unthinned(200, 300, 400, 1),
              (std::vector<Tick>{
                  {0, "200.00"}, {93, "220.00"}, {179, "240.00"}, {258, "260.00"}, {331, "280.00"}, {398, "300.00"}}));
}

TEST(FrequencyLabels, LinearAxisTakesFourOrMoreRoundSteps) {
    // Span 19980: 3.996 steps of 5000, so steps of 2000; 0 lies below the start.
    EXPECT_EQ(Unthinned(20, 20000, 500, 0), (std::vector<Tick>{{49, "2.0k"},
                                                               {99, "4.0k"},
                                                               {149, "6.0k"},
                                                               {199, "8.0k"},
                                                               {249, "10.0k"},
                                                               {299, "12.0k"},
                                                               {349, "14.0k"},
                                                               {399, "16.0k"},
                                                               {449, "18.0k"},
                                                               {498, "20.0k"}}));
    EXPECT_EQ(Unthinned(1000, 1050, 400, 0),
              (std::vector<Tick>{
                  {0, "1.000k"}, {79, "1.010k"}, {159, "1.020k"}, {239, "1.030k"}, {319, "1.040k"}, {398, "1.050k"}}));
}

TEST(FrequencyLabels, TextsByValueAndSpan) {
    struct TextCase {
        double v, span;
        const char* text;
    };
    const TextCase cases[] = {
        {0, 20000, "0.0"},       {999, 20000, "999"},   {1000, 20000, "1.0k"}, {0, 2e6, "0.0k"},
        {500000, 2e6, "500.0k"}, {1.5e6, 2e6, "1.5M"},  {0, 500, "0.00"},      {220, 500, "220.00"},
        {1100, 500, "1.10k"},    {0, 50, "0.000"},      {1010, 50, "1.010k"},  {40, 99.9, "40.000"},
        {40, 100, "40.00"},      {20000, 1e6, "20.0k"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(FrequencyTickText(c.v, c.span), c.text) << c.v << " " << c.span;
    // A span above 1 MHz reads in k below 1 MHz and in M from there.
    EXPECT_EQ(Unthinned(500000, 2500000, 400, 0),
              (std::vector<Tick>{{0, "500.0k"}, {99, "1.0M"}, {199, "1.5M"}, {299, "2.0M"}, {398, "2.5M"}}));
}

TEST(FrequencyLabels, ThinnedFromTheRightEndToThirtyPixels) {
    const auto columns = Columns(20, 20000, 600, true);
    const std::vector<Tick> kept = {{0, "20"},     {60, "40"},     {108, "70"},   {139, "100"},  {199, "200"},
                                    {259, "400"},  {308, "700"},   {339, "1.0k"}, {399, "2.0k"}, {459, "4.0k"},
                                    {507, "7.0k"}, {538, "10.0k"}, {598, "20.0k"}};
    const std::vector<AxisLabel> labels = BuildFrequencyLabels(20, 20000, columns, 600, 1);
    std::vector<Tick> shown;
    for (const AxisLabel& l : labels)
        if (!l.Text.empty()) shown.emplace_back(l.Position, l.Text);
    EXPECT_EQ(labels.size(), 28u);  // the thinned ones keep their ticks
    EXPECT_EQ(shown, kept);
}

TEST(FrequencyLabels, TableHoldsAtMostWidthLessOneLabels) {
    // Five columns over 1000 … 1050 Hz: six tick values, the first four kept.
    const auto columns = Columns(1000, 1050, 5, false);
    EXPECT_EQ(Ticks(BuildFrequencyLabels(1000, 1050, columns, 5, 0)),
              (std::vector<Tick>{{0, ""}, {0, ""}, {1, ""}, {2, "1.030k"}}));
    // Without room for a label nothing is made, whatever the column table holds.
    const auto wide = Columns(1000, 1050, 400, false);
    for (int width : {-3, 0, 1}) EXPECT_TRUE(BuildFrequencyLabels(1000, 1050, wide, width, 0).empty()) << width;
    EXPECT_LE(BuildFrequencyLabels(1000, 1050, wide, 2, 0).size(), 1u);
    EXPECT_TRUE(BuildFrequencyLabels(1000, 1050, std::vector<FrequencyColumn>(1), 400, 0).empty());
    EXPECT_TRUE(BuildFrequencyLabels(1000, INFINITY, wide, 400, 0).empty());
    EXPECT_TRUE(BuildFrequencyLabels(NAN, 1050, wide, 400, 0).empty());
}

TEST(FrequencyLabels, ColumnOfAFrequency) {
    const std::vector<FrequencyColumn> columns = {{0, 100.0f}, {0, 110.0f}, {0, 120.0f}, {0, 130.0f}};
    const std::pair<double, int> cases[] = {{100, 0}, {105, 0}, {110, 0},          {110.001, 1},
                                            {125, 2}, {130, 2}, {99.9, kNoColumn}, {130.1, kNoColumn}};
    for (const auto& [f, column] : cases) EXPECT_EQ(FrequencyToColumn(columns, f), column) << f;
    EXPECT_EQ(FrequencyToColumn(std::vector<FrequencyColumn>(1, {0, 100.0f}), 100), kNoColumn);
    EXPECT_EQ(FrequencyToColumn({}, 100), kNoColumn);
}

TEST(FrequencyLabels, RandomSpansGiveRoundTicksInsideTheirColumns) {
    std::mt19937 random(31);
    std::uniform_real_distribution<double> exponent(0.0, 6.5);
    std::uniform_int_distribution<int> widths(2, 2500);
    for (int trial = 0; trial < 400; ++trial) {
        // Spans up to 3 MHz; a logarithmic axis stops at 1 MHz, above which its small values
        // read as rounded kilohertz.
        const int scaleType = trial % 3;
        const double top = scaleType == 0 ? 6.5 : 5.99;
        const double a = std::pow(10.0, exponent(random) * top / 6.5), b = std::pow(10.0, exponent(random) * top / 6.5);
        const float start = float(std::min(a, b)), stop = float(std::max(a, b) * 1.0001);
        const int width = widths(random);
        const auto columns = Columns(start, stop, width, scaleType != 0);
        const std::string where = std::to_string(start) + " … " + std::to_string(stop) + " Hz, width " +
                                  std::to_string(width) + ", axis " + std::to_string(scaleType);

        const std::vector<AxisLabel> ticks =
            BuildFrequencyTicks(start, stop, columns, scaleType, std::size_t(width - 1), 0);
        ASSERT_LE(ticks.size(), std::size_t(width - 1)) << where;
        double previous = -1;
        for (const AxisLabel& t : ticks) {
            const double v = TextValue(t.Text);
            EXPECT_GE(v, start) << where << ": " << t.Text;
            EXPECT_LE(v, stop) << where << ": " << t.Text;
            EXPECT_GT(v, previous) << where << ": " << t.Text;
            previous = v;
            ASSERT_GE(t.Position, 0) << where;
            ASSERT_LE(t.Position, width - 2) << where;
            EXPECT_LE(columns[std::size_t(t.Position)].Frequency, v) << where << ": " << t.Text;
            EXPECT_GE(columns[std::size_t(t.Position) + 1].Frequency, v) << where << ": " << t.Text;
        }

        // Thinned: from the right end, each kept label at least 30 pixels left of the one kept
        // before it, and each emptied one closer than that.
        const std::vector<AxisLabel> labels = BuildFrequencyLabels(start, stop, columns, width, scaleType);
        ASSERT_EQ(labels.size(), ticks.size()) << where;
        int kept = 1 << 30;
        for (auto l = labels.rbegin(); l != labels.rend(); ++l) {
            if (l->Text.empty()) {
                EXPECT_GT(l->Position, kept - 30) << where;
            } else {
                EXPECT_LE(l->Position, kept - 30) << where;
                kept = l->Position;
            }
        }
        if (!labels.empty()) {
            EXPECT_FALSE(labels.back().Text.empty()) << where;
        }
    }
}

TEST(FrequencyLabels, ReadoutFormatByRate) {
    EXPECT_EQ(FrequencyReadoutFormat(48000), 4);
    EXPECT_EQ(FrequencyReadoutFormat(192000), 4);
    EXPECT_EQ(FrequencyReadoutFormat(192001), 1);
    EXPECT_EQ(FrequencyReadoutFormat(384000), 1);
}

}  // namespace
