#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <ostream>
#include <random>
#include <string>

#include "platform/ui/ScrollingPicture.h"

namespace {

using platform::ScrollingPicture;
using Uncovered = ScrollingPicture::Uncovered;

constexpr QRgb kBackground = 0xFF102030;

// The plain scroll the picture must match: every pixel moved in an image of the picture's size.
QImage PlainScroll(const QImage& old, int dx, int dy, Uncovered uncovered) {
    QImage moved(old.size(), QImage::Format_RGB32);
    for (int y = 0; y < old.height(); ++y)
        for (int x = 0; x < old.width(); ++x) {
            const int fromX = x - dx, fromY = y - dy;
            const bool stays = fromX >= 0 && fromX < old.width() && fromY >= 0 && fromY < old.height();
            moved.setPixel(x, y,
                           stays                                ? old.pixel(fromX, fromY)
                           : uncovered == Uncovered::Background ? kBackground
                                                                : old.pixel(x, y));
        }
    return moved;
}

// Random pixels over a rectangle of both pictures, as a view draws its new line.
void DrawLine(ScrollingPicture& picture, QImage& plain, std::mt19937& random, QRect where) {
    where &= plain.rect();
    for (int y = where.top(); y <= where.bottom(); ++y)
        for (int x = where.left(); x <= where.right(); ++x) {
            const QRgb rgb = 0xFF000000u | (random() & 0xFFFFFFu);
            picture.Pixels()[y * picture.Stride() + x] = rgb;
            plain.setPixel(x, y, rgb);
        }
}

struct ScrollCase {
    const char* name;
    int width, height, slackX, slackY;
    int dx, dy;
    Uncovered uncovered;
};

void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

class ScrollingPictureTest : public ::testing::TestWithParam<ScrollCase> {};

// Many more scrolls than the buffer has room for, so that the pixels move back several times,
// each followed by a new line at the edge the scroll uncovered and now and then one elsewhere:
// after every step the picture is the plainly scrolled one, pixel for pixel.
TEST_P(ScrollingPictureTest, LooksAsIfEveryPixelMoved) {
    const ScrollCase& c = GetParam();
    ScrollingPicture picture;
    ASSERT_TRUE(picture.Create(c.width, c.height, c.slackX, c.slackY));
    QImage plain(c.width, c.height, QImage::Format_RGB32);
    std::mt19937 random(7);
    picture.Fill(kBackground);
    plain.fill(kBackground);
    DrawLine(picture, plain, random, QRect(0, 0, c.width, c.height));
    const QRect newestEdge(c.dx < 0 ? c.width + c.dx : 0, c.dy < 0 ? c.height + c.dy : 0,
                           c.dx == 0 ? c.width : std::abs(c.dx), c.dy == 0 ? c.height : std::abs(c.dy));
    for (int step = 0; step < 300; ++step) {
        picture.Scroll(c.dx, c.dy, c.uncovered, kBackground);
        plain = PlainScroll(plain, c.dx, c.dy, c.uncovered);
        if (step % 3 == 0) DrawLine(picture, plain, random, newestEdge);
        if (step % 17 == 0) DrawLine(picture, plain, random, QRect(step % c.width, step % c.height, 5, 3));
        ASSERT_EQ(picture.Image().size(), plain.size());
        ASSERT_TRUE(picture.Image() == plain) << "after scroll " << step;
    }
    // A fill covers the picture only, wherever its origin stands.
    picture.Fill(kBackground);
    plain.fill(kBackground);
    EXPECT_TRUE(picture.Image() == plain);
}

INSTANTIATE_TEST_SUITE_P(Moves, ScrollingPictureTest,
                         ::testing::Values(
                             // The 3-D view: a pixel right and a row spacing up, the strips left blank.
                             ScrollCase{"RightAndUp", 37, 29, 16, 48, 1, -3, Uncovered::Background},
                             ScrollCase{"RightAndUpRoomOnOneAxis", 37, 29, 16, 0, 1, -3, Uncovered::Background},
                             // The spectrogram's four directions, a 2-pixel line keeping its old pixels.
                             ScrollCase{"Left", 41, 13, 41, 0, -2, 0, Uncovered::Kept},
                             ScrollCase{"Right", 41, 13, 41, 0, 2, 0, Uncovered::Kept},
                             ScrollCase{"Up", 13, 41, 0, 41, 0, -2, Uncovered::Kept},
                             ScrollCase{"Down", 13, 41, 0, 41, 0, 2, Uncovered::Kept},
                             // Room smaller than a move, or none: every scroll moves the pixels.
                             ScrollCase{"LeftWithoutRoom", 41, 13, 0, 0, -2, 0, Uncovered::Kept},
                             ScrollCase{"LeftRoomBelowAMove", 41, 13, 1, 0, -2, 0, Uncovered::Kept},
                             ScrollCase{"DiagonalKept", 23, 19, 7, 7, -2, 3, Uncovered::Kept},
                             // Pictures not wider or taller than the move: nothing stays.
                             ScrollCase{"OneColumn", 1, 9, 4, 12, 1, -3, Uncovered::Background},
                             ScrollCase{"RowsNoMoreThanTheMove", 9, 3, 4, 12, 1, -3, Uncovered::Background},
                             ScrollCase{"KeptNarrowerThanTheMove", 2, 9, 8, 0, -2, 0, Uncovered::Kept}),
                         [](const ::testing::TestParamInfo<ScrollCase>& info) { return std::string(info.param.name); });

// The views hold a reference to the picture's image across scrolls and read it as it stands; a
// copy keeps the pixels it shows alive after the picture is made again; a painter on the paint
// target draws into the picture.
TEST(ScrollingPictureImageTest, ReferenceFollowsCopyStaysValidPainterDrawsIn) {
    ScrollingPicture picture;
    ASSERT_TRUE(picture.Create(20, 10, 20, 0));
    picture.Fill(kBackground);
    const QImage& shown = picture.Image();
    picture.Pixels()[19] = 0xFFFF0000;
    picture.Scroll(-2, 0, Uncovered::Kept);
    EXPECT_EQ(shown.pixel(17, 0), 0xFFFF0000);
    EXPECT_EQ(shown.pixel(19, 0), 0xFFFF0000);  // kept at the uncovered edge

    const QImage copy = picture.Image();
    ASSERT_TRUE(picture.Create(5, 5, 0, 0));
    EXPECT_EQ(copy.pixel(17, 0), 0xFFFF0000);
    picture.Reset();
    EXPECT_TRUE(picture.Image().isNull());
    EXPECT_EQ(copy.pixel(0, 9), kBackground);

    ASSERT_TRUE(picture.Create(20, 10, 20, 0));
    picture.Fill(kBackground);
    picture.Scroll(-4, 0, Uncovered::Kept);
    {
        QImage target = picture.PaintTarget();
        QPainter p(&target);
        p.fillRect(QRect(3, 2, 4, 5), QColor(0, 255, 0));
    }
    EXPECT_EQ(picture.Image().pixel(3, 2), 0xFF00FF00);
    EXPECT_EQ(picture.Image().pixel(6, 6), 0xFF00FF00);
    EXPECT_EQ(picture.Image().pixel(7, 6), kBackground);
    EXPECT_EQ(picture.Image().pixel(2, 2), kBackground);
}

}  // namespace
