#pragma once
// The rules of the data-logging settings sheet, apart from its widgets: which file-page controls
// each filename format enables, the checks of the file names and of the interval, and the
// resets of "&Defaults" and of "Copy these settings to all channels". Pure; any thread.
#include <optional>
#include <string>

#include "automation/DataLogSettings.h"

// What the file page enables for a filename format.
struct DataLogFileEnabling {
    bool overwriteChoice;  // the two radio buttons (format 1 always overwrites)
    bool fileNames;        // the two name edits and their "Pick..." buttons
};
DataLogFileEnabling DataLogFileEnablingFor(int format);

// The file page's check of the two names: the message to show, or nothing when they pass. The
// right name is checked only when the analyzer runs two channels.
std::optional<std::string> CheckDataLogFileNames(int format, const std::string& left, const std::string& right,
                                                 bool twoChannels);

// The channel page's check of the interval text when "Specific Intervals" is chosen: the
// seconds, or nothing (the message is kDataLogIntervalMessage).
std::optional<float> ReadDataLogInterval(const std::string& text);
inline constexpr const char* kDataLogIntervalMessage =
    "The Logging Update Interval must be between 0.1 and 3600 seconds";

// "&Defaults" on a channel page: only item 0, logging at every update (interval 1 s), no
// threshold (type 1, level 50), no resets; Enable and LogFileName stay.
void ResetDataLogChannel(DataLogChannelSettings& channel);
// "&Defaults" on the file page: overwrite, time stamp and header on, format 0, "Notepad.exe";
// Enable stays.
void ResetDataLogFileOptions(DataLogSettings& settings);
// "Copy these settings to all channels": every field but LogFileName.
void CopyDataLogChannel(const DataLogChannelSettings& from, DataLogChannelSettings& to);
