#pragma once
// A manual-reset event on a LinkClock: once set it stays set until reset, so a second wait on
// a set event returns at once. A set releases every thread waiting at that moment, even when
// the event is reset again before a waiter gets to run (the poll thread sets the report event
// and, after the first report, resets it at once by stamping INIT). Any thread may call any method.
#include <cstdint>

#include "devicelink/LinkClock.h"

namespace devicelink {

class LinkEvent {
public:
    explicit LinkEvent(LinkClock& clock) : m_Clock(clock) {}
    LinkEvent(const LinkEvent&) = delete;
    LinkEvent& operator=(const LinkEvent&) = delete;

    void Set() {
        std::lock_guard<std::mutex> guard(m_Clock.Mutex());
        m_Set = true;
        ++m_Sets;
        m_Clock.NotifyAll();
    }
    void Reset() {
        std::lock_guard<std::mutex> guard(m_Clock.Mutex());
        m_Set = false;
    }
    bool IsSet() {
        std::lock_guard<std::mutex> guard(m_Clock.Mutex());
        return m_Set;
    }
    // True when the event was set, or set during the wait, within `timeoutMs`.
    bool Wait(uint32_t timeoutMs) {
        std::unique_lock<std::mutex> lock(m_Clock.Mutex());
        const uint64_t setsBefore = m_Sets;
        return m_Clock.WaitFor(lock, timeoutMs, [this, setsBefore] { return m_Set || m_Sets != setsBefore; });
    }

private:
    LinkClock& m_Clock;
    bool m_Set = false;   // guarded by the clock's mutex
    uint64_t m_Sets = 0;  // how often it was set; guarded likewise
};

}  // namespace devicelink
