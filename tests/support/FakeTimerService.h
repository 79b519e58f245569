#pragma once
// Timers by id on a virtual clock, for tests of code that sets window timers: Advance moves the
// clock and fires every tick that falls due, in time order. Installs its factory for its
// lifetime; every timer set it makes shares the one clock. Header-only (needs platform/ui).
#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/ui/TimerService.h"

namespace testing_support {

class FakeTimerClock {
public:
    FakeTimerClock() {
        m_Previous = platform::SetTimerServiceFactory([this](platform::TimerCallback callback) {
            return std::unique_ptr<platform::TimerService>(new Set(*this, std::move(callback)));
        });
    }
    ~FakeTimerClock() {
        for (Set* set : m_Sets) set->m_Clock = nullptr;
        platform::SetTimerServiceFactory(std::move(m_Previous));
    }

    long long Now() const { return m_Now; }

    // Moves the clock by `ms`, firing the ticks due on the way.
    void Advance(long long ms) {
        const long long end = m_Now + ms;
        for (;;) {
            Set* dueSet = nullptr;
            int dueId = 0;
            long long due = end + 1;
            for (Set* set : m_Sets)
                for (auto& [id, timer] : set->m_Timers)
                    if (timer.next < due) {
                        due = timer.next;
                        dueSet = set;
                        dueId = id;
                    }
            if (!dueSet) break;
            m_Now = due;
            auto& timer = dueSet->m_Timers[dueId];
            timer.next = due + std::max<long long>(timer.interval, 1);
            dueSet->m_Fired.push_back({dueId, due});
            if (dueSet->m_Callback) dueSet->m_Callback(dueId);
        }
        m_Now = end;
    }

    // The interval of timer `id` as it was last set (the first set that has it); -1: not set.
    long long IntervalOf(int id) const {
        for (const Set* set : m_Sets)
            if (const auto timer = set->m_Timers.find(id); timer != set->m_Timers.end()) return timer->second.interval;
        return -1;
    }

    // Every tick fired so far: (id, time).
    std::vector<std::pair<int, long long>> Fired() const {
        std::vector<std::pair<int, long long>> all;
        for (const Set* set : m_Sets) all.insert(all.end(), set->m_Fired.begin(), set->m_Fired.end());
        std::sort(all.begin(), all.end(), [](auto& a, auto& b) { return a.second < b.second; });
        return all;
    }

private:
    struct Timer {
        long long interval = 0;
        long long next = 0;
    };
    class Set : public platform::TimerService {
    public:
        Set(FakeTimerClock& clock, platform::TimerCallback callback)
            : m_Clock(&clock), m_Callback(std::move(callback)) {
            clock.m_Sets.push_back(this);
        }
        ~Set() override {
            if (m_Clock) m_Clock->m_Sets.erase(std::find(m_Clock->m_Sets.begin(), m_Clock->m_Sets.end(), this));
        }
        void SetTimer(int id, unsigned intervalMs) override {
            if (m_Clock) m_Timers[id] = {intervalMs, m_Clock->m_Now + intervalMs};
        }
        void KillTimer(int id) override { m_Timers.erase(id); }
        bool IsTimerSet(int id) const override { return m_Timers.count(id) != 0; }

        FakeTimerClock* m_Clock;
        platform::TimerCallback m_Callback;
        std::map<int, Timer> m_Timers;
        std::vector<std::pair<int, long long>> m_Fired;
    };

    long long m_Now = 0;
    std::vector<Set*> m_Sets;
    platform::TimerServiceFactory m_Previous;
};

}  // namespace testing_support
