/*
 * Converts THD results between memory and the .thd byte layout. Reading loads the whole file,
 * checks the magic, the point count and the size in that order, and only then allocates and
 * decodes the points. Writing builds all bytes in memory first and hands them to a safe replace
 * through a temporary file. The small helpers at the top fix the byte order for both directions.
 */
#include "utilities/ThdFreqFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "platform/core/FileSystem.h"

namespace {

// Each byte is widened before its shift, so the top byte cannot overflow a signed int. The bytes
// 50 14 00 00 (hex) give 0x1450, which is 5200.
uint32_t Word(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
int32_t Int(const uint8_t* p) { return int32_t(Word(p)); }
float Float(const uint8_t* p) {
    const uint32_t w = Word(p);
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

void PutWord(std::string& out, uint32_t w) {
    for (int i = 0; i < 4; ++i) out.push_back(char((w >> (8 * i)) & 0xFF));
}
void PutFloat(std::string& out, float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    PutWord(out, w);
}

// The caller has already checked that 8 bytes per point are present at p.
void ReadPoints(const uint8_t* p, int32_t count, std::vector<ThdFreqPoint>& out) {
    out.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) out[size_t(i)] = {Float(p + 8 * i), Float(p + 8 * i + 4)};
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes, so the loop continues from what was accepted;
        // an interrupted call is repeated.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

ThdFreqReadStatus ReadThdFreqFile(const std::string& path, ThdFreqFileContents& out) {
    out = ThdFreqFileContents{};
    std::string bytes;
    if (!platform::ReadRegularFile(path, bytes)) return ThdFreqReadStatus::OpenFailed;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t size = bytes.size();
    // Fewer than 4 bytes cannot hold a magic; 4 to 7 bytes lack the count.
    if (size < 8) return size < 4 ? ThdFreqReadStatus::BadMagic : ThdFreqReadStatus::NoData;
    const int32_t magic = Int(p);
    if (magic != kThdFileMagic && magic != kThdFileOldMagic) return ThdFreqReadStatus::BadMagic;
    const int32_t count = Int(p + 4);
    if (count <= 0) return ThdFreqReadStatus::NoData;
    // The largest count that passes is 536,870,911; one more makes 2^32 bytes.
    if (uint64_t(count) * 8 > UINT32_MAX) return ThdFreqReadStatus::OutOfMemory;
    const size_t header = magic == kThdFileMagic ? 28 : 24;
    const uint64_t array = uint64_t(count) * 8;
    // The count is checked against what the file holds before anything is allocated.
    if (size < header + array) return ThdFreqReadStatus::ReadFailed;
    const uint64_t rest = size - header - array;
    // No remainder means one channel, and a full second array means two. With 10 points in the
    // newer form, 108 bytes is one channel, 188 is two, and 150 leaves 42 and is refused.
    if (rest > 0 && rest < array) return ThdFreqReadStatus::ReadFailed;
    out.Magic = magic;
    out.Count = count;
    size_t at = 8;
    if (magic == kThdFileMagic) {
        out.ThdOnly = Int(p + at);
        at += 4;
    }
    out.StartFreq = Float(p + at);
    out.StopFreq = Float(p + at + 4);
    out.PlotTop = Float(p + at + 8);
    out.PlotBottom = Float(p + at + 12);
    try {
        ReadPoints(p + header, count, out.Left);
        if (rest > 0) ReadPoints(p + header + array, count, out.Right);
    } catch (const std::bad_alloc&) {
        out = ThdFreqFileContents{};
        return ThdFreqReadStatus::OutOfMemory;
    }
    return ThdFreqReadStatus::Ok;
}

ThdFreqWriteStatus WriteThdFreqFile(const std::string& path, const ThdFreqFileContents& c) {
    std::string bytes;
    PutWord(bytes, uint32_t(kThdFileMagic));
    // The count is written as given while the arrays go out at their own sizes, so Count must
    // equal the size of Left, and of Right when that is not empty.
    PutWord(bytes, uint32_t(c.Count));
    PutWord(bytes, uint32_t(c.ThdOnly));
    PutFloat(bytes, c.StartFreq);
    PutFloat(bytes, c.StopFreq);
    PutFloat(bytes, c.PlotTop);
    PutFloat(bytes, c.PlotBottom);
    for (const auto* points : {&c.Left, &c.Right})
        for (const ThdFreqPoint& point : *points) {
            PutFloat(bytes, point.Frequency);
            PutFloat(bytes, point.Value);
        }
    bool created = false;
    const bool ok = platform::ReplaceFileSafely(path, [&](const std::string& temp) {
        const int fd = platform::OpenRegularFile(temp, O_WRONLY | O_TRUNC);
        if (fd < 0) return false;
        // Tells a temporary file that could not be opened from one that failed later.
        created = true;
        const bool written = WriteAll(fd, bytes);
        // close comes first in the condition so that it runs even after a failed write; its own
        // failure also counts as one.
        return ::close(fd) == 0 && written;
    });
    if (ok) return ThdFreqWriteStatus::Ok;
    return created ? ThdFreqWriteStatus::WriteFailed : ThdFreqWriteStatus::CreateFailed;
}
