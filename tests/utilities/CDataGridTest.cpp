/*
 * Checks the grid's number formatting, then the widget itself: its table limits, labels, drawing
 * and mouse notices. Each widget test gets a new grid from the fixture, fills it through its
 * setters, and mostly draws it into an image to read back pixels, or records the texts drawn. Row
 * height and column width are worked out by drawing, so a test must draw before it checks them or
 * expects a click to be reported.
 */
#include "utilities/CDataGrid.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Canvas.h"
#include "platform/ui/SystemColours.h"
#include "support/QtTestApp.h"
#include "utilities/DataGridFormat.h"

namespace {

// Black and white read the same in either channel order; the other colours here keep red in the
// low byte, so 0x0000FF is red.
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;

// The automatic rule is not symmetric about zero. From 1000 up a value has one decimal, from 10
// two, and below that three. Negative values keep three down to and including -10, two down to
// -100, one down to -1000 and none beyond, so 10 gives "10.00" but -10 gives "-10.000".
TEST(DataGridFormatTest, NumbersTakeTheColumnPrecisionOrTheAutomaticRule) {
    struct Case {
        float value;
        // -1 asks for the automatic rule. A fixed precision pads the text to at least six
        // characters, as in "  12.3"; 7 and 100 are refused with an empty text, which NaN gets
        // under either rule.
        int precision;
        const char* text;
    } cases[] = {
        {1234.5f, -1, "1234.5"},
        {1000.0f, -1, "1000.0"},
        {999.99f, -1, "999.99"},
        {150.5f, -1, "150.50"},
        {10.0f, -1, "10.00"},
        {9.999f, -1, "9.999"},
        {5.25f, -1, "5.250"},
        {0.0f, -1, "0.000"},
        {-5.25f, -1, "-5.250"},
        {-10.0f, -1, "-10.000"},
        {-10.5f, -1, "-10.50"},
        {-100.0f, -1, "-100.00"},
        {-150.5f, -1, "-150.5"},
        {-999.0f, -1, "-999.0"},
        {-1000.0f, -1, "-1000.0"},
        {-1500.0f, -1, "-1500"},
        {12.345f, 1, "  12.3"},
        {12.345f, 0, "    12"},
        {-3.5f, 2, " -3.50"},
        {1.0f, 6, "1.000000"},
        {12.345f, 7, ""},
        {1.0f, 100, ""},
        {std::numeric_limits<float>::quiet_NaN(), -1, ""},
        {std::numeric_limits<float>::quiet_NaN(), 2, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatGridValue(c.value, c.precision), c.text) << c.value << " " << c.precision;
}

class DataGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A QWidget can only be made once the application object exists.
        testing_support::QtTestApp();
        owner = std::make_unique<QWidget>();
        owner->resize(400, 200);
        grid = new CDataGrid(owner.get(), 7);
    }
    // The grid drawn into an image of its own size.
    QImage Drawn(bool colour = true) {
        QImage image(grid->width(), grid->height(), QImage::Format_RGB32);
        // Magenta is no colour the tests expect, so a pixel the grid leaves undrawn fails its
        // check.
        image.fill(Qt::magenta);
        if (colour) {
            platform::Canvas canvas(image);
            grid->Draw(canvas);
        } else {
            // The false makes the canvas act as a monochrome device although the image can hold
            // colours, so any colour that slips through is still visible to the test.
            platform::Canvas canvas(static_cast<QPaintDevice&>(image), false);
            grid->Draw(canvas);
        }
        return image;
    }
    // Converts to the grid's own channel order, so that pixels compare directly with cell colours.
    static uint32_t Pixel(const QImage& image, int x, int y) { return platform::FromQRgb(image.pixel(x, y)); }

    std::unique_ptr<QWidget> owner;
    CDataGrid* grid = nullptr;  // owned by `owner`
};

