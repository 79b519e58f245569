/*
 * Decides what the settings sheet accepts and what its reset and copy buttons write, working only
 * on the values passed in. The checks return their outcome and change nothing; the resets and the
 * copy write straight into the caller's record, leaving the fields they don't name as they were.
 */
#include "automation/DataLogSheetRules.h"

#include <strings.h>
#include <cstdlib>
#include <cstring>

#include "platform/core/FixedText.h"

namespace {

constexpr std::size_t kShortestName = 4;
constexpr std::size_t kComparedChars = 256;
constexpr std::size_t kIntervalChars = 40;

}  // namespace

DataLogFileEnabling DataLogFileEnablingFor(int format) {
    switch (format) {
    case 1: return {false, false};
    case 2: return {true, true};
    default: return {true, false};
    }
}

std::optional<std::string> CheckDataLogFileNames(int format, const std::string& left, const std::string& right,
                                                 bool twoChannels) {
    // Only format 2 builds paths from the typed names, so the other formats pass whatever the
    // edits hold.
    if (format != 2) return std::nullopt;
    if (left.size() < kShortestName) return "You must enter a data logging filename for the left channel.";
    if (!twoChannels) return std::nullopt;
    if (right.size() < kShortestName) return "You must enter a data logging filename for the right channel.";
    // Names that first differ after 256 characters count as the same.
    if (strncasecmp(left.c_str(), right.c_str(), kComparedChars) == 0)
        return "You cannot specify the same filename for both channels.";
    return std::nullopt;
}

std::optional<float> ReadDataLogInterval(const std::string& text) {
    const std::string read = text.substr(0, kIntervalChars);
    // strtod stops at the first character it can't use, so "5 sec" gives 5, while "" and "abc"
    // give 0 and fail the lower bound. The range is tested before narrowing to float, so "0.1"
    // equals the limit and passes.
    const double seconds = std::strtod(read.c_str(), nullptr);
    // "nan" passes neither comparison and is refused with the same message.
    if (!(seconds >= 0.1 && seconds <= 3600.0)) return std::nullopt;
    return float(seconds);
}

// These values are not those of DataLogSettings::Defaults, which has item 1, interval 0 and level
// 80.
void ResetDataLogChannel(DataLogChannelSettings& c) {
    std::memset(c.Items, 0, sizeof c.Items);
    c.Items[0] = 1;
    c.IntervalFlag = 0;
    c.IntervalSecs = 1.0f;
    c.bApplyThreshold = 0;
    c.ThresholdType = 1;
    c.ThresholdLevel = 50.0f;
    c.bResetAverage = 0;
    c.bResetPeakHold = 0;
}

void ResetDataLogFileOptions(DataLogSettings& d) {
    d.OverwriteFlag = 1;
    d.IncludeTimeStampFlag = 1;
    d.IncludeHeaderFlag = 1;
    d.FilenameFormat = 0;
    SetFixedText(d.LogViewerProgram, "Notepad.exe");
}

void CopyDataLogChannel(const DataLogChannelSettings& from, DataLogChannelSettings& to) {
    char name[sizeof to.LogFileName];
    std::memcpy(name, to.LogFileName, sizeof name);
    // The assignment takes every field, Enable included, and overwrites the file name too, so the
    // target's own name is set aside first and put back after.
    to = from;
    std::memcpy(to.LogFileName, name, sizeof name);
}
