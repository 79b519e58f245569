#pragma once
// Recordings left behind in a temporary folder: the working files ("wavXXXXXX.tmp") of a
// program that ended before it saved them (killed, or the machine went down). Every appended
// block keeps such a file's header current, so the frames it holds are readable as it stands.
// A working file that a running program holds open (RiffFile keeps a shared lock on every file
// it opens, TWaveFile on its undo copy) is not one of them. Nothing here deletes or changes a
// file. Pure code; any thread.
#include <cstdint>
#include <string>
#include <vector>

struct UnsavedRecording {
    std::string path;
    uint32_t frames = 0;       // the whole frames the file holds, as its header describes them
    int64_t modifiedTime = 0;  // seconds since 1970 (UTC) of its last write
};

// The left-behind working files in `folder` that hold a wave, by name.
std::vector<UnsavedRecording> FindUnsavedRecordings(const std::string& folder);

// One message for all of them: "A recording that was not saved was found: <path>, <frames>
// frames, <date>. It is kept there." for each, a line apart; the date in local time.
std::string UnsavedRecordingsMessage(const std::vector<UnsavedRecording>& recordings);
