#pragma once
// Where the data-logging files of the two logging channels go: the channel names taken from the
// channel results, the date-and-time stamp, and the path of each file by the filename format.
// Pure code; any thread.
#include <string>

#include "platform/core/Clock.h"

// The name a logging channel's files are built from: the result's name (cut to 256 characters)
// with every '/' made 'v' and every '*' made 'x', so that it is one file name; "Left" (channel 0)
// or "Right" (channel 1) when the result has none.
std::string DataLogChannelName(const char* resultName, int channel);

// Two channel names equal apart from case get "_L" and "_R" appended, so that the two channels
// never write one file.
void DistinguishDataLogNames(std::string& left, std::string& right);

// The stamp of filename format 1: "YYYY_MM_DD_hhmmss".
std::string DataLogStamp(const platform::LocalTime& time);

// The path a channel's file is opened at. Format 0: "<folder>/<channel name>.txt"; format 1:
// "<folder>/<channel name>_<stamp>.txt"; format 2: the user's name unchanged when it is absolute
// (starts with "/"), else "<folder>/<user name>.txt" (".txt" is added even after an extension of
// its own). Any other format counts as 0.
std::string DataLogFilePath(int format, const std::string& folder, const std::string& channelName,
                            const std::string& userName, const platform::LocalTime& now);

// Two resolved paths that name one file get "_L" and "_R" before the file name's extension
// (after the name when it has none), so that two streams never truncate and overwrite each
// other's rows.
void SeparateSharedDataLogPaths(std::string& left, std::string& right);
