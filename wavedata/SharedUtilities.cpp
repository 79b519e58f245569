/*
 * Turns clock readings, durations, decimation ratios and path strings into the values and texts
 * that other code needs. The functions stand alone, except that IsConfigFileName goes through
 * HasFirstDotExtension. The only state kept between calls is the text buffer of FormatSeconds, one
 * for each thread. The path functions work on the text alone and know only "/" as a separator;
 * FolderExists is the one that asks the file system, and it may put up a message box.
 */
#include "wavedata/SharedUtilities.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/core/Clock.h"
#include "platform/core/MessageBoxService.h"

float GetTimeOfDaySeconds() {
    const platform::LocalTime now = platform::LocalTimeNow();
    const double seconds = now.hour * 3600.0 + now.minute * 60.0 + now.second + now.milliseconds / 1000.0;
    // A float near 86400 has steps of 1/128 s, so late in the day the result is coarser than the
    // clock's milliseconds. It falls back to 0 at midnight.
    return static_cast<float>(seconds);
}

const char* FormatSeconds(bool showFraction, bool forceHours, double seconds, int precision) {
    thread_local char text[64] = "";

    if (!std::isfinite(seconds)) {
        seconds = 0.0;  // no time to show
    }
    const bool negative = seconds < 0.0;
    const double magnitude = std::fabs(seconds);
    const double wholeSeconds = std::trunc(magnitude);
    // Reduced in double first, so that no magnitude overflows the integer conversion.
    const long long s = static_cast<long long>(magnitude > 86400.0 ? std::fmod(wholeSeconds, 86400.0) : wholeSeconds);
    const int hours = static_cast<int>(s / 3600);
    const int minutes = static_cast<int>((s % 3600) / 60);
    const int secs = static_cast<int>(s % 60);
    const double fraction = magnitude - wholeSeconds;
    const char* sign = negative ? "-" : "";
    const bool hoursForm = hours > 0 || forceHours;

    if (!showFraction) {
        if (hoursForm) {
            std::snprintf(text, sizeof text, "%s%02d:%02d:%02d", sign, hours, minutes, secs);
        } else if (minutes > 0) {
            std::snprintf(text, sizeof text, "%s%d:%02d", sign, minutes, secs);
        } else {
            std::snprintf(text, sizeof text, "%s%d", sign, secs);
        }
        return text;
    }

    int digits;
    int part;
    if (precision == 0) {
        digits = 3;
        // Cut off, not rounded: 1.9996 s shows .999, so the part never reaches 1000 and no carry
        // into the seconds is needed.
        part = static_cast<int>(fraction * 1000.0);
    } else if (precision == 1) {
        digits = 6;
        part = static_cast<int>(fraction * 1000000.0);
    } else {
        return text;
    }
    if (hoursForm) {
        std::snprintf(text, sizeof text, "%s%02d:%02d:%02d.%0*d", sign, hours, minutes, secs, digits, part);
    } else if (minutes > 0) {
        std::snprintf(text, sizeof text, "%s%d:%02d.%0*d", sign, minutes, secs, digits, part);
    } else {
        std::snprintf(text, sizeof text, "%s%d.%0*d", sign, secs, digits, part);
    }
    return text;
}

unsigned GetDecimationFilterLength(unsigned ratio) {
    if (ratio <= 2) {
        return 99;
    }
    if (ratio >= 10) {
        return 499;
    }
    // Ratio 5 gives 99 + 150 = 249 taps. Every length this function returns is odd, so the filter
    // has a middle tap.
    return 99 + 50 * (ratio - 2);
}

int CompareFloats(const void* a, const void* b) {
    const float x = *static_cast<const float*>(a);
    const float y = *static_cast<const float*>(b);
    // A NaN compares as equal to everything, which is no consistent order, so the array to sort
    // must hold none.
    return x < y ? -1 : (x > y ? 1 : 0);
}

std::string ExtractFolder(const std::string& path) {
    const size_t slash = path.rfind('/');
    // A slash in first place is not cut off, since that would leave an empty folder for a path
    // such as "/data".
    if (slash == std::string::npos || slash == 0) {
        return path;
    }
    return path.substr(0, slash);
}

std::string ResolveDataFileName(const std::string& name, const std::string& folder) {
    if (name.size() <= 3 || name[0] == '/' || folder.empty()) {
        return name;
    }
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool HasFirstDotExtension(const std::string& path, const char* extension) {
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t length = std::strlen(extension);
    if (name.size() <= 4) {
        return false;
    }
    // The search runs from the front, so "take.1.cfg" is tested on "1.cfg" and fails. Only as many
    // characters as the extension has are compared; what follows them is ignored.
    const size_t dot = name.find('.');
    if (dot == std::string::npos || dot + 1 >= name.size() || name.size() - dot - 1 < length) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[dot + 1 + i]);
        if (std::tolower(c) != std::tolower(static_cast<unsigned char>(extension[i]))) {
            return false;
        }
    }
    return true;
}

bool IsConfigFileName(const std::string& path) { return HasFirstDotExtension(path, "cfg"); }

bool FolderExists(const char* path, bool showError) {
    if (path == nullptr) {
        return false;
    }
    struct stat info;
    if (::stat(path, &info) == 0) {
        return true;
    }
    // Saved at once, because building the message may change errno.
    const int error = errno;
    if (showError) {
        platform::ShowErrorMessage("The file folder \"" + std::string(path) +
                                   "\" does not exist (error code = " + std::to_string(error) +
                                   ").  Please check the path/folder settings under the "
                                   "<File><Set Paths> menu.");
    }
    return false;
}

std::string FormatWithName(const char* pattern, const std::string& name) {
    std::string text(pattern);
    const std::size_t at = text.find("%s");
    // A pattern without "%s" comes back unchanged, without the name.
    if (at != std::string::npos) text.replace(at, 2, name);
    return text;
}
