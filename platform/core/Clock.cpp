/*
 * Every reader here loads one shared pointer and either forwards the call to the installed source
 * or asks the system clock itself. The two ClockSource methods with bodies fall back on the same
 * system calls, so a replacement has to supply only its three pure methods. The pointer is not
 * owned, so a source must outlive every call that may have loaded it, including a sleep still in
 * progress.
 */
#include "platform/core/Clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace platform {
namespace {

// Null means the system clock. The exchange that stores it pairs with the readers' acquire loads,
// so a thread that sees a new source also sees it fully constructed.
std::atomic<const ClockSource*> g_Source{nullptr};

uint64_t SystemMonotonicMs() {
    using namespace std::chrono;
    // steady_clock never steps back when the wall clock is set.
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

LocalTime SystemLocalTime() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    // Taken from the same reading as the seconds, so the two parts belong to one instant.
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    localtime_r(&seconds, &tm);
    LocalTime t;
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.dayOfWeek = tm.tm_wday;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    t.milliseconds = static_cast<int>(ms);
    return t;
}

// dayOfWeek is not passed on, because mktime works it out from the date.
int64_t SystemCalendarSecondsOfLocal(const LocalTime& local) {
    std::tm tm{};
    tm.tm_year = local.year - 1900;
    tm.tm_mon = local.month - 1;
    tm.tm_mday = local.day;
    tm.tm_hour = local.hour;
    tm.tm_min = local.minute;
    tm.tm_sec = local.second;
    tm.tm_isdst = -1;  // the zone's rule for that date decides daylight saving
    return static_cast<int64_t>(std::mktime(&tm));
}

}  // namespace

const ClockSource* SetClockSource(const ClockSource* source) { return g_Source.exchange(source); }

uint64_t MonotonicMs() {
    // Loaded once, so the null test and the call use the same pointer even if another thread swaps
    // it between them.
    const ClockSource* source = g_Source.load(std::memory_order_acquire);
    return source ? source->MonotonicMs() : SystemMonotonicMs();
}

// The cast keeps the low 32 bits, which wrap after about 49.7 days. Unsigned subtraction still
// gives the elapsed time across a wrap: from 4294967290 to 4 is 10 ms.
uint32_t TickCountMs() { return static_cast<uint32_t>(MonotonicMs()); }

int64_t CalendarSeconds() {
    const ClockSource* source = g_Source.load(std::memory_order_acquire);
    if (source) return source->CalendarSeconds();
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

LocalTime LocalTimeNow() {
    const ClockSource* source = g_Source.load(std::memory_order_acquire);
    return source ? source->LocalTimeNow() : SystemLocalTime();
}

int64_t ClockSource::CalendarSecondsOfLocal(const LocalTime& local) const {
    return SystemCalendarSecondsOfLocal(local);
}

int64_t CalendarSecondsOfLocal(const LocalTime& local) {
    const ClockSource* source = g_Source.load(std::memory_order_acquire);
    return source ? source->CalendarSecondsOfLocal(local) : SystemCalendarSecondsOfLocal(local);
}

void ClockSource::SleepMs(uint32_t milliseconds) const {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SleepMs(uint32_t milliseconds) {
    const ClockSource* source = g_Source.load(std::memory_order_acquire);
    if (source) {
        source->SleepMs(milliseconds);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}

}  // namespace platform
