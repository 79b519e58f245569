#pragma once
// A thread whose work is the virtual Run. Start creates it running; Wait joins it. The
// priority takes the Windows thread-priority scale the library's callers use (-15 idle,
// -2 lowest to 2 highest, 15 time critical) and maps it to Linux: idle to SCHED_IDLE, lowest
// to highest to nice values 10, 5, 0, -5, -10, time critical to SCHED_FIFO; a change the
// system refuses leaves the normal priority. POSIX threads cannot be suspended from outside, so
// Suspend asks Run to hold at its next HoldWhileSuspended, and Resume releases it.
//
// Start, Wait, SetPriority, Suspend and Resume are called by the owner's thread; Run and
// HoldWhileSuspended run on the new thread. The object must outlive the thread (Wait first).
#include <pthread.h>
#include <sys/types.h>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// The Linux form of a thread priority.
struct LinuxPriority {
    int policy;  // SCHED_OTHER, SCHED_IDLE or SCHED_FIFO
    int value;   // nice value (SCHED_OTHER) or real-time priority (SCHED_FIFO)
};
LinuxPriority LinuxPriorityFor(int32_t priority);

class TThread {
public:
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    bool Start();
    // Waits up to `milliseconds` (negative: without limit) for the thread to end and releases
    // it; true when it has ended.
    bool Wait(int milliseconds = -1);
    bool Started() const { return m_Started; }

    void SetPriority(int32_t priority);
    int32_t Priority() const { return m_Priority.load(); }
    void Suspend();
    void Resume();

protected:
    TThread() = default;
    virtual void Run() = 0;

    // Called by Run at each loop pass: returns at once unless suspended; then waits until
    // resumed or `release` turns true (checked whenever the thread is woken).
    template <typename Predicate>
    void HoldWhileSuspended(Predicate release) {
        std::unique_lock<std::mutex> lock(m_WakeLock);
        m_Wake.wait(lock, [&] { return !m_Suspended || release(); });
    }
    // Waits until woken and `ready` is true.
    template <typename Predicate>
    void WaitUntil(Predicate ready) {
        std::unique_lock<std::mutex> lock(m_WakeLock);
        m_Wake.wait(lock, [&] { return ready(); });
    }

public:
    // Wakes a thread waiting in HoldWhileSuspended or WaitUntil after the owner changed what
    // their predicates look at.
    void Wake();

private:
    static void* Entry(void* self);
    void ApplyPriority();

    pthread_t m_Thread{};
    bool m_Started = false;
    std::atomic<bool> m_Ended{false};
    std::atomic<int32_t> m_Priority{0};
    std::atomic<pid_t> m_Tid{0};
    std::mutex m_WakeLock;
    std::condition_variable m_Wake;
    bool m_Suspended = false;  // guarded by m_WakeLock
};
