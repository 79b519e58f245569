#pragma once
// A clock that tests move by hand: installs itself as the platform clock for its lifetime.
// Monotonic and calendar time advance together; local time is the calendar time shifted by a
// fixed offset from UTC. Any thread may read it while the test moves it (atomics only), so a
// port's thread may stamp its buffers with it. It can also move by itself, a step at every read
// of the monotonic time, for code that loops until time has passed. A sleep on it moves it by
// the sleep's length at once, and is counted.
#include <atomic>
#include <cstdint>

#include "platform/core/Clock.h"

namespace testing_support {

class TestClock : public platform::ClockSource {
public:
    // Starts at monotonic time `monotonicMs` and calendar time `calendarMs` (ms since 1970, UTC).
    explicit TestClock(uint64_t monotonicMs = 1000000, int64_t calendarMs = 1767225600000, int utcOffsetMinutes = 0)
        : m_Monotonic(monotonicMs), m_Calendar(calendarMs), m_Offset(utcOffsetMinutes) {
        m_Previous = platform::SetClockSource(this);
    }
    ~TestClock() override { platform::SetClockSource(m_Previous); }
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    void Advance(uint64_t ms) {
        m_Monotonic.fetch_add(ms);
        m_Calendar.fetch_add(static_cast<int64_t>(ms));
    }
    // Sets the monotonic time alone (a tick of a given value, wraps included).
    void SetMonotonic(uint64_t ms) { m_Monotonic.store(ms); }
    // From now on every read of the monotonic time moves both times by `ms` first (0: never).
    void AdvanceOnEveryRead(uint64_t ms) { m_Step.store(ms); }
    // The monotonic time, without moving it.
    uint64_t Now() const { return m_Monotonic.load(); }

    uint64_t MonotonicMs() const override {
        const uint64_t step = m_Step.load();
        if (step == 0) return m_Monotonic.load();
        m_Calendar.fetch_add(static_cast<int64_t>(step));
        return m_Monotonic.fetch_add(step) + step;
    }
    void SleepMs(uint32_t milliseconds) const override {
        m_Monotonic.fetch_add(milliseconds);
        m_Calendar.fetch_add(static_cast<int64_t>(milliseconds));
        m_SleptMs.fetch_add(milliseconds);
        m_Sleeps.fetch_add(1);
    }
    // The sleeps taken on this clock: their count and their milliseconds in all.
    uint64_t Sleeps() const { return m_Sleeps.load(); }
    uint64_t SleptMs() const { return m_SleptMs.load(); }
    int64_t CalendarSeconds() const override { return FloorDiv(m_Calendar.load(), 1000); }
    platform::LocalTime LocalTimeNow() const override {
        return CivilTime(m_Calendar.load() + int64_t(m_Offset) * 60000);
    }
    int64_t CalendarSecondsOfLocal(const platform::LocalTime& t) const override {
        return DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second -
               int64_t(m_Offset) * 60;
    }

    // Days since 1970 of a proleptic Gregorian date; a day past the month's end rolls over.
    static int64_t DaysFromCivil(int64_t year, int month, int day) {
        year -= month <= 2 ? 1 : 0;
        const int64_t era = FloorDiv(year, 400);
        const int64_t yoe = year - era * 400;
        const int64_t doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
        const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + doe - 719468;
    }

    // The proleptic Gregorian date and time of `ms` since 1970 (days counted in eras of 400 years).
    static platform::LocalTime CivilTime(int64_t ms) {
        const int64_t days = FloorDiv(ms, 86400000);
        const int64_t msOfDay = ms - days * 86400000;
        const int64_t z = days + 719468;
        const int64_t era = FloorDiv(z, 146097);
        const int64_t doe = z - era * 146097;
        const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        const int64_t mp = (5 * doy + 2) / 153;
        platform::LocalTime t;
        t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
        t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
        t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2 ? 1 : 0));
        t.dayOfWeek = static_cast<int>(((days + 4) % 7 + 7) % 7);  // 1 January 1970 was a Thursday
        t.hour = static_cast<int>(msOfDay / 3600000);
        t.minute = static_cast<int>(msOfDay / 60000 % 60);
        t.second = static_cast<int>(msOfDay / 1000 % 60);
        t.milliseconds = static_cast<int>(msOfDay % 1000);
        return t;
    }

private:
    static int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

    mutable std::atomic<uint64_t> m_Monotonic;
    mutable std::atomic<int64_t> m_Calendar;
    std::atomic<uint64_t> m_Step{0};
    mutable std::atomic<uint64_t> m_SleptMs{0};
    mutable std::atomic<uint64_t> m_Sleeps{0};
    int m_Offset;
    const platform::ClockSource* m_Previous = nullptr;
};

}  // namespace testing_support
