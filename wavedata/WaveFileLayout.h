#pragma once
// The bytes of the analyzer's wave files that do not depend on where they are stored: the
// 44-byte header, the decoding of a "fmt " chunk into a TWaveFormat, and the whole-file image
// of a wave that travels through the clipboard (header and frames, no program chunks). Pure
// code: any thread, no I/O, no messages; failures come back as results with the message text
// the caller shows.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "wavedata/TWaveFormat.h"

namespace wavefile {

inline constexpr uint32_t kHeaderBytes = 44;
// The program's own chunks after the RIFF chunk, stored as little-endian numbers.
inline constexpr uint32_t kOldCalibrationChunkId = 101;
inline constexpr uint32_t kCalibrationChunkId = 102;
inline constexpr uint32_t kTimeStampChunkId = 103;
inline constexpr uint32_t kMetadataChunkId = 104;
inline constexpr uint32_t kCalibrationChunkBytes = 2048;
inline constexpr uint32_t kOldCalibrationChunkBytes = 1024;
inline constexpr uint32_t kTimeStampChunkBytes = 16;
inline constexpr uint32_t kMetadataChunkBytes = 2000;
// The program's three chunks with their headers, as a save writes them after the RIFF chunk.
inline constexpr int64_t kProgramChunksBytes =
    3 * 8 + kCalibrationChunkBytes + kTimeStampChunkBytes + kMetadataChunkBytes;
// The most frame data a new wave file takes: sizes and offsets in the file are 32-bit, and the
// header, a pad byte and the program's chunks must fit beside the data.
inline constexpr uint64_t kMaxNewDataBytes = UINT32_MAX - kHeaderBytes - 1 - uint64_t(kProgramChunksBytes);

inline constexpr uint16_t kFormatTagPcm = 1;
inline constexpr uint16_t kFormatTagFloat = 3;

// Shown when a "fmt " chunk gives no usable sample layout (no channels, a block size that is
// not a whole number of 1- to 4-byte samples), and when it has more channels than two.
inline constexpr const char* kBadFormatMessage = "TWaveFile - invalid wave file format found (FMT section)";
inline constexpr const char* kTooManyChannelsMessage =
    "TWaveFile - the wave file has more than two channels; only mono and stereo files can be read";

// The RIFF header, "fmt " chunk and "data" chunk header of a file holding `dataBytes` of
// frames. The RIFF size counts the pad byte that follows odd-sized data.
std::array<uint8_t, kHeaderBytes> BuildHeader(const TWaveFormat& format, uint32_t dataBytes);

// The 16 bytes of a "fmt " chunk for the format (tag 3 for float, else 1).
std::array<uint8_t, 16> BuildFormatChunk(const TWaveFormat& format);

// Reads the format tag (at 0), channel count (2), rate (4) and block size (12) of "fmt " chunk
// data. Float when the tag, or the sub-format of an extensible header, is 3 with 4-byte
// samples; every other tag is integer PCM. On failure returns false with the message to show.
bool DecodeFormatChunk(const uint8_t* data, size_t size, TWaveFormat* format, std::string* error);

// A whole wave file image of the frames: the 44-byte header, the data and its pad byte.
std::vector<uint8_t> BuildWaveImage(const TWaveFormat& format, const void* frames, uint32_t frameCount);

// Finds the format and the frames of a wave file image, walking its chunks as a file reader
// does. `dataOffset` and `frameCount` describe the whole frames the image really holds.
bool ParseWaveImage(const std::vector<uint8_t>& image, TWaveFormat* format, size_t* dataOffset, uint32_t* frameCount,
                    std::string* error);

}  // namespace wavefile
