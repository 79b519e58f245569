/*
 * Wraps small file operations over POSIX calls and std::filesystem, reporting failure by result
 * instead of by filesystem exceptions. Safe replacement builds on the other helpers: it resolves
 * the target, writes a temporary file in the same folder, syncs it and renames it into place,
 * removing the temporary file if a step fails. Reading goes through OpenRegularFile, which checks
 * the file type both by name and on the open descriptor.
 */
#include "platform/core/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>

namespace fs = std::filesystem;

namespace platform {

std::string SystemTempFolder() {
    const char* env = std::getenv("TMPDIR");
    // A TMPDIR that is set but empty counts as unset.
    std::string folder = env && *env ? env : "/tmp";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::string CreateTempFile(const std::string& folder, const std::string& prefix, const std::string& suffix) {
    std::error_code ec;
    std::string dir = folder;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (dir.empty() || !fs::is_directory(dir, ec)) dir = SystemTempFolder();
    // mkstemps fills in the six X's in place, so pattern ends up holding the real name; the suffix
    // length tells it where they end.
    std::string pattern = dir + "/" + prefix + "XXXXXX" + suffix;
    int fd = mkstemps(pattern.data(), int(suffix.size()));
    if (fd < 0) return "";
    ::close(fd);
    return pattern;
}

bool DeleteFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
    std::error_code ec;
    auto options = failIfExists ? fs::copy_options::none : fs::copy_options::overwrite_existing;
    return fs::copy_file(from, to, options, ec) && !ec;
}

bool MoveFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    // A rename cannot cross file systems, hence the copy. If only the final delete fails the
    // result is false, though the copy is already in place.
    fs::rename(from, to, ec);
    if (!ec) return true;
    if (!CopyFile(from, to)) return false;
    return DeleteFile(from);
}

bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Both must exist. stat follows symbolic links, so a link and its target count as the same file,
// as do two hard links.
bool IsSameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

unsigned PermissionsForReplacing(const std::string& path) {
    struct stat st;
    // Keeps the permission, set-id and sticky bits and drops the file type.
    if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
    // The umask can be read only by setting it, so it is put back at once. A mask of 022 gives
    // 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool SyncFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

int OpenRegularFile(const std::string& path, int flags, bool* notAFile) {
    if (notAFile) *notAFile = false;
    auto refuse = [notAFile] {
        if (notAFile) *notAFile = true;
        errno = EINVAL;
        return -1;
    };
    // Looked at first, so that a device is never opened at all (an open may act on it).
    if (IsNotAFile(path)) return refuse();
    // O_NONBLOCK covers a FIFO that takes the name after the look, and O_NOCTTY stops a terminal
    // from becoming the controlling one.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) {
        const int error = errno;
        // Opening a FIFO for writing without a reader fails here, so the type is looked at again
        // to report it as not a file. The open's errno is kept aside because stat may change it.
        if (IsNotAFile(path)) return refuse();
        errno = error;
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {  // it changed between the look and the open
        ::close(fd);
        return refuse();
    }
    // O_NONBLOCK was wanted for the open alone.
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

bool ReadRegularFile(const std::string& path, std::string& text, bool* notAFile) {
    text.clear();
    const int fd = OpenRegularFile(path, O_RDONLY, notAFile);
    if (fd < 0) return false;
    bool ok = true;
    try {
        struct stat info {};
        // The size only saves reallocations. The loop reads until the end, so a file that grows or
        // reports size 0 is still read whole.
        if (::fstat(fd, &info) == 0 && info.st_size > 0) text.reserve(static_cast<size_t>(info.st_size));
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                ok = got == 0;
                break;
            }
            text.append(buffer, static_cast<size_t>(got));
        }
    } catch (const std::bad_alloc&) {
        // Caught here so that the descriptor is still closed; the caller sees an ordinary failed
        // read with an empty text.
        ok = false;
    }
    const int error = errno;
    ::close(fd);
    if (!ok) {
        text.clear();
        text.shrink_to_fit();
        errno = error;
    }
    return ok;
}

