#pragma once
// Timers by id for one window, as window code uses them: starting an id that runs restarts it
// with the new interval; a running timer fires every interval until it is stopped; each firing
// calls the window's handler with the id on the GUI thread.
//
// Windows get theirs from CreateWindowTimers, which makes Qt timers unless a test has installed
// a factory of timers it fires by hand.
#include <functional>
#include <memory>

namespace platform {

class WindowTimers {
public:
    virtual ~WindowTimers() = default;
    virtual void Start(int id, int intervalMs) = 0;
    virtual void Stop(int id) = 0;  // nothing when the id does not run
    virtual bool IsRunning(int id) const = 0;
};

using TimerHandler = std::function<void(int id)>;
using WindowTimersFactory = std::function<std::unique_ptr<WindowTimers>(TimerHandler)>;

std::unique_ptr<WindowTimers> CreateWindowTimers(TimerHandler handler);
// An empty factory restores the Qt timers. Returns the previous factory.
WindowTimersFactory SetWindowTimersFactory(WindowTimersFactory factory);

}  // namespace platform
