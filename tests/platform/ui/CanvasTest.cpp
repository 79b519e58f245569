/*
 * Draws on small white images and compares single pixels, ink counts and ink bounds with values
 * worked out by hand. White stands for untouched, so any other colour is ink. Thin polylines and
 * polygon outlines also have a direct route that writes into the image's memory, and they are held
 * to the very pixels QPainter sets, over fixed shapes and random ones. The rest covers draw modes,
 * clips and limits, text placement and font heights, pixel copies, and printers, which are written
 * as PDF files and have no pixels to read back.
 */
#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/Canvas.h"
#include "platform/ui/DisplayTests.h"
#include "platform/ui/ThinLines.h"
#include "support/QtTestApp.h"

namespace platform {
// Stands in the namespace of PixelRect because GoogleTest finds it by argument-dependent lookup; a
// failed comparison then shows the four edges and not raw bytes.
void PrintTo(const PixelRect& r, std::ostream* os) {
    *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}
}  // namespace platform

namespace {

using platform::Brush;
using platform::Canvas;
using platform::DrawMode;
using platform::MakeRgb;
using platform::Pen;
using platform::PenStyle;
using platform::PixelRect;

// Colours in the form the canvas takes. QImage gives QRgb values, which carry an alpha part, so
// the two are compared only after FromQRgb.
constexpr uint32_t kWhite = MakeRgb(255, 255, 255);
constexpr uint32_t kBlack = 0;
constexpr uint32_t kRed = MakeRgb(255, 0, 0);
constexpr uint32_t kBlue = MakeRgb(0, 0, 255);

class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override { testing_support::QtTestApp(); }

    // Format_RGB32 holds each pixel in 32 bits. The stroke tests rely on that when they pass the
    // image's bits as uint32_t and a quarter of bytesPerLine as the row step.
    static QImage White(int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }
    static uint32_t At(const QImage& image, int x, int y) { return platform::FromQRgb(image.pixel(x, y)); }
    // Pixels that differ from white.
    static int Inked(const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += At(image, x, y) != kWhite;
        return n;
    }
    // The bounding rectangle of the pixels that differ from white.
    static PixelRect InkBounds(const QImage& image) {
        // Starts reversed, so the first inked pixel sets all four edges. Right and bottom are
        // exclusive: a single pixel at (3, 4) gives {3, 4, 4, 5}. An image without ink gives back
        // the reversed start, {width, height, 0, 0}.
        PixelRect r{image.width(), image.height(), 0, 0};
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (At(image, x, y) == kWhite) continue;
                r.left = std::min(r.left, x);
                r.top = std::min(r.top, y);
                r.right = std::max(r.right, x + 1);
                r.bottom = std::max(r.bottom, y + 1);
            }
        }
        return r;
    }
};

TEST_F(CanvasTest, LineDrawsFromItsStartAndLeavesOutItsEnd) {
    struct Case {
        const char* name;
        int x0, y0, x1, y1;
    };
    const std::vector<Case> cases = {
        {"rightwards", 2, 5, 12, 5}, {"leftwards", 12, 5, 2, 5}, {"downwards", 5, 2, 5, 14}, {"upwards", 5, 14, 5, 2},
        {"diagonal", 2, 2, 12, 12},  {"shallow", 1, 3, 17, 8},   {"steep", 3, 1, 8, 17},     {"one step", 4, 4, 5, 4},
    };
    for (const Case& c : cases) {
        QImage image = White(20, 20);
        {
            Canvas canvas(image);
            canvas.SetPen(Pen{kBlack, 1, PenStyle::Solid});
            canvas.MoveTo(c.x0, c.y0);
            canvas.LineTo(c.x1, c.y1);
            // The position moves to the end point although that pixel is not drawn, so a following
            // LineTo would start by drawing it.
            EXPECT_EQ(canvas.Position(), QPoint(c.x1, c.y1)) << c.name;
        }
        // A line has one pixel for each step along its longer axis, the end left out. The shallow
        // case from (1, 3) to (17, 8) spans 16 columns and 5 rows and so inks 16 pixels; the
        // one-step case inks just its start.
        const int steps = std::max(std::abs(c.x1 - c.x0), std::abs(c.y1 - c.y0));
        EXPECT_EQ(Inked(image), steps) << c.name;
        EXPECT_EQ(At(image, c.x0, c.y0), kBlack) << c.name;
        EXPECT_EQ(At(image, c.x1, c.y1), kWhite) << c.name;
    }
}

// Start and end are one pixel, and the end is left out, so nothing remains to draw.
TEST_F(CanvasTest, LineToTheSamePointDrawsNothing) {
    QImage image = White(8, 8);
    {
        Canvas canvas(image);
        canvas.MoveTo(3, 3);
        canvas.LineTo(3, 3);
    }
    EXPECT_EQ(Inked(image), 0);
}

