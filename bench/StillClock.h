#pragma once
// A clock that stands still, so that the newest buffer of a capture ring stays new however
// long a benchmark runs. Installed for its lifetime.
#include "platform/core/Clock.h"

namespace bench {

class StillClock : public platform::ClockSource {
public:
    StillClock() { m_Previous = platform::SetClockSource(this); }
    ~StillClock() override { platform::SetClockSource(m_Previous); }
    StillClock(const StillClock&) = delete;
    StillClock& operator=(const StillClock&) = delete;

    uint64_t MonotonicMs() const override { return 1000000; }
    int64_t CalendarSeconds() const override { return 0; }
    platform::LocalTime LocalTimeNow() const override { return {}; }

private:
    const platform::ClockSource* m_Previous = nullptr;
};

}  // namespace bench
