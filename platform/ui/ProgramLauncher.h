#pragma once
// Starting other programs for the user: a program with its arguments, a file in the desktop's
// program for it (xdg-open), a help topic in the desktop's viewer. Programs are started with an
// argument vector and never through a shell, so no text of a name can add arguments or
// commands; they run detached and the caller does not wait for them. A program that starts
// and then fails (a missing file, no program for the type) reports that itself. GUI thread.
#include <string>
#include <vector>

namespace platform {

// Starts `program` (a name looked up on PATH, or a path) with `arguments`. False when it could
// not be started.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments);

// Whether `program` is a program on PATH (or a path to one).
bool ProgramOnPath(const std::string& program);

// Opens a file or URL with xdg-open, the target its only argument. False, with nothing started,
// for an empty target or one that starts with "-" (xdg-open would take it for an option).
bool OpenWithDesktop(const std::string& target);

// The help file's name: beside the program file, named after it, with the extension ".html".
std::string HelpFilePath();
// The URL of help topic `contextId`: the help file's, with the topic's number as its fragment.
std::string HelpTopicUrl(int contextId);
// Opens the help topic in the desktop's viewer. False when the viewer could not be started.
bool OpenHelpTopic(int contextId);

}  // namespace platform