// A polyline draws the same pixels whatever was drawn before it: each path drawn after the
// others on this thread, long ones before short ones and the other way round, against the same
// path drawn alone on a thread of its own. The paths end in repeated points and in one-pixel
// steps, which the last-pixel rule shortens.
TEST_F(CanvasTest, APolylineDrawsTheSameWhateverWasDrawnBeforeIt) {
    const std::vector<std::vector<QPoint>> paths = {
        {{1, 1}, {20, 3}, {22, 14}, {5, 15}, {9, 4}, {30, 9}, {31, 1}},
        {{3, 12}, {12, 2}, {12, 2}, {12, 2}},
        {{2, 2}, {14, 2}, {14, 2}},
        {{6, 6}, {7, 6}, {7, 6}},
        {{4, 4}, {4, 4}, {4, 4}},
        {{25, 2}, {25, 14}},
        {{1, 14}, {8, 9}, {17, 12}, {17, 12}, {24, 3}},
    };
    auto draw = [](const std::vector<QPoint>& path) {
        QImage image = White(34, 18);
        Canvas canvas(image);
        canvas.Polyline(path.data(), int(path.size()));
        return image;
    };
    std::vector<QImage> alone(paths.size());
    // Each thread is joined before the next one starts, so nothing runs in parallel; the new
    // thread only gives the path fresh per-thread state. The vector has its full size beforehand,
    // so each thread writes to an element that already exists.
    for (size_t i = 0; i < paths.size(); ++i) std::thread([&, i] { alone[i] = draw(paths[i]); }).join();
    for (int round = 0; round < 2; ++round) {
        for (size_t n = 0; n < paths.size(); ++n) {
            // The second round runs backwards: with seven paths it starts at index 6, so each path
            // meets different predecessors than in the first round.
            const size_t i = round == 0 ? n : paths.size() - 1 - n;
            SCOPED_TRACE(testing::Message() << "round " << round << ", path " << i);
            EXPECT_EQ(draw(paths[i]), alone[i]);
        }
    }
    // Guards the comparisons above, which would also hold if every image had stayed blank.
    EXPECT_GT(Inked(alone[0]), 40);
    EXPECT_EQ(Inked(alone[4]), 0);  // a single point repeated: nothing
}

// A thin polyline on an image is set straight into its pixels: the same pixels as the painter
// sets, on an image canvas against the same image drawn as a plain paint device, and for the
// pixel stroke alone against the painter's own polyline. The shapes: traces of a column each and
// of a high and a low point a column (repeated points where both are equal), turns back on
// either axis, 45-degree and shallow runs, long steep ones, points on the clip's edges, and any
// lines; a closed path and one leaving the clip go to the painter.
TEST_F(CanvasTest, AThinPolylineOnAnImageSetsThePixelsThePainterSets) {
    const int w = 64, h = 72;
    // Covers columns 3 to 56 and rows 5 to 64, because QRect counts its right and bottom edges as
    // inside. The fixed path through (56, 64) runs along those edges.
    const QRect pane(3, 5, 54, 60);
    std::vector<std::vector<QPoint>> paths = {
        {{5, 17}, {5, 42}, {6, 40}},
        {{1, 3}, {1, 3}, {1, 3}, {1, 4}, {1, 2}},
        {{4, 4}, {4, 40}, {5, 4}, {5, 40}, {6, 4}},
        {{10, 10}, {20, 20}, {30, 10}, {40, 20}},
        {{4, 30}, {50, 33}, {8, 36}, {52, 20}},
        {{3, 5}, {56, 5}, {56, 64}, {3, 64}, {3, 6}},
        {{7, 60}, {7, 60}, {8, 61}, {8, 61}, {9, 6}, {9, 7}, {10, 7}, {10, 7}},
        {{12, 12}, {12, 50}, {12, 12}, {12, 50}},
        {{20, 20}, {24, 30}, {20, 20}},
        {{30, 30}, {31, 30}, {31, 31}, {30, 31}},
        {{10, 10}, {40, 50}, {10, 10}},
        {{2, 30}, {20, 30}},
        {{8, 30}, {20, 70}},
    };
    // The fixed seed gives the same paths on each run with the same standard library, so a path
    // number in a failure message can be looked up again.
    std::mt19937 random(20261221);
    auto roll = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    for (int family = 0; family < 3; ++family) {
        for (int k = 0; k < 60; ++k) {
            std::vector<QPoint> path;
            const int n = roll(2, 40);
            int x = roll(pane.left(), pane.left() + 6);
            // The column bound can end a path before it has n points. Every random point lies
            // inside the pane, which is what lets the direct stroke take these paths with the clip
            // as well as without it.
            for (int i = 0; i < n && x <= pane.right(); ++i) {
                if (family == 0) {  // a point a column, now and then a column left out
                    path.emplace_back(x, roll(pane.top(), pane.bottom()));
                    x += roll(0, 3) == 0 ? 2 : 1;
                } else if (family == 1) {  // high and low of each column, often equal or near
                    const int high = roll(pane.top(), pane.bottom());
                    // In one case out of three the low point equals the high one or lies a row
                    // below it. With high on the last row, 64, that could give 65, which the min
                    // below brings back to 64.
                    const int low = roll(0, 2) == 0 ? high + roll(0, 1) : roll(high, pane.bottom());
                    path.emplace_back(x, high);
                    path.emplace_back(x, std::min(low, pane.bottom()));
                    ++x;
                } else {
                    path.emplace_back(roll(pane.left(), pane.right()), roll(pane.top(), pane.bottom()));
                }
            }
            paths.push_back(path);
        }
    }
    // Counts the strokes the direct route accepted. There are 13 fixed and 180 random paths, each
    // tried with and without the clip, 386 in all, and at least 374 must be accepted. Without this
    // count the test would pass even if the route refused everything, since refused paths skip the
    // comparison.
    int straight = 0;
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::vector<QPoint>& path = paths[i];
        for (bool clipped : {false, true}) {
            SCOPED_TRACE(testing::Message() << "path " << i << (clipped ? ", clipped to the pane" : ""));
            QImage onImage = White(w, h), onDevice = White(w, h);
            {
                Canvas canvas(onImage);
                // The cast picks the constructor for a plain paint device, so the canvas does not
                // know it has an image and leaves the polyline to QPainter. Both canvases then get
                // the same calls.
                Canvas painted(static_cast<QPaintDevice&>(onDevice), true);
                for (Canvas* c : {&canvas, &painted}) {
                    // PixelRect excludes its right and bottom edges while QRect includes them,
                    // hence the added one: right 57 stands for the last column 56.
                    if (clipped)
                        c->IntersectClipRect(PixelRect{pane.left(), pane.top(), pane.right() + 1, pane.bottom() + 1});
                    c->SetPen(Pen{kBlue, 1, PenStyle::Solid});
                    c->Polyline(path.data(), int(path.size()));
                }
            }
            EXPECT_EQ(onImage, onDevice);
            const QRect clip = clipped ? pane : QRect(0, 0, w, h);
            QImage stroked = White(w, h), reference = White(w, h);
            const bool drawn =
                platform::StrokeThinPolyline(path.data(), int(path.size()), reinterpret_cast<uint32_t*>(stroked.bits()),
                                             stroked.bytesPerLine() / 4, clip, qRgb(0, 0, 255));
            // A refused path, closed or leaving the clip, has already been compared through the
            // two canvases above, so there is nothing to check here.
            if (!drawn) continue;
            ++straight;
            QPainter p(&reference);
            QPen pen(QColor(0, 0, 255));
            // Width 0 is Qt's cosmetic pen, one pixel wide under any transform.
            pen.setWidth(0);
            p.setPen(pen);
            p.setClipRect(clip);
            p.drawPolyline(path.data(), int(path.size()));
            p.end();
            EXPECT_EQ(stroked, reference);
        }
    }
    // Every open path inside the clip was stroked straight: all but the closed and leaving ones.
    EXPECT_GE(straight, 2 * int(paths.size()) - 12);
}

