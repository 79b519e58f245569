#pragma once
// Time and waiting for the device link: every wait, sleep and time-out of the link, its poll
// thread and the commands goes through one LinkClock, so that tests can run the link on a
// simulated clock that jumps ahead instead of waiting (see devicelink/sim/VirtualLinkClock.h).
//
// All state that a wait looks at (the link's events, a simulated device's queues) is guarded by
// the clock's one mutex; a thread that changes it calls NotifyAll with the mutex held.
// Any thread may call any method.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace devicelink {

inline constexpr uint32_t kWaitForever = 0xFFFFFFFF;

class LinkClock {
public:
    virtual ~LinkClock() = default;

    virtual uint64_t NowMs() = 0;
    // NowMs for a caller that holds the mutex.
    virtual uint64_t NowMsLocked() { return NowMs(); }

    // With `lock` held on Mutex(): blocks until `ready()` is true or `timeoutMs` has passed
    // (kWaitForever: no limit). Returns ready().
    virtual bool WaitFor(std::unique_lock<std::mutex>& lock, uint32_t timeoutMs,
                         const std::function<bool()>& ready) = 0;

    // With the mutex held: wakes the waiters to test their conditions again.
    void NotifyAll() { m_Changed.notify_all(); }

    void SleepMs(uint32_t milliseconds);

    std::mutex& Mutex() { return m_Mutex; }

    // Threads of a simulation announce themselves so that a simulated clock knows when all of
    // them wait (no effect on the real clock). AddParticipant is called by the thread that
    // starts the participant, BindParticipant by the participant itself before its first wait,
    // RemoveParticipant by the participant when it ends.
    virtual void AddParticipant() {}
    virtual void BindParticipant() {}
    virtual void RemoveParticipant() {}
    // Lets the other participants of a simulation run until they all wait before the caller
    // goes on (the poll thread calls it at the start of a pass). No effect on the real clock.
    virtual void Yield() {}

protected:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
};

// The steady real-time clock.
class RealLinkClock : public LinkClock {
public:
    uint64_t NowMs() override;
    bool WaitFor(std::unique_lock<std::mutex>& lock, uint32_t timeoutMs, const std::function<bool()>& ready) override;
};

// The clock that links opened from now on use: the real clock unless a test installed another.
LinkClock& CurrentLinkClock();

// Installs `clock` (not owned; nullptr restores the real clock). Returns the previous one.
// Change it only while no link is open.
LinkClock* SetLinkClock(LinkClock* clock);

}  // namespace devicelink
