// The time-series strip's rules: its field texts, the Plot Top spin step and the places of its
// fields and list.
#include <gtest/gtest.h>

#include "plots/SeriesControlStrip.h"

// The first argument is the scale: 1, for dB, gives a single decimal. Linear tops and centers lose
// decimals as they grow, from six at 10 to two at 150.
TEST(SeriesControlStrip, FieldTexts) {
    EXPECT_EQ(SeriesPlotTopText(0, 10.0f), "10.000000");
    EXPECT_EQ(SeriesPlotTopText(0, 150.0f), "150.00");
    EXPECT_EQ(SeriesPlotTopText(1, -20.0f), "-20.0");
    EXPECT_EQ(SeriesPlotRangeText(120.0f), "120.000");
    EXPECT_EQ(SeriesPlotCenterText(-0.5f), "-0.500000");
    EXPECT_EQ(SeriesPlotCenterText(250.0f), "250.00");
}

TEST(SeriesControlStrip, PlotTopStepFollowsTheValue) {
    // The step goes by the value's size without its sign, so -0.5 and 0.5 both move by 0.1. At 11
    // it is still 1, as at 5, while 50 moves by 10.
    struct Case {
        float value, step;
        int decimals;
    } cases[] = {
        {0.00005f, 0.00001f, 8}, {0.001f, 0.0001f, 7}, {0.005f, 0.001f, 5}, {0.05f, 0.01f, 5}, {0.5f, 0.1f, 3},
        {-0.5f, 0.1f, 3},        {5.0f, 1.0f, 3},      {11.0f, 1.0f, 3},    {50.0f, 10.0f, 2}, {500.0f, 100.0f, 1},
        {5000.0f, 1000.0f, 0},   {2e7f, 1e9f, 0},      {2e10f, 1e8f, 0},
    };
    for (const Case& c : cases) {
        const SeriesSpinStep s = SeriesPlotTopStep(c.value);
        EXPECT_FLOAT_EQ(s.Step, c.step) << c.value;
        EXPECT_EQ(s.Decimals, c.decimals) << c.value;
    }
}

TEST(SeriesControlStrip, PlacesInTheStrip) {
    EXPECT_EQ(SeriesStripPlace(kSeriesPlotTopEdit, 30), (platform::ScreenRect{365, 5, 441, 25}));
    EXPECT_EQ(SeriesStripPlace(kSeriesPlotTopSpin, 30), (platform::ScreenRect{443, 5, 455, 25}));
    // Range and Center use the same spot, so moving one field means moving the other.
    EXPECT_EQ(SeriesStripPlace(kSeriesPlotRangeEdit, 30), SeriesStripPlace(kSeriesPlotCenterEdit, 30));
    EXPECT_EQ(SeriesStripPlace(kSeriesPlotCenterSpin, 30), (platform::ScreenRect{609, 5, 621, 25}));
    EXPECT_EQ(SeriesStripPlace(kSeriesChannelList, 30).left, 641);
}