// A polyline is drawn straight only with every point inside the clip, its edges included: a
// point a pixel beyond any edge leaves the image untouched. A reversed rectangle holds the
// points QRect::contains finds in it and draws nothing there.
TEST_F(CanvasTest, AThinPolylineIsDrawnStraightOnlyWithEveryPointInsideTheClip) {
    const QRect pane(3, 5, 20, 10);  // columns 3 … 22, rows 5 … 14
    // Left is 22 and right is 3, so the edges are swapped. QRect::contains then accepts only
    // points strictly between them, columns 4 to 21 and rows 6 to 13, which is why (4, 6) passes
    // and (3, 6) does not.
    const QRect reversed(QPoint(22, 14), QPoint(3, 5));
    struct Case {
        QRect clip;
        QPoint from, to;
        bool drawn;
    };
    // The first two lines join opposite corners of the pane. The next four each put one point a
    // single pixel outside: column 2, column 23, row 4 and row 15.
    const Case cases[] = {
        {pane, {3, 5}, {22, 14}, true},     {pane, {22, 5}, {3, 14}, true},      {pane, {2, 8}, {10, 8}, false},
        {pane, {10, 8}, {23, 8}, false},    {pane, {8, 4}, {8, 12}, false},      {pane, {8, 6}, {8, 15}, false},
        {reversed, {4, 6}, {21, 13}, true}, {reversed, {3, 6}, {21, 13}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "clip " << c.clip.left() << "," << c.clip.top() << " " << c.clip.width()
                                        << " x " << c.clip.height() << " from " << c.from.x() << "," << c.from.y()
                                        << " to " << c.to.x() << "," << c.to.y());
        const QPoint line[] = {c.from, c.to};
        QImage image = White(32, 24);
        EXPECT_EQ(platform::StrokeThinPolyline(line, 2, reinterpret_cast<uint32_t*>(image.bits()),
                                               image.bytesPerLine() / 4, c.clip, qRgb(0, 0, 255)),
                  c.drawn);
        // The return value says that the stroke was taken on, not that it left ink: the reversed
        // clip accepts its inner line and still leaves the image white.
        EXPECT_EQ(Inked(image) > 0, c.drawn && c.clip == pane);
    }
}

