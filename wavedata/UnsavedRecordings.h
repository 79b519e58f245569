#pragma once
// Recordings left behind in a temporary folder: the working files ("wavXXXXXX.tmp") of a
// program that ended before it saved them (killed, or the machine went down), and the
// temporaries it left that can be made again. Every appended
// block keeps such a file's header current, so the frames it holds are readable as it stands.
// A working file that a running program holds open (RiffFile keeps a shared lock on every file
// it opens, TWaveFile on its undo copy) is not one of them. Only RemoveLeftTemporaries deletes,
// and only what TemporaryWaveNames.h names remakeable. Pure code; any thread.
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

// Removes what a program left in `folder` that can be made again from the user's files: working
// copies of named files ("wavXXXXXX.copy.tmp") and outputs of file jobs not yet saved
// ("wavXXXXXX.part.tmp"), regular files that no running program holds open. Their paths, by
// name. The caller makes sure that no other instance may be making such a file there.
std::vector<std::string> RemoveLeftTemporaries(const std::string& folder);

// One message for all of them: "A recording that was not saved was found: <path>, <frames>
// frames, <date>. It is kept there." for each, a line apart; the date in local time.
std::string UnsavedRecordingsMessage(const std::vector<UnsavedRecording>& recordings);
