/*
 * Turns a result name and a filename format into a log file's path. DataLogChannelName makes the
 * names that DistinguishDataLogNames compares, and DataLogFilePath joins a name to the folder.
 * SeparateSharedDataLogPaths works on the finished paths, since format 2 leaves the channel names
 * out and so undoes any difference between them. No state is kept between calls.
 */
#include "automation/DataLogPaths.h"

#include <strings.h>
#include <algorithm>
#include <cstdio>

namespace {

constexpr std::size_t kMaxChannelNameChars = 256;

std::string JoinFolder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// The last dot counts only inside the file name: "/logs/run.txt" becomes "/logs/run_L.txt", while
// in "/logs.d/run" the dot at 5 lies before the name's start at 8, so the result is
// "/logs.d/run_L".
void InsertBeforeExtension(std::string& path, const char* suffix) {
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    // A dot that starts the file name (a hidden file) is no extension.
    if (dot == std::string::npos || dot <= nameStart) {
        path += suffix;
    } else {
        path.insert(dot, suffix);
    }
}

}  // namespace

std::string DataLogChannelName(const char* resultName, int channel) {
    std::string name = resultName ? std::string(resultName).substr(0, kMaxChannelNameChars) : std::string();
    if (name.empty()) name = channel == 0 ? "Left" : "Right";
    // Both replacements put one character for one, so the name keeps its cut length.
    std::replace(name.begin(), name.end(), '/', 'v');
    std::replace(name.begin(), name.end(), '*', 'x');
    return name;
}

void DistinguishDataLogNames(std::string& left, std::string& right) {
    // The comparison ignores case because a file system may treat "Mic" and "mic" as one file.
    if (strcasecmp(left.c_str(), right.c_str()) != 0) return;
    left += "_L";
    right += "_R";
}

std::string DataLogStamp(const platform::LocalTime& t) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d_%02d_%02d_%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return text;
}

std::string DataLogFilePath(int format, const std::string& folder, const std::string& channelName,
                            const std::string& userName, const platform::LocalTime& now) {
    switch (format) {
    case 1: return JoinFolder(folder, channelName + "_" + DataLogStamp(now) + ".txt");
    case 2:
        if (!userName.empty() && userName[0] == '/') return userName;
        return JoinFolder(folder, userName + ".txt");
    default: return JoinFolder(folder, channelName + ".txt");
    }
}

void SeparateSharedDataLogPaths(std::string& left, std::string& right) {
    if (left != right) return;
    InsertBeforeExtension(left, "_L");
    InsertBeforeExtension(right, "_R");
}
