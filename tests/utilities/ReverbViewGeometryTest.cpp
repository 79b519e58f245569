// Where the reverberation-time window draws: its list entries, axis labels and divisions, the
// bars, the decay trace and the surface rows, in pixels of a known plot rectangle.
#include "utilities/ReverbViewGeometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utilities/ReverbColourRamp.h"

namespace {

using reverb_view::Rect;

constexpr Rect kPlot{60, 58, 660, 458};  // 600 × 400

TEST(ReverbViewGeometry, TheDecayTimeListOffersEveryTenthBelowTheMaximumPlusOneSecond) {
    const std::vector<reverb_view::ListEntry> entries = reverb_view::DecayTimeSpanEntries(10.0f);
    ASSERT_EQ(entries.size(), 109u);
    EXPECT_EQ(entries.front().text, "0.1 seconds");
    EXPECT_EQ(entries.front().value, 1);
    EXPECT_EQ(entries[9].text, "1.0 seconds");
    EXPECT_EQ(entries.back().text, "10.9 seconds");
    EXPECT_EQ(entries.back().value, 109);
    EXPECT_EQ(reverb_view::DecayTimeSpanEntries(2.0f).size(), 29u);
    EXPECT_EQ(reverb_view::DecayTimeSpanValue(2.5f), 25);
    EXPECT_EQ(reverb_view::DecayTimeSpanValue(0.1f), 1);
}

TEST(ReverbViewGeometry, TimeAxesAndBandLabels) {
    struct Row {
        float displayed;
        int divisions;
        std::vector<std::string> labels;
    };
    for (const Row& r : {Row{2.5f, 4, {"   0.0", "   0.6", "   1.2", "   1.9", "   2.5"}},
                         Row{2.0f, 4, {"  0.00", "  0.50", "  1.00", "  1.50", "  2.00"}},
                         Row{0.5f,
                             10,
                             {"  0.00", "  0.05", "  0.10", "  0.15", "  0.20", "  0.25", "  0.30", "  0.35", "  0.40",
                              "  0.45", "  0.50"}},
                         Row{1.0f, 4, {"  0.00", "  0.25", "  0.50", "  0.75", "  1.00"}}}) {
        SCOPED_TRACE(r.displayed);
        const int divisions = reverb_view::TimeDivisions(r.displayed);
        ASSERT_EQ(divisions, r.divisions);
        for (int k = 0; k <= divisions; ++k)
            EXPECT_EQ(reverb_view::TimeLabel(double(k) * r.displayed / divisions, r.displayed), r.labels[size_t(k)]);
    }
    EXPECT_EQ(reverb_view::FrequencyLabel(1000.0f), "   1.0k");
    EXPECT_EQ(reverb_view::FrequencyLabel(12500.0f), "  12.5k");
    EXPECT_EQ(reverb_view::FrequencyLabel(999.0f), "999");
    EXPECT_EQ(reverb_view::FrequencyLabel(800.0f), "800");
    EXPECT_EQ(reverb_view::StartOffsetText(250), "Start Offset = 250 msec");
    ReverbSlice first;
    ClearReverbSlice(first);
    first.Frequency[0] = 31.5f;
    first.Frequency[1] = 1000.0f;
    first.Frequency[2] = -999.0f;
    EXPECT_EQ(reverb_view::BandNames(first, 3), (std::vector<std::string>{"31 Hz", "1000 Hz", "Wideband"}));
    EXPECT_EQ(reverb_view::ReverbTimeKinds().back(), "RT-60");
}

TEST(ReverbViewGeometry, GridRowsAndColumnsStayOnThePlot) {
    EXPECT_EQ(reverb_view::GridRowY(kPlot, 0, 4), 458);
    EXPECT_EQ(reverb_view::GridRowY(kPlot, 1, 4), 358);
    EXPECT_EQ(reverb_view::GridRowY(kPlot, 4, 4), 58);
    EXPECT_EQ(reverb_view::GridRowY(kPlot, 5, 4), 58);
    EXPECT_EQ(reverb_view::GridColumnX(kPlot, 3, 10), 240);
    EXPECT_EQ(reverb_view::GridColumnX(kPlot, 10, 10), 660);
}

TEST(ReverbViewGeometry, ABarIsAsHighAsItsTimeOnTheAxisAndNeverReachesTheTop) {
    // 31 bands of 600 pixels: 19 pixels each.
    EXPECT_EQ(reverb_view::BarWidth(kPlot, 31), 19);
    EXPECT_EQ(reverb_view::BarRect(kPlot, 0, 31, 1.25f, 2.5f), (Rect{62, 258, 79, 458}));
    EXPECT_EQ(reverb_view::BarRect(kPlot, 30, 31, 9.0f, 2.5f), (Rect{632, 59, 649, 458}));
    EXPECT_TRUE(reverb_view::BarRect(kPlot, 3, 31, 0.0f, 2.5f).IsEmpty());
    // One band takes the whole width, up to one pixel short of the right edge.
    EXPECT_EQ(reverb_view::BarRect(kPlot, 0, 1, 1.0f, 2.0f), (Rect{62, 258, 659, 458}));
    EXPECT_EQ(reverb_view::BandAtColumn(kPlot, 60 + 19 * 5 + 3, 31), 5);
    EXPECT_EQ(reverb_view::BandAtColumn(kPlot, 10, 31), 0);
    EXPECT_EQ(reverb_view::BandAtColumn(kPlot, 2000, 31), 30);
}

TEST(ReverbViewGeometry, TheDecayTraceStepsThroughTheSlicesItsColumnsShow) {
    std::vector<ReverbSlice> slices(100);
    for (int j = 0; j < 100; ++j) {
        ClearReverbSlice(slices[j]);
        slices[j].SmoothedLevel[0] = -float(j);  // 1 dB a slice
        slices[j].Time = 0.01f * j;
    }
    // 1 s over 600 columns at 10 ms slices: 6 columns a slice; 80 dB over 400 rows: 5 a dB.
    const std::vector<reverb_view::Point> trace =
        reverb_view::DecayTrace(kPlot, slices.data(), 100, 0, 1.0f, 0.01f, 0, 20.0f, 80.0f);
    ASSERT_EQ(trace.size(), 600u);
    EXPECT_EQ(trace[0].x, 60);
    EXPECT_EQ(trace[0].y, 458 - 300);   // 0 dB is 60 dB above the axis bottom of −60
    EXPECT_EQ(trace[60].y, 458 - 250);  // slice 10: −10 dB
    // Levels off the plot stay one row inside it.
    EXPECT_EQ(reverb_view::DecayTrace(kPlot, slices.data(), 100, 0, 1.0f, 0.01f, 90, 20.0f, 80.0f)[0].y, 457);
    // From a decay start slice the trace ends with the slices.
    EXPECT_EQ(reverb_view::DecayTrace(kPlot, slices.data(), 100, 0, 1.0f, 0.01f, 50, 20.0f, 80.0f).size(), 300u);
    EXPECT_TRUE(reverb_view::DecayTrace(kPlot, slices.data(), 100, 0, 1.0f, 0.0f, 0, 20.0f, 80.0f).empty());
}

TEST(ReverbViewGeometry, SurfaceRowsRunFromTheBackToTheFront) {
    const reverb_view::SurfaceGeometry g = reverb_view::Surface(kPlot, 5, 1.0f, 0.01f);
    EXPECT_EQ(g.halfHeight, 200);
    EXPECT_EQ(g.rows, 100);
    EXPECT_EQ(g.spacing, (600 - 100 - 48) / 4);
    EXPECT_NEAR(g.slicesPerRow, 1.0, 1e-6);
    EXPECT_EQ(reverb_view::SurfaceRowOrigin(kPlot, g, 0).x, 160);
    EXPECT_EQ(reverb_view::SurfaceRowOrigin(kPlot, g, 0).y, 258);
    EXPECT_EQ(reverb_view::SurfaceRowOrigin(kPlot, g, 99).y, 456);
    EXPECT_EQ(reverb_view::SurfaceRowSlice(g, 10, 3), 13);

    ReverbSlice slice;
    ClearReverbSlice(slice);
    for (int i = 0; i < 5; ++i) slice.SmoothedLevel[i] = -20.0f * i;
    const std::vector<reverb_view::Point> polygon = reverb_view::SurfaceRowPolygon(kPlot, g, 0, slice, 5, 20.0f, 80.0f);
    // The origin, bands 0 … 3 (the last of them at the right end), the right end, the origin.
    ASSERT_EQ(polygon.size(), 7u);
    EXPECT_EQ(polygon[1].y, 258 - 150);  // 0 dB: 60 of 80 dB above the baseline over 200 rows
    EXPECT_EQ(polygon[3].x, 160 + 2 * g.spacing);
    EXPECT_EQ(polygon[4].x, 160 + 4 * g.spacing);
    EXPECT_EQ(polygon[4].y, 258);  // −60 dB: on the baseline
    EXPECT_EQ(polygon[5].x, 160 + 4 * g.spacing);
    // The wideband alone has no spacing of its own to divide by.
    const reverb_view::SurfaceGeometry one = reverb_view::Surface(kPlot, 1, 1.0f, 0.01f);
    EXPECT_EQ(one.spacing, 600 - 100 - 48);
    EXPECT_EQ(reverb_view::SurfaceRowPolygon(kPlot, one, 0, slice, 1, 20.0f, 80.0f).size(), 3u);
}

TEST(ReverbViewGeometry, TheColourRampRunsFromBlackThroughBlueCyanGreenAndYellowToRed) {
    EXPECT_EQ(ReverbRampColour(0), 0x000000u);
    EXPECT_EQ(ReverbRampColour(39), uint32_t(int(1.28 * 195)) << 16);
    EXPECT_EQ(ReverbRampColour(40), 0xFF0000u);  // blue: 0x00BBGGRR
    EXPECT_EQ(ReverbRampColour(80), 0xFFFF00u);  // cyan
    EXPECT_EQ(ReverbRampColour(119), 0x00FF00u | uint32_t(int(255 - 1.28 * 195)) << 16);
    EXPECT_EQ(ReverbRampColour(120), 0x00FF00u);  // green
    EXPECT_EQ(ReverbRampColour(160), 0x00FFFFu);  // yellow
    EXPECT_EQ(ReverbRampColour(199), 0x0000FFu | uint32_t(int(255 - 1.28 * 195)) << 8);
    EXPECT_EQ(ReverbRampColour(200), 0u);
}

}  // namespace
