/*
 * Matches arguments against three switch words, once to choose the server action and once to find
 * the file to open. Both passes ask ServerSwitchWord with the same `alone` value, so an argument
 * that counts as a switch is not also taken as the file.
 */
#include "app/CommandLine.h"

#include <cctype>

namespace {

bool EqualsIgnoringCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}

constexpr const char* kWords[] = {"UnregServer", "RegServer", "Embedding"};

}  // namespace

std::string ServerSwitchWord(const std::string& argument, bool alone) {
    std::string word;
    // Tested before the single dash, which would leave "-RegServer" of "--RegServer" and match
    // nothing.
    if (argument.rfind("--", 0) == 0) {
        word = argument.substr(2);
    } else if (!argument.empty() && (argument[0] == '-' || argument[0] == '/')) {
        word = argument.substr(1);
    } else if (alone) {
        word = argument;
    } else {
        return "";
    }
    // Returns the table's spelling, "RegServer" for "/REGSERVER", so callers can compare with ==.
    for (const char* known : kWords)
        if (EqualsIgnoringCase(word, known)) return known;
    return "";
}

ServerSwitch ScanServerSwitches(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        const std::string word = ServerSwitchWord(argument, arguments.size() == 1);
        if (word == "UnregServer") return ServerSwitch::Unregister;
        if (word == "RegServer") return ServerSwitch::Register;
        if (word == "Embedding") return ServerSwitch::Embedding;
    }
    return ServerSwitch::None;
}

CommandLineInfo ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLineInfo info;
    for (const std::string& argument : arguments) {
        if (ServerSwitchWord(argument, arguments.size() == 1).empty()) {
            info.file = argument;
            break;
        }
    }
    if (!arguments.empty()) {
        const std::string& first = arguments.front();
        // Only the first ten characters count: "-embedding" passes, "/Embedding" and "--Embedding"
        // do not.
        info.startedByBus = first.size() >= 10 && EqualsIgnoringCase(first.substr(0, 10), "-Embedding");
    }
    return info;
}
