// The plot window: repaints apart from showing what was drawn, the close request refused and
// reported, activation, keys, mouse flags and a scroll bar that waits for its owner.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegion>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "platform/ui/Canvas.h"
#include "platform/ui/PlotWindow.h"
#include "support/QtTestApp.h"
#include "support/ShownPixels.h"

namespace {

using platform::PixelRect;
using platform::PlotWindow;

// The three colours differ, so a pixel read back tells who wrote it last: the handler, a test
// drawing straight into the picture, or the background fill.
constexpr uint32_t kPainted = 0x3060C0;  // what the handler paints
constexpr uint32_t kDrawn = 0x00FF00;    // what is drawn into the picture directly
constexpr uint32_t kBack = 0x808080;

// One shape serves two kinds of callback: mouse events store flags and position, while a size
// event puts its type in `flags` and the width and height in `x` and `y`.
struct Event {
    const char* what;
    unsigned flags;
    int x;
    int y;
    bool operator==(const Event&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison of event lists prints
// entries such as "rup 0 (5, 6)" instead of raw bytes.
void PrintTo(const Event& e, std::ostream* os) { *os << e.what << " " << e.flags << " (" << e.x << ", " << e.y << ")"; }

// Stands in for the window's owner. Each callback is logged or counted, and the optional hooks let
// a test act from inside a callback, where the window is still in the middle of its own work.
class RecordingHandler : public platform::PlotWindowHandler {
public:
    // The update rectangle is logged even when nothing is painted, so the size of `updates` counts
    // repaints. The fill deliberately uses the whole `paintRect`, not its overlap with `update`,
    // which lets a test see whether the canvas clips.
    void OnWindowPaint(platform::Canvas& canvas, const PixelRect& update) override {
        updates.push_back(update);
        if (paintRect) canvas.FillRect(*paintRect, kPainted);
    }
    void OnWindowSize(int type, int w, int h) override { events.push_back({"size", unsigned(type), w, h}); }
    void OnWindowMouseMove(unsigned f, int x, int y) override { events.push_back({"move", f, x, y}); }
    void OnWindowLeftButtonDown(unsigned f, int x, int y) override { events.push_back({"down", f, x, y}); }
    void OnWindowLeftButtonUp(unsigned f, int x, int y) override { events.push_back({"up", f, x, y}); }
    void OnWindowLeftButtonDoubleClick(unsigned f, int x, int y) override { events.push_back({"double", f, x, y}); }
    void OnWindowRightButtonDown(unsigned f, int x, int y) override { events.push_back({"rdown", f, x, y}); }
    void OnWindowRightButtonUp(unsigned f, int x, int y) override { events.push_back({"rup", f, x, y}); }
    // Logged before the hook runs, so the list keeps the order of arrival even if the hook moves
    // the bar.
    void OnWindowScroll(int code, int position) override {
        scrolls.push_back({code, position});
        if (onScroll) onScroll(code, position);
    }
    void OnWindowKeyUp(unsigned key, unsigned, unsigned) override { keys.push_back(key); }
    // Counted before the hook, which may destroy the window.
    void OnWindowClose() override {
        ++closes;
        if (onClose) onClose();
    }
    void OnWindowActivate() override { ++activations; }

    // Not owned: the rectangle must live as long as paints can come. Null means the handler paints
    // nothing.
    const PixelRect* paintRect = nullptr;
    std::vector<PixelRect> updates;
    std::vector<Event> events;
    std::vector<std::pair<int, int>> scrolls;
    std::vector<unsigned> keys;
    // Left empty, this is an owner that ignores scrolling.
    std::function<void(int, int)> onScroll;
    std::function<void()> onClose;
    int closes = 0;
    int activations = 0;
};

class PlotWindowTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against an area
    // that never reached the screen.
    void SetUp() override {
        testing_support::QtTestApp();
        area = std::make_unique<QMdiArea>();
        area->resize(900, 700);
        area->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(area.get()));
    }
    // Deleting the area takes its child windows along. Objects that were scheduled with
    // deleteLater are then flushed explicitly, because processEvents does not handle deferred
    // deletes and they would linger into the next test.
    void TearDown() override {
        area.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Returns a window that is 300 by 250, shown and already painted once, so later repaints come
    // from the test's own steps. With x = 320 it covers 320 to 620 and stays clear of one made at
    // 0. Creation itself triggers callbacks, so tests clear the logs or compare with an earlier
    // count.
    PlotWindow* Make(RecordingHandler& handler, int x = 0) {
        PlotWindow* window = PlotWindow::CreateMdiChild(*area, &handler, "Plot", {x, 0, x + 300, 250}, QIcon());
        window->SetBackgroundColour(kBack);
        window->OuterWindow()->show();
        QCoreApplication::processEvents();
        window->UpdateNow();
        return window;
    }
    // Reading this way has a side effect: the grab makes the window repaint with erase, which
    // overwrites what was drawn into the picture. Use Picture() to look without disturbing it.
    static uint32_t Screen(PlotWindow& w, int x, int y) {
        return platform::FromQRgb(w.grab(QRect(x, y, 1, 1)).toImage().pixel(0, 0));
    }
    static uint32_t Picture(PlotWindow& w, int x, int y) { return platform::FromQRgb(w.Image().pixel(x, y)); }

    std::unique_ptr<QMdiArea> area;
};

TEST_F(PlotWindowTest, InvalidatedPartsAreRepaintedAndShownPartsOnlyCopied) {
    RecordingHandler handler;
    PlotWindow* window = Make(handler);
    const PixelRect all = window->ClientRect();
    // The probes below depend on this block: (20, 20) lies in both it and the 30 by 30 part
    // invalidated later, (40, 20) in the block alone, and (100, 100) in neither.
    const PixelRect block{10, 10, 60, 40};

    // Drawn into the picture and shown: no repaint.
    handler.updates.clear();
    {
        platform::Canvas canvas(window->Image());
        canvas.FillRect(block, kDrawn);
    }
    window->Show(block);
    window->UpdateNow();
    EXPECT_TRUE(handler.updates.empty());
    EXPECT_EQ(Picture(*window, 20, 20), kDrawn);

    // Invalidated with erase: filled with the background, then painted by the handler, which
    // cannot draw outside the invalidated part.
    handler.paintRect = &all;
    window->Invalidate(PixelRect{0, 0, 30, 30}, true);
    window->UpdateNow();
    ASSERT_EQ(handler.updates.size(), 1u);
    EXPECT_EQ(handler.updates[0], (PixelRect{0, 0, 30, 30}));
    EXPECT_EQ(Picture(*window, 20, 20), kPainted);
    EXPECT_EQ(Picture(*window, 40, 20), kDrawn);
    EXPECT_EQ(Picture(*window, 100, 100), kBack);

    // Without erase and without the handler painting there, what was drawn stays.
    const PixelRect nothing{};
    // An empty rectangle: the handler is still called but changes no pixel.
    handler.paintRect = &nothing;
    window->Invalidate(block, false);
    window->UpdateNow();
    EXPECT_EQ(Picture(*window, 40, 20), kDrawn);
    window->Invalidate(block, true);
    window->UpdateNow();
    EXPECT_EQ(Picture(*window, 40, 20), kBack);

    // A part invalidated after it was shown is repainted; the window system's own requests
    // (here a grab of the whole window) repaint with erase.
    handler.updates.clear();
    window->Show(block);
    window->Invalidate(block, true);
    window->UpdateNow();
    EXPECT_EQ(handler.updates.size(), 1u);
    {
        platform::Canvas canvas(window->Image());
        canvas.FillRect(block, kDrawn);
    }
    // Must come before the Picture() check: the grab is what erases the block. In the other order
    // the picture would still hold kDrawn.
    EXPECT_EQ(Screen(*window, 40, 20), kBack);
    EXPECT_EQ(Picture(*window, 40, 20), kBack);
}

// Rectangles shown together are copied each on its own: what was drawn between them stays off
// the screen until it is shown, and every rectangle's pixels reach it exactly.
TEST_F(PlotWindowTest, RectanglesShownTogetherReachTheScreenAndNothingBetweenThem) {
    RecordingHandler handler;
    PlotWindow* window = Make(handler);
    // The baseline for every pixel outside the shown rectangles. It has to equal the picture
    // first, or later differences could not be put down to Show().
    const QImage before = testing_support::ShownPixels(*window);
    ASSERT_FALSE(before.isNull());
    ASSERT_EQ(before, window->Image());
    // Strips of a trace: side by side, overlapping, one inside another, at the edges.
    const std::vector<PixelRect> shown = {{0, 40, 32, 90},      {32, 60, 64, 70},     {64, 10, 96, 200},
                                          {80, 30, 140, 50},    {100, 120, 110, 125}, {150, 0, 300, 3},
                                          {290, 200, 300, 250}, {200, 100, 201, 101}};
    // Every pixel of the picture gets a colour of its own.
    QImage& picture = window->Image();
    // With x below 1000, y * 1000 + x is unique: (5, 2) gives 2005. A pixel copied to the wrong
    // place therefore shows up as a mismatch.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, 0xFF000000u | uint32_t(y * 1000 + x));
    handler.updates.clear();
    window->Show(shown);
    window->UpdateNow();
    EXPECT_TRUE(handler.updates.empty());
    const QImage screen = testing_support::ShownPixels(*window);
    QRegion region;
    // The region merges overlaps, and QRect takes a width and height, so right and bottom are
    // exclusive: {200, 100, 201, 101} is the single pixel (200, 100).
    for (const PixelRect& r : shown) region += QRect(r.left, r.top, r.Width(), r.Height());
    int wrong = 0;
    for (int y = 0; y < window->height(); ++y)
        for (int x = 0; x < window->width(); ++x) {
            // Shown pixels must match the new picture, all others the old screen. For example
            // (120, 60) lies between the rectangles, so copying their common bounding box would
            // fail here. Mismatches are counted to give one failure instead of one per pixel.
            const QImage& expected = region.contains(QPoint(x, y)) ? window->Image() : before;
            if (screen.pixel(x, y) != expected.pixel(x, y)) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(PlotWindowTest, CloseIsRefusedAndReportedAndDestroyInsideItEndsTheWindowLater) {
    RecordingHandler handler;
    PlotWindow* window = Make(handler);
    // QPointer turns null when the sub-window is deleted, which lets the test tell hidden from
    // destroyed.
    QPointer<QMdiSubWindow> sub = window->SubWindow();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->windowTitle(), "Plot");

    EXPECT_FALSE(sub->close());
    EXPECT_EQ(handler.closes, 1);
    EXPECT_TRUE(sub->isVisible());

    // Destroy() now runs while close() is still on the stack. The window must vanish at once, yet
    // the object has to survive until close() returns; the deferred delete ends it afterwards.
    handler.onClose = [window] { window->Destroy(); };
    EXPECT_FALSE(sub->close());
    EXPECT_EQ(handler.closes, 2);
    EXPECT_FALSE(sub->isVisible());
    ASSERT_FALSE(sub.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sub.isNull());
}

TEST_F(PlotWindowTest, BecomingTheActiveChildIsReported) {
    RecordingHandler first;
    RecordingHandler second;
    PlotWindow* a = Make(first, 0);
    PlotWindow* b = Make(second, 320);
    // Showing the windows already caused activations, so the checks compare with this count
    // instead of zero.
    const int before = first.activations;
    area->setActiveSubWindow(a->SubWindow());
    EXPECT_EQ(first.activations, before + 1);
    // Activating the child that is already active is no change and must not be reported again.
    area->setActiveSubWindow(a->SubWindow());
    EXPECT_EQ(first.activations, before + 1);
    const int secondBefore = second.activations;
    area->setActiveSubWindow(b->SubWindow());
    EXPECT_EQ(second.activations, secondBefore + 1);
    EXPECT_EQ(first.activations, before + 1);
}

TEST_F(PlotWindowTest, MouseAndKeysReachTheHandlerWithTheirFlags) {
    RecordingHandler handler;
    PlotWindow* window = Make(handler);
    // Drops the size events that came from creating and showing the window.
    handler.events.clear();
    QTest::mousePress(window, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, QPoint(50, 60));
    // Flags describe the state after the event: the released button is no longer among them, so
    // "up" carries just the control flag.
    QTest::mouseRelease(window, Qt::LeftButton, Qt::ControlModifier, QPoint(55, 65));
    QTest::mousePress(window, Qt::RightButton, {}, QPoint(5, 6));
    QTest::mouseRelease(window, Qt::RightButton, {}, QPoint(5, 6));
    // A double click: the second press comes as the double-click event.
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(70, 80));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(70, 80));
    QTest::mouseDClick(window, Qt::LeftButton, {}, QPoint(70, 80));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(70, 80));
    const std::vector<Event> expected = {
        {"down", platform::kMouseLeftButton | platform::kMouseControl | platform::kMouseShift, 50, 60},
        {"up", platform::kMouseControl, 55, 65},
        {"rdown", platform::kMouseRightButton, 5, 6},
        {"rup", 0, 5, 6},
        {"down", platform::kMouseLeftButton, 70, 80},
        {"up", 0, 70, 80},
        {"double", platform::kMouseLeftButton, 70, 80},
        {"up", 0, 70, 80},
    };
    EXPECT_EQ(handler.events, expected);

