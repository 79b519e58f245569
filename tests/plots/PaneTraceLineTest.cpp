// A trace line drawn into its pane through the widened clip leaves every pixel, inside the pane
// and around it, as the canvas draws the polyline clipped to the pane: for spectrum-like traces
// that start one column left of the pane (and end one column right of it on an octave axis),
// over a picture whose pane edges differ from the pane, on a canvas with and without a paint's
// limit, and on one whose clip does not hold the whole pane.
#include <gtest/gtest.h>
#include <QImage>
#include <QRegion>
#include <random>
#include <vector>

#include "platform/ui/Canvas.h"
#include "platform/ui/RgbColour.h"
#include "plots/PaneTraceLine.h"
#include "support/QtTestApp.h"

namespace {

using platform::Canvas;
using platform::Pen;
using platform::PenStyle;
using platform::PixelRect;

constexpr int kWidth = 240;
constexpr int kHeight = 160;
const PixelRect kPane{30, 20, 200, 140};

// Noise, so that a pixel put back wrong or drawn outside the clip shows.
QImage Background(unsigned seed) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    std::mt19937 random(seed);
    for (int y = 0; y < kHeight; ++y) {
        auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) line[x] = 0xFF000000u | (random() & 0xFFFFFFu);
    }
    return image;
}

int Differing(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

enum class Ends { LeftOfPane, BothSidesOfPane, InsidePane };

// A trace as the spectrum view builds one: x rising by runs of columns, levels anywhere from
// the pane's top row to its bottom one, flat runs and steep steps.
std::vector<QPoint> Trace(std::mt19937& random, Ends ends) {
    std::vector<QPoint> points;
    auto level = [&] {
        switch (random() % 4) {
        case 0: return kPane.bottom - 1;
        case 1: return kPane.top;
        default: return kPane.top + int(random() % unsigned(kPane.Height()));
        }
    };
    int x = ends == Ends::InsidePane ? kPane.left + 3 : kPane.left - 1;
    points.emplace_back(x, level());
    const int last = ends == Ends::InsidePane ? kPane.right - 4 : kPane.right - 1;
    while (x < last) {
        x = std::min(last, x + 1 + int(random() % 6));
        const int y = random() % 3 == 0 ? points.back().y() : level();
        if (ends != Ends::LeftOfPane && random() % 5 == 0) points.emplace_back(x, points.back().y());
        points.emplace_back(x, y);
    }
    if (ends == Ends::BothSidesOfPane) points.emplace_back(kPane.right, points.back().y());
    return points;
}

struct CanvasSetup {
    const char* name;
    bool limited;         // a paint's limit of several rectangles
    PixelRect outerClip;  // empty: none
};

TEST(PaneTraceLineTest, LeavesWhatThePolylineClippedToThePaneLeaves) {
    testing_support::QtTestApp();
    const QRegion limit = QRegion(0, 0, kWidth, 70) + QRegion(0, 90, kWidth, 70);
    const CanvasSetup setups[] = {
        {"whole canvas", false, {}},
        {"clip larger than the pane", false, {10, 10, 230, 150}},
        {"clip inside the pane", false, {60, 30, 150, 100}},
        {"paint limit", true, {}},
    };
    std::mt19937 random(8);
    for (const CanvasSetup& setup : setups) {
        for (Ends ends : {Ends::LeftOfPane, Ends::BothSidesOfPane, Ends::InsidePane}) {
            for (int round = 0; round < 40; ++round) {
                const std::vector<QPoint> points = Trace(random, ends);
                const QImage background = Background(unsigned(round));
                const uint32_t colour = round % 2 ? 0x00FF00u : 0x102030u;
                auto draw = [&](bool widened) {
                    QImage image = background;
                    Canvas dc(image);
                    if (setup.limited) dc.LimitTo(limit);
                    if (!setup.outerClip.IsEmpty()) dc.SetClipRect(setup.outerClip);
                    dc.SetPen(Pen{colour, 1, PenStyle::Solid});
                    std::vector<uint32_t> columns;
                    if (widened) {
                        DrawPaneTraceLine(dc, kPane, points.data(), int(points.size()), columns);
                    } else {
                        dc.Save();
                        dc.IntersectClipRect(kPane);
                        dc.Polyline(points.data(), int(points.size()));
                        dc.Restore();
                    }
                    // The canvas's state is as it was: a rectangle filled after the line is clipped alike.
                    dc.FillRect(PixelRect{0, 0, kWidth, 8}, 0xABCDEFu);
                    return image;
                };
                const QImage expected = draw(false);
                const QImage got = draw(true);
                ASSERT_EQ(Differing(got, expected), 0) << setup.name << ", ends " << int(ends) << ", round " << round;
                ASSERT_GT(Differing(expected, background), 0) << setup.name;
            }
        }
    }
}

}  // namespace
