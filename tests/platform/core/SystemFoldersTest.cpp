/*
 * Tests how the documents, program and shared data folders are found. The first test feeds text
 * straight to the parser; the next two point HOME and XDG_CONFIG_HOME at a temporary folder and go
 * through the whole lookup. The last one replaces the system answers with provider functions.
 * Environment and providers belong to the whole process, so what is set here has to be put back
 * for the tests that follow.
 */
#include "platform/core/SystemFolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "support/GuardedChild.h"
#include "support/TestTempDir.h"

namespace fs = std::filesystem;

namespace {

TEST(UserDirsTest, DocumentsEntryIsParsedLikeTheShellWould) {
    // An empty result means that no usable entry was found. The last valid assignment wins, and
    // $HOME is expanded only as a whole name, so $HOMEWORK is refused. The path must be quoted and
    // absolute once expanded; leading blanks, CRLF ends and a missing final newline do no harm.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", "/home/u/Documents"},
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\r\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\r\n",
         "/home/u/Dokumente"},
        {"XDG_DOCUMENTS_DIR=\"/srv/papers\"", "/srv/papers"},
        {"XDG_DOCUMENTS_DIR=\"$HOME\"\n", "/home/u"},
        {"  XDG_DOCUMENTS_DIR=\"$HOME/a b\"\n", "/home/u/a b"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/one\"\nXDG_DOCUMENTS_DIR=\"$HOME/two\"\n", "/home/u/two"},
        {"XDG_DOCUMENTS_DIR=\"relative/path\"\n", ""},
        {"XDG_DOCUMENTS_DIR=$HOME/unquoted\n", ""},
        {"XDG_DOCUMENTS_DIR=\"$HOMEWORK\"\n", ""},
        {"#XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::DocumentsFolderFromUserDirs(c.text, "/home/u"), c.expected) << c.text;
    }
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_Name(name) {
        // The old value is copied because the pointer from getenv may no longer be valid after
        // setenv.
        if (const char* old = std::getenv(name)) m_Old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (m_Old)
            setenv(m_Name, m_Old->c_str(), 1);
        else
            unsetenv(m_Name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    const char* m_Name;
    // Empty means the variable was not set, which differs from set to an empty string: the first
    // is unset again, the second restored.
    std::optional<std::string> m_Old;
};

TEST(SystemFoldersTest, DocumentsFolderComesFromTheUsersDirsFile) {
    testing_support::TestTempDir dir;
    const std::string home = dir.Path().string();
    ScopedEnv homeEnv("HOME", home);
    ScopedEnv configEnv("XDG_CONFIG_HOME", home + "/.config");
    // Cleared so that a value inherited from the environment cannot stand in for the entry in the
    // file.
    unsetenv("XDG_DOCUMENTS_DIR");
    fs::create_directories(home + "/.config");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // lookup reads it.
    std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";

    // Named but not there: no documents folder.
    EXPECT_EQ(platform::DocumentsFolder(), "");
    fs::create_directories(home + "/Papers");
    // The file is unchanged and just the folder is new, so the earlier empty answer must not have
    // been remembered.
    EXPECT_EQ(platform::DocumentsFolder(), home + "/Papers");
}

// Without the desktop's tool the program reads the users' dirs file itself, as the tool does: a
// regular file only. A FIFO no one writes or a link to an endless device gives no documents
// folder at once, instead of a start that waits for good or reads without end.
TEST(SystemFoldersTest, WithoutTheToolTheDirsFileIsReadOnlyWhenItIsAFile) {
    testing_support::TestTempDir dir;
    const std::string home = dir.Path().string();
    const std::string dirs = home + "/.config/user-dirs.dirs";
    fs::create_directories(home + "/.config");
    // The folder exists in every case, so an empty answer can only come from how the dirs file was
    // treated.
    fs::create_directories(home + "/Papers");
    fs::create_directories(home + "/no-tools");
    ScopedEnv homeEnv("HOME", home);
    ScopedEnv configEnv("XDG_CONFIG_HOME", home + "/.config");
    // PATH names one empty folder, so the desktop's tool cannot be found and the program has to
    // read the file itself.
    ScopedEnv pathEnv("PATH", home + "/no-tools");
    unsetenv("XDG_DOCUMENTS_DIR");
    const struct {
        const char* name;
        std::function<void()> make;
        std::string expected;
    } cases[] = {
        {"a regular file", [&] { std::ofstream(dirs) << "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n"; }, home + "/Papers"},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(dirs.c_str(), 0600), 0); }, ""},
        {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", dirs); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case made; for a link this deletes the link, not its target.
        // In the first case there is nothing to remove, which is no error.
        fs::remove(dirs);
        c.make();
        // The lookup runs in a guarded child, so a wait on the FIFO or an endless read ends as a
        // failed case and does not hang the test program. The comparison is made in the child,
        // which passes back only 0 or 1.
        const auto found =
            testing_support::RunGuardedChild([&] { return platform::DocumentsFolder() == c.expected ? 0 : 1; });
        EXPECT_EQ(found.end, testing_support::GuardedChildResult::End::Exited);
        if (found.end == testing_support::GuardedChildResult::End::Exited) {
            EXPECT_EQ(found.status, 0) << "expected \"" << c.expected << "\"";
        }
    }
}

TEST(SystemFoldersTest, ProvidersReplaceTheSystemAnswers) {
    platform::SetProgramFilePathProvider([] { return std::string("/opt/x/bin/quorvex"); });
    platform::SetDocumentsFolderProvider([] { return std::string("/tmp/docs"); });
    EXPECT_EQ(platform::ProgramFilePath(), "/opt/x/bin/quorvex");
    EXPECT_EQ(platform::DocumentsFolder(), "/tmp/docs");
    // The data folder follows from the program's path: a final bin folder is dropped, so
    // /opt/x/bin gives /opt/x/share, while /opt/y without one gives /opt/y/share. It is worked out
    // again after the provider changes.
    EXPECT_EQ(platform::CommonDataFolder(), "/opt/x/share");
    platform::SetProgramFilePathProvider([] { return std::string("/opt/y/quorvex"); });
    EXPECT_EQ(platform::CommonDataFolder(), "/opt/y/share");
    // An empty function brings back the system answer, which the check below relies on.
    platform::SetProgramFilePathProvider({});
    platform::SetDocumentsFolderProvider({});
    // The system answer for the program is this test binary itself.
    EXPECT_EQ(fs::path(platform::ProgramFilePath()).filename(), "test_platform_core");
}

}  // namespace