// A polygon's thin outline set straight into an image's pixels is the painter's outline of it:
// the 3-D view's row outlines (from a point below the picture along a profile of one column a
// step, or with vertical steps, and back below it), outlines that repeat their first point or
// not, and any polygons with points up to the painter's margin round the image. Beyond the
// margin the painter's own outline is left to it.
TEST_F(CanvasTest, AThinPolygonOutlineInAnImageSetsThePixelsThePainterSets) {
    const int w = 48, h = 40;
    std::vector<std::vector<QPoint>> shapes = {
        {{0, h + 1}, {0, 30}, {1, 12}, {2, 12}, {3, 39}, {4, 0}, {5, 0}, {5, h + 1}, {0, h + 1}},
        {{0, h + 1}, {0, 20}, {0, 5}, {6, 5}, {6, 30}, {20, 30}, {20, 2}, {47, 2}, {47, h + 1}, {0, h + 1}},
        {{0, h + 1}, {3, 20}, {11, 25}, {30, 1}, {w, 39}, {w, h + 1}},
        {{-1, -1}, {w + 1, -1}, {w + 1, h + 1}, {-1, h + 1}},
        {{5, 5}, {30, 9}, {20, 33}},
        {{10, 10}, {10, 10}, {12, 30}},
        {{4, 4}, {40, 4}},
    };
    std::mt19937 random(20261222);
    auto roll = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    for (int family = 0; family < 3; ++family) {
        for (int k = 0; k < 80; ++k) {
            std::vector<QPoint> shape;
            const int n = roll(2, 30);
            // The outline starts at (0, 41), one row below the image. In one case out of four x
            // stays where it is, which makes a vertical step; otherwise it moves one or two
            // columns. The loop stops past column 48, so the shape stays within the margin.
            if (family == 0) {  // a row outline: profile points a column apart, now and then a step
                shape.emplace_back(0, h + 1);
                int x = 0;
                for (int i = 0; i < n && x <= w; ++i) {
                    shape.emplace_back(x, roll(0, h - 1));
                    x += roll(0, 3) == 0 ? 0 : roll(1, 2);
                }
                shape.emplace_back(shape.back().x(), h + 1);
                // Half of the outlines repeat their first point and half leave the closing edge to
                // the polygon; both must come out as the painter draws them.
                if (roll(0, 1) == 0) shape.emplace_back(0, h + 1);
            } else {
                // Without a margin the points lie in the image, columns 0 to 47 and rows 0 to 39.
                // With a margin of 1 they reach from -1 to 49 and from -1 to 41, the farthest the
                // direct outline accepts.
                const int margin = family == 1 ? 0 : 1;
                for (int i = 0; i < n; ++i)
                    shape.emplace_back(roll(-margin, w - 1 + 2 * margin), roll(-margin, h - 1 + 2 * margin));
            }
            shapes.push_back(shape);
        }
    }
    for (size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "shape " << i);
        const std::vector<QPoint>& shape = shapes[i];
        QImage stroked = White(w, h), reference = White(w, h);
        // Asserted, unlike the polyline's result: every shape here lies within the margin, so none
        // may be refused, whether closed, reduced to a line or crossing itself.
        ASSERT_TRUE(platform::StrokeThinPolygon(shape.data(), int(shape.size()),
                                                reinterpret_cast<uint32_t*>(stroked.bits()), stroked.bytesPerLine() / 4,
                                                w, h, qRgb(200, 10, 30)));
        QPainter p(&reference);
        p.setPen(QPen(QColor(200, 10, 30), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(shape.data(), int(shape.size()), Qt::WindingFill);
        p.end();
        EXPECT_EQ(stroked, reference);
    }
    // Column 50 is one past the margin's last column, 49. The outline must be refused before any
    // pixel is written, even though the other two points are inside.
    const QPoint beyond[] = {{0, 0}, {w + 2, 5}, {3, 9}};
    QImage untouched = White(w, h);
    EXPECT_FALSE(platform::StrokeThinPolygon(beyond, 3, reinterpret_cast<uint32_t*>(untouched.bits()),
                                             untouched.bytesPerLine() / 4, w, h, 0));
    EXPECT_EQ(Inked(untouched), 0);
}

TEST_F(CanvasTest, InvertModeTouchesEachPixelOfAClosedFigureOnceAndASecondDrawingRestoresIt) {
    // A closed polyline and a chain of LineTo calls round the same box: each outline pixel,
    // corners and the closing point included, is inverted exactly once.
    const std::vector<QPoint> box = {{2, 2}, {14, 2}, {14, 9}, {2, 9}, {2, 2}};
    // The box spans 12 columns and 7 rows between its corners, which makes 38 outline pixels with
    // each corner counted once.
    const int outline = 2 * 12 + 2 * 7;
    for (bool chained : {false, true}) {
        QImage image = White(20, 12);
        // A coloured pixel on the top edge tells inverting from painting black: (10, 20, 30) must
        // become (245, 235, 225). It is not white before or after, so it still counts as one of
        // the 38.
        image.setPixel(8, 2, qRgb(10, 20, 30));
        const QImage before = image;
        auto draw = [&] {
            Canvas canvas(image);
            canvas.SetDrawMode(DrawMode::Invert);
            if (chained) {
                canvas.MoveTo(box[0].x(), box[0].y());
                // Each LineTo leaves out its end, and the next one draws that pixel as its start.
                // The last line ends on the first one's start, so no corner is inverted twice.
                for (size_t i = 1; i < box.size(); ++i) canvas.LineTo(box[i].x(), box[i].y());
            } else {
                canvas.Polyline(box.data(), int(box.size()));
            }
        };
        draw();
        EXPECT_EQ(Inked(image), outline) << (chained ? "LineTo" : "Polyline");
        // The closing point; a second inversion would have turned it white again.
        EXPECT_EQ(At(image, 2, 2), kBlack);
        EXPECT_EQ(At(image, 8, 2), MakeRgb(245, 235, 225));
        EXPECT_EQ(At(image, 8, 5), kWhite);
        draw();
        EXPECT_EQ(image, before) << (chained ? "LineTo" : "Polyline");
    }
}

TEST_F(CanvasTest, RectangleOutlinesItsInsideEdgeAndFillsWithTheBrush) {
    QImage image = White(20, 20);
    {
        Canvas canvas(image);
        canvas.SetPen(Pen{kRed, 1, PenStyle::Solid});
        canvas.SetBrush(Brush::Solid(kBlue));
        canvas.Rectangle(PixelRect{3, 4, 13, 10});
    }
    // The rectangle is half open: right 13 and bottom 10 put the outline's last column at 12 and
    // its last row at 9, with the fill inside from (4, 5) to (11, 8).
    EXPECT_EQ(InkBounds(image), (PixelRect{3, 4, 13, 10}));
    EXPECT_EQ(At(image, 3, 4), kRed);
    EXPECT_EQ(At(image, 12, 9), kRed);
    EXPECT_EQ(At(image, 4, 5), kBlue);
    EXPECT_EQ(At(image, 11, 8), kBlue);

    // Hollow: the outline only. No pen: the fill stops short of the right and bottom edges.
    QImage hollow = White(20, 20);
    QImage penless = White(20, 20);
    {
        Canvas a(hollow);
        a.SetBrush(Brush::Hollow());
        a.Rectangle(PixelRect{3, 4, 13, 10});
        Canvas b(penless);
        b.SetPen(Pen{0, 1, PenStyle::Null});
        b.SetBrush(Brush::Solid(kBlue));
        b.Rectangle(PixelRect{3, 4, 13, 10});
    }
    // The figure is 10 wide and 6 high: two full rows of 10 and two sides of 4 between them, 28
    // pixels.
    EXPECT_EQ(Inked(hollow), 2 * 10 + 2 * 4);
    // Without a pen the last column and row, 12 and 9, stay empty, which leaves 9 by 5 pixels.
    EXPECT_EQ(InkBounds(penless), (PixelRect{3, 4, 12, 9}));
    EXPECT_EQ(Inked(penless), 9 * 5);
}

TEST_F(CanvasTest, FillsCoverHalfOpenRectanglesWhateverTheDrawMode) {
    QImage image = White(16, 16);
    {
        Canvas canvas(image);
        // FillRect and FrameRect have to ignore the mode. Were they to invert the white image, the
        // exact red and blue below would not come out.
        canvas.SetDrawMode(DrawMode::Invert);
        canvas.FillRect(PixelRect{2, 3, 7, 5}, kRed);
        canvas.FrameRect(PixelRect{8, 8, 12, 11}, kBlue);
        canvas.FillRect(PixelRect{5, 5, 5, 9}, kRed);  // empty
    }
    EXPECT_EQ(InkBounds(image), (PixelRect{2, 3, 12, 11}));
    EXPECT_EQ(At(image, 6, 4), kRed);
    EXPECT_EQ(At(image, 7, 4), kWhite);
    EXPECT_EQ(At(image, 11, 10), kBlue);
    EXPECT_EQ(At(image, 9, 9), kWhite);
    // The fill is 5 by 2. The frame is 4 by 3 without its 2 inner pixels, so it adds 10 as well,
    // and the empty rectangle adds nothing.
    EXPECT_EQ(Inked(image), 10 + 10);
}

TEST_F(CanvasTest, PolygonFillsByWindingWithoutItsRightAndBottomEdgeWhenUnoutlined) {
    QImage image = White(20, 20);
    const QPoint square[] = {{2, 2}, {12, 2}, {12, 8}, {2, 8}};
    {
        Canvas canvas(image);
        canvas.SetPen(Pen{0, 1, PenStyle::Null});
        canvas.SetBrush(Brush::Solid(kBlue));
        canvas.Polygon(square, 4);
    }
    EXPECT_EQ(InkBounds(image), (PixelRect{2, 2, 12, 8}));
    // The corners are 10 columns and 6 rows apart, and column 12 and row 8 stay empty. The
    // rectangle without a pen follows the same rule, with its corners taken at its last pixels.
    EXPECT_EQ(Inked(image), 60);
}

TEST_F(CanvasTest, ClippingKeepsDrawingInsideTheRectangles) {
    QImage image = White(20, 20);
    {
        Canvas canvas(image);
        canvas.SetClipRect(PixelRect{5, 5, 15, 15});
        // Intersecting narrows the clip to columns 5 to 11 and rows 8 to 14, the part both
        // rectangles share.
        canvas.IntersectClipRect(PixelRect{0, 8, 12, 20});
        canvas.FillRect(PixelRect{0, 0, 20, 20}, kRed);
        canvas.Save();
        // Setting a clip replaces the current one and does not narrow it; the two rectangles have
        // no pixel in common, so an intersection would have let no blue through.
        canvas.SetClipRect(PixelRect{0, 0, 2, 2});
        canvas.FillRect(PixelRect{0, 0, 20, 20}, kBlue);
        canvas.Restore();
        canvas.FillRect(PixelRect{0, 0, 20, 20}, kRed);  // still inside the restored clip
    }
    // The bounds join the blue corner, which gives left and top 0, with the red area, which gives
    // right 12 and bottom 15.
    EXPECT_EQ(InkBounds(image), (PixelRect{0, 0, 12, 15}));
    EXPECT_EQ(At(image, 1, 1), kBlue);
    EXPECT_EQ(At(image, 5, 8), kRed);
    EXPECT_EQ(At(image, 4, 8), kWhite);
    EXPECT_EQ(At(image, 12, 8), kWhite);
    EXPECT_EQ(At(image, 6, 7), kWhite);

    QImage all = White(10, 10);
    {
        Canvas canvas(all);
        canvas.SetClipRect(PixelRect{0, 0, 1, 1});
        canvas.ClearClip();
        canvas.FillRect(PixelRect{0, 0, 10, 10}, kRed);
    }
    EXPECT_EQ(Inked(all), 100);
}

TEST_F(CanvasTest, StyledPenFillsItsGapsWithTheBackColourOnlyWhenOpaque) {
    for (bool transparent : {true, false}) {
        QImage image = White(60, 3);
        {
            Canvas canvas(image);
            canvas.SetPen(Pen{kBlack, 1, PenStyle::Dash});
            canvas.SetBackColour(kRed);
            canvas.SetBackTransparent(transparent);
            canvas.MoveTo(0, 1);
            canvas.LineTo(60, 1);
        }
        // The line covers all 60 pixels of the middle row. The limits on black show that there are
        // dashes and gaps, and with an opaque background every pixel that is not black must be
        // red, so no gap stays white.
        int black = 0, red = 0;
        for (int x = 0; x < 60; ++x) {
            black += At(image, x, 1) == kBlack;
            red += At(image, x, 1) == kRed;
        }
        EXPECT_GT(black, 20);
        EXPECT_LT(black, 60);
        EXPECT_EQ(red, transparent ? 0 : 60 - black);
    }
}

TEST_F(CanvasTest, WidePenCoversItsWidth) {
    QImage image = White(20, 20);
    {
        Canvas canvas(image);
        canvas.SetPen(Pen{kBlack, 3, PenStyle::Solid});
        canvas.MoveTo(5, 10);
        canvas.LineTo(15, 10);
    }
    const PixelRect ink = InkBounds(image);
    // A pen of 3 lies evenly about the line's row 10 and covers rows 9 to 11. Only the height is
    // checked, not how far the ends reach.
    EXPECT_EQ(ink.Height(), 3);
    EXPECT_EQ(At(image, 10, 9), kBlack);
    EXPECT_EQ(At(image, 10, 11), kBlack);
}

TEST_F(CanvasTest, TextIsPlacedByItsAlignmentAndMeasuredByItsExtent) {
    const platform::FontSpec arial{"Arial", 15};
    struct Case {
        platform::TextHAlign h;
        platform::TextVAlign v;
    };
    const std::vector<Case> cases = {
        {platform::TextHAlign::Left, platform::TextVAlign::Top},
        {platform::TextHAlign::Right, platform::TextVAlign::Top},
        {platform::TextHAlign::Center, platform::TextVAlign::Baseline},
        {platform::TextHAlign::Left, platform::TextVAlign::Bottom},
    };
    for (const Case& c : cases) {
        QImage image = White(200, 60);
        platform::TextSize size;
        platform::FontMetrics metrics;
        {
            Canvas canvas(image);
            canvas.SetFont(arial);
            canvas.SetTextAlign(c.h, c.v);
            canvas.SetBackTransparent(true);
            canvas.TextOut(100, 30, "Hanning");
            size = canvas.TextExtent("Hanning");
            metrics = canvas.Metrics();
        }
        EXPECT_EQ(size.height, metrics.ascent + metrics.descent);
        const PixelRect ink = InkBounds(image);
        // Works out the cell from the reference point (100, 30): right alignment puts the cell's
        // right edge there, and centring moves it left by half the width, rounded down. Baseline
        // and bottom raise the top by the ascent or by the whole height.
        const int left = c.h == platform::TextHAlign::Left    ? 100
                         : c.h == platform::TextHAlign::Right ? 100 - size.width
                                                              : 100 - size.width / 2;
        const int top = c.v == platform::TextVAlign::Top        ? 30
                        : c.v == platform::TextVAlign::Baseline ? 30 - metrics.ascent
                                                                : 30 - size.height;
        // The ink lies in the text's cell, within a pixel of its left and right ends.
        EXPECT_GE(ink.left, left - 1);
        EXPECT_LE(ink.left, left + 2);
        EXPECT_LE(ink.right, left + size.width + 1);
        EXPECT_GE(ink.right, left + size.width - 2);
        EXPECT_GE(ink.top, top);
        EXPECT_LE(ink.bottom, top + size.height);
    }
}

TEST_F(CanvasTest, TextClipsToItsRectangleAndEscapementTurnsItUpwards) {
    QImage clipped = White(200, 40);
    QImage turned = White(60, 200);
    {
        Canvas a(clipped);
        a.SetFont(platform::FontSpec{"Arial", 15});
        a.SetBackTransparent(true);
        const PixelRect pane{10, 5, 40, 25};
        // The text starts inside the pane and is wider than it, so without the clip its ink would
        // pass column 40.
        a.TextOut(12, 8, "Waiting For Trigger...", &pane);
        Canvas b(turned);
        b.SetFont(platform::FontSpec{"Arial", 15, 0, false, false, 900});
        b.SetBackTransparent(true);
        b.TextOut(20, 150, "Frequency (Hz)");
    }
    EXPECT_LE(InkBounds(clipped).right, 40);
    const PixelRect up = InkBounds(turned);
    // Level text is much wider than it is high, so a height of more than three widths can only
    // come from the turn.
    EXPECT_GT(up.Height(), 3 * up.Width());
    EXPECT_LE(up.bottom, 151);  // read upwards from the reference point
    EXPECT_GE(up.left, 19);     // the cell's top lies left of the baseline
}

TEST_F(CanvasTest, OpaqueTextFillsItsCellWithTheBackColour) {
    QImage image = White(100, 30);
    platform::TextSize size;
    {
        Canvas canvas(image);
        canvas.SetFont(platform::FontSpec{"Arial", 15});
        canvas.SetBackColour(kBlue);
        canvas.SetTextColour(kRed);
        canvas.TextOut(5, 5, "Mono");
        size = canvas.TextExtent("Mono");
    }
    // No call here makes the background transparent, so a new canvas must fill behind its text.
    // The ink then spans the measured cell exactly, not just the letters.
    EXPECT_EQ(InkBounds(image), (PixelRect{5, 5, 5 + size.width, 5 + size.height}));
    EXPECT_EQ(At(image, 5, 5), kBlue);
}

TEST_F(CanvasTest, FontsTakeTheirCellHeightWithinAPixel) {
    for (const char* face : {"Arial", "MS Sans Serif"}) {
        for (int height = 8; height <= 40; ++height) {
            QImage image = White(4, 4);
            Canvas canvas(image);
            canvas.SetFont(platform::FontSpec{face, height});
            const platform::FontMetrics m = canvas.Metrics();
            // Only whole pixel sizes can be had, so ascent and descent together may miss the
            // height asked for by one.
            EXPECT_LE(std::abs(m.ascent + m.descent - height), 1) << face << " " << height;
        }
    }
    QImage image = White(4, 4);
    Canvas canvas(image);
    canvas.SetFont(platform::FontSpec{"Arial", 15});
    EXPECT_EQ(canvas.Metrics().height, 15);
    // A positive height asks for the cell, ascent and descent together; a negative one gives the
    // font's pixel size directly, so -20 resolves to 20.
    EXPECT_EQ(platform::ResolveFont(platform::FontSpec{"Arial", -20}).pixelSize(), 20);
    EXPECT_EQ(platform::FontFamilyFor("Arial"), "Liberation Sans");
    EXPECT_EQ(platform::FontFamilyFor("MS Sans Serif"), "DejaVu Sans");
    // Bold is wider.
    QImage other = White(4, 4);
    Canvas bold(other);
    const int normal = canvas.TextExtent("Peak Frequency").width;
    bold.SetFont(platform::FontSpec{"Arial", 15, 700});
    EXPECT_GT(bold.TextExtent("Peak Frequency").width, normal);
}

TEST_F(CanvasTest, PixelsAreWrittenReadAndCopiedExactly) {
    QImage source = White(10, 10);
    QImage target = White(10, 10);
    {
        Canvas canvas(source);
        // Writing and copying single pixels must ignore the draw mode; in Invert mode (1, 2, 3)
        // still has to read back unchanged.
        canvas.SetDrawMode(DrawMode::Invert);
        canvas.SetPixel(3, 4, MakeRgb(1, 2, 3));
        EXPECT_EQ(canvas.GetPixel(3, 4), MakeRgb(1, 2, 3));
        EXPECT_EQ(canvas.GetPixel(10, 0), platform::kNoPixel);
        EXPECT_EQ(canvas.GetPixel(-1, 0), platform::kNoPixel);
        const QImage piece = canvas.CopyOut(PixelRect{2, 3, 5, 6});
        EXPECT_EQ(piece.size(), QSize(3, 3));
        // The piece starts at (2, 3) in the source, so source pixel (3, 4) is its pixel (1, 1).
        EXPECT_EQ(platform::FromQRgb(piece.pixel(1, 1)), MakeRgb(1, 2, 3));
    }
    {
        Canvas canvas(target);
        canvas.SetDrawMode(DrawMode::Invert);
        canvas.CopyFrom(source, PixelRect{2, 3, 5, 6}, 6, 6);
    }
    // The same pixel lands at 6 + 1 in both directions. The other eight copied pixels are white,
    // so only one counts as ink.
    EXPECT_EQ(At(target, 7, 7), MakeRgb(1, 2, 3));
    EXPECT_EQ(Inked(target), 1);
}

TEST_F(CanvasTest, ImagesAndScreensDrawInColourAndPrintersAsTheirModeSays) {
    QImage image = White(4, 4);
    Canvas onImage(image);
    EXPECT_TRUE(IsColorDevice(onImage));
    EXPECT_EQ(onImage.GetPixel(0, 0), kWhite);

    QPrinter printer(QPrinter::ScreenResolution);
    // Writing to a PDF file lets the test run without a printer on the machine.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(
        std::string(std::getenv("QUORVEX_TEST_TMP") ? std::getenv("QUORVEX_TEST_TMP") : "/tmp") + "/canvas-grey.pdf"));
    printer.setColorMode(QPrinter::GrayScale);
    Canvas onPrinter(printer, printer.colorMode() == QPrinter::Color);
    EXPECT_FALSE(IsColorDevice(onPrinter));
    // A printer cannot be read back: GetPixel answers kNoPixel and CopyOut a null image, and
    // callers must be ready for both.
    EXPECT_EQ(onPrinter.GetPixel(0, 0), platform::kNoPixel);
    EXPECT_TRUE(onPrinter.CopyOut(PixelRect{0, 0, 2, 2}).isNull());
}

