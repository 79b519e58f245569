/*
 * Splits a file into lines through one fixed buffer. Open resets the state, Fill replaces a
 * used-up buffer with the next read, and ReadLine joins pieces until a line feed. End and failure
 * last until the next Open.
 */
#include "platform/core/BoundedLineReader.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/core/FileSystem.h"

namespace platform {

BoundedLineReader::BoundedLineReader(std::size_t maxLineChars) : m_MaxLineChars(maxLineChars) {}

BoundedLineReader::~BoundedLineReader() {
    if (m_Fd >= 0) ::close(m_Fd);
    delete[] m_pBuffer;
}

bool BoundedLineReader::Open(const std::string& path) {
    if (m_Fd >= 0) ::close(m_Fd);
    m_Fd = OpenRegularFile(path, O_RDONLY, &m_bNotAFile);
    m_bFailed = false;
    m_bEnd = false;
    m_Start = m_End = 0;
    if (m_Fd < 0) return false;
    if (!m_pBuffer) m_pBuffer = new char[kBufferBytes];
    return true;
}

bool BoundedLineReader::Fill() {
    if (m_Fd < 0 || m_bEnd || m_bFailed) return false;
    for (;;) {
        const ssize_t got = ::read(m_Fd, m_pBuffer, kBufferBytes);
        // A signal that interrupts the read is no error; the read is repeated.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) m_bFailed = true;
        if (got <= 0) {
            m_bEnd = true;
            return false;
        }
        m_Start = 0;
        m_End = static_cast<std::size_t>(got);
        return true;
    }
}

bool BoundedLineReader::ReadLine(std::string& line) {
    line.clear();
    bool any = false;
    for (;;) {
        // A last line without a line feed still counts, but after a read error the partial line is
        // reported as false.
        if (m_Start == m_End && !Fill()) return any && !m_bFailed;
        any = true;
        const char* from = m_pBuffer + m_Start;
        const std::size_t left = m_End - m_Start;
        const char* feed = static_cast<const char*>(std::memchr(from, '\n', left));
        const std::size_t length = feed ? std::size_t(feed - from) : left;
        if (line.size() < m_MaxLineChars) line.append(from, std::min(length, m_MaxLineChars - line.size()));
        // Moves past the whole piece, not just the part kept: with a limit of 4, "abcdef\nxy"
        // gives "abcd", then "xy".
        m_Start += feed ? length + 1 : length;
        if (feed) return true;
    }
}

}  // namespace platform
