/*
 * Formats the dates and numbers of a log file. The date and row time come back as new strings,
 * while the number functions append to the caller's text and add no separator.
 */
#include "automation/DataLogText.h"

#include <cstdio>

#include "automation/DecimalText.h"
#include "wavedata/SharedUtilities.h"

std::string DataLogDateText(const platform::LocalTime& t) {
    static const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};
    // A month outside 1 to 12 gives an empty name instead of an index outside the table; the other
    // fields are still printed.
    const char* month = t.month >= 1 && t.month <= 12 ? kMonths[t.month - 1] : "";
    char text[80];
    std::snprintf(text, sizeof text, "%s %02d %04d %02d:%02d:%02d", month, t.day, t.year, t.hour, t.minute, t.second);
    return text;
}

std::string DataLogRowTime(float seconds) { return FormatSeconds(true, true, seconds, 0); }

void AppendLogFixed(std::string& text, double value) { AppendFixedDecimal(text, value, 6); }

void AppendLogGeneral(std::string& text, double value) { AppendGeneralDecimal(text, value); }

void AppendLogLeq(std::string& text, double value) { AppendFixedDecimal(text, value, 2, 6); }
