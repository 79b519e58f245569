#pragma once
// A simulated LinkClock for tests: time stands still while any participating thread runs, and
// jumps to the earliest deadline as soon as every participant waits. A participant that yields
// goes on once all others wait, before time moves. So a test runs the link's
// one-second and ten-second waits at once, and the time a command took reads exactly.
//
// Participants are the threads whose progress moves the simulation: the test's own thread
// (through Participant), the link's poll thread and the simulated module's thread. A thread
// that is not a participant may wait on the clock too; time moves for it once every
// participant waits.
#include <cstdint>
#include <list>

#include "devicelink/LinkClock.h"

namespace devicelink::sim {

class VirtualLinkClock : public LinkClock {
public:
    uint64_t NowMs() override;
    uint64_t NowMsLocked() override { return m_Now; }
    bool WaitFor(std::unique_lock<std::mutex>& lock, uint32_t timeoutMs, const std::function<bool()>& ready) override;

    void AddParticipant() override;
    void BindParticipant() override;
    void RemoveParticipant() override;
    void Yield() override;

    // Makes the calling thread a participant for its lifetime.
    class Participant {
    public:
        explicit Participant(VirtualLinkClock& clock);
        ~Participant();
        Participant(const Participant&) = delete;
        Participant& operator=(const Participant&) = delete;

    private:
        VirtualLinkClock& m_Clock;
    };

private:
    struct Waiter {
        uint64_t deadline;
        const std::function<bool()>* ready;
        bool participant;
        bool yielding = false;
        bool released = false;
    };
    // With the mutex held: moves time to the earliest deadline when every participant waits.
    void AdvanceIfAllWait();

    uint64_t m_Now = 0;
    int m_Participants = 0;
    std::list<Waiter*> m_Waiters;
};

}  // namespace devicelink::sim
