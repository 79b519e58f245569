#include "platform/core/SystemFolders.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/TestTempDir.h"

namespace fs = std::filesystem;

namespace {

TEST(UserDirsTest, DocumentsEntryIsParsedLikeTheShellWould) {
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
    const char* m_Name;
    std::optional<std::string> m_Old;
};

TEST(SystemFoldersTest, DocumentsFolderComesFromTheUsersDirsFile) {
    testing_support::TestTempDir dir;
    const std::string home = dir.Path().string();
    ScopedEnv homeEnv("HOME", home);
    ScopedEnv configEnv("XDG_CONFIG_HOME", home + "/.config");
    unsetenv("XDG_DOCUMENTS_DIR");
    fs::create_directories(home + "/.config");
    std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";

    // Named but not there: no documents folder.
    EXPECT_EQ(platform::DocumentsFolder(), "");
    fs::create_directories(home + "/Papers");
    EXPECT_EQ(platform::DocumentsFolder(), home + "/Papers");
}

TEST(SystemFoldersTest, ProvidersReplaceTheSystemAnswers) {
    platform::SetProgramFilePathProvider([] { return std::string("/opt/x/bin/quorvex"); });
    platform::SetDocumentsFolderProvider([] { return std::string("/tmp/docs"); });
    EXPECT_EQ(platform::ProgramFilePath(), "/opt/x/bin/quorvex");
    EXPECT_EQ(platform::DocumentsFolder(), "/tmp/docs");
    EXPECT_EQ(platform::CommonDataFolder(), "/opt/x/share");
    platform::SetProgramFilePathProvider([] { return std::string("/opt/y/quorvex"); });
    EXPECT_EQ(platform::CommonDataFolder(), "/opt/y/share");
    platform::SetProgramFilePathProvider({});
    platform::SetDocumentsFolderProvider({});
    // The system answer for the program is this test binary itself.
    EXPECT_EQ(fs::path(platform::ProgramFilePath()).filename(), "test_platform_core");
}

}  // namespace
