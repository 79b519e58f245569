/*
 * Keeps one descriptor for a channel's log file and writes each row straight to it with system
 * calls, without a buffer of its own. Open and Write record the reason for a failure, and a failed
 * Write also closes the file, so later writes return false until Open succeeds again.
 */
#include "automation/DataLogFile.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "platform/core/FileSystem.h"

bool DataLogFile::Open(const std::string& path, bool overwrite) {
    Close();
    m_Path = path;
    m_Failure.clear();
    bool notAFile = false;
    const int fd = platform::OpenRegularFile(path, O_WRONLY | O_CREAT | (overwrite ? O_TRUNC : O_APPEND), &notAFile);
    if (fd < 0) {
        if (notAFile) {
            m_Failure = platform::NotAFileMessage(path);
        } else {
            Fail(errno);
        }
        return false;
    }
    m_Fd = fd;
    return true;
}

bool DataLogFile::Write(std::string_view text) {
    if (m_Fd < 0) return false;
    // The length before the row, kept for the cut on failure.
    const off_t start = ::lseek(m_Fd, 0, SEEK_END);
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(m_Fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            // Saved before ftruncate and close can change errno. A write of 0 bytes counts as EIO,
            // so the loop cannot spin. If 30 bytes of an 80-byte row reach a 1000-byte file, it is
            // cut back to 1000.
            const int error = wrote < 0 ? errno : EIO;
            // What part of the row got in goes again, so that the file ends with a whole row.
            if (done > 0 && start >= 0) (void)::ftruncate(m_Fd, start);
            Fail(error);
            Close();
            return false;
        }
        done += size_t(wrote);
    }
    return true;
}

bool DataLogFile::CanRead(const std::string& path) {
    const int fd = platform::OpenRegularFile(path, O_RDONLY);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

void DataLogFile::Close() {
    if (m_Fd < 0) return;
    ::close(m_Fd);
    m_Fd = -1;
}

void DataLogFile::Fail(int error) { m_Failure = m_Path + ": " + std::strerror(error); }
