/*
 * Builds a per-user D-Bus service file from a bus name and a program path, and deletes it again.
 * Writing and removing derive the file's path from the environment through the same function, so a
 * removal finds the earlier file only while that environment names the same data folder. The text
 * is built and checked before the disk is touched. An empty string from a helper means refusal,
 * which the writing and removing functions turn into false and a message.
 */
#include "platform/ipc/ServiceRegistration.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {
namespace {

std::string DataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The XDG rules ignore a relative value.
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share";
    return "";
}

constexpr const char* kNoDataHome = "no data folder: neither XDG_DATA_HOME nor HOME names an absolute folder";

// A backslash goes before each special character, so /opt/a$b becomes "/opt/a\$b" with the quotes
// included. The bytes of UTF-8 sequences match none of the four and pass unchanged.
std::string QuotedForExec(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\' || c == '$' || c == '`') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

}  // namespace

std::string ServiceFilePath(const std::string& busName) {
    const std::string home = DataHome();
    if (home.empty()) return "";
    return home + "/dbus-1/services/" + busName + ".service";
}

std::string ServiceFileText(const std::string& busName, const std::string& programPath,
                            const std::string& description) {
    // A line break would end the Exec line early and make a separate line of the rest.
    if (programPath.empty() || programPath[0] != '/' || programPath.find_first_of("\r\n") != std::string::npos)
        return "";
    std::string text;
    // The description is only a comment, so an unusable one is dropped and the registration still
    // goes ahead.
    if (!description.empty() && description.find_first_of("\r\n") == std::string::npos)
        text += "# " + description + "\n";
    text += "[D-BUS Service]\n";
    text += "Name=" + busName + "\n";
    text += "Exec=" + QuotedForExec(programPath) + " -Embedding\n";
    return text;
}

bool WriteServiceRegistration(const std::string& busName, const std::string& programPath,
                              const std::string& description, std::string& error) {
    const std::string path = ServiceFilePath(busName);
    if (path.empty()) {
        error = kNoDataHome;
        return false;
    }
    const std::string text = ServiceFileText(busName, programPath, description);
    if (text.empty()) {
        error = "the program path \"" + programPath + "\" cannot be registered";
        return false;
    }
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    if (ec) {
        error = "cannot create " + fs::path(path).parent_path().string() + ": " + ec.message();
        return false;
    }
    // Written beside the target and renamed over it, so the bus never reads half a file.
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushing here brings a late failure such as a full disk into the stream's state before
        // it is tested.
        out.flush();
        if (!out) {
            error = "cannot write " + temp;
            out.close();
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, path, ec);
    if (ec) {
        error = "cannot write " + path + ": " + ec.message();
        // This overwrites ec, so the message must be built first.
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

bool RemoveServiceRegistration(const std::string& busName, std::string& error) {
    const std::string path = ServiceFilePath(busName);
    if (path.empty()) {
        error = kNoDataHome;
        return false;
    }
    std::error_code ec;
    fs::remove(path, ec);
    // A missing file makes remove return false but leaves ec clear, so ec alone decides.
    if (ec) {
        error = "cannot remove " + path + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace platform
