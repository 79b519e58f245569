/*
 * Runs numbered pieces on the calling thread and on sleeping helpers. RunPieces publishes a run
 * under the mutex, wakes one helper and works through RunAvailable itself, then waits until
 * m_Pending is zero. Helpers copy the run's fields in HelperLoop and take pieces through the same
 * atomic m_Claim, so a late or absent helper costs speed and not correctness.
 */
#include "automation/ForkJoinWorkers.h"

#include <pthread.h>

#include <algorithm>
#include <system_error>

unsigned ForkJoinWorkers::HelpersUpTo(unsigned wanted) {
    const unsigned cores = std::thread::hardware_concurrency();
    // A count of 0 means the number of cores is unknown and gives no helpers; wanting 3 on 2 cores
    // gives 1.
    return cores <= 1 ? 0 : std::min(wanted, cores - 1);
}

void ForkJoinWorkers::Start() {
    m_Threads.reserve(m_Wanted);
    while (m_Threads.size() < m_Wanted) {
        try {
            m_Threads.emplace_back([this] {
                pthread_setname_np(pthread_self(), kHelperName);
                HelperLoop();
            });
        } catch (const std::system_error&) {
            break;  // fewer helpers; the caller does the rest
        }
    }
}

void ForkJoinWorkers::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopping = true;
    }
    m_Work.notify_all();
    // Joined with the mutex free, because a waking helper must take it to see m_Stopping. The flag
    // is cleared afterwards so that a later run can start helpers again.
    for (std::thread& t : m_Threads) t.join();
    m_Threads.clear();
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Stopping = false;
}

void ForkJoinWorkers::RunAvailable(unsigned generation, Piece piece, void* task, unsigned count) {
    const unsigned long long tag = static_cast<unsigned long long>(generation) << 32;
    unsigned long long claim = m_Claim.load(std::memory_order_relaxed);
    for (;;) {
        // For run 3 with 4 pieces, claims go from 0x300000000 to 0x300000003; a low half of 4, or
        // another run in the high half, ends the loop before a stale task pointer is used.
        if ((claim & ~0xFFFFFFFFull) != tag || (claim & 0xFFFFFFFFull) >= count) return;
        if (!m_Claim.compare_exchange_weak(claim, claim + 1, std::memory_order_acquire, std::memory_order_relaxed))
            continue;
        try {
            piece(task, unsigned(claim & 0xFFFFFFFFull));
        } catch (...) {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (!m_Failure) m_Failure = std::current_exception();
        }
        if (m_Pending.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            // The last piece: the caller may be waiting.
            { std::lock_guard<std::mutex> lock(m_Mutex); }
            // Passing through the mutex first keeps this wake-up from falling between the caller's
            // test of m_Pending and its sleep, where it would be lost.
            m_Done.notify_one();
            return;
        }
        claim = m_Claim.load(std::memory_order_relaxed);
    }
}

void ForkJoinWorkers::RunPieces(unsigned count, Piece piece, void* task) {
    if (count == 0) return;
    const bool shared = count > 1 && m_Wanted > 0;
    if (shared && m_Threads.empty()) Start();
    unsigned generation;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        generation = ++m_Generation;
        m_Piece = piece;
        m_Task = task;
        m_Count = count;
        m_Failure = nullptr;
        m_Pending.store(count, std::memory_order_relaxed);
        m_Claim.store(static_cast<unsigned long long>(generation) << 32, std::memory_order_release);
    }
    // One helper woken here, and each woken helper wakes the next while pieces are left: the
    // caller pays for one wake-up, not one for each helper, before it starts on its own share.
    if (shared && !m_Threads.empty()) m_Work.notify_one();
    RunAvailable(generation, piece, task, count);
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Done.wait(lock, [this] { return m_Pending.load(std::memory_order_acquire) == 0; });
    // Only the first exception was kept. It is rethrown after every piece has ended, since helpers
    // use the caller's task until then.
    const std::exception_ptr failure = m_Failure;
    m_Failure = nullptr;
    lock.unlock();
    if (failure) std::rethrow_exception(failure);
}

void ForkJoinWorkers::HelperLoop() {
    std::unique_lock<std::mutex> lock(m_Mutex);
    unsigned seen = m_Generation;
    for (;;) {
        m_Work.wait(lock, [&] { return m_Stopping || m_Generation != seen; });
        if (m_Stopping) return;
        seen = m_Generation;
        const Piece piece = m_Piece;
        void* const task = m_Task;
        const unsigned count = m_Count;
        lock.unlock();
        if ((m_Claim.load(std::memory_order_relaxed) & 0xFFFFFFFFull) + 1 < count) m_Work.notify_one();
        RunAvailable(seen, piece, task, count);
        lock.lock();
    }
}
