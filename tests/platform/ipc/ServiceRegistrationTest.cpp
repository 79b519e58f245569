/*
 * Checks the two strings that let the session bus start the program: the text of its service file
 * and the path where that file goes. Both tests walk a table of cases, and in both an empty string
 * is the answer when there is no valid result. The path test changes the process environment and
 * puts it back at its end.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

#include "platform/ipc/ServiceRegistration.h"

namespace {

// Inside the double quotes a double quote, backslash, dollar sign and backtick each gain a
// backslash, while a space or an apostrophe stays as it is.
TEST(ServiceRegistration, ExecLineQuotesThePathAsTheBusReadsIt) {
    const struct {
        const char* path;
        const char* exec;  // "" when no Exec line can hold the path
    } cases[] = {
        {"/opt/q/bin/quorvex", "Exec=\"/opt/q/bin/quorvex\" -Embedding\n"},
        {"/home/u/my programs/quorvex", "Exec=\"/home/u/my programs/quorvex\" -Embedding\n"},
        {"/odd/a\"b\\c$HOME`x`/quorvex", "Exec=\"/odd/a\\\"b\\\\c\\$HOME\\`x\\`/quorvex\" -Embedding\n"},
        {"/odd/it's/quorvex", "Exec=\"/odd/it's/quorvex\" -Embedding\n"},
        {"relative/quorvex", ""},
        {"", ""},
        {"/two\nlines/quorvex", ""},
    };
    for (const auto& c : cases) {
        const std::string text = platform::ServiceFileText("org.quorvia_kv.Quorvex", c.path, "Controller");
        if (!*c.exec) {
            EXPECT_EQ(text, "") << c.path;
            continue;
        }
        EXPECT_EQ(text, std::string("# Controller\n[D-BUS Service]\nName=org.quorvia_kv.Quorvex\n") + c.exec) << c.path;
    }
}

TEST(ServiceRegistration, FileLiesInTheDataHomeOfTheXdgRules) {
    const char* oldData = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied, because setenv may overwrite what getenv returned; afterwards the old pointers are
    // only tested for null.
    const std::string keepData = oldData ? oldData : "";
    const std::string keepHome = oldHome ? oldHome : "";
    const struct {
        const char* data;  // nullptr: unset
        const char* home;
        const char* path;
    } cases[] = {
        {"/x/data", "/home/u", "/x/data/dbus-1/services/n.s.service"},
        {nullptr, "/home/u", "/home/u/.local/share/dbus-1/services/n.s.service"},
        {"relative", "/home/u", "/home/u/.local/share/dbus-1/services/n.s.service"},
        {"", "/home/u", "/home/u/.local/share/dbus-1/services/n.s.service"},
        {nullptr, nullptr, ""},
    };
    // A relative or empty XDG_DATA_HOME counts as unset, so HOME decides; with neither, the path
    // is empty.
    for (const auto& c : cases) {
        c.data ? ::setenv("XDG_DATA_HOME", c.data, 1) : ::unsetenv("XDG_DATA_HOME");
        c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
        EXPECT_EQ(platform::ServiceFilePath("n.s"), c.path);
    }
    oldData ? ::setenv("XDG_DATA_HOME", keepData.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
    oldHome ? ::setenv("HOME", keepHome.c_str(), 1) : ::unsetenv("HOME");
}

}  // namespace
