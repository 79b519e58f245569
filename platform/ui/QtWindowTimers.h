#pragma once
// WindowTimers on QTimer: one repeating timer per id, deleted with the object. GUI thread only.
#include <QTimer>
#include <map>
#include <memory>

#include "platform/ui/WindowTimers.h"

namespace platform {

class QtWindowTimers final : public WindowTimers {
public:
    explicit QtWindowTimers(TimerHandler handler) : m_Handler(std::move(handler)) {}
    void Start(int id, int intervalMs) override;
    void Stop(int id) override;
    bool IsRunning(int id) const override;

private:
    TimerHandler m_Handler;
    std::map<int, std::unique_ptr<QTimer>> m_Timers;
};

}  // namespace platform
