#pragma once
// Time for pure code: a millisecond tick (wraps like a 32-bit counter), a 64-bit monotonic
// millisecond count that never wraps, calendar time (seconds since 1 January 1970, UTC), local
// time with milliseconds, and a sleep.
//
// The clock is the system's until a test installs a ClockSource of its own. Reading it takes
// no lock and allocates nothing, so a real-time thread may call TickCountMs, MonotonicMs and
// CalendarSeconds; LocalTimeNow of the system clock goes through the C library's time-zone
// conversion and belongs on the GUI thread.
#include <cstdint>

namespace platform {

struct LocalTime {
    int year = 0;
    int month = 0;      // 1 to 12
    int dayOfWeek = 0;  // 0 = Sunday
    int day = 0;        // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;
};

// A replacement clock. Its readers may be on any thread, so its methods must be safe to call
// concurrently with whatever moves it (atomics, no lock).
class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual uint64_t MonotonicMs() const = 0;
    virtual int64_t CalendarSeconds() const = 0;
    virtual LocalTime LocalTimeNow() const = 0;
    // The calendar time of a local date and time (its milliseconds ignored); the system's
    // answer comes from the C library's time zone.
    virtual int64_t CalendarSecondsOfLocal(const LocalTime& local) const;
    // Sleeps on the calling thread; a replacement may move its own time instead.
    virtual void SleepMs(uint32_t milliseconds) const;
};

// Installs `source` (not owned; nullptr: the system clock again) and returns the previous one.
// Install before the threads that read the clock start, and remove it after they have ended.
const ClockSource* SetClockSource(const ClockSource* source);

uint32_t TickCountMs();     // milliseconds since an arbitrary start, modulo 2^32
uint64_t MonotonicMs();     // milliseconds since an arbitrary start
int64_t CalendarSeconds();  // seconds since 1 January 1970, UTC
LocalTime LocalTimeNow();
// The inverse of LocalTimeNow: seconds since 1970 (UTC) of a local date and time. Fields out of
// range roll over (31 April is 1 May), as the C library's mktime does.
int64_t CalendarSecondsOfLocal(const LocalTime& local);
void SleepMs(uint32_t milliseconds);

}  // namespace platform
