#pragma once
// Window timers that a test drives. Time moves only when the test calls Advance; every timer
// that comes due meanwhile fires then, in the order of its due times, and a repeating timer
// fires again each interval, as the Qt ones would. FakeTimerFactory installs itself as the
// maker of every window's timers for its lifetime and keeps the timers it made, so a test
// reaches the timers of windows built inside the code under test. Header only.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/ui/WindowTimers.h"

namespace testing_support {

class FakeTimerFactory;

class FakeWindowTimers : public platform::WindowTimers {
public:
    FakeWindowTimers(platform::TimerHandler handler, FakeTimerFactory* factory)
        : m_Handler(std::move(handler)), m_Factory(factory) {}
    ~FakeWindowTimers() override;

    void Start(int id, int intervalMs) override {
        m_Timers[id] = Timer{std::max(intervalMs, 1), m_Now + std::max(intervalMs, 1), ++m_Starts};
    }
    void Stop(int id) override { m_Timers.erase(id); }
    bool IsRunning(int id) const override { return m_Timers.count(id) != 0; }
    int Interval(int id) const { return IsRunning(id) ? m_Timers.at(id).interval : 0; }
    void Detach() { m_Factory = nullptr; }

    void Advance(int64_t ms) {
        const int64_t end = m_Now + ms;
        for (;;) {
            auto next = m_Timers.end();
            for (auto it = m_Timers.begin(); it != m_Timers.end(); ++it) {
                if (it->second.due > end) continue;
                if (next == m_Timers.end() || it->second.due < next->second.due ||
                    (it->second.due == next->second.due && it->second.order < next->second.order))
                    next = it;
            }
            if (next == m_Timers.end()) break;
            const int id = next->first;
            m_Now = next->second.due;
            next->second.due += next->second.interval;
            m_Handler(id);  // may start or stop timers, this one included
        }
        m_Now = end;
    }

private:
    struct Timer {
        int interval;
        int64_t due;
        int64_t order;
    };
    platform::TimerHandler m_Handler;
    FakeTimerFactory* m_Factory;
    std::map<int, Timer> m_Timers;
    int64_t m_Now = 0;
    int64_t m_Starts = 0;
};

class FakeTimerFactory {
public:
    FakeTimerFactory() {
        m_Previous = platform::SetWindowTimersFactory([this](platform::TimerHandler handler) {
            auto timers = std::make_unique<FakeWindowTimers>(std::move(handler), this);
            m_Made.push_back(timers.get());
            return timers;
        });
    }
    ~FakeTimerFactory() {
        platform::SetWindowTimersFactory(std::move(m_Previous));
        for (FakeWindowTimers* t : m_Made) t->Detach();  // windows outliving the factory
    }
    FakeTimerFactory(const FakeTimerFactory&) = delete;
    FakeTimerFactory& operator=(const FakeTimerFactory&) = delete;

    // The timers made so far that still live, oldest first.
    const std::vector<FakeWindowTimers*>& Made() const { return m_Made; }
    FakeWindowTimers& Last() { return *m_Made.back(); }
    // Advances every living window's timers.
    void Advance(int64_t ms) {
        for (FakeWindowTimers* t : std::vector<FakeWindowTimers*>(m_Made)) t->Advance(ms);
    }
    void Forget(FakeWindowTimers* timers) { m_Made.erase(std::remove(m_Made.begin(), m_Made.end(), timers), m_Made.end()); }

private:
    platform::WindowTimersFactory m_Previous;
    std::vector<FakeWindowTimers*> m_Made;
};

inline FakeWindowTimers::~FakeWindowTimers() {
    if (m_Factory != nullptr) m_Factory->Forget(this);
}

}  // namespace testing_support
