/*
 * Implements the real clock and holds the pointer that decides which clock CurrentLinkClock hands
 * out. Sleeping goes through the virtual WaitFor, so an installed clock governs sleeps as well.
 */
#include "devicelink/LinkClock.h"

#include <atomic>
#include <chrono>

namespace devicelink {

void LinkClock::SleepMs(uint32_t milliseconds) {
    std::unique_lock<std::mutex> lock(m_Mutex);
    // The condition stays false, so a NotifyAll cannot cut the sleep short; only the timeout ends
    // it.
    WaitFor(lock, milliseconds, [] { return false; });
}

uint64_t RealLinkClock::NowMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool RealLinkClock::WaitFor(std::unique_lock<std::mutex>& lock, uint32_t timeoutMs,
                            const std::function<bool()>& ready) {
    // Taken as a number, kWaitForever would end the wait after about 49.7 days.
    if (timeoutMs == kWaitForever) {
        m_Changed.wait(lock, ready);
        return true;
    }
    return m_Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
}

namespace {
std::atomic<LinkClock*> g_Installed{nullptr};
}

LinkClock& CurrentLinkClock() {
    if (LinkClock* installed = g_Installed.load()) return *installed;
    static RealLinkClock real;
    return real;
}

LinkClock* SetLinkClock(LinkClock* clock) { return g_Installed.exchange(clock); }

}  // namespace devicelink