TEST_F(DataGridTest, AResetGridIsTwoByTwoEmptyWhiteCellsWithEveryBorder) {
    // Changes the count, a text, a precision and a label first, so that Reset has something to
    // undo.
    grid->SetRowCount(5);
    grid->SetCellText(1, 1, "x");
    grid->SetColumnPrecision(3, 2);
    grid->AddRowLabel(0, "label", kWhite);
    grid->Reset();
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->ColumnCount(), 2);
    EXPECT_EQ(grid->RowHeight(), 0);
    EXPECT_STREQ(grid->Cell(1, 1)->Text, "");
    EXPECT_EQ(grid->Label(0).InUse, 0);
    // Column 3 is outside the two shown but still stores its text. Had its precision of 2
    // survived, this would read "  5.25".
    grid->SetCellValue(5.25f, 0, 3);
    EXPECT_STREQ(grid->Cell(0, 3)->Text, "5.250");  // automatic again

    grid->resize(100, 40);
    const QImage image = Drawn();
    EXPECT_EQ(grid->RowHeight(), 20);
    EXPECT_EQ(grid->ColumnWidth(), 50);
    // Borders on the cell edges and the frame, white inside every cell.
    for (int x : {0, 50, 99}) EXPECT_EQ(Pixel(image, x, 10), kBlack) << x;
    for (int y : {0, 20, 39}) EXPECT_EQ(Pixel(image, 25, y), kBlack) << y;
    // The centres of the four 50 x 20 cells.
    for (auto [x, y] : {std::pair{25, 10}, {75, 10}, {25, 30}, {75, 30}}) EXPECT_EQ(Pixel(image, x, y), kWhite);
}

TEST_F(DataGridTest, CountsAndCellsOutsideTheTableAreIgnored) {
    grid->SetRowCount(59);
    grid->SetColumnCount(60);
    EXPECT_EQ(grid->RowCount(), 59);
    // The column count of 60 is refused outright, not lowered to the limit, so the 2 from before
    // stays.
    EXPECT_EQ(grid->ColumnCount(), 2);
    grid->SetCellText(60, 0, "no");
    grid->SetCellText(-1, 0, "no");
    grid->SetCellValue(1.0f, 0, 60);
    EXPECT_EQ(grid->Cell(60, 0), nullptr);
    // Texts are cut to their fields.
    grid->SetCellText(0, 0, std::string(100, 'a'));
    EXPECT_EQ(std::string(grid->Cell(0, 0)->Text), std::string(79, 'a'));
    grid->AddRowLabel(2, std::string(300, 'b'), kWhite);
    EXPECT_EQ(std::string(grid->Label(0).Text), std::string(255, 'b'));
}

TEST_F(DataGridTest, RowLabelsJoinTheirTwoCellsAndTheTwoHundredAndFirstIsRefused) {
    grid->AddRowLabel(3, "Channel", kWhite);
    const DataGridCell* left = grid->Cell(3, 0);
    const DataGridCell* right = grid->Cell(3, 1);
    // The lengths are given because the border bytes contain zeros, which would end a plain C
    // string. The shared edge is byte 2 of the left cell and byte 0 of the right one; byte 1 is
    // cleared in both.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(left->Borders), 4), std::string("\1\0\0\1", 4));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(right->Borders), 4), std::string("\0\0\1\1", 4));
    const DataGridLabel& label = grid->Label(0);
    EXPECT_EQ(label.Row, 3);
    EXPECT_EQ(label.FirstColumn, 0);
    EXPECT_EQ(label.LastColumn, 1);
    EXPECT_EQ(label.TextColour, kBlack);
    // Starts at 1 because "Channel" holds slot 0. A label for a row outside the table still uses
    // up a slot.
    for (int i = 1; i < CDataGrid::kMaxLabels; ++i) grid->AddRowLabel(70, "x", kWhite);  // rows outside: borders kept
    EXPECT_EQ(grid->Label(CDataGrid::kMaxLabels - 1).InUse, 1);
    grid->AddRowLabel(1, "one too many", kWhite);
    for (int i = 0; i < CDataGrid::kMaxLabels; ++i) EXPECT_NE(std::string(grid->Label(i).Text), "one too many");
    // A refused label must leave its cells alone too: an accepted one would have cleared this
    // byte.
    EXPECT_EQ(grid->Cell(1, 0)->Borders[1], 1);
}

