/*
 * Turns a sample format and frames into the bytes of a wave file, and such bytes back into a
 * format and a frame count. Numbers are written and read one byte at a time, low byte first, so
 * neither the host's byte order nor the alignment of a chunk matters. Building nests: the image
 * starts with the header, and the header embeds the format chunk. Parsing walks the chunks and
 * needs the decoded format before it can count the frames of the data.
 */
#include "wavedata/WaveFileLayout.h"

#include <cstring>

#include "platform/core/RiffFile.h"

namespace wavefile {
namespace {

void Put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

uint32_t Get16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t Get32(const uint8_t* p) { return Get16(p) | Get16(p + 2) << 16; }

constexpr uint16_t kFormatTagExtensible = 0xFFFE;

}  // namespace

std::array<uint8_t, 16> BuildFormatChunk(const TWaveFormat& format) {
    std::array<uint8_t, 16> fmt{};
    uint32_t block = uint32_t(format.BytesPerSample) * format.NumChannels;
    Put16(&fmt[0], format.IsFloat ? kFormatTagFloat : kFormatTagPcm);
    Put16(&fmt[2], format.NumChannels);
    Put32(&fmt[4], format.SamplingRate);
    // Bytes per second: 16-bit stereo at 44100 Hz has a block of 4 and gives 176400.
    Put32(&fmt[8], block * format.SamplingRate);
    Put16(&fmt[12], block);
    Put16(&fmt[14], format.BitsPerSample);
    return fmt;
}

std::array<uint8_t, kHeaderBytes> BuildHeader(const TWaveFormat& format, uint32_t dataBytes) {
    std::array<uint8_t, kHeaderBytes> header{};
    Put32(&header[0], platform::FourCC("RIFF"));
    // 36 is the 44-byte header less the 8 bytes of the RIFF id and this size. With 5 data bytes
    // the sum is 36 + 5 + 1 = 42.
    Put32(&header[4], 36 + dataBytes + (dataBytes & 1));
    Put32(&header[8], platform::FourCC("WAVE"));
    Put32(&header[12], platform::FourCC("fmt "));
    Put32(&header[16], 16);
    auto fmt = BuildFormatChunk(format);
    std::memcpy(&header[20], fmt.data(), fmt.size());
    Put32(&header[36], platform::FourCC("data"));
    Put32(&header[40], dataBytes);
    return header;
}

bool DecodeFormatChunk(const uint8_t* data, size_t size, TWaveFormat* format, std::string* error) {
    // 14 bytes reach just past the block size at 12, the last field every format needs.
    if (size < 14) {
        *error = kBadFormatMessage;
        return false;
    }
    uint32_t tag = Get16(data);
    uint32_t channels = Get16(data + 2);
    uint32_t rate = Get32(data + 4);
    uint32_t block = Get16(data + 12);
    // An extensible header names its real format in the first two bytes of its sub-format.
    if (tag == kFormatTagExtensible && size >= 26) tag = Get16(data + 24);
    if (channels > 2) {
        *error = kTooManyChannelsMessage;
        return false;
    }
    // A rate of 0 is a damaged file, not a setting to default: it is refused like 0 channels.
    if (rate == 0 || channels == 0 || block == 0 || block % channels != 0 || block / channels > 4) {
        *error = kBadFormatMessage;
        return false;
    }
    // The sample width comes from the block size alone; the bits field is not read. A stereo block
    // of 6 gives 3 bytes, while 5 was refused above.
    uint32_t bytesPerSample = block / channels;
    format->Set(rate, channels, bytesPerSample, tag == kFormatTagFloat && bytesPerSample == 4);
    return true;
}

std::vector<uint8_t> BuildWaveImage(const TWaveFormat& format, const void* frames, uint32_t frameCount) {
    uint32_t dataBytes = frameCount * format.NumChannels * format.BytesPerSample;
    auto header = BuildHeader(format, dataBytes);
    std::vector<uint8_t> image(kHeaderBytes + dataBytes + (dataBytes & 1), 0);
    std::memcpy(image.data(), header.data(), header.size());
    // Without frames nothing is copied, so `frames` may then be null.
    if (dataBytes) std::memcpy(image.data() + kHeaderBytes, frames, dataBytes);
    return image;
}

bool ParseWaveImage(const std::vector<uint8_t>& image, TWaveFormat* format, size_t* dataOffset, uint32_t* frameCount,
                    std::string* error) {
    const std::string kNoData = "TWaveFile - invalid wave file data found (DATA section)";
    if (image.size() < 12 || Get32(&image[0]) != platform::FourCC("RIFF") ||
        Get32(&image[8]) != platform::FourCC("WAVE")) {
        *error = kBadFormatMessage;
        return false;
    }
    bool haveFormat = false;
    size_t at = 12;
    // A tail too short for a chunk's id and size ends the walk.
    while (at + 8 <= image.size()) {
        uint32_t id = Get32(&image[at]);
        uint32_t size = Get32(&image[at + 4]);
        size_t body = at + 8;
        size_t available = image.size() - body;
        if (id == platform::FourCC("fmt ")) {
            if (!DecodeFormatChunk(&image[body], size < available ? size : available, format, error)) return false;
            haveFormat = true;
        } else if (id == platform::FourCC("data") && haveFormat) {
            // A data size beyond the image's end is cut to the bytes present, and a part frame is
            // dropped: 10 bytes of 16-bit stereo count as 2 frames.
            size_t bytes = size < available ? size : available;
            size_t block = size_t(format->NumChannels) * format->BytesPerSample;
            *dataOffset = body;
            *frameCount = uint32_t(bytes / block);
            return true;
        }
        // Chunks start at even distances, so an odd size skips a pad byte: 5 bytes at offset 12
        // lead to 12 + 8 + 5 + 1 = 26.
        at = body + size_t(size) + (size & 1);
    }
    *error = haveFormat ? kNoData : std::string(kBadFormatMessage);
    return false;
}

}  // namespace wavefile
