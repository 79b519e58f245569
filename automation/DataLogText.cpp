#include "automation/DataLogText.h"

#include <charconv>
#include <cstdio>

#include "automation/DdeItemText.h"
#include "wavedata/SharedUtilities.h"

std::string DataLogDateText(const platform::LocalTime& t) {
    static const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};
    const char* month = t.month >= 1 && t.month <= 12 ? kMonths[t.month - 1] : "";
    char text[80];
    std::snprintf(text, sizeof text, "%s %02d %04d %02d:%02d:%02d", month, t.day, t.year, t.hour, t.minute, t.second);
    return text;
}

std::string DataLogRowTime(float seconds) { return FormatSeconds(true, true, seconds, 0); }

void AppendLogFixed(std::string& text, double value) { text += DdeFixedText(value, 6); }

void AppendLogGeneral(std::string& text, double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    if (result.ec == std::errc()) text.append(buffer, result.ptr);
}

void AppendLogLeq(std::string& text, double value) { text += DdeFixedText(value, 2, 6); }
