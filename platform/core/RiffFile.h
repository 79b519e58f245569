#pragma once
// A RIFF chunk file: the file operations that wave files are read and written with (open,
// descend into a chunk or a form, ascend out of it, create a chunk, seek, read, write, close).
// Every operation reports failure by its result and never throws.
//
// A chunk is a 4-byte id, a 32-bit little-endian data size and the data, padded with one zero
// byte when the size is odd. A RIFF or LIST chunk starts its data with a 4-byte form type.
// Chunk records remember where their data starts, so a writer creates a chunk, writes its data
// and ascends: ascending a chunk marked dirty writes the size up to the current position into
// its header.
//
// One object owns one open file descriptor; it is not shared between threads. While open it
// holds a shared advisory lock (flock) on the file, so that another program can tell that the
// file is in use.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The 32-bit id of a four-letter chunk name, as it is stored (first letter in the low byte).
constexpr uint32_t FourCC(const char (&name)[5]) {
    return uint32_t(uint8_t(name[0])) | uint32_t(uint8_t(name[1])) << 8 | uint32_t(uint8_t(name[2])) << 16 |
           uint32_t(uint8_t(name[3])) << 24;
}

struct RiffChunk {
    uint32_t id = 0;
    uint32_t size = 0;        // data size, the form type included for RIFF and LIST chunks
    uint32_t formType = 0;    // RIFF and LIST chunks only
    uint32_t dataOffset = 0;  // file offset of the first data byte (of the form type for forms)
    bool dirty = false;       // the size in the file header must be rewritten on Ascend
};

class RiffFile {
public:
    enum class Mode {
        Read,       // existing file, read only
        ReadWrite,  // existing file, read and write
        Create,     // new or emptied file, read and write
    };
    enum class Origin { Begin, Current, End };
    enum class Find {
        Any,    // the next chunk, whatever its id
        Chunk,  // the next chunk with the record's id
        Riff,   // the next "RIFF" chunk with the record's form type
        List,   // the next "LIST" chunk with the record's form type
    };

    RiffFile() = default;
    ~RiffFile();  // closes the file without reporting
    RiffFile(const RiffFile&) = delete;
    RiffFile& operator=(const RiffFile&) = delete;

    // Opens without blocking; anything but a regular file is refused (NotAFile() then says so).
    bool Open(const std::string& path, Mode mode);
    bool NotAFile() const { return m_bNotAFile; }  // the last Open's refusal was of that kind
    bool Close();  // false when closing (flushing) fails; the file is closed in any case
    bool IsOpen() const { return m_Fd >= 0; }

    // The new position, or -1 (the position is unchanged on failure).
    int64_t Seek(int64_t offset, Origin origin = Origin::Begin);
    int64_t Position() const { return m_Fd >= 0 ? m_Position : -1; }
    int64_t Length() const;  // -1 without a file

    // Bytes read (fewer at the end of the file), or -1 on failure.
    int64_t Read(void* dst, size_t bytes);
    // Bytes written, or -1 on failure (a short write is a failure).
    int64_t Write(const void* src, size_t bytes);
    // Reads and writes at an offset without moving the position; ReadAt gives the bytes read
    // (fewer at the end of the file) or -1.
    int64_t ReadAt(int64_t offset, void* dst, size_t bytes) const;
    bool WriteAt(int64_t offset, const void* src, size_t bytes);
    bool Truncate(int64_t length);
    // Changes whenever this object opens, closes, writes or truncates a file, and is never the
    // same for two objects: bytes read at one version are what the file holds while it stands.
    uint64_t Version() const { return m_Version.load(std::memory_order_acquire); }

    // Finds a chunk from the current position and stands at its data (after the form type for
    // RIFF and LIST). With a parent the search starts no header past the parent's end; a chunk
    // found inside may declare more data than the parent holds (a recording cut off before its
    // form size was written). Returns false when none is found; the position is then restored.
    bool Descend(RiffChunk& chunk, const RiffChunk* parent = nullptr, Find find = Find::Any);
    // Leaves a chunk: a dirty chunk gets its size (position − data offset) written, and a pad
    // byte when that is odd; then the position moves past the chunk and its pad byte.
    bool Ascend(RiffChunk& chunk);
    // Writes a chunk header at the position: id and chunk.size, and the form type for Riff and
    // List. The chunk is marked dirty, so that Ascend writes its real size.
    bool CreateChunk(RiffChunk& chunk, Find kind = Find::Chunk);

private:
    int m_Fd = -1;
    int64_t m_Position = 0;
    bool m_bWritable = false;  // opened for writing: its data is synced on Close
    bool m_bNotAFile = false;
    std::atomic<uint64_t> m_Version{NewVersion()};
    static uint64_t NewVersion();
    void Changed() { m_Version.store(NewVersion(), std::memory_order_release); }
};

}  // namespace platform
