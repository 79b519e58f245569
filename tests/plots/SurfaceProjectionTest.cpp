#include "plots/SurfaceProjection.h"

#include "analysis/ScalingSettings.h"
#include "support/GuardedChild.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t Rgb(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

std::vector<FrequencyColumn> Columns(std::vector<int> bins) {
    std::vector<FrequencyColumn> c;
    for (int b : bins) c.push_back(FrequencyColumn{b, float(b)});
    return c;
}

TEST(SurfaceProjection, CornersOfTheOldestAndNewestRowsLandWhereTheScrollPutsThem) {
    // A 600 × 300 pane holds 100 spectra; the base line is shortened by their drift.
    const int columns = SurfaceColumnCount(600, 300, 3);
    EXPECT_EQ(columns, 500);
    struct Case {
        int column, height, age;
        SurfacePoint expected;
    };
    const Case cases[] = {
        {0, 0, 0, {0, 299}},         // newest row, base line, left end
        {499, 0, 0, {499, 299}},     // newest row, right end
        {0, 0, 99, {99, 2}},         // oldest row starts 100 pixels right, 297 up
        {499, 0, 99, {598, 2}},      // and ends at the plot's right edge
        {250, 100, 0, {250, 199}},   // full height (H = 300 / 3) on the newest row
        {250, 100, 10, {260, 169}},  // ten spectra later
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << "," << c.height << "," << c.age);
        EXPECT_EQ(ProjectSurfaceLevel(c.column, c.height, c.age, 300, 3), c.expected);
    }
    EXPECT_EQ(ProjectSurfacePoint({10, 50}, 2, 3), (SurfacePoint{12, 44}));
    EXPECT_EQ(SurfaceColumnCount(600, 300, 0), 300);  // a spacing of 0 counts as 1
}

TEST(SurfaceProjection, LevelHeightsOnEachAmplitudeScale) {
    struct Case {
        int type;
        float top, range;
        double level;
        int expected;
    };
    const Case cases[] = {
        {1, 0.0f, 100.0f, 0.0, 100},                                       // dB: top of the scale
        {1, 0.0f, 100.0f, -50.0, 50},       {1, 0.0f, 100.0f, -100.0, 0},  // the bottom lies on the base line
        {1, 0.0f, 100.0f, 20.0, 100},                                      // above the top: full height
        {1, 0.0f, 100.0f, -150.0, 0},                                      // below the bottom: base line
        {1, -20.0f, 60.0f, -49.9, 50},                                     // truncated toward zero
        {0, 2.0f, 0.0f, 1.0, 50},                                          // linear
        {0, 2.0f, 0.0f, 3.0, 100},          {0, 0.0f, 0.0f, 0.5, 50},      // a top of 0 counts as 1
        {2, 16.0f, 1.0f, 4.5, 54},                                         // log magnitude: 0 … 12.04 dB
        {2, 16.0f, 1.0f, 16.0, 100},        {2, 16.0f, 1.0f, 0.5, 0},      // below the bottom
        {2, 16.0f, 1.0f, 0.0, 0},                                          // no logarithm: the base line
        {2, 0.0f, 0.0f, 1e-6, 0},                                          // top 10, bottom 1e-6
        {2, 0.0f, 0.0f, 1.0, 85},                                          // 60 of 70 dB
        {1, 0.0f, 100.0f, std::nan(""), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.top << " " << c.range << " " << c.level);
        const auto scale = SurfaceLevelScale::Make(c.type, c.top, c.range, 100);
        ASSERT_TRUE(scale);
        EXPECT_EQ(scale->Height(c.level), c.expected);
    }
    EXPECT_FALSE(SurfaceLevelScale::Make(1, 0.0f, 100.0f, 0));    // no height
    EXPECT_FALSE(SurfaceLevelScale::Make(1, 0.0f, 0.0f, 100));    // no dB range
    EXPECT_FALSE(SurfaceLevelScale::Make(2, 1e-7f, -1.0f, 100));  // log top below the bottom
}

