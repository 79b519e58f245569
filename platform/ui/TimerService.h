#pragma once
// Window timers by id: each owner (the frame, a dialog, a tool button) has its own set, and
// setting a timer whose id is running replaces it (new interval, counted from now). A timer
// repeats until it is killed. Its callback runs on the GUI thread, never inside a long job's
// cancel poll (a tick that falls there is dropped, as the job holds the message queue).
//
// The program's timers are QTimers; a test installs a factory that gives timers it fires by
// hand or on a virtual clock.
#include <functional>
#include <memory>

namespace platform {

using TimerCallback = std::function<void(int id)>;

class TimerService {
public:
    virtual ~TimerService() = default;
    virtual void SetTimer(int id, unsigned intervalMs) = 0;
    virtual void KillTimer(int id) = 0;  // nothing when the id is not running
    virtual bool IsTimerSet(int id) const = 0;
};

// A timer set for one owner, calling `onTimer` with the id of each tick.
std::unique_ptr<TimerService> MakeTimerService(TimerCallback onTimer);

using TimerServiceFactory = std::function<std::unique_ptr<TimerService>(TimerCallback)>;
// Replaces the QTimer sets that MakeTimerService gives (empty restores them); returns the
// previous factory.
TimerServiceFactory SetTimerServiceFactory(TimerServiceFactory factory);

}  // namespace platform