TEST_F(DataGridTest, CellsAndLabelsDrawTheirColoursAndTheFontFollowsTheRowHeight) {
    grid->SetRowCount(2);
    grid->SetColumnCount(3);
    grid->resize(300, 60);  // rows of 30, columns of 100
    const uint32_t face = platform::SystemColour(platform::SystemColourRole::ButtonFace);
    grid->Cell(0, 2)->BackColour = 0x00FF00;
    // An empty text, so that no letter can cover the pixels read below.
    grid->AddRowLabel(1, "", face);
    const QImage image = Drawn();
    EXPECT_EQ(grid->RowHeight(), 30);
    EXPECT_EQ(grid->ColumnWidth(), 100);
    EXPECT_EQ(Pixel(image, 250, 15), 0x00FF00u);
    // A button-face label fills both its columns; the border between them is gone.
    EXPECT_EQ(Pixel(image, 50, 45), face);
    // x = 100 is the edge between columns 0 and 1: filled over in the labelled row, still black in
    // the row above.
    EXPECT_EQ(Pixel(image, 100, 45), face);
    EXPECT_EQ(Pixel(image, 100, 15), kBlack);
}

TEST_F(DataGridTest, RedTextOnAMonochromeDeviceIsBoldBlack) {
    grid->SetRowCount(1);
    grid->SetColumnCount(2);
    grid->resize(200, 20);
    grid->SetCellText(0, 0, "MMMM");
    grid->SetCellText(0, 1, "MMMM");
    grid->Cell(0, 0)->TextColour = 0x0000FF;
    // The green text is the control: it turns black on the monochrome device as well, but not
    // bold.
    grid->Cell(0, 1)->TextColour = 0x00FF00;
    auto inked = [](const QImage& image, int from, int to, uint32_t colour) {
        int count = 0;
        // Counts exact matches only, and stays clear of the borders, which would add to the black.
        for (int y = 2; y < 18; ++y)
            for (int x = from; x < to; ++x) count += platform::FromQRgb(image.pixel(x, y)) == colour;
        return count;
    };
    const QImage colour = Drawn(true);
    EXPECT_GT(inked(colour, 2, 90, 0x0000FF), 0);
    const QImage mono = Drawn(false);
    EXPECT_EQ(inked(mono, 2, 90, 0x0000FF), 0);
    // The same text, black both times; the red one in the heavier font.
    EXPECT_GT(inked(mono, 2, 90, kBlack), inked(mono, 102, 190, kBlack));
}

