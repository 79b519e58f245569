#pragma once
// Temporary files and small file operations, each reporting failure by its result.
#include <functional>
#include <string>

namespace platform {

// The system's temporary folder ($TMPDIR or /tmp), without a trailing "/".
std::string SystemTempFolder();

// Creates a new, empty file with a unique name "<prefix>XXXXXX.tmp" in `folder` (the system
// temporary folder when `folder` is empty or missing) and returns its full path; "" on failure.
std::string CreateTempFile(const std::string& folder, const std::string& prefix);

bool DeleteFile(const std::string& path);
// Copies `from` to `to`, replacing `to` unless `failIfExists`.
bool CopyFile(const std::string& from, const std::string& to, bool failIfExists = false);
// Renames, or copies and deletes across file systems; replaces `to`.
bool MoveFile(const std::string& from, const std::string& to);
bool FileExists(const std::string& path);
bool IsSameFile(const std::string& a, const std::string& b);  // same device and inode

// The permissions a file written in place of `path` gets: those of the file there, or those of
// any new file (0666 less the umask).
unsigned PermissionsForReplacing(const std::string& path);
// Forces the file's data to disk; true where the file system cannot sync (EINVAL).
bool SyncFile(const std::string& path);

// Replaces `target` with the file that `write(path)` writes. The writer gets a new file beside
// the target, which is renamed over it only when the writer succeeded, so a failure half-way
// leaves the earlier file as it was. A target reached through a symbolic link is replaced where
// the link points; the new file is forced to disk before it takes the target's place, and keeps
// the target's permissions (or gets those of any new file);
// a target the user may not write is refused, as a direct write would be. When no file can be
// made beside the target, the writer writes the target itself. False when anything failed.
bool ReplaceFileSafely(const std::string& target, const std::function<bool(const std::string& path)>& write);

}  // namespace platform
