#pragma once
// Starting other programs for the user: a program with its arguments, a file in the desktop's
// program for it (xdg-open), a help topic in the desktop's viewer. Programs are started with an
// argument vector and never through a shell, so no text of a name can add arguments or
// commands; they run detached and the caller does not wait for them. A program that starts
// and then fails (a missing file, no program for the type) reports that itself. GUI thread.
#include <string>
#include <vector>

#include "platform/core/HelpService.h"

namespace platform {

// Starts `program` (a name looked up on PATH, or a path) with `arguments`. False when it could
// not be started.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments);

// Whether `program` is a program on PATH (or a path to one).
bool ProgramOnPath(const std::string& program);

// Opens a file or URL with xdg-open, the target its only argument. False, with nothing started,
// for an empty target or one that starts with "-" (xdg-open would take it for an option).
bool OpenWithDesktop(const std::string& target);

// The help file: "quorvex.html" in the documents folder of the program's shared data,
// <common data>/doc/quorvex; "" when the program's folder is unknown.
std::string HelpFilePath();
// The URL of a help page: the help file's, with the page (a topic's number, "index",
// "search") as its fragment.
std::string HelpPageUrl(const std::string& page);
std::string HelpTopicUrl(int contextId);
// Opens the help page in the desktop's viewer. False when the viewer could not be started.
bool OpenHelpPage(const std::string& page);
bool OpenHelpTopic(int contextId);

// The program's help: each topic or page opened in the desktop's viewer; while the help file
// is missing the user is told so instead, with the file and the topic.
class DesktopHelpPresenter : public HelpPresenter {
public:
    void ShowTopic(int contextId) override;
    void ShowPage(const std::string& page) override;
};

}  // namespace platform
