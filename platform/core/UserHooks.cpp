/*
 * Keeps the installed hooks in globals behind one lock and calls them from a copy taken under it,
 * so a hook runs with the lock free and may itself install hooks. Two per-thread counters decide
 * whether a hook is asked: inside a worker scope the poll answers false and a new wait cursor
 * stays silent.
 */
#include "platform/core/UserHooks.h"

#include <mutex>

namespace platform {
namespace {

std::mutex g_lock;
std::function<bool(CancelKind)> g_cancelPoll;
std::function<void()> g_waitBegin;
std::function<void()> g_waitEnd;
thread_local int t_workerDepth = 0;
thread_local int t_waitDepth = 0;  // wait cursors alive on this thread; only the outermost shows it

}  // namespace

void SetCancelPoll(std::function<bool(CancelKind)> poll) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_cancelPoll = std::move(poll);
}

WorkerThreadScope::WorkerThreadScope() { ++t_workerDepth; }
WorkerThreadScope::~WorkerThreadScope() { --t_workerDepth; }

bool CancelRequested(CancelKind kind) {
    if (t_workerDepth > 0) return false;
    std::function<bool(CancelKind)> poll;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        poll = g_cancelPoll;
    }
    return poll ? poll(kind) : false;
}

void SetWaitCursorHooks(std::function<void()> begin, std::function<void()> end) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_waitBegin = std::move(begin);
    g_waitEnd = std::move(end);
}

WaitCursor::WaitCursor() {
    // The order of the tests matters: on a worker thread the depth is not raised, and the
    // destructor likewise leaves it alone there.
    if (t_workerDepth > 0 || t_waitDepth++ > 0) return;
    std::function<void()> begin;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        begin = g_waitBegin;
    }
    if (begin) begin();
    m_Shown = true;
}

WaitCursor::~WaitCursor() {
    if (t_workerDepth == 0 && t_waitDepth > 0) --t_waitDepth;
    if (!m_Shown) return;
    std::function<void()> end;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        end = g_waitEnd;
    }
    if (end) end();
}

}  // namespace platform
