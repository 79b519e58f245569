/*
 * Checks a picture button on three counts: which bitmap it draws and in which colours, when its
 * tip window appears and goes, and what a click sends. The tests share one fixture that shows a
 * parent widget at a fixed place, makes buttons in it and reads them back as grabbed images. Tip
 * tests place the real cursor, send a move event and then advance a fake clock, so timing is exact
 * and nothing waits. The order matters: the move starts the wait, and only the clock advance lets
 * a timer come due.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <cstring>
#include <memory>
#include <string>

#include "app/CToolBtn.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ResourceBitmaps.h"
#include "platform/ui/RgbColour.h"
#include "support/FakeTimerService.h"
#include "support/QtTestApp.h"
#include "support/TestPalette.h"

namespace {

using platform::FromQRgb;
using platform::MakeRgb;

class ToolBtnTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing_support::QtTestApp(); }
    void SetUp() override {
        // The parent gets a fixed place on the screen and is shown, because the tip tests turn
        // button points into global ones and put the cursor there.
        owner = std::make_unique<QWidget>();
        owner->setGeometry(100, 100, 300, 120);
        owner->show();
    }
    // Deleting the parent deletes its child buttons as well, so tests need not delete what Make
    // returns.
    void TearDown() override { owner.reset(); }

    // Gives each button the id 501 and a 28 by 28 place in the parent. A null `grey` or `tip`
    // stands for a button without that bitmap or text.
    CToolBtn* Make(const char* up, const char* down, const char* grey, const char* tip) {
        auto* button = new CToolBtn(owner.get(), 501, up, down, grey, tip);
        button->setGeometry(20, 10, 28, 28);
        return button;
    }
    // grab() renders the widget into a pixmap, and the fixed RGB32 format lets two results be
    // compared with == or pixel by pixel.
    static QImage Shown(CToolBtn& button) { return button.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Puts the cursor at the button's point `local` and tells the button it moved there.
    static void MoveTo(CToolBtn& button, QPoint local) {
        // The real cursor has to be there too: the leave check goes by the cursor, as the tip test
        // shows by moving it away with PutCursorOutside and sending no event.
        QCursor::setPos(button.mapToGlobal(local));
        QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(button.mapToGlobal(local)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers at once, so the button has handled the move before the caller
        // advances the clock.
        QApplication::sendEvent(&button, &move);
    }
    // The cursor leaves without the button seeing a move (as when it leaves quickly).
    static void PutCursorOutside(CToolBtn& button) { QCursor::setPos(button.mapToGlobal(QPoint(-40, -40))); }

    static void SetButtonColours(QColor face, QColor light, QColor dark, QColor text) {
        testing_support::ButtonColours::Set(face, light, dark, text);
    }

    testing_support::ButtonColours restore;
    // Members are destroyed in reverse order, so the clock outlives the parent and its buttons.
    testing_support::FakeTimerClock clock;
    std::unique_ptr<QWidget> owner;
};

TEST_F(ToolBtnTest, AfterAColourChangeTheReloadedBitmapsShowTheNewButtonColours) {
    CToolBtn* button = Make("SpectrumUp", "SpectrumDn", nullptr, "View Spectrum Plot");
    EXPECT_EQ(button->ButtonSize(), QSize(28, 28));
    SetButtonColours(QColor(200, 220, 160), QColor(250, 240, 200), QColor(90, 80, 40), QColor(20, 0, 60));
    // The button was made under the old colours, so its bitmaps are loaded again before the grab.
    button->LoadBitmaps();

    // The bitmap's light grey face, white edge, dark grey shadow and black outline.
    const QImage drawn = platform::LoadResourceBitmap("SpectrumUp");
    const QImage shown = Shown(*button);
    struct Grey {
        QRgb stored;
        uint32_t expected;
    };
    // Four stored greys map to the four colours set above: 192 to the face, 255 to the light edge,
    // 128 to the dark shadow and 0 to the text colour.
    const Grey greys[] = {
        {qRgb(192, 192, 192), MakeRgb(200, 220, 160)},
        {qRgb(255, 255, 255), MakeRgb(250, 240, 200)},
        {qRgb(128, 128, 128), MakeRgb(90, 80, 40)},
        {qRgb(0, 0, 0), MakeRgb(20, 0, 60)},
    };
    for (const Grey& g : greys) {
        // Counts the matches, since a grey missing from the drawing would otherwise pass without
        // one comparison.
        int found = 0;
        for (int y = 0; y < 28; ++y) {
            for (int x = 0; x < 28; ++x) {
                if (drawn.pixel(x, y) != g.stored) continue;
                ++found;
                // The assertion ends the test at the first wrong pixel instead of reporting up to
                // 784 of them.
                ASSERT_EQ(FromQRgb(shown.pixel(x, y)), g.expected) << x << "," << y;
            }
        }
        EXPECT_GT(found, 0);
    }
    // The picture's own colours stay.
    for (int y = 0; y < 28; ++y) {
        for (int x = 0; x < 28; ++x) {
            const QRgb c = drawn.pixel(x, y);
            if (c == qRgb(0, 64, 200)) {
                EXPECT_EQ(shown.pixel(x, y), c);
            }
        }
    }
}

TEST_F(ToolBtnTest, BitmapsWiderThanAHundredPixelsRecolourOnlyTheirWhite) {
    SetButtonColours(QColor(10, 20, 30), QColor(40, 50, 60), QColor(70, 80, 90), QColor(100, 110, 120));
    // These widths sit on both sides of the limit: at 100 all four greys are replaced, at 101
    // white alone.
    for (int width : {100, 101}) {
        QImage bitmap(width, 4, QImage::Format_RGB32);
        bitmap.fill(qRgb(192, 192, 192));
        bitmap.setPixel(1, 1, qRgb(255, 255, 255));
        bitmap.setPixel(2, 1, qRgb(0, 0, 0));
        bitmap.setPixel(3, 1, qRgb(128, 128, 128));
        bitmap.setPixel(width - 1, 3, qRgb(255, 255, 255));  // outside the area: kept
        // The area leaves out the last column and row: for width 100 it is 99 by 3, so pixel (99,
        // 3) lies outside.
        CToolBtn::RecolourBitmap(bitmap, QSize(width - 1, 3));
        // In a wide bitmap white becomes the face colour (10, 20, 30), not the light colour (40,
        // 50, 60) it gets in a narrow one.
        const bool wide = width > 100;
        EXPECT_EQ(FromQRgb(bitmap.pixel(1, 1)), wide ? MakeRgb(10, 20, 30) : MakeRgb(40, 50, 60)) << width;
        EXPECT_EQ(FromQRgb(bitmap.pixel(2, 1)), wide ? MakeRgb(0, 0, 0) : MakeRgb(100, 110, 120)) << width;
        EXPECT_EQ(FromQRgb(bitmap.pixel(3, 1)), wide ? MakeRgb(128, 128, 128) : MakeRgb(70, 80, 90)) << width;
        EXPECT_EQ(FromQRgb(bitmap.pixel(0, 0)), wide ? MakeRgb(192, 192, 192) : MakeRgb(10, 20, 30)) << width;
        EXPECT_EQ(FromQRgb(bitmap.pixel(width - 1, 3)), MakeRgb(255, 255, 255)) << width;
    }
}

TEST_F(ToolBtnTest, GreyFlagShowsTheGreyBitmapOnlyWhenThereIsOne) {
    CToolBtn* plain = Make("TimeSeriesUp", "TimeSeriesDn", nullptr, nullptr);
    const QImage up = Shown(*plain);
    plain->SetPressed(1);
    const QImage down = Shown(*plain);
    EXPECT_NE(up, down);
    EXPECT_TRUE(plain->IsLatched());

    plain->SetGrey(true);
    EXPECT_EQ(Shown(*plain), down);  // latched, grey flag, no grey bitmap: the down bitmap
    // The grey flag is still set here, so without a grey bitmap it changes neither picture.
    plain->SetPressed(0);
    EXPECT_EQ(Shown(*plain), up);
    plain->SetPressed(2);  // only 1 latches
    EXPECT_FALSE(plain->IsLatched());

    CToolBtn* file = Make("FileSaveUp", "FileSaveDn", "FileSaveGr", "Save one or more Wave Files");
    const QImage fileUp = Shown(*file);
    file->SetGrey(true);
    const QImage grey = Shown(*file);
    EXPECT_NE(grey, fileUp);
    file->SetPressed(1);
    EXPECT_EQ(Shown(*file), grey);  // grey wins over latched
}

TEST_F(ToolBtnTest, TipShowsOnlyAfterTheCursorRestsAndGoesWhenItLeaves) {
    const char* text = "Record New Wave Files";
    CToolBtn* button = Make("FileNewUp", "FileNewDn", "FileNewGr", text);

    // Moving on every 100 ms for two seconds: the rest timer never comes due.
    for (int step = 0; step < 20; ++step) {
        // The points run from x 4 to 23, all on the button. Each move starts the 250 ms wait anew,
        // so gaps of 100 ms never complete it.
        MoveTo(*button, QPoint(4 + step % 20, 14));
        clock.Advance(100);
        EXPECT_FALSE(button->IsTipShown()) << step;
    }
    // No timer fired at all, which rules out one that fired and was ignored.
    EXPECT_TRUE(clock.Fired().empty());

    // Resting a quarter of a second shows it under the button, sized to its text.
    MoveTo(*button, QPoint(10, 14));
    // 249 ms is one short of the wait, and the next single millisecond completes it.
    clock.Advance(249);
    EXPECT_FALSE(button->IsTipShown());
    clock.Advance(1);
    ASSERT_TRUE(button->IsTipShown());
    ASSERT_NE(button->TipWindow(), nullptr);
    EXPECT_TRUE(button->TipWindow()->isVisible());
    // The one-pixel image only provides a canvas to measure the text on, in the font the tip's
    // size is based on.
    QImage scratch(1, 1, QImage::Format_RGB32);
    platform::Canvas measure(scratch);
    measure.SetFont(platform::FontSpec{"MS Sans Serif", 13});
    const platform::TextSize size = measure.TextExtent(text);
    // Half the button's width across and 4 pixels below its 28 pixel height.
    const QPoint under = button->mapToGlobal(QPoint(14, 28 + 4));
    EXPECT_EQ(button->TipWindow()->geometry(), QRect(under.x(), under.y(), size.width + 8, size.height + 2));

    // While the cursor stays, the tip stays and only the leave check runs, every 250 ms; once
    // the cursor is outside, the next check hides the tip and no timer runs any more.
    auto ticksOf = [&](int id) {
        int n = 0;
        for (const auto& [tick, at] : clock.Fired()) n += tick == id;
        return n;
    };
    clock.Advance(1000);
    EXPECT_TRUE(button->IsTipShown());
    // The hover timer fired once and was not repeated, while 1000 ms hold four leave checks of 250
    // ms.
    EXPECT_EQ(ticksOf(CToolBtn::kHoverTimer), 1);
    EXPECT_EQ(ticksOf(CToolBtn::kLeaveTimer), 4);
    PutCursorOutside(*button);
    clock.Advance(250);
    EXPECT_FALSE(button->IsTipShown());
    EXPECT_FALSE(button->TipWindow()->isVisible());
    const size_t ticks = clock.Fired().size();
    // A leave timer still running would add 20 ticks in this time.
    clock.Advance(5000);
    EXPECT_EQ(clock.Fired().size(), ticks);
}

TEST_F(ToolBtnTest, AClickHidesTheTipAndSendsTheButtonsId) {
    CToolBtn* button = Make("PrintUp", "PrintDn", "PrintGr", "Print Current Plot");
    // The spy has to be connected before the click, or the signal is missed.
    QSignalSpy commands(button, &CToolBtn::Command);
    MoveTo(*button, QPoint(10, 10));
    clock.Advance(250);
    ASSERT_TRUE(button->IsTipShown());

    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QApplication::processEvents();
    EXPECT_FALSE(button->IsTipShown());
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands.at(0).at(0).toInt(), 501);
}

TEST_F(ToolBtnTest, TipTextsOfEightyCharactersOrNoneGiveNoTip) {
    // 79 characters is the longest text that still shows, and one more gives no tip at all rather
    // than a shortened one.
    const std::string longest(79, 'x');
    const std::string tooLong(80, 'x');
    struct Case {
        const char* tip;
        bool shows;
    };
    const Case cases[] = {{longest.c_str(), true}, {tooLong.c_str(), false}, {"", false}, {nullptr, false}};
    for (const Case& c : cases) {
        CToolBtn* button = Make("DelayUp", "DelayDn", "DelayGr", c.tip);
        MoveTo(*button, QPoint(5, 5));
        clock.Advance(250);
        EXPECT_EQ(button->IsTipShown(), c.shows) << (c.tip ? std::strlen(c.tip) : 0);
        // The cases use the same place in the parent, so a button goes before the next one is
        // made.
        delete button;
    }
}

}  // namespace