// A text longer than its cell at the row's font is drawn whole inside the cell, smaller; one
// that fits keeps the row's font.
TEST_F(DataGridTest, TextsTooLongForTheirCellsAreDrawnWholeInASmallerFont) {
    struct Case {
        const char* what;
        QSize size;
        int columns;
        bool label;
        bool colour;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"one row of an alerts viewer", {500, 80}, 1, false, true, "Signal is below threshold"},
        {"a long message", {500, 80}, 1, false, true, "ALERT - signal exceeds threshold!"},
        {"a value in a narrow column", {150, 60}, 3, false, true, "-999.0"},
        {"bold red on a monochrome device", {300, 40}, 2, false, false, "ALERT - signal exceeds"},
        {"a row label", {300, 60}, 2, true, true, "Peak Frequency (Hz)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Labels and cell settings would otherwise carry over from the case before.
        grid->Reset();
        grid->SetRowCount(1);
        grid->SetColumnCount(c.columns);
        grid->resize(c.size);
        if (c.label) {
            grid->AddRowLabel(0, c.text, kWhite);
        } else {
            grid->SetCellText(0, 0, c.text);
            grid->Cell(0, 0)->TextColour = 0x0000FF;
        }
        std::vector<platform::DrawnText> texts;
        platform::Canvas::RecordTexts(&texts);
        Drawn(c.colour);
        // The recorder points at a local vector, so it is switched off before that vector goes.
        platform::Canvas::RecordTexts(nullptr);
        // A row label spans both columns and has the full width of 300; the narrow value has 150 /
        // 3 = 50.
        const int room = c.label ? c.size.width() : c.size.width() / c.columns;
        int drawn = 0;
        for (const platform::DrawnText& t : texts) {
            if (t.text != c.text) continue;
            ++drawn;
            EXPECT_FALSE(t.clipped) << t.text << " is cut";
            EXPECT_LE(t.rect.right(), room) << t.text;
        }
        // Without this the case would pass if the text were never drawn, or drawn only in a
        // shortened form.
        EXPECT_GT(drawn, 0);
    }
    // A short text keeps the font of row height x 0.9.
    grid->Reset();
    grid->SetRowCount(1);
    grid->SetColumnCount(1);
    grid->resize(500, 80);
    grid->SetCellText(0, 0, "0.000");
    std::vector<platform::DrawnText> texts;
    platform::Canvas::RecordTexts(&texts);
    Drawn();
    platform::Canvas::RecordTexts(nullptr);
    ASSERT_EQ(texts.size(), 1u);
    // One row of 80 pixels x 0.9 = 72.
    EXPECT_GE(texts[0].rect.height(), 72);
}

TEST_F(DataGridTest, ClicksReachTheTopLevelWindowOnlyAfterTheFirstPaint) {
    struct Owner : QWidget {
        std::vector<std::array<int, 3>> notices;
        bool event(QEvent* e) override {
            // The cast below is valid only for this event type; everything else goes on to
            // QWidget.
            if (e->type() == DataGridEvent::EventType()) {
                auto* n = static_cast<DataGridEvent*>(e);
                notices.push_back({n->Message(), n->WParam(), n->LParam()});
                return true;
            }
            return QWidget::event(e);
        }
    } window;
    // Lies between window and grid, so a notice sent merely to the grid's parent would be missed.
    // Declared after window, it is destroyed first; otherwise window would try to delete this
    // stack object as its child.
    QWidget inner(&window);
    auto* g = new CDataGrid(&inner, 101);
    g->SetColumnCount(3);
    g->SetRowCount(3);
    g->resize(180, 60);
    QTest::mouseDClick(g, Qt::LeftButton, {}, QPoint(130, 45));
    QTest::mousePress(g, Qt::RightButton, {}, QPoint(5, 6));
    // Delivers whatever was posted, so that an empty list means no notice was sent and not that
    // one is still queued.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(window.notices.empty());

    QImage image(180, 60, QImage::Format_RGB32);
    platform::Canvas canvas(image);
    g->Draw(canvas);  // row height 20, column width 60
    QTest::mouseDClick(g, Qt::LeftButton, {}, QPoint(130, 45));
    QTest::mousePress(g, Qt::RightButton, {}, QPoint(5, 6));
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(window.notices.size(), 2u);
    // Column 130 / 60 = 2 and row 45 / 20 = 2. A right click reports the pixel position instead of
    // the cell.
    EXPECT_EQ(window.notices[0], (std::array<int, 3>{kDataGridDoubleClick, 2, 2}));
    EXPECT_EQ(window.notices[1], (std::array<int, 3>{kDataGridRightClick, 5, 6}));
}

TEST_F(DataGridTest, FitHeightKeepsThePlaceAndGivesSixteenPixelsARow) {
    grid->setGeometry(10, 12, 300, 99);
    grid->SetRowCount(4);
    grid->FitHeight();
    // Four rows x 16 = 64 replaces the height of 99.
    EXPECT_EQ(grid->geometry(), QRect(10, 12, 300, 64));
}

}  // namespace
