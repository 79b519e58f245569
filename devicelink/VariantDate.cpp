/*
 * Converts between calendar dates and variant dates by way of a whole day count from 1 January
 * 1970. One direction checks the parts, counts the days and attaches the time of day; the other
 * splits the number, rounds to seconds and turns the day count back into a date. Both shift by the
 * same epoch day, so the two day-count helpers must remain exact inverses.
 */
#include "devicelink/VariantDate.h"

#include <cmath>
#include <cstdint>

namespace devicelink {

namespace {

constexpr int kMinYear = 100;
constexpr int kMaxYear = 9999;
constexpr int64_t kSecondsPerDay = 86400;

// Days from 1 January 1970 of a proleptic Gregorian date (the usual era-based count).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // The counted year starts on 1 March, which puts the leap day at its end; January and February
    // belong to the year before.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing. The last term matters on an era's final day: doe
    // 146096 gives 145999 / 365 = 399, where without it the result would be 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// This is -25569, as the day lies before 1970.
const int64_t kEpochDay = DaysFromCivil(1899, 12, 30);

}  // namespace

std::optional<double> VariantDateFromParts(const DateTimeParts& p) {
    // The month is tested before DaysInMonth uses it as an array index.
    if (p.year < kMinYear || p.year > kMaxYear || p.month < 1 || p.month > 12 || p.day < 1 ||
        p.day > DaysInMonth(p.year, p.month) || p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59 ||
        p.second < 0 || p.second > 59)
        return std::nullopt;
    const double days = static_cast<double>(DaysFromCivil(p.year, p.month, p.day) - kEpochDay);
    const double time = static_cast<double>(p.hour * 3600 + p.minute * 60 + p.second) / kSecondsPerDay;
    // The time moves away from zero on negative days: 28 December 1899, 18:00 is -2 - 0.75 =
    // -2.75.
    return days < 0 ? days - time : days + time;
}

std::optional<DateTimeParts> PartsFromVariantDate(double date) {
    if (!std::isfinite(date)) return std::nullopt;
    // The range of years 100 to 9999, with a margin for the rounding below.
    if (date < -657435.0 || date > 2958466.0) return std::nullopt;
    // Truncation, not floor, undoes that: -2.75 splits into day -2 and 0.75.
    double whole = std::trunc(date);
    int64_t seconds = std::llround(std::fabs(date - whole) * kSecondsPerDay);
    int64_t day = static_cast<int64_t>(whole);
    if (seconds >= kSecondsPerDay) {
        // Rounded up into the next day (the time of day counts forward for negative dates too).
        seconds -= kSecondsPerDay;
        day += 1;
    }
    DateTimeParts p;
    CivilFromDays(day + kEpochDay, p.year, p.month, p.day);
    // Catches what the margin let through, such as 2958465.999999, which rounds up into year
    // 10000.
    if (p.year < kMinYear || p.year > kMaxYear) return std::nullopt;
    p.hour = static_cast<int>(seconds / 3600);
    p.minute = static_cast<int>(seconds / 60 % 60);
    p.second = static_cast<int>(seconds % 60);
    return p;
}

}  // namespace devicelink
