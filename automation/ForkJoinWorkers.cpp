#include "automation/ForkJoinWorkers.h"

#include <algorithm>
#include <system_error>

unsigned ForkJoinWorkers::HelpersUpTo(unsigned wanted) {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores <= 1 ? 0 : std::min(wanted, cores - 1);
}

void ForkJoinWorkers::Start() {
    m_Threads.reserve(m_Wanted);
    while (m_Threads.size() < m_Wanted) {
        try {
            m_Threads.emplace_back([this] { HelperLoop(); });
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
    for (std::thread& t : m_Threads) t.join();
    m_Threads.clear();
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Stopping = false;
}

void ForkJoinWorkers::RunAvailable(std::unique_lock<std::mutex>& lock) {
    while (m_Next < m_Count) {
        const unsigned i = m_Next++;
        ++m_Running;
        lock.unlock();
        std::exception_ptr failure;
        try {
            m_Piece(m_Task, i);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure && !m_Failure) m_Failure = failure;
        if (--m_Running == 0 && m_Next >= m_Count) m_Done.notify_all();
    }
}

void ForkJoinWorkers::RunPieces(unsigned count, Piece piece, void* task) {
    if (count == 0) return;
    if (count > 1 && m_Wanted > 0 && m_Threads.empty()) Start();
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Piece = piece;
    m_Task = task;
    m_Count = count;
    m_Next = 0;
    m_Running = 0;
    m_Failure = nullptr;
    ++m_Generation;
    if (count > 1 && !m_Threads.empty()) m_Work.notify_all();
    RunAvailable(lock);
    m_Done.wait(lock, [this] { return m_Running == 0; });
    m_Count = 0;
    m_Piece = nullptr;
    m_Task = nullptr;
    const std::exception_ptr failure = m_Failure;
    m_Failure = nullptr;
    lock.unlock();
    if (failure) std::rethrow_exception(failure);
}

void ForkJoinWorkers::HelperLoop() {
    std::unique_lock<std::mutex> lock(m_Mutex);
    unsigned long seen = m_Generation;
    for (;;) {
        m_Work.wait(lock, [&] { return m_Stopping || m_Generation != seen; });
        if (m_Stopping) return;
        seen = m_Generation;
        RunAvailable(lock);
    }
}
