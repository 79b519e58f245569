#pragma once
// Hooks through which long jobs in pure code meet the user: a cancel poll ("has the user
// pressed Esc, or clicked?") and the wait cursor. The UI installs the real ones; the defaults
// never cancel and show nothing.
#include <functional>

namespace platform {

enum class CancelKind {
    EscapeOnly,         // only a waiting Esc key cancels
    EscapeOrLeftClick,  // a waiting left-button press cancels too
};

void SetCancelPoll(std::function<bool(CancelKind)> poll);  // an empty function restores the default
bool CancelRequested(CancelKind kind = CancelKind::EscapeOnly);

void SetWaitCursorHooks(std::function<void()> begin, std::function<void()> end);

// For its lifetime the calling thread has no user interface: the cancel poll answers false and
// the wait cursor shows nothing there, since the hooks the UI installs belong to the GUI thread.
// A worker thread that runs pure code made for the GUI thread (a sample buffer, a wave file)
// holds one. Scopes nest.
class WorkerThreadScope {
public:
    WorkerThreadScope();
    ~WorkerThreadScope();
    WorkerThreadScope(const WorkerThreadScope&) = delete;
    WorkerThreadScope& operator=(const WorkerThreadScope&) = delete;
};

// Shows the wait cursor for its lifetime. Nested ones on the same thread show it once, for
// the outermost one's lifetime.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_Shown = false;  // the begin hook ran, so the end hook is owed
};

}  // namespace platform
