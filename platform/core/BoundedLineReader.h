#pragma once
// Reads the lines of a text file that comes from outside (a curve, a table) with bounded memory:
// the file is opened as OpenRegularFile opens it, so a FIFO, a device or a folder is refused at
// once, and each line is kept to at most `maxLineChars` characters; the rest of a longer line is
// read past up to its line feed and dropped, so it never becomes lines of its own. The reader
// holds one buffer of a fixed size and the line the caller passes. One thread at a time.
#include <cstddef>
#include <string>

namespace platform {

class BoundedLineReader {
public:
    explicit BoundedLineReader(std::size_t maxLineChars);
    ~BoundedLineReader();
    BoundedLineReader(const BoundedLineReader&) = delete;
    BoundedLineReader& operator=(const BoundedLineReader&) = delete;

    // False when the file cannot be opened; NotAFile() then tells whether it is no regular file.
    bool Open(const std::string& path);
    bool IsOpen() const { return m_Fd >= 0; }
    bool NotAFile() const { return m_bNotAFile; }
    // The next line without its line feed (a carriage return before it is the caller's), cut to
    // maxLineChars. False at the end of the file and after a read error (Failed()).
    bool ReadLine(std::string& line);
    bool Failed() const { return m_bFailed; }

private:
    // Refills the buffer; false at the end or on an error.
    bool Fill();

    std::size_t m_MaxLineChars;
    int m_Fd = -1;
    bool m_bNotAFile = false;
    bool m_bFailed = false;
    bool m_bEnd = false;
    static constexpr std::size_t kBufferBytes = 65536;
    char* m_pBuffer = nullptr;
    std::size_t m_Start = 0;  // the unread bytes of the buffer
    std::size_t m_End = 0;
};

}  // namespace platform
