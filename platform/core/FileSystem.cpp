#include "platform/core/FileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

std::string SystemTempFolder() {
    const char* env = std::getenv("TMPDIR");
    std::string folder = env && *env ? env : "/tmp";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::string CreateTempFile(const std::string& folder, const std::string& prefix) {
    std::error_code ec;
    std::string dir = folder;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (dir.empty() || !fs::is_directory(dir, ec)) dir = SystemTempFolder();
    std::string pattern = dir + "/" + prefix + "XXXXXX.tmp";
    int fd = mkstemps(pattern.data(), 4);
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
    fs::rename(from, to, ec);
    if (!ec) return true;
    if (!CopyFile(from, to)) return false;
    return DeleteFile(from);
}

bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool IsSameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

unsigned PermissionsForReplacing(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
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

bool ReplaceFileSafely(const std::string& target, const std::function<bool(const std::string& path)>& write) {
    std::error_code ec;
    fs::path real = fs::weakly_canonical(target, ec);
    if (ec) real = target;
    if (::access(real.c_str(), F_OK) == 0 && ::access(real.c_str(), W_OK) != 0) return false;
    const mode_t permissions = PermissionsForReplacing(real.string());
    const fs::path folder = real.parent_path();
    std::string temp = folder.empty() ? std::string() : folder.string() + "/.~" + real.filename().string() + ".XXXXXX";
    int fd = temp.empty() ? -1 : ::mkstemp(temp.data());
    if (fd < 0) {
        if (!write(real.string())) return false;
        ::chmod(real.c_str(), permissions);
        return SyncFile(real.string());
    }
    ::close(fd);
    if (!write(temp) || !SyncFile(temp)) {
        ::unlink(temp.c_str());
        return false;
    }
    ::chmod(temp.c_str(), permissions);
    if (::rename(temp.c_str(), real.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace platform
