/*
 * Checks that a burst of requests is folded into one run of a callback, made later from the event
 * loop. A request marks the pacer as pending; the loop, RunNow or Cancel clears that mark, and the
 * first two also run the callback. The tests count runs and wait on Pending with a long limit, so
 * a slow machine does not fail them.
 */
#include "platform/ui/FramePacer.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTest>
#include <vector>

#include "support/QtTestApp.h"

namespace {

TEST(FramePacer, RequestsBeforeTheEventLoopRunsGiveOneRun) {
    testing_support::QtTestApp();
    int runs = 0;
    platform::FramePacer pacer([&] { ++runs; });
    for (int i = 0; i < 100; ++i) pacer.Request();
    EXPECT_TRUE(pacer.Pending());
    EXPECT_EQ(runs, 0) << "nothing runs before control is back in the event loop";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pacer.Pending(); }, 20000));
    // One more pass over the event loop gives a surplus run the chance to show up in the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);

    // The next burst gives the next run.
    pacer.Request();
    pacer.Request();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pacer.Pending(); }, 20000));
    EXPECT_EQ(runs, 2);
}

TEST(FramePacer, RunNowCarriesOutAPendingRunAndCancelDropsIt) {
    testing_support::QtTestApp();
    int runs = 0;
    platform::FramePacer pacer([&] { ++runs; });
    pacer.RunNow();
    EXPECT_EQ(runs, 0) << "nothing was asked for";
    pacer.Request();
    pacer.RunNow();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(pacer.Pending());
    pacer.Request();
    pacer.Cancel();
    EXPECT_FALSE(pacer.Pending());
    // The timer of the dropped request does not run either.
    pacer.Request();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pacer.Pending(); }, 20000));
    // One run came from RunNow and one from the last request; the cancelled one adds nothing.
    EXPECT_EQ(runs, 2);
}

TEST(FramePacer, ARequestFromInsideTheRunWaitsForTheNextFrame) {
    testing_support::QtTestApp();
    int runs = 0;
    // The callback needs the pacer it is passed to, so it goes through this pointer, which must be
    // set before the first run.
    platform::FramePacer* self = nullptr;
    platform::FramePacer pacer([&] {
        ++runs;
        if (runs == 1) {
            self->Request();
            self->RunNow();  // not again inside the run
        }
    });
    self = &pacer;
    pacer.Request();
    pacer.RunNow();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(pacer.Pending());
    // Waits for the count, as the request made inside the first run is still pending here. The
    // second run asks for nothing, so the pacer ends idle.
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs == 2; }, 20000));
    EXPECT_FALSE(pacer.Pending());
}

// The step can tell a run of the event loop's from one a caller needs at once.
TEST(FramePacer, OnlyARunTheEventLoopStartsIsAPacedRun) {
    testing_support::QtTestApp();
    std::vector<bool> paced;
    platform::FramePacer* self = nullptr;
    platform::FramePacer pacer([&] { paced.push_back(self->InPacedRun()); });
    self = &pacer;
    pacer.Request();
    pacer.RunNow();
    pacer.Request();
    ASSERT_TRUE(QTest::qWaitFor([&] { return paced.size() == 2; }, 20000));
    // RunNow gives the false, the event loop the true; outside a run the flag is false again.
    EXPECT_EQ(paced, (std::vector<bool>{false, true}));
    EXPECT_FALSE(pacer.InPacedRun());
}

}  // namespace
