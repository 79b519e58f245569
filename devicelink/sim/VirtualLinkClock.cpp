/*
 * Keeps simulated time that stands still until every counted participant is blocked in WaitFor or
 * Yield. Each waiting thread puts a Waiter from its own stack in m_Waiters and calls
 * AdvanceIfAllWait before it sleeps, so the last one to block moves time or releases the yielders.
 * One mutex guards the time, the count and the list.
 */
#include "devicelink/sim/VirtualLinkClock.h"

#include <algorithm>

namespace devicelink::sim {

namespace {
thread_local VirtualLinkClock* t_BoundTo = nullptr;
}

uint64_t VirtualLinkClock::NowMs() {
    std::lock_guard<std::mutex> guard(m_Mutex);
    return m_Now;
}

void VirtualLinkClock::AddParticipant() {
    std::lock_guard<std::mutex> guard(m_Mutex);
    ++m_Participants;
}

void VirtualLinkClock::BindParticipant() { t_BoundTo = this; }

// The leaving thread may have been the last one running, so the others are checked again here.
void VirtualLinkClock::RemoveParticipant() {
    std::lock_guard<std::mutex> guard(m_Mutex);
    --m_Participants;
    if (t_BoundTo == this) t_BoundTo = nullptr;
    AdvanceIfAllWait();
}

// With waiters due at 100 and 1000, time goes to 100. The second cannot push it on to 1000 while
// the first is still listed, because a due waiter ends the check.
void VirtualLinkClock::AdvanceIfAllWait() {
    int blocked = 0;
    bool anyYielding = false;
    uint64_t earliest = UINT64_MAX;
    for (Waiter* w : m_Waiters) {
        if (w->released) return;
        if (!w->yielding && ((*w->ready)() || m_Now >= w->deadline)) return;  // someone can go on now
        if (w->participant) ++blocked;
        if (w->yielding)
            anyYielding = true;
        else
            earliest = std::min(earliest, w->deadline);
    }
    if (m_Waiters.empty() || blocked < m_Participants) return;
    if (anyYielding) {
        for (Waiter* w : m_Waiters)
            if (w->yielding) w->released = true;
        m_Changed.notify_all();
        return;
    }
    // Everyone waits without a deadline: only a thread outside the simulation can go on.
    if (earliest == UINT64_MAX) return;
    m_Now = earliest;
    m_Changed.notify_all();
}

bool VirtualLinkClock::WaitFor(std::unique_lock<std::mutex>& lock, uint32_t timeoutMs,
                               const std::function<bool()>& ready) {
    if (ready()) return true;
    if (timeoutMs == 0) return false;
    Waiter self{timeoutMs == kWaitForever ? UINT64_MAX : m_Now + timeoutMs, &ready, t_BoundTo == this};
    m_Waiters.push_back(&self);
    while (!ready() && m_Now < self.deadline) {
        AdvanceIfAllWait();
        // The call above may have moved time and notified before this thread sleeps; without this
        // test that wake-up would be lost.
        if (ready() || m_Now >= self.deadline) break;
        m_Changed.wait(lock);
    }
    m_Waiters.remove(&self);
    // A condition that comes true exactly at the deadline still counts as success.
    return ready();
}

void VirtualLinkClock::Yield() {
    std::unique_lock<std::mutex> lock(m_Mutex);
    static const std::function<bool()> never = [] { return false; };
    Waiter self{UINT64_MAX, &never, t_BoundTo == this};
    self.yielding = true;
    m_Waiters.push_back(&self);
    while (!self.released) {
        AdvanceIfAllWait();
        if (self.released) break;
        m_Changed.wait(lock);
    }
    m_Waiters.remove(&self);
}

VirtualLinkClock::Participant::Participant(VirtualLinkClock& clock) : m_Clock(clock) {
    m_Clock.AddParticipant();
    m_Clock.BindParticipant();
}

VirtualLinkClock::Participant::~Participant() { m_Clock.RemoveParticipant(); }

}  // namespace devicelink::sim