    QTest::keyClick(window, Qt::Key_Return);
    QTest::keyClick(window, Qt::Key_Plus, Qt::KeypadModifier);
    QTest::keyClick(window, Qt::Key_Minus, Qt::KeypadModifier);
    QTest::keyClick(window, Qt::Key_A);
    // Codes are reported on release. A key without a code of its own, such as A, still arrives, as
    // 0.
    EXPECT_EQ(handler.keys, (std::vector<unsigned>{13, 107, 109, 0}));
    // A release whose press went elsewhere (to a dialog it closed) comes as a key without a code.
    handler.keys.clear();
    QTest::keyRelease(window, Qt::Key_Return);
    QTest::keyPress(window, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyRelease(window, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyRelease(window, Qt::Key_Enter, Qt::KeypadModifier);
    // Each press vouches for one release: the lone Return gives 0, the pressed Enter gives 13, and
    // its second release gives 0 again.
    EXPECT_EQ(handler.keys, (std::vector<unsigned>{0, 13, 0}));
}

TEST_F(PlotWindowTest, TheScrollBarMovesOnlyWhereItsOwnerPutsIt) {
    RecordingHandler handler;
    PlotWindow* window = Make(handler);
    window->CreateScrollBar(PixelRect{10, 200, 290, 212});
    QScrollBar* bar = window->ScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(bar->geometry(), QRect(10, 200, 280, 12));
    bar->setRange(0, 100);
    bar->show();

    // An owner that does nothing: the bar stays.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // The value is still 0, so with Qt's default page step of 10 the proposed position is 10, not
    // 11.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar->value(), 0);
    // An owner that moves it by 7 at any action.
    handler.onScroll = [bar](int code, int) {
        if (code != platform::kScrollThumbTrack) bar->setValue(bar->value() + 7);
    };
    // The step down from 0 proposes 0, but the owner's 7 is what counts.
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(bar->value(), 7);
    bar->setSliderDown(true);
    // Dragging reports 60 as a track position while the value stays at 7.
    bar->setSliderPosition(60);
    EXPECT_EQ(bar->value(), 7);
    // Letting go reports the final position 60. The owner adds 7 to its 7, so the bar ends at 14
    // and not where the slider was dropped.
    bar->setSliderDown(false);
    EXPECT_EQ(bar->value(), 14);
    // The second number is the position Qt proposed, not the value the bar ended up with.
    const std::vector<std::pair<int, int>> expected = {
        {platform::kScrollLineRight, 1},   {platform::kScrollPageRight, 10},     {platform::kScrollLineLeft, 0},
        {platform::kScrollThumbTrack, 60}, {platform::kScrollThumbPosition, 60},
    };
    EXPECT_EQ(handler.scrolls, expected);
}

}  // namespace
