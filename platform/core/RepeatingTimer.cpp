/*
 * Holds the one installed factory, empty until set, and passes timer requests to it; the slot is
 * built on first use and has no lock.
 */
#include "platform/core/RepeatingTimer.h"

namespace platform {
namespace {

RepeatingTimerFactory& Factory() {
    static RepeatingTimerFactory factory;
    return factory;
}

}  // namespace

RepeatingTimerFactory SetRepeatingTimerFactory(RepeatingTimerFactory factory) {
    RepeatingTimerFactory previous = std::move(Factory());
    Factory() = std::move(factory);
    return previous;
}

std::unique_ptr<RepeatingTimer> MakeRepeatingTimer(unsigned intervalMs, std::function<void()> tick) {
    return Factory() ? Factory()(intervalMs, std::move(tick)) : nullptr;
}

}  // namespace platform
