#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/core/BufferHandOver.h"
#include "platform/ui/HandOverWatch.h"
#include "support/QtTestApp.h"

namespace {

struct Collected : platform::HandOverReceiver {
    std::vector<uint32_t> values;
    void OnHandOver(uint32_t value) override { values.push_back(value); }
};

// A port's thread posts while the GUI thread only runs its event loop: every value arrives, in
// order, without anyone calling the pump by hand.
TEST(HandOverWatch, TheEventLoopDeliversWhatAnotherThreadPosts) {
    testing_support::QtTestApp();
    platform::WatchBufferHandOvers();
    platform::WatchBufferHandOvers();  // a second main window asks again: still one watch

    Collected receiver;
    platform::BufferHandOver handOver(&receiver, 64);
    constexpr uint32_t kCount = 200;
    std::thread poster([&] {
        for (uint32_t i = 0; i < kCount; ++i) {
            while (!handOver.Post(i)) std::this_thread::yield();  // full: wait for the GUI thread
        }
    });
    QElapsedTimer waited;
    waited.start();
    while (receiver.values.size() < kCount && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    poster.join();
    QCoreApplication::processEvents();

    ASSERT_EQ(receiver.values.size(), kCount);
    for (uint32_t i = 0; i < kCount; ++i) EXPECT_EQ(receiver.values[i], i);
}

}  // namespace
