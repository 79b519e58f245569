/*
 * Runs window timers on the real Qt event loop and checks which ids reach the handler, then swaps
 * the factory that makes such timers. Timers fire only while events are processed, so the first
 * test waits in RunUntil. The factory is shared by the whole process, so the second test puts the
 * former one back before it ends.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "platform/ui/QtWindowTimers.h"
#include "support/QtTestApplication.h"

namespace {

class QtWindowTimersTest : public ::testing::Test {
protected:
    void SetUp() override { testing_support::EnsureQtApplication(); }

    // Runs the event loop until `done` holds, for at most 10 s (a stuck timer fails the test).
    template <typename Done>
    static bool RunUntil(Done done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // Asked once more after the loop, so a condition met in the last round still counts.
        return done();
    }
};

TEST_F(QtWindowTimersTest, TimersFireTheirIdUntilStoppedAndAStartReplacesARunningTimer) {
    std::vector<int> fired;
    platform::QtWindowTimers timers([&](int id) { fired.push_back(id); });
    // A minute is far beyond RunUntil's 10 s limit, so an early 201 in the list would be an error.
    timers.Start(201, 60000);
    timers.Start(202, 1);
    EXPECT_TRUE(timers.IsRunning(201));
    EXPECT_FALSE(timers.IsRunning(7));

    ASSERT_TRUE(RunUntil([&] { return fired.size() >= 3; }));
    for (int id : fired) EXPECT_EQ(id, 202);  // repeating, and 201 has not come due

    timers.Stop(202);
    timers.Stop(7);  // not running: nothing
    EXPECT_FALSE(timers.IsRunning(202));
    timers.Start(201, 1);  // restarted with the short interval
    // No events are processed between the start and this line, so no tick of 201 can be lost here.
    fired.clear();
    ASSERT_TRUE(RunUntil([&] { return !fired.empty(); }));
    EXPECT_EQ(fired.front(), 201);
}

TEST_F(QtWindowTimersTest, AnInstalledFactoryMakesTheWindowsTimers) {
    struct Recorded : platform::WindowTimers {
        void Start(int, int) override {}
        void Stop(int) override {}
        bool IsRunning(int) const override { return false; }
    };
    int made = 0;
    // Setting a factory hands back the one it replaces, which is kept for restoring.
    platform::WindowTimersFactory previous = platform::SetWindowTimersFactory([&](platform::TimerHandler) {
        ++made;
        return std::make_unique<Recorded>();
    });
    auto timers = platform::CreateWindowTimers([](int) {});
    EXPECT_EQ(made, 1);
    EXPECT_NE(dynamic_cast<Recorded*>(timers.get()), nullptr);
    platform::SetWindowTimersFactory(previous);
    EXPECT_NE(dynamic_cast<platform::QtWindowTimers*>(platform::CreateWindowTimers([](int) {}).get()), nullptr);
}

}  // namespace
