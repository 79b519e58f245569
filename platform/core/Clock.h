#pragma once
// Time for pure code: a millisecond tick (wraps like a 32-bit counter), a 64-bit monotonic
// millisecond count that never wraps, local time with milliseconds, and a sleep.
#include <cstdint>

namespace platform {

struct LocalTime {
    int year = 0;
    int month = 0;       // 1 to 12
    int dayOfWeek = 0;   // 0 = Sunday
    int day = 0;         // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;
};

uint32_t TickCountMs();     // milliseconds since an arbitrary start, modulo 2^32
uint64_t MonotonicMs();     // milliseconds since an arbitrary start
LocalTime LocalTimeNow();
void SleepMs(uint32_t milliseconds);

}  // namespace platform
