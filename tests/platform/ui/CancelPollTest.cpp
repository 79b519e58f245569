/*
 * Plays a long job that polls for cancellation while input waits in the event queue of a real
 * window, and counts what reaches the widgets during the job and after it. Escape, and on request
 * a left press, end the job; clicks and close requests are held until it is over, and shortcut
 * keys are dropped. The timer service is tested beside it because its ticks must skip a poll but
 * not a device wait. The last tests take the timer service alone, through replacing, killing and
 * re-arming timers, some of it from inside the tick.
 */
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QTimer>

#include "platform/core/BufferHandOver.h"
#include "platform/core/UserHooks.h"
#include "platform/ui/CancelPoll.h"
#include "platform/ui/TimerService.h"
#include "support/QtTestApp.h"

namespace {

using platform::CancelKind;

// The events are posted, not sent, so they lie in the queue until a poll or the event loop takes
// them. The queue owns them and deletes them after delivery.
void PostKey(QWidget* to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, modifiers));
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, key, modifiers));
}

// The point (5, 5) lies inside the fixture's button, which covers 100 by 30 from the window's
// corner. The second button argument is the state after the event, hence NoButton on release.
void PostClick(QWidget* to, Qt::MouseButton button) {
    const QPointF at(5, 5);
    QCoreApplication::postEvent(
        to, new QMouseEvent(QEvent::MouseButtonPress, at, to->mapToGlobal(at), button, button, Qt::NoModifier));
    QCoreApplication::postEvent(
        to, new QMouseEvent(QEvent::MouseButtonRelease, at, to->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier));
}

class CancelPollTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::QtTestApp();
        platform::InstallCancelPoll();
        window = std::make_unique<QWidget>();
        window->resize(200, 100);
        button = new QPushButton(QStringLiteral("Stop"), window.get());
        button->setGeometry(0, 0, 100, 30);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        window->show();
        QApplication::setActiveWindow(window.get());
        // Shortcuts fire only in an active window, so without this wait a count of zero could mean
        // lost focus and not a dropped key.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // The poll is switched off first and the queue emptied second, while the window still exists,
    // so that input held back by one test does not spill into the next.
    void TearDown() override {
        platform::InstallCancelPoll(false);
        QApplication::processEvents();
    }

    std::unique_ptr<QWidget> window;
    QPushButton* button = nullptr;
    int clicks = 0;
};

TEST_F(CancelPollTest, EscapeCancelsAndALeftPressOnlyWhenAsked) {
    EXPECT_FALSE(platform::CancelRequested());
    PostKey(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(platform::CancelRequested());
    EXPECT_FALSE(platform::CancelRequested());  // taken by the poll that saw it

    PostClick(button, Qt::LeftButton);
    EXPECT_FALSE(platform::CancelRequested(CancelKind::EscapeOnly));
    // The left press posted before the last poll must not linger: this poll does accept a left
    // press, yet has only the right one to see and must answer false.
    PostClick(button, Qt::RightButton);
    EXPECT_FALSE(platform::CancelRequested(CancelKind::EscapeOrLeftClick));
    PostClick(button, Qt::LeftButton);
    EXPECT_TRUE(platform::CancelRequested(CancelKind::EscapeOrLeftClick));
}

TEST_F(CancelPollTest, QueuedShortcutDoesNotRunInsideTheJobAndIsDropped) {
    int opened = 0;
    QShortcut open(QKeySequence(QStringLiteral("Ctrl+O")), window.get());
    QObject::connect(&open, &QShortcut::activated, [&] { ++opened; });
    PostKey(window.get(), Qt::Key_O, Qt::ControlModifier);
    // Several polls, since a key held back by the first could still be let out by a later one.
    for (int step = 0; step < 3; ++step) platform::CancelRequested();
    EXPECT_EQ(opened, 0);
    QApplication::processEvents();
    EXPECT_EQ(opened, 0);
    // Outside a job the same key works.
    PostKey(window.get(), Qt::Key_O, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(opened, 1);
}

TEST_F(CancelPollTest, ClicksAndCloseRequestsWaitForTheEndOfTheJob) {
    int closeRequests = 0;
    class Watcher : public QObject {
    public:
        // A local class cannot use the test's own local variables, so the counter is handed in by
        // pointer.
        int* count;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Close) ++*count;
            // False lets the close go on to the window, so the filter counts without changing the
            // outcome.
            return false;
        }
    } watcher;
    watcher.count = &closeRequests;
    window->installEventFilter(&watcher);

    PostClick(button, Qt::LeftButton);
    // The window system's close request arrives while the job polls.
    QTimer::singleShot(0, window.get(), [this] {
        QCloseEvent close;
        // Marks the event as coming from the window system; a plain QCloseEvent would look like
        // one made by the program.
        QSpontaneKeyEvent::setSpontaneous(&close);
        qApp->notify(window.get(), &close);
    });
    for (int step = 0; step < 3; ++step) platform::CancelRequested();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(closeRequests, 0);
    EXPECT_TRUE(window->isVisible());

    // The job is over: the click and the close come through once.
    QTest::qWait(10);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(closeRequests, 1);
    window->removeEventFilter(&watcher);
}

