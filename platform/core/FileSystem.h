#pragma once
// Temporary files and small file operations, each reporting failure by its result.
#include <fcntl.h>
#include <functional>
#include <string>

namespace platform {

// The system's temporary folder ($TMPDIR or /tmp), without a trailing "/".
std::string SystemTempFolder();

// Creates a new, empty file with a unique name "<prefix>XXXXXX<suffix>" in `folder` (the system
// temporary folder when `folder` is empty or missing) and returns its full path; "" on failure.
std::string CreateTempFile(const std::string& folder, const std::string& prefix, const std::string& suffix = ".tmp");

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

// Opens a file as open(2) does with `flags` (O_CLOEXEC is added; O_CREAT makes it with 0666
// less the umask) without ever blocking: a FIFO without a writer or a device never stalls the
// caller, because anything but a regular file is refused before and after the open: -1 with
// *notAFile set (errno EINVAL). Other failures give -1 with the open's errno and *notAFile
// false. The descriptor returned blocks as usual.
int OpenRegularFile(const std::string& path, int flags = O_RDONLY, bool* notAFile = nullptr);
// Reads a whole regular file, opened as OpenRegularFile does, into `text`. False when it cannot
// be opened (*notAFile set when it is not a file) or read.
bool ReadRegularFile(const std::string& path, std::string& text, bool* notAFile = nullptr);
// Whether `path` names something that exists and is not a regular file (a FIFO, a folder, a
// device, a socket); looked at without opening it.
bool IsNotAFile(const std::string& path);
// The reader's refusal of such a name: "<path> is not a file".
std::string NotAFileMessage(const std::string& path);

// Replaces `target` with the file that `write(path)` writes. The writer gets a new file beside
// the target (under a short name of our own when the target's name leaves no room for a longer
// one), which is renamed over the target only when the writer succeeded and the file is on
// disk, so a failure at any point leaves the earlier file byte for byte as it was. A target
// reached through a symbolic link is replaced where the link points, and the new file keeps the
// target's permissions (or gets those of any new file). The save is refused, the target never
// touched, when the target is not a regular file, when the user may not write it, or when no
// file can be made beside it (a folder the user may not write, no free inode, a read-only file
// system). False when anything failed; ReplaceFailureReason() then says why.
bool ReplaceFileSafely(const std::string& target, const std::function<bool(const std::string& path)>& write);
// Why the last ReplaceFileSafely on this thread failed, as a sentence for the user that ends
// with the old file's fate ("No file can be made beside it in /data: Permission denied. The file
// there is unchanged."); empty after a success.
std::string ReplaceFailureReason();

}  // namespace platform
