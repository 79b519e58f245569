/*
 * Runs a virtual Run on a POSIX thread and maps the caller's priority scale to Linux scheduling.
 * Start creates the thread, whose Entry publishes its kernel id, applies the stored priority and
 * calls Run. Wait joins it and makes Start possible again. Suspend, Resume and Wake work through
 * one mutex and condition variable.
 */
#include "mp3/TThread.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <cerrno>
#include <ctime>

LinuxPriority LinuxPriorityFor(int32_t priority) {
    if (priority <= -15) return {SCHED_IDLE, 0};
    if (priority >= 15) return {SCHED_FIFO, 50};
    static const int nice[5] = {10, 5, 0, -5, -10};  // lowest, below normal .. highest
    // Values between the extremes clamp: -7 becomes -2, index 0, nice 10.
    const int32_t clamped = priority < -2 ? -2 : (priority > 2 ? 2 : priority);
    return {SCHED_OTHER, nice[clamped + 2]};
}

TThread::~TThread() {
    if (m_Started) Wait(-1);
}

bool TThread::Start() {
    // A thread whose Run has returned still counts as started until Wait joins it.
    if (m_Started) return false;
    // Cleared before creation, because the new thread may finish before pthread_create returns.
    m_Ended = false;
    if (pthread_create(&m_Thread, nullptr, &TThread::Entry, this) != 0) return false;
    m_Started = true;
    return true;
}

void* TThread::Entry(void* self) {
    auto* thread = static_cast<TThread*>(self);
    // The scheduling calls take the kernel's thread id, not a pthread_t.
    thread->m_Tid = static_cast<pid_t>(syscall(SYS_gettid));
    thread->ApplyPriority();
    thread->Run();
    thread->m_Ended = true;
    return nullptr;
}

bool TThread::Wait(int milliseconds) {
    if (!m_Started) return true;
    if (milliseconds < 0) {
        pthread_join(m_Thread, nullptr);
    } else {
        timespec deadline{};
        clock_gettime(CLOCK_REALTIME, &deadline);
        deadline.tv_sec += milliseconds / 1000;
        deadline.tv_nsec += (milliseconds % 1000) * 1000000L;
        // Carries into seconds: 1500 ms from 10.7 s gives 11 s plus 1.2e9 ns, hence 12.2 s.
        if (deadline.tv_nsec >= 1000000000L) {
            ++deadline.tv_sec;
            deadline.tv_nsec -= 1000000000L;
        }
        // After a timeout the thread stays joinable, so Wait can be repeated.
        if (pthread_timedjoin_np(m_Thread, nullptr, &deadline) != 0) return false;
    }
    m_Started = false;
    // The kernel may reuse the id once the thread is gone.
    m_Tid = 0;
    return true;
}

void TThread::SetPriority(int32_t priority) {
    m_Priority = priority;
    ApplyPriority();
}

void TThread::ApplyPriority() {
    const pid_t tid = m_Tid.load();
    // Before the id is known the priority is only stored; Entry applies it.
    if (tid == 0 || m_Ended) return;
    const LinuxPriority wanted = LinuxPriorityFor(m_Priority.load());
    sched_param param{};
    param.sched_priority = wanted.policy == SCHED_FIFO ? wanted.value : 0;
    bool applied = sched_setscheduler(tid, wanted.policy, &param) == 0;
    // On Linux, nice values are per thread, so this leaves the other threads alone.
    if (applied && wanted.policy == SCHED_OTHER)
        applied = setpriority(PRIO_PROCESS, static_cast<id_t>(tid), wanted.value) == 0;
    if (!applied) {
        sched_param normal{};
        sched_setscheduler(tid, SCHED_OTHER, &normal);
        setpriority(PRIO_PROCESS, static_cast<id_t>(tid), 0);
    }
}

void TThread::Suspend() {
    std::lock_guard<std::mutex> lock(m_WakeLock);
    m_Suspended = true;
}

void TThread::Resume() {
    {
        std::lock_guard<std::mutex> lock(m_WakeLock);
        m_Suspended = false;
    }
    m_Wake.notify_all();
}

void TThread::Wake() {
    {
        // Taking the lock orders the owner's change before the waiter's next predicate check.
        std::lock_guard<std::mutex> lock(m_WakeLock);
    }
    m_Wake.notify_all();
}
