#pragma once
// Temporary files and small file operations, each reporting failure by its result.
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

}  // namespace platform
