// The scales of the THD-versus-frequency panes: the tables, the pixel lookup at and beyond their
// ends, and the axis labels with their steps, formats, fallback and thinning.
#include "utilities/ThdFreqScales.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "support/GuardedChild.h"

namespace {

std::string Trimmed(std::string s) {
    s.erase(0, s.find_first_not_of(' '));
    return s;
}

std::vector<std::string> Texts(const std::vector<ThdFreqLabel>& labels) {
    std::vector<std::string> texts;
    for (const ThdFreqLabel& l : labels) texts.push_back(Trimmed(l.Text));
    return texts;
}

// Labelled ticks stand at least `spacing` apart, and each tick without a label lies closer than
// that to a labelled one after it.
void ExpectThinned(const std::vector<ThdFreqLabel>& labels, int spacing) {
    int last = -100000;
    for (auto it = labels.rbegin(); it != labels.rend(); ++it) {
        if (it->Text.empty()) {
            EXPECT_LT(std::abs(it->Offset - last), spacing) << it->Offset;
        } else {
            if (last != -100000) {
                EXPECT_GE(std::abs(it->Offset - last), spacing) << it->Text;
            }
            last = it->Offset;
        }
    }
}

ThdFreqSettings Axes(float start, float stop, short freqScale, float bottom, float top, short ampScale) {
    ThdFreqSettings s = ThdFreqSettings::Defaults();
    s.StartFreq = start;
    s.StopFreq = stop;
    s.FreqScaleType = freqScale;
    s.PlotBottom = bottom;
    s.PlotTop = top;
    s.AmpScaleType = ampScale;
    return s;
}

TEST(ThdFreqScalesTest, TablesAndPixelLookup) {
    const ThdFreqSettings log = Axes(20, 20000, 1, 0.001f, 10, 1);
    const std::vector<float> f = ThdFreqFrequencyTable(log, 300);
    ASSERT_EQ(f.size(), 300u);
    EXPECT_FLOAT_EQ(f[0], 20.0f);
    EXPECT_NEAR(f[100], 200.0f, 0.01f);
    EXPECT_LT(f[299], 20000.0f);
    const std::vector<float> lin = ThdFreqFrequencyTable(Axes(0, 1000, 0, 0, 1, 0), 100);
    EXPECT_FLOAT_EQ(lin[37], 370.0f);
    EXPECT_EQ(ThdFreqFrequencyTable(Axes(20, 20000, 5, 0, 1, 0), 3), std::vector<float>(3, 0.0f));

    const std::vector<float> v = ThdFreqValueTable(log, 400);
    EXPECT_FLOAT_EQ(v.front(), 0.001f);
    EXPECT_FLOAT_EQ(v.back(), 10.0f);
    EXPECT_NEAR(v[100], 0.01f, 1e-6f);

    struct Row {
        float value;
        int pixel;
    };
    const std::vector<float> table = {1, 2, 4, 8};
    for (const Row& r : {Row{0.5f, 0}, Row{1, 0}, Row{3, 1}, Row{4, 1}, Row{7.9f, 2}, Row{8, 2}, Row{9, 3},
                         Row{std::nanf(""), kThdFreqNoPixel}})
        EXPECT_EQ(ThdFreqPixelOf(table, r.value), r.pixel) << r.value;
    EXPECT_EQ(ThdFreqPixelOf({}, 1.0f), kThdFreqNoPixel);
}

TEST(ThdFreqScalesTest, LogarithmicLabelsStepThroughTheDecadesAndThin) {
    const ThdFreqSettings s = Axes(20, 20000, 1, 0.001f, 10, 1);
    // Wide enough that no label gives way.
    const std::vector<ThdFreqLabel> wide = ThdFreqFrequencyLabels(s, ThdFreqFrequencyTable(s, 3000));
    const std::vector<std::string> frequencies = {
        "20",  "30",  "40",  "50",   "60",   "70",   "80",   "90",   "100",  "200",  "300",  "400",  "500",   "600",
        "700", "800", "900", "1.0k", "2.0k", "3.0k", "4.0k", "5.0k", "6.0k", "7.0k", "8.0k", "9.0k", "10.0k", "20.0k"};
    EXPECT_EQ(Texts(wide), frequencies);
    const std::vector<ThdFreqLabel> narrow = ThdFreqFrequencyLabels(s, ThdFreqFrequencyTable(s, 600));
    ASSERT_EQ(narrow.size(), frequencies.size());
    EXPECT_EQ(narrow.back().Text, "20.0k");
    EXPECT_EQ(narrow.back().Offset, 599);
    EXPECT_TRUE(narrow[25].Text.empty());  // 9.0k is 9 pixels from 10.0k
    ExpectThinned(narrow, kThdFreqLabelSpacingX);

    const std::vector<ThdFreqLabel> tall = ThdFreqValueLabels(s, ThdFreqValueTable(s, 2000));
    std::vector<std::string> values;
    for (const char* decade : {"0.00%d", "0.0%d", "0.%d", "%d"})
        for (int d = 1; d <= 9; ++d) {
            char text[16];
            std::snprintf(text, sizeof text, decade, d);
            values.push_back(text);
        }
    values.push_back("10");
    EXPECT_EQ(Texts(tall), values);
    EXPECT_EQ(tall.front().Offset, 0);
    EXPECT_EQ(tall.back().Offset, 1998);  // the top lies between the last two rows
    const std::vector<ThdFreqLabel> short_ = ThdFreqValueLabels(s, ThdFreqValueTable(s, 240));
    ASSERT_EQ(short_.size(), values.size());
    EXPECT_EQ(Trimmed(short_.back().Text), "10");
    EXPECT_TRUE(short_[35].Text.empty());  // 9 stands 2 pixels below 10
    ExpectThinned(short_, kThdFreqLabelSpacingY);
}

// A span far up the axis, as a damaged result file or configuration gives it: the labels come
// at once, each on a column of the table, instead of after years of steps from 0 (or never, once
// a step no longer moves the value).
TEST(ThdFreqScalesTest, ASpanFarUpTheAxisIsLabelledAtOnce) {
    for (const auto& [start, stop] : {std::pair{1e12f, 1e13f}, std::pair{1e20f, 1e23f}, std::pair{20.0f, 3e38f}}) {
        for (const short scale : {short(0), short(1)}) {
            SCOPED_TRACE(std::to_string(start) + " … " + std::to_string(stop) + (scale ? " log" : " linear"));
            const auto labelled = testing_support::RunGuardedChild([&] {
                const ThdFreqSettings s = Axes(start, stop, scale, 0.001f, 10.0f, 1);
                const std::vector<float> table = ThdFreqFrequencyTable(s, 1000);
                const std::vector<ThdFreqLabel> labels = ThdFreqFrequencyLabels(s, table);
                for (const ThdFreqLabel& l : labels)
                    if (l.Offset < 0 || l.Offset >= int(table.size())) return 1;
                return labels.size() < table.size() ? 0 : 2;
            });
            EXPECT_EQ(labelled.end, testing_support::GuardedChildResult::End::Exited);
            EXPECT_EQ(labelled.status, 0);
        }
    }
}

TEST(ThdFreqScalesTest, LinearStepsFormatsAndTheFallbackOfAFewLogLabels) {
    // A log axis over less than a decade has too few labels and takes the linear steps.
    const ThdFreqSettings narrow = Axes(1000, 1500, 1, 0, 1, 0);
    EXPECT_EQ(Texts(ThdFreqFrequencyLabels(narrow, ThdFreqFrequencyTable(narrow, 1000))),
              (std::vector<std::string>{"1.0k", "1.1k", "1.2k", "1.3k", "1.4k", "1.5k"}));
    const ThdFreqSettings fine = Axes(10, 60, 0, 0, 1, 0);
    EXPECT_EQ(Texts(ThdFreqFrequencyLabels(fine, ThdFreqFrequencyTable(fine, 1000))),
              (std::vector<std::string>{"10.00", "20.00", "30.00", "40.00", "50.00", "60.00"}));
    const ThdFreqSettings finer = Axes(1, 5, 0, 0, 1, 0);
    EXPECT_EQ(Texts(ThdFreqFrequencyLabels(finer, ThdFreqFrequencyTable(finer, 1000))),
              (std::vector<std::string>{"1.000", "2.000", "3.000", "4.000", "5.000"}));
    const ThdFreqSettings fromZero = Axes(0, 20000, 0, 0, 1, 0);
    EXPECT_EQ(Texts(ThdFreqFrequencyLabels(fromZero, ThdFreqFrequencyTable(fromZero, 1000))),
              (std::vector<std::string>{"0.0", "5.0k", "10.0k", "15.0k", "20.0k"}));

    EXPECT_EQ(
        Texts(ThdFreqValueLabels(fine, ThdFreqValueTable(fine, 1000))),
        (std::vector<std::string>{"0.00000", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1"}));
    const ThdFreqSettings percent = Axes(20, 20000, 0, 0.5f, 10, 0);  // step 1; the top closes the list
    EXPECT_EQ(Texts(ThdFreqValueLabels(percent, ThdFreqValueTable(percent, 1000))),
              (std::vector<std::string>{"0.5", "2", "2", "4", "4", "6", "6", "8", "8", "10", "10"}));
    EXPECT_TRUE(
        ThdFreqValueLabels(Axes(20, 20000, 0, 5, 5, 0), ThdFreqValueTable(Axes(20, 20000, 0, 5, 5, 0), 100)).empty());
}

}  // namespace