bool IsNotAFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

std::string NotAFileMessage(const std::string& path) { return path + " is not a file"; }

namespace {

// One per thread, so the reason must be asked for on the thread that did the saving.
thread_local std::string t_ReplaceFailure;

// A refused or failed replacement: the reason, and what became of the file that was there.
bool ReplaceFailed(const std::string& reason, bool targetExists) {
    t_ReplaceFailure = reason + (targetExists ? " The file there is unchanged." : "");
    return false;
}

std::string SystemReason(int error) { return error != 0 ? std::string(": ") + std::strerror(error) : std::string(); }

// Makes the new file beside `real`: ".~<name>.XXXXXX", or ".~save.XXXXXX" when the target's own
// name leaves no room in the folder's name length. The descriptor, or -1 with errno set.
int MakeFileBeside(const fs::path& real, std::string& temp) {
    const std::string folder = real.parent_path().string();
    long nameMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    // pathconf gives -1 for an error or for no fixed limit.
    if (nameMax <= 0) nameMax = 255;
    const std::string own = ".~" + real.filename().string() + ".XXXXXX";
    // The prefix and the ending add 9 characters: a name of 250 makes 259, past a limit of 255,
    // and takes the short form.
    const bool fits = static_cast<long>(own.size()) <= nameMax;
    temp = folder + "/" + (fits ? own : std::string(".~save.XXXXXX"));
    int fd = ::mkstemp(temp.data());
    if (fd < 0 && errno == ENAMETOOLONG && fits) {
        temp = folder + "/.~save.XXXXXX";
        fd = ::mkstemp(temp.data());
    }
    return fd;
}

}  // namespace

bool ReplaceFileSafely(const std::string& target, const std::function<bool(const std::string& path)>& write) {
    t_ReplaceFailure.clear();
    std::error_code ec;
    // Resolves symbolic links, since a rename onto a link would replace the link itself.
    fs::path real = fs::weakly_canonical(target, ec);
    if (ec || real.empty()) real = target;
    // A bare name such as "a.cfg" has no parent, and the temporary file needs a folder to go in.
    if (!real.has_parent_path()) real = fs::path(".") / real;
    const bool exists = ::access(real.c_str(), F_OK) == 0;
    if (IsNotAFile(real.string())) return ReplaceFailed("It is not a file.", true);
    // A rename needs write permission on the folder only, so without this check a read-only file
    // would be replaced.
    if (exists && ::access(real.c_str(), W_OK) != 0)
        return ReplaceFailed("It may not be written" + SystemReason(errno) + ".", true);
    // Read while the old file is still there, and applied later because mkstemp creates its file
    // readable and writable by the owner alone.
    const mode_t permissions = PermissionsForReplacing(real.string());
    std::string temp;
    const int fd = MakeFileBeside(real, temp);
    if (fd < 0) {
        return ReplaceFailed(
            "No file can be made beside it in " + real.parent_path().string() + SystemReason(errno) + ".", exists);
    }
    ::close(fd);
    // Cleared so that a writer failing without a system error does not report a stale one;
    // SystemReason(0) adds nothing.
    errno = 0;
    if (!write(temp)) {
        const int error = errno;
        ::unlink(temp.c_str());
        return ReplaceFailed("Writing it failed" + SystemReason(error) + ".", exists);
    }
    // Synced before the rename, or a crash could leave the target's name on data that never
    // reached the disk.
    if (!SyncFile(temp)) {
        const int error = errno;
        ::unlink(temp.c_str());
        return ReplaceFailed("Writing it failed" + SystemReason(error) + ".", exists);
    }
    ::chmod(temp.c_str(), permissions);
    // Both names are in one folder, so the rename swaps the file in a single step and a reader
    // finds either the old file or the new one.
    if (::rename(temp.c_str(), real.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return ReplaceFailed("It could not be put in place" + SystemReason(error) + ".", exists);
    }
    return true;
}

std::string ReplaceFailureReason() { return t_ReplaceFailure; }

}  // namespace platform
