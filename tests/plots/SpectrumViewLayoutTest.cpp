// The spectrum view's placements as pure rules: the printed page's plot rectangle and panes,
// and the Plot Top field of the log-magnitude scale while the view is being made.
#include <gtest/gtest.h>

#include "analysis/ScalingSettings.h"
#include "plots/SpectrumViewLayout.h"

namespace {

using platform::ScreenRect;

TEST(SpectrumViewLayout, ThePrintedPlotTruncatesEachMarginProductFirst) {
    struct Case {
        int px, py, horzRes, vertRes;
        float left, right, top, bottom;
        ScreenRect plot;
    };
    const Case cases[] = {
        // 600 dpi, one inch each side: 600 + 450, 600 + 720, 600 + 900, 600 + 300.
        {600, 600, 4800, 6600, 1.0f, 1.0f, 1.0f, 1.0f, {1050, 1320, 4800 - 1500, 6600 - 900}},
        // 300 × 200 dpi, 0.33 inch: 99 + 225, 66 + 240, 99 + 450, 66 + 100.
        {300, 200, 2400, 2000, 0.33f, 0.33f, 0.33f, 0.33f, {324, 306, 2400 - 549, 2000 - 166}},
        // 75 dpi: 0.75 × 75 = 56.25 and 1.2 × 75 = 90 are cut to whole pixels.
        {75, 75, 600, 800, 0.0f, 0.0f, 0.0f, 0.0f, {56, 90, 600 - 112, 800 - 37}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.px);
        const SpectrumPaneGeometry one =
            LayoutSpectrumPrintPage(c.px, c.py, c.horzRes, c.vertRes, c.left, c.right, c.top, c.bottom, 1);
        EXPECT_EQ(one.PlotArea, c.plot);
        EXPECT_EQ(one.UpperPane, c.plot);
        EXPECT_TRUE(one.Printing);
        const SpectrumPaneGeometry two =
            LayoutSpectrumPrintPage(c.px, c.py, c.horzRes, c.vertRes, c.left, c.right, c.top, c.bottom, 2);
        const int top = c.plot.top, bottom = c.plot.bottom;
        EXPECT_EQ(two.UpperPane.bottom, bottom - (bottom - top) / 2 - c.py / 10);
        EXPECT_EQ(two.LowerPane.top, bottom - (two.UpperPane.bottom - top));
        EXPECT_EQ(two.LowerPane.bottom, bottom);
        EXPECT_EQ(two.UpperPane.Height(), two.LowerPane.Height());
    }
}

TEST(SpectrumViewLayout, LogMagnitudePlotTopHasThreeDecimalsWhileTheViewIsMade) {
    EXPECT_EQ(AmplitudeFields(kAmpScaleLogMagnitude, 1.23456f, 0.001f, true).topText, "1.235");
    EXPECT_EQ(AmplitudeFields(kAmpScaleLogMagnitude, 1.23456f, 0.001f, false).topText, "1.2346");
    // The other scales write the same either way; an unknown scale reads as linear.
    for (bool creating : {true, false}) {
        EXPECT_EQ(AmplitudeFields(kAmpScaleDb, -3.456f, 80.0f, creating).topText, "-3.46");
        EXPECT_EQ(AmplitudeFields(kAmpScaleLinear, 0.5f, 80.0f, creating).topText, "0.500");
        EXPECT_EQ(AmplitudeFields(7, 0.5f, 80.0f, creating).rangeText, "N/A");
    }
    EXPECT_FALSE(AmplitudeFields(kAmpScaleLinear, 0.5f, 80.0f, false).rangeSpin.has_value());
    // The refresh's rewrite of a field that no longer reads PlotTop.
    EXPECT_EQ(RefreshedPlotTopText(kAmpScaleDb, 1.5f), "1.50");
    EXPECT_EQ(RefreshedPlotTopText(kAmpScaleLogMagnitude, 1.5f), "1.500");
    EXPECT_EQ(RefreshedPlotTopText(kAmpScaleLinear, 1.5f), "1.500");
}

}  // namespace
