#pragma once
// Waits until `done` holds, looking every 10 ms without serving any event loop, for at most
// `limit` (generous: a loaded machine starts programs slowly); false when it never did. For
// tests whose peers are other processes.
#include <chrono>
#include <thread>

namespace testing_support {

template <class F>
bool Eventually(F done, std::chrono::seconds limit = std::chrono::minutes(2)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace testing_support