TEST(SurfaceProjection, RowOutlineCarriesThePreviousColumnsHeightAndClosesBelowTheBitmap) {
    const auto scale = *SurfaceLevelScale::Make(0, 100.0f, 0.0f, 100);
    std::vector<std::pair<int, int>> asked;
    auto level = [&asked](int a, int b) {
        asked.emplace_back(a, b);
        return 10.0 * b + 5.0;
    };
    const int B = 300;

    // Linear columns: one point a column, the last column unused.
    auto points = BuildRowOutline(Columns({0, 1, 2, 3, 4}), level, scale, B, false, false);
    EXPECT_EQ(points,
              (std::vector<SurfacePoint>{{0, 301}, {0, 294}, {1, 294}, {2, 284}, {3, 274}, {3, 301}, {0, 301}}));
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{-1, 0}, {0, 1}, {1, 2}, {2, 3}}));

    // Octave bands: a vertical step at the start of each band.
    points = BuildRowOutline(Columns({0, 1, 2, 3}), level, scale, B, true, false);
    EXPECT_EQ(points, (std::vector<SurfacePoint>{
                          {0, 301}, {0, 294}, {0, 294}, {1, 294}, {1, 284}, {2, 284}, {2, 274}, {2, 301}, {0, 301}}));

    // Solid mode: columns that show the previous bin again make one vertex in their run.
    asked.clear();
    points = BuildRowOutline(Columns({0, 0, 0, 0, 1, 1, 2}), level, scale, B, false, true);
    EXPECT_EQ(points, (std::vector<SurfacePoint>{{0, 301}, {0, 294}, {2, 294}, {2, 301}, {0, 301}}));
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{-1, 0}, {0, 1}}));

    // Without solid mode every column counts, repeated bins included.
    points = BuildRowOutline(Columns({0, 0, 1}), level, scale, B, false, false);
    EXPECT_EQ(points.size(), 5u);

    // Fewer than two columns: only the closing points.
    points = BuildRowOutline(Columns({7}), level, scale, B, false, false);
    EXPECT_EQ(points, (std::vector<SurfacePoint>{{0, 301}, {0, 301}, {0, 301}}));
}

// The fill under a row's outline sets the pixels a polygon fill of that outline sets: outlines of
// every form (plain columns, octave steps, solid mode's merged runs), profiles flat, stepped and
// jagged, a few rows drawn over each other and scrolled as the view draws them, each outlined
// last by the same pen.
TEST(SurfaceProjection, TheFillUnderAnOutlineSetsThePixelsAPolygonFillSets) {
    std::mt19937 random(7);
    const QColor pen(255, 255, 255), back(0, 0, 40);
    for (int picture = 0; picture < 120; ++picture) {
        const int W = 20 + int(random() % 400), B = 9 + int(random() % 300), H = B / 3;
        const bool octaveBands = picture % 3 == 1, solid = picture % 3 == 2;
        SCOPED_TRACE(testing::Message() << "picture " << picture << ", " << W << " x " << B);
        std::vector<int> bins;
        for (int i = 0, bin = 0; i < std::max(W - H, 2); ++i) bins.push_back(bin += int(random() % 3));  // repeats too
        const std::vector<FrequencyColumn> columns = Columns(bins);
        const std::optional<SurfaceLevelScale> scale = SurfaceLevelScale::Make(kAmpScaleDb, 0.0f, 100.0f, H);
        ASSERT_TRUE(scale);
        QImage byPainter(W, B, QImage::Format_RGB32), byFill(W, B, QImage::Format_RGB32);
        for (int y = 0; y < B; ++y)  // something to hide
            for (int x = 0; x < W; ++x) byPainter.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 251));
        byFill = byPainter.copy();
        std::vector<int> tops;
        for (int row = 0; row < 4; ++row) {
            const int shape = int(random() % 3);
            const auto level = [&](int, int bin) {
                return shape == 0 ? -100.0 + double(random() % 1000) / 8.0            // jagged, clipped at both ends
                       : shape == 1 ? (bin / 7 % 2 ? -10.0 : -90.0)                   // steps
                                    : -50.0 + 40.0 * std::sin(0.05 * bin + row);       // smooth
            };
            const std::vector<SurfacePoint> outline = BuildRowOutline(columns, level, *scale, B, octaveBands, solid);
            QPolygon polygon;
            for (const SurfacePoint& p : outline) polygon << QPoint(p.x, p.y);
            {
                QPainter p(&byPainter);
                p.setPen(QPen(pen, 1));
                p.setBrush(back);
                p.drawPolygon(polygon, Qt::WindingFill);
            }
            FillBelowOutline(outline, reinterpret_cast<uint32_t*>(byFill.bits()), W, B,
                             byFill.bytesPerLine() / 4, back.rgb(), tops);
            {
                QPainter p(&byFill);
                p.setPen(QPen(pen, 1));
                p.drawPolygon(polygon, Qt::WindingFill);
            }
            ASSERT_TRUE(byFill == byPainter) << "row " << row << ", shape " << shape;
            for (QImage* image : {&byPainter, &byFill}) *image = image->copy(-1, 3, W, B);  // older rows up and right
        }
    }
}

