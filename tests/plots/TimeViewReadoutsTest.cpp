// The spectrogram's and 3-D surface's readouts as plain values: marked bands to history records,
// bands mirrored between panes, pixels to colour indices, surface points to rows and columns,
// and the texts of the indicator, the cursor copy and the annotations.
#include "plots/TimeViewReadouts.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using platform::PixelRect;

TEST(TimeViewReadouts, AMarkedBandGivesTheRecordsOfItsEdgesForEachDirectionAndScrollType) {
    struct Case {
        int direction, scrollType;
        PixelRect pane, marked;
        int start, end;
    };
    const PixelRect alongX{84, 50, 584, 350}, alongY{84, 50, 584, 350};
    const Case cases[] = {
        // Newest at the right: the left edge is the older one.
        {0, 0, alongX, {384, 50, 484, 350}, 199, 99},
        {0, 1, alongX, {384, 50, 484, 350}, 99, 199},
        // Newest at the left.
        {1, 0, alongX, {384, 50, 484, 350}, 400, 300},
        {1, 1, alongX, {384, 50, 484, 350}, 300, 400},
        // Newest at the bottom, then at the top.
        {2, 0, alongY, {84, 100, 584, 200}, 249, 149},
        {2, 1, alongY, {84, 100, 584, 200}, 149, 249},
        {3, 0, alongY, {84, 100, 584, 200}, 150, 50},
        {3, 1, alongY, {84, 100, 584, 200}, 50, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << " scroll " << c.scrollType);
        const HistorySpan span = SpectrogramSelectionIndices(c.direction, c.scrollType, c.pane, c.marked);
        EXPECT_EQ(span.start, c.start);
        EXPECT_EQ(span.end, c.end);
    }
}

TEST(TimeViewReadouts, SurfaceSelectionRowsCountUpFromThePaneBottomWithinTheHistory) {
    const HistorySpan rows = SurfaceSelectionRows(350, PixelRect{84, 200, 584, 300}, 300);
    EXPECT_EQ(rows.start, 149);  // the top edge: the older row
    EXPECT_EQ(rows.end, 49);
    const HistorySpan clamped = SurfaceSelectionRows(350, PixelRect{84, 10, 584, 360}, 300);
    EXPECT_EQ(clamped.start, 299);
    EXPECT_EQ(clamped.end, 0);
    EXPECT_EQ(SurfaceSelectionRows(350, PixelRect{84, 200, 584, 300}, 0).start, 0);
}

TEST(TimeViewReadouts, ABandInTwoPanesIsCutAlongXAndMirroredAlongY) {
    const PixelRect upper{84, 50, 584, 190}, lower{84, 210, 584, 350};
    const SelectionBands one = SplitSelection({100, 60, 200, 300}, 1, true, upper, lower);
    EXPECT_EQ(one.first, (PixelRect{100, 60, 200, 300}));
    EXPECT_TRUE(one.second.IsEmpty());

    const SelectionBands alongX = SplitSelection({100, 50, 200, 350}, 2, true, upper, lower);
    EXPECT_EQ(alongX.first, (PixelRect{100, 50, 200, 190}));
    EXPECT_EQ(alongX.second, (PixelRect{100, 210, 200, 350}));

    const SelectionBands fromUpper = SplitSelection({84, 80, 584, 120}, 2, false, upper, lower);
    EXPECT_EQ(fromUpper.first, (PixelRect{84, 80, 584, 120}));
    EXPECT_EQ(fromUpper.second, (PixelRect{84, 240, 584, 280}));
    const SelectionBands fromLower = SplitSelection({84, 240, 584, 280}, 2, false, upper, lower);
    EXPECT_EQ(fromLower.first, (PixelRect{84, 80, 584, 120}));
    EXPECT_EQ(fromLower.second, (PixelRect{84, 240, 584, 280}));
}

TEST(TimeViewReadouts, APixelReadsTheFirstEqualColourAndUnknownColoursReadTheLowest) {
    const std::vector<uint32_t> colours = {0x000000, 0x0000FF, 0x00FF00, 0x0000FF};
    EXPECT_EQ(ColorIndexOf(colours, 0x00FF00), 2);
    EXPECT_EQ(ColorIndexOf(colours, 0x0000FF), 1);
    EXPECT_EQ(ColorIndexOf(colours, 0xFF0000FF), 1);  // the alpha byte of a picture's pixel
    EXPECT_EQ(ColorIndexOf(colours, 0x123456), 0);
}

