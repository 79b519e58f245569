#pragma once
// A repeating timer on the GUI thread for code below the window layer, such as a sound port
// that moves data between its driver thread and the GUI thread at short intervals. The UI
// installs a factory of real timers, which also tick inside modal loops; without one no timer
// is made and the owner's caller does the timer's work itself (as tests do). GUI thread only.
#include <functional>
#include <memory>

namespace platform {

// Ticks until destroyed; it may be destroyed from within its own tick.
class RepeatingTimer {
public:
    virtual ~RepeatingTimer() = default;
    // Begins the interval anew: the next tick comes a whole interval from now. For an owner
    // whose timer's work was just done by someone else.
    virtual void Restart() = 0;
};

using RepeatingTimerFactory =
    std::function<std::unique_ptr<RepeatingTimer>(unsigned intervalMs, std::function<void()> tick)>;

// Installs `factory` (empty: none) and returns the previous one.
RepeatingTimerFactory SetRepeatingTimerFactory(RepeatingTimerFactory factory);
// A timer calling `tick` every `intervalMs` ms; null when no factory is installed.
std::unique_ptr<RepeatingTimer> MakeRepeatingTimer(unsigned intervalMs, std::function<void()> tick);

}  // namespace platform
