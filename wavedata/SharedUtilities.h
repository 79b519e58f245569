#pragma once
// Small stateless helpers shared by every subsystem: the time of day, times as text, the length
// of the decimation filter, a float comparison for sorting, and folder and file-name tests.
// All may be called from any thread; FormatSeconds returns a buffer of the calling thread.
#include <string>

// Local time of day in seconds (hours·3600 + minutes·60 + seconds + milliseconds/1000).
float GetTimeOfDaySeconds();

// A time as text: "[-]hh:mm:ss", "[-]m:ss" or "[-]s", with ".mmm" (precision 0) or ".uuuuuu"
// (precision 1) when showFraction is set. forceHours always uses the hours form. Times above a
// day wrap modulo 86400 s. With showFraction and any other precision the buffer keeps the text
// of the previous call. The text stays valid until the thread's next call.
const char* FormatSeconds(bool showFraction, bool forceHours, double seconds, int precision);

// Taps of the anti-alias FIR filter for a decimation ratio: 99 for ratios up to 2, 50 more per
// step, 499 from 10 on.
unsigned GetDecimationFilterLength(unsigned ratio);

// Ascending comparison of two floats given by address (−1, 0 or 1), for qsort.
int CompareFloats(const void* a, const void* b);

// The folder of a path: the path cut at its last "/", without the "/". A path with no "/" after
// its first character comes back unchanged.
std::string ExtractFolder(const std::string& path);

// Where a data file named by the user lies: a name of more than three characters that does not
// start with "/" is joined to `folder` (one "/" between them); a shorter or absolute name, or any
// name when the folder is empty, is used as it stands. Calibration, microphone-compensation and
// filter-response files are found this way.
std::string ResolveDataFileName(const std::string& name, const std::string& folder);

// True when the file name in `path` (after its last "/") is longer than 4 characters and the
// 3 characters after its first "." equal `extension`, compared without case; a dot in the last
// position does not count.
bool HasFirstDotExtension(const std::string& path, const char* extension);

// The message pattern with its first "%s" replaced by `name` (a "%" in the name stays as it is),
// for the messages that name a file.
std::string FormatWithName(const char* pattern, const std::string& name);

// A configuration file name by the first-dot rule with "cfg".
bool IsConfigFileName(const std::string& path);

// True when `path` names an existing file or folder. Otherwise, when showError is set, shows
// the error box naming the path and the system error code; false. A null path gives false
// without a message.
bool FolderExists(const char* path, bool showError);
