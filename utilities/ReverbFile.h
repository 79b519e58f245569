#pragma once
// The .rvb result file of the reverberation-time window: the band-level slices of a measurement,
// so that it can be evaluated again later. Binary, little-endian, every field written and read
// explicitly:
//   0        magic, i32: 50270 (13211 marks the older form, read but not written)
//   4        band count, i32, the wideband entry included (1 … 31)
//   8        slice count N, i32
//   12       N ReverbSlice records of 376 bytes (93 floats and the time)
//   12+376N  decay start offset in ms, i32 (50270 only)
// Pure code; any thread, one file at a time per caller.
#include <cstdint>
#include <string>

#include "utilities/ReverbSliceTable.h"

inline constexpr int32_t kReverbFileMagic = 50270;
inline constexpr int32_t kReverbFileOldMagic = 13211;

enum class ReverbFileResult {
    Ok,
    CannotOpen,     // "Failure opening reverb file: %s"
    NotReverbFile,  // a magic or a band count no reverb file has: "Invalid reverb file: %s"
    Damaged,        // a slice count the file cannot hold, or a read cut short: "Error reading ..."
    NoMemory,       // the slice table could not be allocated: "Reverb Cut Data - insufficient ..."
};

struct ReverbFileContents {
    int32_t Magic = 0;
    int32_t BandCount = 0;
    int32_t SliceCount = 0;
    int32_t OffsetMsec = 0;  // 0 in the older form
};

// Reads `path` into `table` (allocated for the file's slices). A slice count the file cannot
// hold is refused before anything is allocated. Whatever fails, the table is left empty.
ReverbFileResult ReadReverbFile(const std::string& path, ReverbSliceTable& table, ReverbFileContents& contents);

// The message box text of a failed read of `path`.
std::string ReverbFileReadMessage(ReverbFileResult result, const std::string& path);

enum class ReverbWriteResult { Ok, CannotCreate, WriteFailed };

// Writes the newer form: a new file beside `path`, renamed over it only when every write and the
// close succeeded, so a failure leaves any earlier file as it was.
ReverbWriteResult WriteReverbFile(const std::string& path, const ReverbSlice* slices, int32_t sliceCount,
                                  int32_t bandCount, int32_t offsetMsec);
