/*
 * Runs repeating timers by id, all reporting to one handler, unless an installed factory supplies
 * another implementation. An id's timer is made at its first Start and stays in the map after
 * Stop, ready for the next Start.
 */
#include "platform/ui/QtWindowTimers.h"

namespace platform {

namespace {

WindowTimersFactory& InstalledFactory() {
    static WindowTimersFactory factory;
    return factory;
}

}  // namespace

void QtWindowTimers::Start(int id, int intervalMs) {
    std::unique_ptr<QTimer>& timer = m_Timers[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        QObject::connect(timer.get(), &QTimer::timeout, [this, id] { m_Handler(id); });
    }
    // On a running timer this begins the wait anew with the given interval.
    timer->start(intervalMs);
}

void QtWindowTimers::Stop(int id) {
    auto found = m_Timers.find(id);
    if (found != m_Timers.end()) found->second->stop();
}

bool QtWindowTimers::IsRunning(int id) const {
    auto found = m_Timers.find(id);
    return found != m_Timers.end() && found->second->isActive();
}

std::unique_ptr<WindowTimers> CreateWindowTimers(TimerHandler handler) {
    if (InstalledFactory()) return InstalledFactory()(std::move(handler));
    return std::make_unique<QtWindowTimers>(std::move(handler));
}

WindowTimersFactory SetWindowTimersFactory(WindowTimersFactory factory) {
    // The caller gets the old factory to put back later.
    WindowTimersFactory previous = std::move(InstalledFactory());
    InstalledFactory() = std::move(factory);
    return previous;
}

}  // namespace platform
