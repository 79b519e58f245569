// The helper threads that share a row's pieces: every piece of every run is run exactly once,
// whatever the number of pieces and helpers; a piece's exception reaches the caller only after
// the run has ended and leaves the workers usable; the helpers exist from the first run that
// needs them until Stop or the destructor, and none is left behind.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "automation/ForkJoinWorkers.h"

namespace {

size_t ThreadsOfThisProcess() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

// The process's thread count once it is `expected`, or what it still is after a long wait: a
// joined thread may stay listed for a moment after its join returns.
size_t ThreadsOnceThey(size_t expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    size_t n = ThreadsOfThisProcess();
    while (n != expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        n = ThreadsOfThisProcess();
    }
    return n;
}

}  // namespace

TEST(ForkJoinWorkersTest, EveryPieceOfEveryRunIsRunOnce) {
    for (unsigned helpers : {0u, 1u, 3u}) {
        ForkJoinWorkers workers(helpers);
        for (unsigned count : {1u, 2u, 3u, 5u, 16u, 257u}) {
            // Runs one after another, so that a helper late for one run cannot take a piece of
            // the next twice or leave one out.
            for (int run = 0; run < 50; ++run) {
                std::vector<std::atomic<int>> times(count);
                std::atomic<int> total{0};
                auto task = [&](unsigned i) {
                    times[i].fetch_add(1);
                    total.fetch_add(1);
                };
                workers.Run(count, task);
                // Everything is done when Run returns.
                ASSERT_EQ(total.load(), int(count)) << helpers << " helpers, " << count << " pieces";
                for (unsigned i = 0; i < count; ++i)
                    ASSERT_EQ(times[i].load(), 1) << "piece " << i << " of " << count << ", " << helpers << " helpers";
            }
        }
    }
}

TEST(ForkJoinWorkersTest, APieceThatFailsReachesTheCallerAfterTheRunAndTheWorkersGoOn) {
    ForkJoinWorkers workers(3);
    std::atomic<int> ran{0};
    auto failing = [&](unsigned i) {
        if (i == 5) throw std::runtime_error("piece 5");
        ran.fetch_add(1);
    };
    EXPECT_THROW(workers.Run(16, failing), std::runtime_error);
    EXPECT_EQ(ran.load(), 15);  // the other pieces all ran before Run gave the failure on

    ran = 0;
    auto counting = [&](unsigned) { ran.fetch_add(1); };
    EXPECT_NO_THROW(workers.Run(16, counting));
    EXPECT_EQ(ran.load(), 16);
}

TEST(ForkJoinWorkersTest, HelpersRunFromTheFirstSharedRunUntilStopAndNoneOutlivesTheWorkers) {
    const size_t before = ThreadsOfThisProcess();
    auto workers = std::make_unique<ForkJoinWorkers>(3);
    auto nothing = [](unsigned) {};
    workers->Run(1, nothing);  // a single piece is the caller's alone
    EXPECT_EQ(workers->RunningHelpers(), 0u);
    EXPECT_EQ(ThreadsOfThisProcess(), before);

    workers->Run(8, nothing);
    EXPECT_EQ(workers->RunningHelpers(), 3u);
    EXPECT_EQ(ThreadsOnceThey(before + 3), before + 3);

    workers->Stop();
    EXPECT_EQ(workers->RunningHelpers(), 0u);
    EXPECT_EQ(ThreadsOnceThey(before), before);

    workers->Run(8, nothing);  // started again by the next run
    EXPECT_EQ(ThreadsOnceThey(before + 3), before + 3);
    workers.reset();
    EXPECT_EQ(ThreadsOnceThey(before), before);
}
