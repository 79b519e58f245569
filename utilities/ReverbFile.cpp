/*
 * Converts band-level slices between memory and a little-endian file. Reading opens a regular
 * file, checks the magic, band count and size against each other, and only then allocates the
 * table and decodes record by record; the contents are filled in last. Writing streams header,
 * slices and offset into a target supplied by the safe-replace helper. Both directions go through
 * Field, so the order of a slice's values is defined in one place.
 */
#include "utilities/ReverbFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/core/FileSystem.h"

namespace {

constexpr int64_t kHeaderBytes = 12;
// 94 fields of four bytes each; a change to kSliceFields must change this too, or the record
// buffer and the field loop disagree.
constexpr int64_t kSliceBytes = 376;
constexpr int kSliceFields = 94;  // 3 × 31 band values and the time

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

uint32_t GetLE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void PutLE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
float FloatOf(uint32_t bits) {
    // Copying the bytes keeps the exact bit pattern without breaking the aliasing rules, as a
    // pointer cast would.
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
uint32_t BitsOf(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

bool ReadInt(std::FILE* f, int32_t& value) {
    uint8_t bytes[4];
    if (std::fread(bytes, 1, 4, f) != 4) return false;
    value = int32_t(GetLE32(bytes));
    return true;
}

// The fields of a slice in file order.
float* Field(ReverbSlice& s, int k) {
    // The index runs through three arrays of 31 and then the time: k = 40 is Level[9], k = 62 is
    // SmoothedLevel[0] and k = 93 is Time.
    if (k < kReverbMaxBands) return &s.Frequency[k];
    if (k < 2 * kReverbMaxBands) return &s.Level[k - kReverbMaxBands];
    if (k < 3 * kReverbMaxBands) return &s.SmoothedLevel[k - 2 * kReverbMaxBands];
    return &s.Time;
}

}  // namespace

ReverbFileResult ReadReverbFile(const std::string& path, ReverbSliceTable& table, ReverbFileContents& contents) {
    // Cleared before the file is opened, so that an early return cannot leave the previous file's
    // slices beside a failure result.
    table.Free();
    contents = ReverbFileContents{};
    // A FIFO without a writer is refused instead of waited on, and a device is never opened.
    const int fd = platform::OpenRegularFile(path, O_RDONLY);
    if (fd < 0) return ReverbFileResult::CannotOpen;
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        ::close(fd);
        return ReverbFileResult::CannotOpen;
    }
    // From here the stream owns the descriptor and closes it on each return; only when fdopen
    // fails must it still be closed by hand.
    File f(::fdopen(fd, "rb"));
    if (!f) {
        ::close(fd);
        return ReverbFileResult::CannotOpen;
    }

    int32_t magic = 0;
    // A file too short for a magic counts as no reverb file, whereas one that ends later in the
    // header counts as damaged.
    if (!ReadInt(f.get(), magic) || (magic != kReverbFileMagic && magic != kReverbFileOldMagic))
        return ReverbFileResult::NotReverbFile;
    int32_t bands = 0;
    int32_t slices = 0;
    if (!ReadInt(f.get(), bands) || !ReadInt(f.get(), slices)) return ReverbFileResult::Damaged;
    // The slice record and the band results hold 31 bands.
    if (bands < 1 || bands > kReverbMaxBands) return ReverbFileResult::NotReverbFile;
    // A count the file cannot hold is a damaged file, not a reason to allocate gigabytes.
    if (slices <= 0 || int64_t(info.st_size) - kHeaderBytes < int64_t(slices) * kSliceBytes)
        return ReverbFileResult::Damaged;
    if (!table.Allocate(slices)) return ReverbFileResult::NoMemory;

    uint8_t record[kSliceBytes];
    for (int32_t j = 0; j < slices; ++j) {
        // The size test does not rule out a failing read, so a partly filled table is freed here.
        if (std::fread(record, 1, sizeof record, f.get()) != sizeof record) {
            table.Free();
            return ReverbFileResult::Damaged;
        }
        for (int k = 0; k < kSliceFields; ++k) *Field(table[j], k) = FloatOf(GetLE32(record + 4 * k));
    }
    int32_t offset = 0;
    // The size test does not include the trailing offset. A newer file of exactly 12 + 376N bytes
    // passes it and is refused only here, after its slices were read.
    if (magic == kReverbFileMagic && !ReadInt(f.get(), offset)) {
        table.Free();
        return ReverbFileResult::Damaged;
    }
    contents.Magic = magic;
    contents.BandCount = bands;
    contents.SliceCount = slices;
    contents.OffsetMsec = offset;
    return ReverbFileResult::Ok;
}

std::string ReverbFileReadMessage(ReverbFileResult result, const std::string& path) {
    switch (result) {
    case ReverbFileResult::CannotOpen: return "Failure opening reverb file: " + path;
    case ReverbFileResult::NotReverbFile: return "Invalid reverb file: " + path;
    case ReverbFileResult::Damaged: return "Error reading reverb file: " + path;
    case ReverbFileResult::NoMemory: return "Reverb Cut Data - insufficient memory available";
    case ReverbFileResult::Ok: break;
    }
    return "";
}

ReverbWriteResult WriteReverbFile(const std::string& path, const ReverbSlice* slices, int32_t sliceCount,
                                  int32_t bandCount, int32_t offsetMsec) {
    // Tells the two failures apart: it becomes true once the target is open, so a later failure is
    // reported as WriteFailed and an earlier one as CannotCreate.
    bool created = false;
    const bool written = platform::ReplaceFileSafely(path, [&](const std::string& target) {
        File f(std::fopen(target.c_str(), "wb"));
        if (!f) return false;
        created = true;
        uint8_t header[kHeaderBytes];
        PutLE32(header, uint32_t(kReverbFileMagic));
        PutLE32(header + 4, uint32_t(bandCount));
        PutLE32(header + 8, uint32_t(sliceCount));
        bool ok = std::fwrite(header, 1, sizeof header, f.get()) == sizeof header;
        uint8_t record[kSliceBytes];
        for (int32_t j = 0; ok && j < sliceCount; ++j) {
            // Field needs a mutable slice, so the caller's const record is copied first.
            ReverbSlice s = slices[j];
            for (int k = 0; k < kSliceFields; ++k) PutLE32(record + 4 * k, BitsOf(*Field(s, k)));
            ok = std::fwrite(record, 1, sizeof record, f.get()) == sizeof record;
        }
        uint8_t offset[4];
        PutLE32(offset, uint32_t(offsetMsec));
        ok = ok && std::fwrite(offset, 1, sizeof offset, f.get()) == sizeof offset;
        // The close writes what the stream still holds: its failure is a failed save too.
        std::FILE* raw = f.release();
        // The close stands first in the expression so that it also runs after a failed write; with
        // ok first, the released stream would leak.
        return std::fclose(raw) == 0 && ok;
    });
    if (written) return ReverbWriteResult::Ok;
    return created ? ReverbWriteResult::WriteFailed : ReverbWriteResult::CannotCreate;
}
