/*
 * Reads and writes chunked files through one descriptor, using positional system calls so that
 * m_Position is the sole file position. Descend walks sibling headers and leaves the position at a
 * chunk's data; Ascend uses the recorded data offset to step past the chunk. A writer calls
 * CreateChunk, writes the data and then Ascend, innermost chunk first, because the size is taken
 * from where the position stands. Opening, closing, writing and truncating also renew the version,
 * by which a reader can tell that bytes it kept are out of date.
 */
#include "platform/core/RiffFile.h"

#include "platform/core/FileSystem.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace platform {
namespace {

constexpr uint32_t kRiff = FourCC("RIFF");
constexpr uint32_t kList = FourCC("LIST");

// Assembled byte by byte, so neither the host's byte order nor the pointer's alignment matters: 24
// 08 00 00 gives 0x0824 = 2084.
uint32_t LoadLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void StoreLe32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Writes all of `bytes` at `offset`, going on after an interrupted or short write.
bool WriteAllAt(int fd, const uint8_t* in, size_t bytes, int64_t offset) {
    size_t done = 0;
    while (done < bytes) {
        ssize_t n = ::pwrite(fd, in + done, bytes - done, offset + int64_t(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // No progress counts as failure; going on could loop without end.
        if (n == 0) return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

// All objects draw from this one counter, which is why two of them never show the same version.
// Relaxed order is enough for uniqueness; the ordering against file data comes from the release
// store in Changed().
uint64_t RiffFile::NewVersion() {
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

RiffFile::~RiffFile() {
    if (m_Fd >= 0) ::close(m_Fd);
}

bool RiffFile::Open(const std::string& path, Mode mode) {
    // A second Open is refused, so the descriptor already held is neither leaked nor replaced.
    if (m_Fd >= 0) return false;
    int flags = 0;
    switch (mode) {
    case Mode::Read: flags = O_RDONLY; break;
    case Mode::ReadWrite: flags = O_RDWR; break;
    case Mode::Create: flags = O_RDWR | O_CREAT | O_TRUNC; break;
    }
    // A FIFO, a device or a folder is refused before it can block or be emptied.
    const int fd = OpenRegularFile(path, flags, &m_bNotAFile);
    if (fd < 0) return false;
    // A shared lock for as long as the file is open: a scan for left-behind working files
    // (wavXXXXXX.tmp) then tells a file a running program works on from one that was left.
    ::flock(fd, LOCK_SH | LOCK_NB);
    m_Fd = fd;
    m_bWritable = mode != Mode::Read;
    m_Position = 0;
    Changed();
    return true;
}

bool RiffFile::Close() {
    if (m_Fd < 0) return false;
    // The members are reset before syncing and closing, so the object counts as closed whatever
    // those calls report.
    int fd = m_Fd;
    m_Fd = -1;
    m_Position = 0;
    Changed();
    // A written file's data must be on its way to the disk before the close is called a success;
    // a file only read has nothing of ours to sync.
    bool ok = !m_bWritable || ::fdatasync(fd) == 0 || errno == EINVAL || errno == EROFS;
    if (::close(fd) != 0) ok = false;
    return ok;
}

int64_t RiffFile::Seek(int64_t offset, Origin origin) {
    if (m_Fd < 0) return -1;
    int64_t base = 0;
    if (origin == Origin::Current) base = m_Position;
    if (origin == Origin::End) {
        base = Length();
        if (base < 0) return -1;
    }
    int64_t target = base + offset;
    // Only a target before the start is refused; one past the end is accepted. Seeking -8 from the
    // end gives 92 in a 100-byte file, but -1 in a 5-byte file.
    if (target < 0) return -1;
    m_Position = target;
    return m_Position;
}

int64_t RiffFile::Length() const {
    if (m_Fd < 0) return -1;
    struct stat st;
    if (::fstat(m_Fd, &st) != 0) return -1;
    return st.st_size;
}

int64_t RiffFile::ReadAt(int64_t offset, void* dst, size_t bytes) const {
    if (m_Fd < 0 || offset < 0) return -1;
    size_t done = 0;
    auto* out = static_cast<uint8_t*>(dst);
    while (done < bytes) {
        ssize_t n = ::pread(m_Fd, out + done, bytes - done, offset + int64_t(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        // End of file ends the loop with the count so far, so a short result is not an error,
        // while a failed read discards the count.
        if (n == 0) break;
        done += size_t(n);
    }
    return int64_t(done);
}

int64_t RiffFile::Read(void* dst, size_t bytes) {
    int64_t done = ReadAt(m_Position, dst, bytes);
    if (done > 0) m_Position += done;
    return done;
}

bool RiffFile::WriteAt(int64_t offset, const void* src, size_t bytes) {
    if (m_Fd < 0 || offset < 0) return false;
    // Before the write and after it: what was read before it, or by another thread while it
    // ran, no longer stands, even if the write fails.
    Changed();
    const bool written = WriteAllAt(m_Fd, static_cast<const uint8_t*>(src), bytes, offset);
    Changed();
    return written;
}

int64_t RiffFile::Write(const void* src, size_t bytes) {
    if (!WriteAt(m_Position, src, bytes)) return -1;
    m_Position += int64_t(bytes);
    return int64_t(bytes);
}

bool RiffFile::Truncate(int64_t length) {
    if (m_Fd < 0 || length < 0) return false;
    Changed();
    const bool cut = ::ftruncate(m_Fd, length) == 0;
    Changed();
    return cut;
}

bool RiffFile::Descend(RiffChunk& chunk, const RiffChunk* parent, Find find) {
    if (m_Fd < 0) return false;
    const int64_t start = m_Position;
    const int64_t fileEnd = Length();
    int64_t limit = fileEnd;
    if (parent) {
        // Both the offset and the size include the form type, so their sum is the end of the
        // parent's data. It only ever lowers the limit, since a declared size may reach past the
        // end of the file.
        int64_t parentEnd = int64_t(parent->dataOffset) + parent->size;
        if (parentEnd < limit) limit = parentEnd;
    }
    int64_t at = m_Position;
    // A header must start before the limit, but its 8 bytes need only fit in the file.
    while (at < limit && at + 8 <= fileEnd) {
        uint8_t header[12];
        m_Position = at;
        if (Read(header, 8) != 8) break;
        uint32_t id = LoadLe32(header);
        uint32_t size = LoadLe32(header + 4);
        bool isForm = id == kRiff || id == kList;
        uint32_t formType = 0;
        // A form too small to hold its type keeps form type 0, and the position is then left right
        // after the 8-byte header.
        if (isForm && size >= 4) {
            if (Read(header + 8, 4) != 4) break;
            formType = LoadLe32(header + 8);
        }
        bool match = false;
        switch (find) {
        case Find::Any: match = true; break;
        case Find::Chunk: match = id == chunk.id; break;
        case Find::Riff: match = id == kRiff && formType == chunk.formType; break;
        case Find::List: match = id == kList && formType == chunk.formType; break;
        }
        if (match) {
            chunk.id = id;
            chunk.size = size;
            chunk.formType = formType;
            chunk.dataOffset = uint32_t(at + 8);
            chunk.dirty = false;
            m_Position = at + 8 + (isForm && size >= 4 ? 4 : 0);
            return true;
        }
        // Steps over header, data and pad byte: a chunk at 12 with size 5 puts the next header at
        // 12 + 8 + 5 + 1 = 26. The 64-bit sum keeps large sizes from wrapping, and each step is at
        // least 8, so the search ends.
        at += 8 + int64_t(size) + (size & 1);
    }
    m_Position = start;
    return false;
}

bool RiffFile::Ascend(RiffChunk& chunk) {
    if (m_Fd < 0) return false;
    if (chunk.dirty) {
        // The position is taken as the end of the data, so a writer that went back to patch
        // something must return to the end first. With data at 44 and the position at 49, size 5
        // goes to offset 40, a pad byte to 49, and the position ends at 50.
        int64_t size = m_Position - int64_t(chunk.dataOffset);
        if (size < 0 || size > int64_t(UINT32_MAX)) return false;
        uint8_t field[4];
        StoreLe32(field, uint32_t(size));
        if (!WriteAt(int64_t(chunk.dataOffset) - 4, field, 4)) return false;
        if (size & 1) {
            const uint8_t pad = 0;
            if (!WriteAt(m_Position, &pad, 1)) return false;
        }
        chunk.size = uint32_t(size);
        chunk.dirty = false;
    }
    m_Position = int64_t(chunk.dataOffset) + chunk.size + (chunk.size & 1);
    return true;
}

bool RiffFile::CreateChunk(RiffChunk& chunk, Find kind) {
    if (m_Fd < 0) return false;
    uint8_t header[12];
    size_t length = 8;
    uint32_t id = chunk.id;
    if (kind == Find::Riff) id = kRiff;
    if (kind == Find::List) id = kList;
    StoreLe32(header, id);
    StoreLe32(header + 4, chunk.size);
    if (kind == Find::Riff || kind == Find::List) {
        StoreLe32(header + 8, chunk.formType);
        length = 12;
    }
    // The data offset is 8 past the header's start for forms too, so the form type counts as data:
    // a form created at 0 leaves the position at 12, and ascending at once writes size 4.
    int64_t at = m_Position;
    if (Write(header, length) != int64_t(length)) {
        m_Position = at;
        return false;
    }
    chunk.id = id;
    chunk.dataOffset = uint32_t(at + 8);
    chunk.dirty = true;
    return true;
}

}  // namespace platform
