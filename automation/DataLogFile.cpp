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
    m_File = ::fdopen(fd, overwrite ? "w" : "a");
    if (!m_File) {
        const int error = errno;
        ::close(fd);
        Fail(error);
        return false;
    }
    return true;
}

bool DataLogFile::Write(const std::string& text) {
    if (!m_File) return false;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), m_File) != text.size() || std::fflush(m_File) != 0) {
        const int error = errno ? errno : EIO;
        Fail(error);
        Close();
        return false;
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
    if (!m_File) return;
    std::fclose(m_File);
    m_File = nullptr;
}

void DataLogFile::Fail(int error) { m_Failure = m_Path + ": " + std::strerror(error); }