TEST(TimeViewReadouts, ASurfacePointFindsItsRowAndColumnBelowItsHeight) {
    const PixelRect pane{84, 50, 584, 350};
    // A point on the newest row's base line: column from the pane's left, row 0.
    EXPECT_EQ(SurfaceColumnAt(184, 349, pane, 0, 3), 100);
    EXPECT_EQ(SurfaceRowAt(349, pane, 0, 300), 0);
    // The top of a 30-pixel peak of the row 60 pixels up (20 spectra old): that row, and the
    // column it was drawn at before the picture drifted 20 pixels right.
    EXPECT_EQ(SurfaceRowAt(350 - 1 - 60 - 30, pane, 30, 300), 60);
    EXPECT_EQ(SurfaceColumnAt(184 + 20, 350 - 1 - 60 - 30, pane, 30, 3), 100);
    // Rows beyond the history are its oldest one.
    EXPECT_EQ(SurfaceRowAt(51, pane, 0, 100), 99);
    EXPECT_EQ(SurfaceRowAt(51, pane, 0, 0), 0);
}

TEST(TimeViewReadouts, ASurfacePointOnTheBackgroundReadsTheNearestColourWithinFourRows) {
    constexpr uint32_t kBack = 0x000000, kAbove = 0x0000FF, kBelow = 0x00FF00;
    std::map<std::pair<int, int>, uint32_t> pixels;
    std::vector<std::pair<int, int>> read;
    const auto pixel = [&](int x, int y) {
        read.push_back({x, y});
        const auto it = pixels.find({x, y});
        return it == pixels.end() ? kBack : it->second;
    };
    pixels[{5, 12}] = kBelow;  // two rows below
    pixels[{5, 7}] = kAbove;   // three rows above
    EXPECT_EQ(SurfacePointColour(5, 10, 20, kBack, pixel), kBelow);
    pixels[{5, 8}] = kAbove;  // now two above: above wins over below at the same distance
    EXPECT_EQ(SurfacePointColour(5, 10, 20, kBack, pixel), kAbove);
    pixels[{5, 10}] = kBelow;  // a coloured pixel reads itself
    EXPECT_EQ(SurfacePointColour(5, 10, 20, kBack, pixel), kBelow);
    pixels.clear();
    EXPECT_EQ(SurfacePointColour(5, 10, 20, kBack, pixel), kBack);  // nothing near: the background

    // In the picture's top and bottom rows no row outside it is read.
    for (const int y : {0, 1, 18, 19}) {
        read.clear();
        SurfacePointColour(5, y, 20, kBack, pixel);
        for (const auto& p : read) {
            EXPECT_GE(p.second, 0);
            EXPECT_LT(p.second, 20);
        }
    }
}

TEST(TimeViewReadouts, TextsOfTheIndicatorCursorCopyAndAnnotation) {
    EXPECT_EQ(IndicatorText(200, 50, 350, -30.0, true), "-30.000");
    EXPECT_EQ(IndicatorText(200, 50, 350, 0.25, false), "0.25000");
    EXPECT_EQ(IndicatorText(50, 50, 350, 5.0, true), "Over");
    EXPECT_EQ(IndicatorText(51, 50, 350, 5.0, true), "Over");
    EXPECT_EQ(IndicatorText(52, 50, 350, 5.0, true), "5.000");
    EXPECT_EQ(IndicatorText(350, 50, 350, -70.0, true), "Under");
    EXPECT_EQ(IndicatorText(349, 50, 350, -70.0, true), "-70.000");

    EXPECT_EQ(TimeViewCursorText(true, 1.5, 1000.0, -20.0), "Time=\t1.5000\r\nFreq=\t1000.0000\r\nAmp=\t-20.0000\r\n");
    EXPECT_EQ(TimeViewCursorText(false, 1000.0, 1.5, std::nullopt), "Freq=\t1000.0000\r\nTime=\t1.5000\r\n");

    const AnnotationTexts a = FormatAnnotation(2, 1.5, 1000.0, -20.0, true);
    EXPECT_EQ(a.number, "#2");
    EXPECT_EQ(a.time, "  1.50 sec");
    EXPECT_EQ(a.frequency, "1000.00 Hz");
    EXPECT_EQ(a.level, "-20.00 dB");
    EXPECT_EQ(FormatAnnotation(1, 0.0, 50.0, 0.5, false).level, "  0.50 %");
}

}  // namespace