TEST_F(CanvasTest, ALimitHoldsWhateverClipTheDrawingSetsOrClearsAfterIt) {
    QImage image = White(20, 20);
    Canvas canvas(image);
    // The limit is kept apart from the clip: the clip may be set, cleared, saved and restored, and
    // drawing still stays in columns 0 to 9.
    canvas.LimitTo(QRegion(0, 0, 10, 20));
    canvas.SetClipRect(PixelRect{5, 0, 20, 10});
    canvas.FillRect(PixelRect{0, 0, 20, 20}, kRed);
    // The clip allows columns 5 to 19 and rows 0 to 9, and the limit cuts it off at column 10.
    EXPECT_EQ(InkBounds(image), (PixelRect{5, 0, 10, 10}));
    canvas.ClearClip();
    canvas.Save();
    canvas.SetClipRect(PixelRect{0, 0, 20, 20});
    canvas.Restore();
    canvas.SetPen(Pen{kBlue, 1});
    canvas.MoveTo(0, 15);
    canvas.LineTo(20, 15);
    EXPECT_EQ(At(image, 9, 15), kBlue);
    EXPECT_EQ(At(image, 10, 15), kWhite);
    canvas.TextOut(0, 0, "WWWWWWWW");
    // The text is much wider than the ten columns allowed, so one stray pixel to the right would
    // show that text gets round the limit.
    for (int y = 0; y < 20; ++y)
        for (int x = 10; x < 20; ++x) ASSERT_EQ(At(image, x, y), kWhite) << x << "," << y;
}

