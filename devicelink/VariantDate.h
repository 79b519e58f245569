#pragma once
// Dates in the variant form the boot loader's file table uses: days since 30 December 1899 as a
// double, the fraction the time of day (for dates before that day the fraction counts forward
// from the day's start, so -1.25 is 29 December 1899, 06:00). Years 100 to 9999. Pure code.
#include <optional>

namespace devicelink {

struct DateTimeParts {
    int year = 0;
    int month = 0;  // 1 to 12
    int day = 0;    // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The variant date of a calendar date and time; nothing when it is no valid date and time or
// lies outside the years 100 to 9999.
std::optional<double> VariantDateFromParts(const DateTimeParts& parts);

// The calendar date and time of a variant date, rounded to the second; nothing for a value that
// is not finite or lies outside the years 100 to 9999.
std::optional<DateTimeParts> PartsFromVariantDate(double date);

}  // namespace devicelink
