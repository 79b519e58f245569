#pragma once
// The analyzer's command line, as an argument vector without the program name. A switch is a
// whole argument: "-Word", "--Word" or "/Word", the word compared without case; a command line
// of one argument may also be the bare word. The server switches are "UnregServer",
// "RegServer" and "Embedding"; the first argument that is one of them decides, later ones are
// not looked at. Any other argument is no switch; the first of those is the file the frame
// opens (a configuration or a macro), so a path such as "/data/RegServer/x.cfg" stays a path.
// Pure code.
#include <string>
#include <vector>

enum class ServerSwitch { None, Unregister, Register, Embedding };

// The word of a switch argument ("RegServer" for "/regserver"), or "" when the argument is not
// one of the three server switches. `alone`: the argument is the whole command line.
std::string ServerSwitchWord(const std::string& argument, bool alone);

ServerSwitch ScanServerSwitches(const std::vector<std::string>& arguments);

struct CommandLineInfo {
    std::string file;           // the first argument that is no server switch; "" when none
    bool startedByBus = false;  // the command line begins with "-Embedding" (any case)
};

CommandLineInfo ParseCommandLine(const std::vector<std::string>& arguments);
