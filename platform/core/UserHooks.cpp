#include "platform/core/UserHooks.h"

#include <mutex>

namespace platform {
namespace {

std::mutex g_lock;
std::function<bool(CancelKind)> g_cancelPoll;
std::function<void()> g_waitBegin;
std::function<void()> g_waitEnd;

}  // namespace

void SetCancelPoll(std::function<bool(CancelKind)> poll) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_cancelPoll = std::move(poll);
}

bool CancelRequested(CancelKind kind) {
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
    std::function<void()> begin;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        begin = g_waitBegin;
    }
    if (begin) begin();
}

WaitCursor::~WaitCursor() {
    std::function<void()> end;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        end = g_waitEnd;
    }
    if (end) end();
}

}  // namespace platform
