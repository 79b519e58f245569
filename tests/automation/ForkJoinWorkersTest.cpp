// The helper threads that share a row's pieces: every piece of every run is run exactly once,
// whatever the number of pieces and helpers; a piece's exception reaches the caller only after
// the run has ended and leaves the workers usable; the helpers exist from the first run that
// needs them until Stop or the destructor, and none is left behind.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "automation/ForkJoinWorkers.h"

namespace {

// The helper threads the process has, by their name.
size_t HelperThreads() {
    size_t n = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == ForkJoinWorkers::kHelperName) ++n;
    }
    return n;
}

// The helper count once it is `expected`, or what it still is after a long wait: a joined
// thread may stay listed for a moment after its join returns, and a new one is named as it
// starts.
size_t HelpersOnceThey(size_t expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    size_t n = HelperThreads();
    while (n != expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        n = HelperThreads();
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
                // Plain memory, as a row's pieces are: the caller reads each piece's output
                // after Run without any synchronisation of its own.
                std::vector<unsigned> outputs(count, 0);
                auto task = [&](unsigned i) {
                    times[i].fetch_add(1);
                    outputs[i] = i + 1;
                };
                workers.Run(count, task);
                for (unsigned i = 0; i < count; ++i) {
                    ASSERT_EQ(times[i].load(), 1) << "piece " << i << " of " << count << ", " << helpers << " helpers";
                    ASSERT_EQ(outputs[i], i + 1) << "piece " << i << " not done when Run returned";
                }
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
    ASSERT_EQ(HelpersOnceThey(0), 0u);
    auto workers = std::make_unique<ForkJoinWorkers>(3);
    auto nothing = [](unsigned) {};
    workers->Run(1, nothing);  // a single piece is the caller's alone
    EXPECT_EQ(workers->RunningHelpers(), 0u);
    EXPECT_EQ(HelperThreads(), 0u);

    workers->Run(8, nothing);
    EXPECT_EQ(workers->RunningHelpers(), 3u);
    EXPECT_EQ(HelpersOnceThey(3), 3u);

    workers->Stop();
    EXPECT_EQ(workers->RunningHelpers(), 0u);
    EXPECT_EQ(HelpersOnceThey(0), 0u);

    workers->Run(8, nothing);  // started again by the next run
    EXPECT_EQ(HelpersOnceThey(3), 3u);
    workers.reset();
    EXPECT_EQ(HelpersOnceThey(0), 0u);
}
