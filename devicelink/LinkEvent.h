#pragma once
// A manual-reset event on a LinkClock: once set it stays set until reset, so a second wait on
// a set event returns at once. A set releases every thread waiting at that moment, even when
// the event is reset again before a waiter gets to run (the poll thread sets the report event
// and, after the first report, resets it at once by stamping INIT). Any thread may call any method.
//
// A set may name what set it (the reply event: the command code of the reply stored), so that a
// waiter can wait for one kind of set only: a command waits for the reply that answers it and
// not for the reply to an earlier command that arrives first.
#include <cstdint>
#include <vector>

#include "devicelink/LinkClock.h"

namespace devicelink {

class LinkEvent {
public:
    explicit LinkEvent(LinkClock& clock) : m_Clock(clock) {}
    LinkEvent(const LinkEvent&) = delete;
    LinkEvent& operator=(const LinkEvent&) = delete;

    void Set() {
        std::lock_guard<std::mutex> guard(m_Clock.Mutex());
        SetLocked();
    }
    // Sets the event as Set does and records that `what` set it.
    void Set(uint16_t what) {
        std::lock_guard<std::mutex> guard(m_Clock.Mutex());
        Cause& cause = CauseOf(what);
        cause.sinceReset = true;
        ++cause.sets;
        SetLocked();
    }
    void Reset() {
        std::lock_guard<std::mutex> guard(m_Clock.Mutex());
        m_Set = false;
        for (Cause& cause : m_Causes) cause.sinceReset = false;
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
    // True when `what` set the event since its last reset, or sets it during the wait, within
    // `timeoutMs`; sets by anything else do not end the wait.
    bool WaitFor(uint16_t what, uint32_t timeoutMs) {
        std::unique_lock<std::mutex> lock(m_Clock.Mutex());
        const uint64_t setsBefore = CauseOf(what).sets;
        return m_Clock.WaitFor(lock, timeoutMs, [this, what, setsBefore] {
            const Cause& cause = CauseOf(what);
            return cause.sinceReset || cause.sets != setsBefore;
        });
    }

private:
    struct Cause {
        uint16_t what;
        bool sinceReset = false;
        uint64_t sets = 0;
    };

    void SetLocked() {
        m_Set = true;
        ++m_Sets;
        m_Clock.NotifyAll();
    }
    // The record of `what`, made on first use (the link takes a handful of reply codes).
    Cause& CauseOf(uint16_t what) {
        for (Cause& cause : m_Causes)
            if (cause.what == what) return cause;
        return m_Causes.emplace_back(Cause{what});
    }

    LinkClock& m_Clock;
    bool m_Set = false;           // guarded by the clock's mutex
    uint64_t m_Sets = 0;          // how often it was set; guarded likewise
    std::vector<Cause> m_Causes;  // guarded likewise
};

}  // namespace devicelink