TEST_F(CancelPollTest, TimerTicksSkipTheJob) {
    int ticks = 0;
    auto timers = platform::MakeTimerService([&](int id) {
        EXPECT_EQ(id, 101);
        ++ticks;
    });
    timers->SetTimer(101, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks > 0; }, 30000));
    ASSERT_GT(ticks, 0);
    const int before = ticks;
    // Twenty sleeps of 2 ms give a 1 ms timer ample time to fall due, so an unchanged count means
    // the polls held the ticks back.
    for (int step = 0; step < 20; ++step) {
        QTest::qSleep(2);
        platform::CancelRequested();
    }
    EXPECT_EQ(ticks, before);
    timers->KillTimer(101);
}

// A wait for a device (a calibration capture) holds the user back as a poll does, but the
// timers a device may need still tick and the sound ports' hand-overs come in.
TEST_F(CancelPollTest, ADeviceWaitHoldsTheUserBackButLetsTimersAndHandOversThrough) {
    struct Receiver : platform::HandOverReceiver {
        std::vector<uint32_t> values;
        void OnHandOver(uint32_t value) override { values.push_back(value); }
    } receiver;
    platform::BufferHandOver handOver(&receiver, 4);
    int ticks = 0;
    auto timers = platform::MakeTimerService([&](int) { ++ticks; });
    timers->SetTimer(101, 1);
    int opened = 0;
    QShortcut open(QKeySequence(QStringLiteral("Ctrl+O")), window.get());
    QObject::connect(&open, &QShortcut::activated, [&] { ++opened; });
    PostClick(button, Qt::LeftButton);
    PostKey(window.get(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(handOver.Post(7));
    // The same sleeps as in the poll test, but here ticks must come in. The value 7, posted once,
    // must also arrive exactly once over the twenty waits.
    for (int step = 0; step < 20; ++step) {
        QTest::qSleep(2);
        platform::WaitForEventsHoldingInput(5);
    }
    EXPECT_EQ(receiver.values, std::vector<uint32_t>{7});
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(opened, 0);
    timers->KillTimer(101);
    // The wait is over: the click comes through, the shortcut's key stays dropped.
    QTest::qWait(10);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(opened, 0);
}

TEST(TimerService, SetReplacesTheRunningTimerOfTheSameId) {
    testing_support::QtTestApp();
    std::vector<int> ticks;
    auto timers = platform::MakeTimerService([&](int id) { ticks.push_back(id); });
    // 60000 is longer than the 30000 the test is ready to wait, so ticks of timer 7 can only come
    // from its new short interval, and timer 8 stays set without ticking.
    timers->SetTimer(7, 60000);
    timers->SetTimer(8, 60000);
    timers->SetTimer(7, 1);  // same id: one timer, now short
    EXPECT_TRUE(timers->IsTimerSet(7));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks.size() >= 3; }, 30000));
    for (int id : ticks) EXPECT_EQ(id, 7);
    timers->KillTimer(7);
    timers->KillTimer(7);  // nothing left to kill
    EXPECT_FALSE(timers->IsTimerSet(7));
    EXPECT_TRUE(timers->IsTimerSet(8));
    const std::size_t count = ticks.size();
    QTest::qWait(10);
    EXPECT_EQ(ticks.size(), count);
}

// The acquisition's poll: each tick kills its timer and sets it again, with a new interval.
TEST(TimerService, ATimerKilledAndSetAgainFromItsTickKeepsTicking) {
    testing_support::QtTestApp();
    int ticks = 0;
    std::unique_ptr<platform::TimerService> timers;
    // The variable is declared before it is assigned so that the callback can reach the service
    // through it.
    timers = platform::MakeTimerService([&](int id) {
        ++ticks;
        timers->KillTimer(id);
        EXPECT_FALSE(timers->IsTimerSet(id));
        // The interval cycles with the count: 2 after the first tick, 3 after the second, 1 after
        // the third.
        timers->SetTimer(id, unsigned(1 + ticks % 3));
    });
    timers->SetTimer(101, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 10; }, 30000));
    EXPECT_TRUE(timers->IsTimerSet(101));
    // Killed from outside it stays quiet, and set again it ticks again.
    timers->KillTimer(101);
    EXPECT_FALSE(timers->IsTimerSet(101));
    const int stopped = ticks;
    QTest::qWait(20);
    EXPECT_EQ(ticks, stopped);
    timers->SetTimer(101, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks > stopped; }, 30000));
}

TEST(TimerService, ACallbackMayKillItsOwnTimerAndItsOwnerGoes) {
    testing_support::QtTestApp();
    int ticks = 0;
    std::unique_ptr<platform::TimerService> timers;
    timers = platform::MakeTimerService([&](int id) {
        ++ticks;
        timers->KillTimer(id);
        // Destroys the service while it is still calling this callback, so the service must not
        // rely on its own members once the callback returns. The kill has to come first, as the
        // pointer is null after the reset.
        timers.reset();
    });
    timers->SetTimer(3, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks > 0; }, 30000));
    QTest::qWait(10);
    EXPECT_EQ(ticks, 1);
}

}  // namespace
