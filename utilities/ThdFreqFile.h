#pragma once
// The .thd result file of the THD-versus-frequency window: little-endian, a magic (5200, or
// 5000 for the older form without the THD-only field), the point count N, the start and stop
// frequencies and the value axis, then N (frequency, value) floats of the left channel and, for
// two-channel results, N of the right one. Fields are read and written byte by byte, so the
// layout does not depend on the host. Pure code; any thread.
#include <cstdint>
#include <string>
#include <vector>

#include "utilities/ThdFreqMeasurement.h"

struct ThdFreqFileContents {
    int32_t Magic = 5200;
    int32_t Count = 0;
    int32_t ThdOnly = 0;  // 0 for 5000 files
    float StartFreq = 0.0f;
    float StopFreq = 0.0f;
    float PlotTop = 0.0f;
    float PlotBottom = 0.0f;
    std::vector<ThdFreqPoint> Left;
    std::vector<ThdFreqPoint> Right;  // empty for one-channel results
};

enum class ThdFreqReadStatus {
    Ok,
    OpenFailed,   // cannot be opened (or is not a file)
    BadMagic,     // neither 5000 nor 5200
    NoData,       // N not positive
    OutOfMemory,  // the arrays cannot be had, or N × 8 does not fit in 32 bits
    ReadFailed,   // the left array, or a partial right one, is not all in the file
};

enum class ThdFreqWriteStatus { Ok, CreateFailed, WriteFailed };

inline constexpr int32_t kThdFileMagic = 5200;
inline constexpr int32_t kThdFileOldMagic = 5000;

// Reads the whole file; on anything but Ok, `out` holds no points.
ThdFreqReadStatus ReadThdFreqFile(const std::string& path, ThdFreqFileContents& out);
// Writes a 5200 file beside `path` and renames it over, so a failed write leaves the old file.
// The right array is written when it is not empty.
ThdFreqWriteStatus WriteThdFreqFile(const std::string& path, const ThdFreqFileContents& contents);
