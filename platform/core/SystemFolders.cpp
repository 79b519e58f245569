/*
 * Finds the program file, the user's home, configuration and documents folders, and the shared
 * data folder. Three of the lookups first ask a replaceable provider, kept under one lock, and
 * turn to the system when none is installed. The documents folder comes from an external tool,
 * then the environment, then the user's configuration file; the data folder is derived from the
 * program's path. An empty string means that nothing was found.
 */
#include "platform/core/SystemFolders.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/core/FileSystem.h"

extern char** environ;

namespace fs = std::filesystem;

namespace platform {
namespace {

std::mutex g_lock;
std::function<std::string()> g_programFilePath;
std::function<std::string()> g_documentsFolder;
std::function<std::string()> g_commonDataFolder;

// Hands out a copy so that the provider runs after the lock is released; it may then call these
// functions or the setters itself without deadlocking on the non-recursive mutex.
std::function<std::string()> Provider(const std::function<std::string()>& slot) {
    std::lock_guard<std::mutex> guard(g_lock);
    return slot;
}

// A lone slash is kept, so the root stays a valid path: "/home/a//" becomes "/home/a", while "/"
// is unchanged.
void StripTrailingSlashes(std::string& path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
}

bool IsFolder(const std::string& path) {
    // With the error code overload a path that cannot be examined counts as no folder instead of
    // throwing.
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

// Runs a program by argument vector (never through a shell) and gives its standard output.
bool RunAndCapture(const char* const argv[], std::string& out) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return false;
    }
    char buffer[512];
    // Reading ends when no process holds the pipe's write end any more, so the parent must have
    // closed its own copy before this loop.
    for (;;) {
        ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    ::close(fds[0]);
    // The child is waited for only after its output is drained; one blocked on a full pipe would
    // never exit. Waiting also reaps it, whatever its result.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Tries each source in turn and takes an answer only if it names an existing folder, so a stale
// setting falls through to the next source.
std::string SystemDocumentsFolder() {
    std::string answer;
    const char* const argv[] = {"xdg-user-dir", "DOCUMENTS", nullptr};
    if (RunAndCapture(argv, answer)) {
        while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
        StripTrailingSlashes(answer);
        if (IsFolder(answer)) return answer;
    }
    if (const char* env = std::getenv("XDG_DOCUMENTS_DIR"); env && *env) {
        // Assigned rather than appended, because the tool's run may have left a rejected answer
        // here.
        answer = env;
        StripTrailingSlashes(answer);
        if (IsFolder(answer)) return answer;
    }
    std::string configHome = UserConfigFolder();
    if (configHome.empty()) return "";
    // Read as the tool reads it, a regular file only: a FIFO there would stall the start and a
    // link to a device could be read without end.
    std::string text;
    if (!ReadRegularFile(configHome + "/user-dirs.dirs", text)) return "";
    answer = DocumentsFolderFromUserDirs(text, HomeFolder());
    StripTrailingSlashes(answer);
    return IsFolder(answer) ? answer : "";
}

// The link names the running executable itself, whatever the working directory or the name it was
// started by.
std::string SystemProgramFilePath() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? "" : exe.string();
}

// Asks ProgramFilePath, so a provider installed for the program's path moves this folder too. Both
// /opt/x/bin/app and /opt/x/app give /opt/x/share.
std::string SystemCommonDataFolder() {
    std::string program = ProgramFilePath();
    if (program.empty()) return "";
    fs::path folder = fs::path(program).parent_path();
    if (folder.filename() == "bin") folder = folder.parent_path();
    return (folder / "share").string();
}

}  // namespace

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME")) return home;
    // A program the bus started may have been given no HOME.
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

std::string UserConfigFolder() {
    // A relative value is ignored like a missing one, and the folder under the home directory is
    // used.
    if (const char* env = std::getenv("XDG_CONFIG_HOME"); env && *env == '/') {
        std::string folder = env;
        StripTrailingSlashes(folder);
        return folder;
    }
    return HomeFolder().empty() ? "" : HomeFolder() + "/.config";
}

std::string DocumentsFolderFromUserDirs(std::string_view fileText, std::string_view home) {
    constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
    std::string result;
    std::size_t pos = 0;
    // On the last line, end is the text's size and pos becomes one more, which ends the loop even
    // when there is no final newline.
    while (pos <= fileText.size()) {
        std::size_t end = fileText.find('\n', pos);
        if (end == std::string_view::npos) end = fileText.size();
        std::string_view line = fileText.substr(pos, end - pos);
        pos = end + 1;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.substr(0, kKey.size()) != kKey) continue;
        std::string_view value = line.substr(kKey.size());
        if (value.size() < 2 || value.front() != '"') continue;
        std::size_t close = value.find('"', 1);
        if (close == std::string_view::npos) continue;
        value = value.substr(1, close - 1);
        // The name must end there or be followed by a slash. With home /home/a, "$HOME/Docs" gives
        // /home/a/Docs, while "$HOMES/x" is skipped and leaves an earlier result standing.
        if (value.substr(0, 5) == "$HOME" && (value.size() == 5 || value[5] == '/')) {
            result = std::string(home) + std::string(value.substr(5));
        } else if (!value.empty() && value.front() == '/') {
            result = std::string(value);
        } else {
            continue;
        }
        // The last assignment in the file wins, as when the shell sources it.
    }
    return result;
}

std::string ProgramFilePath() {
    auto provider = Provider(g_programFilePath);
    // An installed provider's answer is final, even when empty; the system is asked only when
    // there is no provider.
    return provider ? provider() : SystemProgramFilePath();
}

std::string DocumentsFolder() {
    auto provider = Provider(g_documentsFolder);
    return provider ? provider() : SystemDocumentsFolder();
}

std::string CommonDataFolder() {
    auto provider = Provider(g_commonDataFolder);
    return provider ? provider() : SystemCommonDataFolder();
}

// Passing an empty function removes the provider and brings the system lookup back.
void SetProgramFilePathProvider(std::function<std::string()> provider) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_programFilePath = std::move(provider);
}

void SetDocumentsFolderProvider(std::function<std::string()> provider) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_documentsFolder = std::move(provider);
}

void SetCommonDataFolderProvider(std::function<std::string()> provider) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_commonDataFolder = std::move(provider);
}

}  // namespace platform