TEST(SurfaceProjection, ColourTablesAndTheirBackgrounds) {
    const auto full = BuildSurfaceColorTable(0, 0, 0);
    const std::pair<int, uint32_t> fullCases[] = {
        {0, Rgb(0, 0, 0)},      {39, Rgb(0, 0, 249)},  {40, Rgb(0, 0, 255)},    {79, Rgb(0, 249, 255)},
        {80, Rgb(0, 255, 255)}, {120, Rgb(0, 255, 0)}, {160, Rgb(255, 255, 0)}, {199, Rgb(255, 5, 0)},
    };
    for (const auto& [i, colour] : fullCases) EXPECT_EQ(full[std::size_t(i)], colour) << i;

    const auto grey = BuildSurfaceColorTable(3, 0, 0);
    EXPECT_EQ(grey[0], Rgb(255, 255, 255));  // white for the lowest level
    EXPECT_EQ(grey[199], Rgb(0, 0, 0));
    const auto custom = BuildSurfaceColorTable(2, Rgb(200, 0, 50), Rgb(0, 100, 50));
    EXPECT_EQ(custom[0], Rgb(200, 0, 50));
    EXPECT_EQ(custom[100], Rgb(100, 50, 50));
    EXPECT_EQ(custom[199], Rgb(1, 99, 50));

    EXPECT_EQ(SurfaceBackgroundColour(0, 1, 2), 0u);
    EXPECT_EQ(SurfaceBackgroundColour(1, 1, 2), 1u);
    EXPECT_EQ(SurfaceBackgroundColour(2, 1, 2), 2u);
    EXPECT_EQ(SurfaceBackgroundColour(3, 1, 2), Rgb(255, 255, 255));

    // A display of 16 levels a channel merges neighbours that look the same.
    auto sixteen = [](uint32_t c) { return c & 0xF0F0F0; };
    const auto merged = MergeDisplayColours(grey, sixteen);
    EXPECT_EQ(merged.size(), 16u);
    EXPECT_EQ(merged.front(), Rgb(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(MergeDisplayColours(full, [](uint32_t c) { return c; }).size(), 200u);
}

TEST(SurfaceProjection, OutlinePixelsTakeTheColourOfTheirHeight) {
    EXPECT_EQ(OutlineColourIndex(300, 299, 200, 100), 2);
    EXPECT_EQ(OutlineColourIndex(300, 250, 200, 100), 100);
    EXPECT_EQ(OutlineColourIndex(300, 150, 200, 100), 199);  // above full height: the top colour
    EXPECT_EQ(OutlineColourIndex(300, 301, 200, 100), 0);
    EXPECT_EQ(OutlineColourIndex(300, 299, 200, 300), 0);  // more height than colours
    EXPECT_EQ(OutlineColourIndex(300, 0, 200, 300), 199);
}

// A span far beyond its step (a damaged configuration's) gives one label a pixel row at most.
TEST(SurfaceProjection, LevelLabelsOfAHugeSpanAreOneAPixelRowAtMost) {
    for (const float span : {2147483647.0f, 1e23f, 3e38f}) {
        for (const int scale : {0, 1}) {
            SCOPED_TRACE(std::to_string(span) + (scale ? " dB" : " linear"));
            const auto labels = testing_support::RunGuardedChild([&] {
                const auto made = BuildSurfaceLevelLabels(scale, scale == 0 ? span : 0.0f, span, 300, false);
                return !made.empty() && made.size() <= 301 && made.front().Position == 0 ? 0 : 1;
            });
            EXPECT_EQ(labels.end, testing_support::GuardedChildResult::End::Exited);
            EXPECT_EQ(labels.status, 0);
        }
    }
}

TEST(SurfaceProjection, LevelLabelsOnEachAmplitudeScale) {
    // dB, 60 dB range: 10 dB apart from the top down.
    auto db = BuildSurfaceLevelLabels(1, 0.0f, 60.0f, 300, false);
    ASSERT_EQ(db.size(), 7u);
    for (int k = 0; k < 7; ++k) EXPECT_EQ(db[std::size_t(k)].Position, 50 * k) << k;
    EXPECT_EQ(db[0].Text, "0.0");
    EXPECT_EQ(db[1].Text, "-10.00");
    EXPECT_EQ(db[6].Text, "-60.00");
    // 120 dB over 120 pixels: marks 10 pixels apart, every other one labelled for a font 15
    // pixels high (12 pixels apart at least for a smaller one).
    auto dense = BuildSurfaceLevelLabels(1, 0.0f, 120.0f, 120, false, 15);
    ASSERT_EQ(dense.size(), 13u);
    for (int k = 0; k < 13; ++k) EXPECT_EQ(dense[std::size_t(k)].Text.empty(), k % 2 == 1) << k;
    auto small = BuildSurfaceLevelLabels(1, 0.0f, 120.0f, 120, false);
    for (int k = 0; k < 13; ++k) EXPECT_EQ(small[std::size_t(k)].Text.empty(), k % 2 == 1) << k;

    // Linear, top 1: tenths down to 0.
    auto linear = BuildSurfaceLevelLabels(0, 1.0f, 0.0f, 200, false);
    ASSERT_EQ(linear.size(), 11u);
    EXPECT_EQ(linear.front().Text, "1.00");
    EXPECT_EQ(linear.back().Text, "0.0");
    EXPECT_EQ(linear.back().Position, 200);
    EXPECT_EQ(BuildSurfaceLevelLabels(0, 0.0f, 0.0f, 200, false).size(), 0u);
    EXPECT_EQ(BuildSurfaceLevelLabels(1, 0.0f, -5.0f, 200, false).size(), 0u);

    // Log magnitude 0.01 … 10: 1 … 9 in each decade up from the bottom, crowded ones unlabelled.
    auto log = BuildSurfaceLevelLabels(2, 10.0f, 0.01f, 300, false);
    ASSERT_GE(log.size(), 28u);
    EXPECT_EQ(log.front().Position, 300);
    EXPECT_EQ(log.front().Text, "0.010");  // the float bottom lies just below 0.01
    EXPECT_EQ(log[1].Position, 270);       // 0.02, 3 dB up a 30 dB scale of 300 pixels
    EXPECT_EQ(log[9].Text, "0.10");        // the decade step changes at 0.1
    EXPECT_EQ(log[10].Text, "0.20");
    EXPECT_EQ(log.back().Position, 0);
    EXPECT_EQ(log.back().Text, "10.00");
    int kept = 9999;
    for (auto it = log.rbegin(); it != log.rend(); ++it) {
        if (it->Text.empty()) continue;
        if (kept != 9999) {
            EXPECT_GE(it->Position - kept, 12) << it->Text;
        }
        kept = it->Position;
    }
}

}  // namespace
