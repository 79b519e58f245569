// The plot base's mouse cursors: lines and readout boxes in every mode, drawn by inverting
// pixels and saving the pixels under the boxes, so that a drag leaves the picture as it was;
// the zoom box; and the readout texts.
#include <gtest/gtest.h>
#include <QTest>
#include <string>
#include <vector>

#include "platform/ui/ResourceBitmaps.h"
#include "plots/TestPlotView.h"

namespace {

using platform::PixelRect;
using plot_test::TestPlotView;

// Drives a test view with simulated mouse events and checks the cursors by comparing pictures of
// the window taken before, during and after a drag. The helpers send press, move and release to
// the view's window, and a row scan turns cursor lines into lists of columns. A press picks the
// mode from Ctrl, Shift and the zoom flag, moves redraw the cursor, and the release must bring
// back the first picture. The test view also records the harmonics and sidebands it is asked for
// and the readout values, so the tests can check numbers as well as pixels. The last test formats
// values without a window.
class PlotBaseCursorTest : public plot_test::PlotViewTest {
protected:
    // Pixels of row y (columns lo .. hi − 1) that differ between the pictures.
    static std::vector<int> ChangedColumns(const QImage& a, const QImage& b, int y, int lo, int hi) {
        // Columns come out in ascending order, so a test can compare the result directly with a
        // list built from left to right. An unchanged row gives an empty list.
        std::vector<int> columns;
        for (int x = lo; x < hi; ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) columns.push_back(x);
        return columns;
    }
    static void Press(TPlotBase& view, QPoint p, Qt::KeyboardModifiers keys = {}) {
        QTest::mousePress(view.Window(), Qt::LeftButton, keys, p);
    }
    static void Move(TPlotBase& view, QPoint p) { QTest::mouseMove(view.Window(), p); }
    static void Release(TPlotBase& view, QPoint p, Qt::KeyboardModifiers keys = {}) {
        QTest::mouseRelease(view.Window(), Qt::LeftButton, keys, p);
    }
};

// Each case presses at (150, 150), makes its moves and releases. Where the release point differs
// from the last move, the view has to remove the cursor from where it was last drawn, not from
// where the button came up.
TEST_F(PlotBaseCursorTest, EveryModeLeavesThePictureAsItWasAfterTheRelease) {
    struct Case {
        const char* name;
        Qt::KeyboardModifiers keys;
        bool zoom;
        // −1 in the cases that do not snap.
        int snapRow;
        std::vector<QPoint> moves;
        QPoint release;
    };
    // The corner case keeps the cursor a few pixels from the pane's top left, where the box above
    // the pane and the box to its left meet, so the pixels saved for one can belong to the other.
    // Two cases drag beyond the pane or the window, and the last has no moves at all, so the
    // release must undo what the press alone drew.
    const std::vector<Case> cases = {
        {"plain", {}, false, -1, {{200, 180}, {262, 121}}, {262, 121}},
        {"delta", Qt::ControlModifier, false, -1, {{200, 180}, {262, 121}}, {262, 121}},
        {"harmonic", Qt::ShiftModifier, false, -1, {{170, 180}, {190, 121}}, {190, 121}},
        {"sideband", Qt::ControlModifier | Qt::ShiftModifier, false, -1, {{200, 180}, {262, 121}}, {262, 121}},
        {"zoom", {}, true, -1, {{200, 180}, {90, 121}}, {70, 121}},
        {"zoom along y", {}, true, -1, {{200, 180}, {90, 121}}, {70, 240}},
        {"snapped, released away", {}, false, 140, {{200, 180}, {262, 121}}, {300, 250}},
        {"harmonic snapped, released away", Qt::ShiftModifier, false, 140, {{170, 180}}, {120, 90}},
        {"sideband released away", Qt::ControlModifier | Qt::ShiftModifier, false, -1, {{200, 180}}, {330, 90}},
        {"delta dragged out of the pane", Qt::ControlModifier, false, -1, {{-50, 500}, {700, 100}}, {600, -20}},
        {"corner, boxes overlapping", {}, false, -1, {{24, 53}, {22, 52}, {30, 56}}, {30, 56}},
        {"released at once", Qt::ShiftModifier, false, -1, {}, {150, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new view for each case, so that the snap row, selection axis and zoom mode of one case
        // cannot reach the next.
        TestPlotView view;
        view.harmonicCount = 1500;
        view.snapRow = c.snapRow;
        // The axis follows from the case's name: renaming "zoom along y" would silently turn it
        // into a second zoom along x.
        view.m_SelectionAxis = std::string(c.name) == "zoom along y" ? 1 : 0;
        Open(view, 500, 330);
        view.m_bZoomMode = c.zoom;
        const QImage before = Picture(view);
        Press(view, {150, 150}, c.keys);
        ASSERT_TRUE(view.IsTracking());
        for (const QPoint& p : c.moves) Move(view, p);
        const QImage during = Picture(view);
        // Guards the last comparison: had nothing been drawn, the picture would be unchanged after
        // the release too, and the case would prove nothing.
        EXPECT_GT(Differing(before, during), 100);
        Release(view, c.release, c.keys);
        EXPECT_FALSE(view.IsTracking());
        EXPECT_EQ(Differing(before, Picture(view)), 0);
        view.DestroyPlotWindow();
    }
}

// The pane under the press owns the cursor until the release. Positions outside it are clamped to
// its nearest pixel; as right and bottom are exclusive, the lowest row allowed is bottom − 1.
TEST_F(PlotBaseCursorTest, AHeldCursorStaysInItsPaneAndItsLinesInsideIt) {
    TestPlotView view;
    Open(view, 500, 381);
    const PixelRect upper = view.UpperPaneRect();
    const QImage before = Picture(view);
    Press(view, {150, 100});
    Move(view, {150, 300});  // over the lower pane: held in the upper one
    EXPECT_EQ(view.LastCursor(), QPoint(150, upper.bottom - 1));
    Move(view, {-40, 20});
    EXPECT_EQ(view.LastCursor(), QPoint(upper.left, upper.top));
    const QImage during = Picture(view);
    // The crosshair is inside the upper pane; the lower pane is untouched.
    const PixelRect lower = view.LowerPaneRect();
    EXPECT_EQ(Differing(before, during, &lower), 0);
    // The cursor is now held at the pane's top left pixel, so its level line is on the top row.
    // Fifty rows further down only the vertical line crosses, at the pane's first column.
    EXPECT_EQ(ChangedColumns(before, during, upper.top + 50, upper.left, upper.right), std::vector<int>{upper.left});
    // The release lies outside the 500 × 381 window and must still end the drag and restore the
    // picture.
    Release(view, {600, 400});
    EXPECT_EQ(Differing(before, Picture(view)), 0);
}

// Harmonic k is expected at k times the cursor's distance from the pane's left edge. The row
// examined is 60 rows above the crosshair's level line, which would otherwise change every column.
TEST_F(PlotBaseCursorTest, HarmonicModeDrawsHarmonicsTwoToAThousandAtMost) {
    TestPlotView view;
    view.m_PaneCount = 1;
    Open(view, 500, 330);
    const PixelRect pane = view.PlotArea();
    const int row = pane.top + 40;
    struct Case {
        int count;
        int highest;  // 0: no harmonic lines
    };
    for (const Case& c : {Case{1500, 1000}, Case{7, 7}, Case{1, 0}, Case{0, 0}}) {
        view.harmonicCount = c.count;
        // The view is reused for all four counts, so the list must be emptied before each press.
        view.harmonicsAsked.clear();
        const QImage before = Picture(view);
        Press(view, {pane.left + 30, pane.top + 100}, Qt::ShiftModifier);
        std::vector<int> expected;
        for (int k = 2; k <= c.highest; ++k) expected.push_back(k);
        // The view is asked for every harmonic up to the limit, also for those that fall beyond
        // the pane and are not drawn.
        EXPECT_EQ(view.harmonicsAsked, expected) << c.count;
        // The crosshair's column and the harmonics that fall inside the pane.
        std::vector<int> columns = {pane.left + 30};
        // With the pane from column 20 to 479, harmonic 15 falls on 20 + 450 = 470 and is drawn,
        // while 16 would fall on 500 and is not. A count of 1500 thus asks for 999 harmonics and
        // shows 14.
        for (int k = 2; k <= c.highest && pane.left + 30 * k < pane.right; ++k) columns.push_back(pane.left + 30 * k);
        EXPECT_EQ(ChangedColumns(before, Picture(view), row, pane.left, pane.right), columns) << c.count;
        Release(view, {pane.left + 30, pane.top + 100}, Qt::ShiftModifier);
        EXPECT_EQ(Differing(before, Picture(view)), 0);
    }
}

TEST_F(PlotBaseCursorTest, SidebandModeDrawsTwelveLinesEachSideAndTheReferencesWithoutACrosshair) {
    TestPlotView view;
    view.m_PaneCount = 1;
    Open(view, 500, 330);
    const PixelRect pane = view.PlotArea();
    const QImage before = Picture(view);
    const QPoint anchor(pane.left + 200, pane.top + 100);
    Press(view, anchor, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view.sidebandsAsked, 24);
    std::vector<int> lines;
    // k = 0 is the line at the anchor itself, which makes 25 lines in all, 9 pixels apart.
    for (int k = -12; k <= 12; ++k) lines.push_back(anchor.x() + 9 * k);
    const int row = pane.top + 20;
    EXPECT_EQ(ChangedColumns(before, Picture(view), row, pane.left, pane.right), lines);

    // Moved off the lines: the lines stay at the anchor, the level line follows, and no
    // vertical line marks the cursor.
    const QPoint cursor(anchor.x() + 4, pane.top + 150);
    Move(view, cursor);
    const QImage during = Picture(view);
    EXPECT_EQ(ChangedColumns(before, during, row, pane.left, pane.right), lines);
    // The level line inverts the whole row, but where it crosses one of the 25 vertical lines the
    // pixel is inverted twice and looks unchanged.
    EXPECT_EQ(int(ChangedColumns(before, during, cursor.y(), pane.left, pane.right).size()), pane.Width() - 25);
    // The anchor's row shows only the vertical lines again, so the level line drawn by the press
    // has been taken away.
    EXPECT_EQ(ChangedColumns(before, during, anchor.y(), pane.left, pane.right), lines);
    // Readouts relative to the anchor.
    EXPECT_EQ(view.xReadouts, (std::vector<double>{0.0, 40.0}));
    // Four columns to the right are 40 units, and 50 rows down are −50, since values fall as rows
    // grow.
    EXPECT_EQ(view.yReadouts, (std::vector<double>{0.0, -50.0}));
    Release(view, cursor, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Differing(before, Picture(view)), 0);
}

TEST_F(PlotBaseCursorTest, DeltaReadoutsStartAtZeroAndFollowTheDifferences) {
    TestPlotView view;
    Open(view, 500, 330);
    Press(view, {150, 150}, Qt::ControlModifier);
    EXPECT_EQ(view.xReadouts, std::vector<double>{0.0});
    EXPECT_EQ(view.yReadouts, std::vector<double>{0.0});
    Move(view, {180, 140});
    Move(view, {120, 160});
    // Differences are taken from the press, not from the previous move: column 120 is 30 left of
    // 150, which gives −300, where counting from 180 would give −600.
    EXPECT_EQ(view.xReadouts, (std::vector<double>{0.0, 300.0, -300.0}));
    EXPECT_EQ(view.yReadouts, (std::vector<double>{0.0, 10.0, -10.0}));
    Release(view, {120, 160}, Qt::ControlModifier);

    // Without Ctrl the readouts show the values themselves.
    view.xReadouts.clear();
    view.yReadouts.clear();
    Press(view, {150, 150});
    Move(view, {180, 140});
    EXPECT_EQ(view.xReadouts, (std::vector<double>{1500.0, 1800.0}));
    // Rows 150 and 140 read 850 and 860: one unit a row, rising upwards.
    EXPECT_EQ(view.yReadouts, (std::vector<double>{850.0, 860.0}));
    Release(view, {180, 140});
}

// The left margin is widened to 80 so that the 60 pixel wide y box fits beside the pane.
TEST_F(PlotBaseCursorTest, ReadoutBoxesShowTheFormattedValuesAboveAndLeftOfThePane) {
    TestPlotView view;
    view.m_PaneCount = 1;
    view.m_LeftMargin = 80;
    view.m_XUnit = " Hz";
    Open(view, 500, 330);
    const PixelRect pane = view.PlotArea();
    const QImage before = Picture(view);
    Press(view, {200, 150});
    const QImage during = Picture(view);
    // The x box: 60 × 17 centred on the cursor column, ending a pixel above the pane; a black
    // frame round a white inside with the text.
    const PixelRect xBox{200 - 30, pane.top - 18, 230, pane.top - 1};
    const PixelRect yBox{pane.left - 61, 150 - 8, pane.left - 1, 150 - 8 + 17};
    for (const PixelRect& box : {xBox, yBox}) {
        EXPECT_EQ(At(during, box.left, box.top), 0u);
        EXPECT_EQ(At(during, box.right - 1, box.bottom - 1), 0u);
        // The inside corner at the bottom left, which the text is expected to leave white.
        EXPECT_EQ(At(during, box.left + 1, box.bottom - 2), 0xFFFFFFu);
        int ink = 0;
        for (int y = box.top + 1; y < box.bottom - 1; ++y)
            for (int x = box.left + 1; x < box.right - 1; ++x) ink += At(during, x, y) != 0xFFFFFFu;
        EXPECT_GT(ink, 20);
        // The pixel just left of the frame is not black, so the frame starts exactly at the
        // expected column.
        EXPECT_NE(At(during, box.left - 1, box.top), 0u);
    }
    std::string text;
    // The picture only proves that there is some ink in the box. The text is checked through the
    // formatter, with the view's own x format and unit and the value for column 200.
    view.FormatValue(text, 2000.0, view.ReadoutFormats().xFormat, view.ReadoutFormats().xUnit);
    EXPECT_EQ(text, "2000 Hz");
    Release(view, {200, 150});
    EXPECT_EQ(Differing(before, Picture(view)), 0);
}

// With no left margin, column 0 belongs to the pane, so the press does start a cursor there. Only
// the strip above the pane is compared, because no room is left for a box beside it.
TEST_F(PlotBaseCursorTest, APressAtColumnZeroDrawsNoReadoutBox) {
    TestPlotView view;
    view.m_PaneCount = 1;
    view.m_LeftMargin = 0;
    Open(view, 500, 330);
    const PixelRect pane = view.PlotArea();
    ASSERT_EQ(pane.left, 0);
    const QImage before = Picture(view);
    Press(view, {0, 150});
    const QImage pressed = Picture(view);
    const PixelRect above{0, 0, 500, pane.top};
    EXPECT_EQ(Differing(before, pressed, &above), 0);
    EXPECT_GT(Differing(before, pressed, &pane), 0);  // the crosshair is there
    Move(view, {40, 150});
    EXPECT_GT(Differing(before, Picture(view), &above), 0);
    // Going back to column 0 must also remove the box that the move to column 40 drew.
    Move(view, {0, 140});
    EXPECT_EQ(Differing(before, Picture(view), &above), 0);
    Release(view, {0, 140});
    EXPECT_EQ(Differing(before, Picture(view)), 0);
}

TEST_F(PlotBaseCursorTest, AZoomDragGivesANormalisedBandAndAPressOutsideThePanesDoesNothing) {
    TestPlotView view;
    Open(view, 500, 381);
    const PixelRect plot = view.PlotArea();
    view.m_bZoomMode = 1;
    Press(view, {300, 100});
    // The band starts one pixel wide and covers the full plot height, both panes and the gap
    // included, although the press was in the upper pane.
    EXPECT_EQ(view.MarkedRect(), (PixelRect{300, plot.top, 301, plot.bottom}));
    Move(view, {200, 110});
    Release(view, {120, 120});
    ASSERT_EQ(view.zooms.size(), 1u);
    // The drag ran leftwards, so the release column becomes the left edge and the press column the
    // exclusive right one. The release point counts, not the last move at 200.
    EXPECT_EQ(view.zooms[0], (PixelRect{120, plot.top, 300, plot.bottom}));
    EXPECT_FALSE(view.IsZoomMode());  // the base's zoom ends zoom mode

    // Along y the band spans the plot's width.
    view.m_SelectionAxis = 1;
    view.ClearSelection();
    // Has to be set again for each drag, as the zoom before it ended the mode.
    view.m_bZoomMode = 1;
    Press(view, {300, 150});
    EXPECT_EQ(view.MarkedRect(), (PixelRect{plot.left, 150, plot.right, 151}));
    Release(view, {100, 60});
    ASSERT_EQ(view.zooms.size(), 2u);
    EXPECT_EQ(view.zooms[1], (PixelRect{plot.left, 60, plot.right, 150}));

    // Outside the panes (the gap between them, a margin) nothing starts, and the release
    // zooms to nothing.
    for (const QPoint outside : {QPoint(200, 200), QPoint(5, 100), QPoint(200, 10)}) {
        view.ClearSelection();
        view.m_bZoomMode = 1;
        const QImage before = Picture(view);
        Press(view, outside);
        EXPECT_FALSE(view.IsTracking());
        EXPECT_EQ(view.MarkedRect(), PixelRect{});
        // Entering a pane with the button already down must not start a drag late.
        Move(view, {250, 100});
        Release(view, {260, 100});
        EXPECT_EQ(view.zooms.size(), 2u);
        EXPECT_TRUE(view.IsZoomMode());
        EXPECT_EQ(Differing(before, Picture(view)), 0);
    }
}

TEST_F(PlotBaseCursorTest, MovingWithoutTheButtonOnlyChangesTheCursorShape) {
    TestPlotView view;
    Open(view, 500, 381);
    const QImage before = Picture(view);
    const QCursor& plot = platform::ResourceCursor(platform::kPlotCursor);
    const QCursor& zoom = platform::ResourceCursor(platform::kZoomCursor);
    // Cursors made from pixmaps all report the same shape, so they are told apart by their images.
    auto shows = [&](const QCursor& c) { return view.Window()->cursor().pixmap().toImage() == c.pixmap().toImage(); };
    Move(view, {100, 100});
    EXPECT_TRUE(shows(plot));
    Move(view, {100, 200});  // between the panes
    EXPECT_EQ(view.Window()->cursor().shape(), Qt::ArrowCursor);
    view.m_bZoomMode = 1;
    // In zoom mode the zoom cursor shows between the panes too, where the plain mode falls back to
    // the arrow.
    Move(view, {101, 201});
    EXPECT_TRUE(shows(zoom));
    Move(view, {100, 100});
    EXPECT_TRUE(shows(zoom));
    EXPECT_EQ(Differing(before, Picture(view)), 0);
    EXPECT_TRUE(view.xReadouts.empty());
}

TEST(PlotBaseFormatValue, EachCodeFormatsAsItsPrintfFormatWithTheUnitAfter) {
    struct Case {
        int code;
        double value;
        const char* unit;
        const char* text;
    };
    // Code 101 chooses the decimals by magnitude before rounding: 56.78 gets one, 5.678 two and
    // 0.5 three, and 99.96 keeps its one decimal and becomes 100.0. Code 0 cuts towards zero, so
    // −12.9 gives −12. Codes 201 and 202 write clock times and drop the unit: 3723.5 seconds are 1
    // hour, 2 minutes and 3.5 seconds. The unlisted codes 7 and −1 fall back to three decimals.
    const std::vector<Case> cases = {
        {101, 1234.7, " Hz", "1235 Hz"},
        {101, 56.78, " Hz", "56.8 Hz"},
        {101, 5.678, " Hz", "5.68 Hz"},
        {101, 0.5, " Hz", "0.500 Hz"},
        {101, -56.78, " dB", "-56.8 dB"},
        {101, 99.96, "", "100.0"},
        {0, 12.9, " sec", "12 sec"},
        {0, -12.9, "", "-12"},
        {1, 3.14159, " V", " 3.1 V"},
        {2, 3.14159, "", "3.14"},
        {4, 3.14159, "", "3.1416"},
        {5, 3.14159, "", "3.14159"},
        {6, 3.14159, "", "3.141590"},
        {100, 1234.5, " Hz", "1.2e+03 Hz"},
        {201, 3723.5, " sec", "01:02:03.500"},
        {202, 62.25, " sec", "1:02.250000"},
        {7, 3.14159, " x", "3.142 x"},
        {-1, 2.0, "", "2.000"},
    };
    TPlotBase view;
    for (const Case& c : cases) {
        std::string text;
        view.FormatValue(text, c.value, c.code, c.unit);
        EXPECT_EQ(text, c.text) << c.code << " " << c.value;
    }
}

}  // namespace