TEST_F(CanvasTest, BlendedPicturesLetThroughWhatLiesUnderTheirTransparency) {
    QImage image = White(8, 8);
    QImage picture(3, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(0, 0, 0, 0));
    picture.setPixel(1, 0, qRgba(255, 0, 0, 255));
    picture.setPixel(2, 0, qRgba(0, 0, 255, 128));
    Canvas canvas(image);
    // The picture is written with plain alpha, which is easier to read, and converted to
    // premultiplied form for blending.
    canvas.BlendImage(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied), 2, 3);
    EXPECT_EQ(At(image, 2, 3), kWhite);
    EXPECT_EQ(At(image, 3, 3), kRed);
    const QRgb half = image.pixel(4, 3);
    // Blue at alpha 128 over white keeps 127 parts in 255 of the white, so red falls to about 127
    // while blue stays full.
    EXPECT_NEAR(qRed(half), 127, 2);
    EXPECT_NEAR(qBlue(half), 255, 1);
    EXPECT_EQ(Inked(image), 2);
}

TEST_F(CanvasTest, TextOnAScaledPrinterKeepsTheHeightItAsksFor) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(
        QString::fromStdString(std::string(std::getenv("QUORVEX_TEST_TMP") ? std::getenv("QUORVEX_TEST_TMP") : "/tmp") +
                               "/canvas-scaled.pdf"));
    printer.setResolution(600);
    Canvas unscaled(printer, true);
    unscaled.SetFont(platform::FontSpec{"Arial", 75});
    // Measured before any scaling, so this is the size in device pixels that the scaled font is
    // compared with.
    const platform::TextSize device = unscaled.TextExtent("Quorvia");
    // Fifteen device pixels a unit: a font 5 units high is the one 75 pixels high.
    unscaled.Painter().setWindow(0, 0, 100, 100);
    unscaled.Painter().setViewport(0, 0, 1500, 1500);
    // Kept for a comparison after TextOut, which may change the transform while it draws but has
    // to leave the painter as it found it.
    const QTransform transform = unscaled.Painter().combinedTransform();
    unscaled.SetFont(platform::FontSpec{"Arial", 5});
    const platform::TextSize scaled = unscaled.TextExtent("Quorvia");
    EXPECT_EQ(scaled.height, 5);
    // 1500 device pixels for 100 units make 15 a unit, so the width in units is the device width
    // divided by 15, give or take one unit for rounding.
    EXPECT_NEAR(scaled.width, device.width / 15.0, 1.0);
    EXPECT_EQ(unscaled.Metrics().height, 5);
    unscaled.TextOut(10, 10, "Quorvia");
    EXPECT_EQ(unscaled.Painter().combinedTransform(), transform);
    // On an image nothing changes: a font is its own height.
    QImage image = White(100, 40);
    Canvas onImage(image);
    onImage.SetFont(platform::FontSpec{"Arial", 15});
    EXPECT_EQ(onImage.TextExtent("Quorvia").height, 15);
}

TEST_F(CanvasTest, BitmapSizesAreZeroForNoBitmap) {
    const QImage bitmap(40, 32, QImage::Format_RGB32);
    const QImage none;
    EXPECT_EQ(GetBitmapWidth(&bitmap), 40);
    EXPECT_EQ(GetBitmapHeight(&bitmap), 32);
    EXPECT_EQ(GetBitmapWidth(nullptr), 0);
    EXPECT_EQ(GetBitmapHeight(nullptr), 0);
    // A null image that does exist gives zero just as a null pointer does, so callers need not
    // tell the two apart.
    EXPECT_EQ(GetBitmapWidth(&none), 0);
    EXPECT_EQ(GetBitmapHeight(&none), 0);
}

}  // namespace
