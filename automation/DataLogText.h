#pragma once
// The texts of data-logging files: the start and stop lines' date ("%B %d %Y %H:%M:%S" with
// English month names in any locale) and the numbers of a row, written with a point as the
// decimal separator whatever locale the program or a library sets. Pure; any thread.
#include <string>

#include "platform/core/Clock.h"

// "January 02 2026 03:04:05".
std::string DataLogDateText(const platform::LocalTime& time);
// The row time of day: "hh:mm:ss.mmm".
std::string DataLogRowTime(float seconds);
// As printf's "%f" in the "C" locale.
void AppendLogFixed(std::string& text, double value);
// As printf's "%g" in the "C" locale.
void AppendLogGeneral(std::string& text, double value);
// As printf's "%6.2f" in the "C" locale.
void AppendLogLeq(std::string& text, double value);
