/*
 * Checks repeating timers in two ways: against real time in Qt's event loops, and against a fake
 * clock that gives exact tick times. MakeRepeatingTimer yields a timer only while a QtUiServices
 * object exists, so each test creates one first and keeps it longer than its timers.
 */
#include <gtest/gtest.h>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

#include "platform/core/RepeatingTimer.h"
#include "platform/ui/QtUiServices.h"
#include "support/FakeTimerService.h"
#include "support/QtTestApp.h"

namespace {

TEST(RepeatingTimer, TheProgramsTimersTickInModalLoopsAndMayGoFromTheirTick) {
    testing_support::QtTestApp();
    EXPECT_EQ(platform::MakeRepeatingTimer(1, [] {}), nullptr);  // nothing installed: the caller does the work
    {
        // The inner block limits the life of the services; once it ends, making a timer gives null
        // again, as the last line checks.
        platform::QtUiServices services;
        int ticks = 0;
        std::unique_ptr<platform::RepeatingTimer> timer = platform::MakeRepeatingTimer(1, [&] { ++ticks; });
        ASSERT_NE(timer, nullptr);
        // A modal dialog's own loop runs the timer, as a confirmation box during a run does.
        QDialog dialog;
        QTimer::singleShot(50, &dialog, [&] { dialog.accept(); });
        int ticksWhenShown = -1;
        // Runs once the dialog's loop has started, so ticks above this count happened inside
        // exec(). The -1 would remain if it never ran.
        QTimer::singleShot(0, &dialog, [&] { ticksWhenShown = ticks; });
        dialog.exec();
        EXPECT_GE(ticksWhenShown, 0);
        EXPECT_GT(ticks, ticksWhenShown);

        int ownTicks = 0;
        std::unique_ptr<platform::RepeatingTimer> self;
        // The tick destroys the timer that is calling it, so the callback touches nothing after
        // the reset.
        self = platform::MakeRepeatingTimer(1, [&] {
            ++ownTicks;
            self.reset();
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return ownTicks > 0; }, 2000));
        // At an interval of 1 ms, a timer that survived its reset would tick again in this time.
        QTest::qWait(10);
        EXPECT_EQ(ownTicks, 1);
    }
    EXPECT_EQ(platform::MakeRepeatingTimer(1, [] {}), nullptr);
}

TEST(RepeatingTimer, ARestartPutsTheNextTickAWholeIntervalAway) {
    testing_support::QtTestApp();
    testing_support::FakeTimerClock clock;
    platform::QtUiServices services;
    std::vector<long long> ticks;
    std::unique_ptr<platform::RepeatingTimer> timer =
        platform::MakeRepeatingTimer(50, [&] { ticks.push_back(clock.Now()); });
    ASSERT_NE(timer, nullptr);
    clock.Advance(120);
    EXPECT_EQ(ticks, (std::vector<long long>{50, 100}));
    timer->Restart();  // at 120
    clock.Advance(40);
    timer->Restart();  // at 160
    clock.Advance(100);
    // The restart at 120 moves the tick due at 150 to 170, and the restart at 160 moves that to
    // 210. Advancing by 100 ends at 260, where the tick due at that very moment still fires.
    EXPECT_EQ(ticks, (std::vector<long long>{50, 100, 210, 260}));
}

}  // namespace
