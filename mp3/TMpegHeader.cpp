#include "mp3/TMpegHeader.h"

#include "mp3/TMpegFileStream.h"
#include "mp3/TProgressCallback.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Bit rates in kbit/s by version (0 MPEG-2, 1 MPEG-1), layer - 1 and bit-rate index
// (ISO/IEC 11172-3 and ISO/IEC 13818-3); index 0 is free format, 15 is forbidden.
constexpr int16_t kBitrates[2][3][16] = {
    {
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    },
    {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    },
};

constexpr int32_t kSamplingRates[2][3] = {
    {22050, 24000, 16000},
    {44100, 48000, 32000},
};

}  // namespace

int MpegFrameBytes(uint32_t word) {
    const int version = (word >> 19) & 1;
    const int layerField = (word >> 17) & 3;
    const int bitrateIndex = (word >> 12) & 15;
    const int rateIndex = (word >> 10) & 3;
    const int padding = (word >> 9) & 1;
    if (layerField == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return 0;
    const int layer = 4 - layerField;
    const int64_t bitrate = int64_t(kBitrates[version][layer - 1][bitrateIndex]) * 1000;
    const int64_t rate = kSamplingRates[version][rateIndex];
    if (layer == 1) return static_cast<int>((12 * bitrate / rate + padding) * 4);
    // An MPEG-2 Layer II frame holds 1152 samples like MPEG-1; only MPEG-2 Layer III frames
    // (576 samples) are half as long.
    int64_t slots = 144 * bitrate / rate;
    if (version == 0 && layer == 3) slots /= 2;
    return static_cast<int>(slots + padding);
}

int32_t TMpegHeader::Bitrate() const {
    if (m_Layer < 1 || m_Layer > 3 || m_BitrateIndex < 0 || m_BitrateIndex > 15) return 0;
    return int32_t(kBitrates[m_Version][m_Layer - 1][m_BitrateIndex]) * 1000;
}

int32_t TMpegHeader::SamplingRate() const {
    if (m_SamplingRateIndex < 0 || m_SamplingRateIndex > 2) return 0;
    return kSamplingRates[m_Version][m_SamplingRateIndex];
}

int TMpegHeader::SamplesPerFrame() const {
    if (m_Layer == 1) return 384;
    if (m_Layer == 3 && m_Version == 0) return 576;
    return 1152;
}

double TMpegHeader::MillisecondsPerFrame() const {
    const int32_t rate = SamplingRate();
    return rate > 0 ? SamplesPerFrame() * 1000.0 / rate : 0.0;
}

int TMpegHeader::SmallestFrameBytes() const {
    const uint32_t fields = (uint32_t(m_Version) << 19) | (uint32_t(4 - m_Layer) << 17) | (1u << 12) |
                            (uint32_t(m_SamplingRateIndex) << 10);
    return m_Layer >= 1 && m_Layer <= 3 ? MpegFrameBytes(fields) : 0;
}

int32_t TMpegHeader::FrameCount(const TMpegFileStream& stream) const {
    const int64_t unpaddedLength = m_FrameLength + 4 - (m_Layer == 1 ? 4 : 1) * m_PaddingBit;
    if (unpaddedLength <= 0) return 0;
    const int64_t bytes = stream.FileSize() - stream.FirstFrameOffset();
    // A huge file of short frames holds more than an int32 counts: the estimate saturates.
    return static_cast<int32_t>(std::min<int64_t>(bytes / unpaddedLength, INT32_MAX));
}

namespace {

uint32_t BigEndian32(const uint8_t* b) {
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

// Whether the first header found, at `start` with a frame of `frameBytes` (header included), is
// followed by a second header of the same layer, version and sampling rate, or ends exactly at
// the end of the file (a stream of one frame). A sync pattern inside other data rarely is.
bool FollowedByAFrame(const TMpegFileStream& stream, int64_t start, int frameBytes) {
    uint8_t first[4], next[4];
    if (stream.PeekAt(start, first, 4) < 4) return false;
    const int64_t nextStart = start + frameBytes;
    if (nextStart == stream.FileSize()) return true;
    if (stream.PeekAt(nextStart, next, 4) < 4 || !TMpegFileStream::CanBeHeader(next)) return false;
    // Version and layer bits of the second byte, sampling-rate index of the third.
    return (next[1] & 0x0E) == (first[1] & 0x0E) && (next[2] & 0x0C) == (first[2] & 0x0C);
}

// The encoder's Info or Xing tag at the start of frame 0's data, after the side information
// (some encoders count a checksum before it, others not): the audio frames and the bytes it
// counts (0 when it gives no count), and whether it is a "Xing" tag. False when the frame
// carries no tag.
bool ReadInfoTag(const TMpegFileStream& stream, const TMpegHeader& header, uint32_t& frames, uint32_t& bytes,
                 bool& xing) {
    const bool single = header.Mode() == 3;
    const int sideInfo = header.Version() == 1 ? (single ? 17 : 32) : (single ? 9 : 17);
    const int64_t frameStart = stream.FirstFrameOffset();
    for (int checksum : {0, 2}) {
        if (checksum == 2 && header.ProtectionBit() != 0) break;
        const int at = 4 + sideInfo + checksum;
        if (at + 12 > header.FrameLength() + 4) return false;
        uint8_t tag[16] = {};
        if (stream.PeekAt(frameStart + at, tag, 12) < 12) return false;
        xing = std::memcmp(tag, "Xing", 4) == 0;
        if (!xing && std::memcmp(tag, "Info", 4) != 0) continue;
        const uint32_t flags = BigEndian32(tag + 4);
        frames = (flags & 1) ? BigEndian32(tag + 8) : 0;
        bytes = 0;
        // The byte count follows the frame count when both are there.
        const int bytesAt = at + 8 + ((flags & 1) ? 4 : 0);
        if ((flags & 2) && bytesAt + 4 <= header.FrameLength() + 4 &&
            stream.PeekAt(frameStart + bytesAt, tag + 12, 4) == 4)
            bytes = BigEndian32(tag + 12);
        return true;
    }
    return false;
}

}  // namespace

bool TMpegHeader::Read(TMpegFileStream& stream, uint16_t& checksum) {
    for (;;) {
        const bool first = !m_Synced;
        if (!Decode(stream)) return false;
        if (!first) break;
        // The first header must be a frame's: it is followed by another, else the search goes
        // on one byte past it.
        const int64_t start = stream.Position() - 4;
        if (FollowedByAFrame(stream, start, m_FrameLength + 4)) break;
        *this = TMpegHeader();
        stream.RestartSearchAt(start + 1);
    }

    if (!stream.ReadFrame(m_FrameLength)) {
        // A frame cut short by the end of the file is not one.
        stream.NoteEnd(TMpegFileStream::StreamEnd::EndOfData, stream.FrameNumber());
        return false;
    }

    AddPlayerProgress(stream.Player(), m_FrameLength);

    if (m_ProtectionBit == 0) m_Checksum = static_cast<uint16_t>(stream.GetBits(16));
    checksum = m_Checksum;

    if (stream.FrameNumber() == 0) {
        uint32_t frames = 0, bytes = 0;
        bool xing = false;
        const bool tagged = m_Layer == 3 && ReadInfoTag(stream, *this, frames, bytes, xing);
        stream.SetInfoTag(tagged, frames, bytes, xing);
    }

    stream.NoteBitrate(stream.FrameNumber(), m_BitrateIndex);
    UpdatePaddingTable(stream, m_PaddingBit);
    return true;
}

bool TMpegHeader::Decode(TMpegFileStream& stream) {
    uint32_t word = 0;
    if (!stream.FindHeader(m_Synced, word)) return false;

    if (!m_Synced) {
        const int rateIndex = (word >> 10) & 3;
        if (rateIndex == 3) return false;
        m_Version = (word >> 19) & 1;
        m_SamplingRateIndex = rateIndex;
        stream.SetSyncPattern(word, ((word >> 6) & 3) == 3);
        m_Synced = true;
    }

    const int layerField = (word >> 17) & 3;
    const int bitrateIndex = (word >> 12) & 15;
    // The sync search has already refused these; with the byte-order flag cleared on this
    // processor the word is not in stream order, and such fields must not index the tables.
    if (layerField == 0 || bitrateIndex == 0 || bitrateIndex == 15) return false;
    m_Layer = 4 - layerField;
    m_ProtectionBit = (word >> 16) & 1;
    m_BitrateIndex = bitrateIndex;
    m_PaddingBit = (word >> 9) & 1;
    m_Mode = (word >> 6) & 3;
    m_ModeExtension = (word >> 4) & 3;
    m_Copyright = (word >> 3) & 1;
    m_Original = (word >> 2) & 1;

    // The fields above, in stream order, give the frame length.
    const uint32_t fields = (uint32_t(m_Version) << 19) | (uint32_t(layerField) << 17) |
                            (uint32_t(m_BitrateIndex) << 12) | (uint32_t(m_SamplingRateIndex) << 10) |
                            (uint32_t(m_PaddingBit) << 9);
    m_FrameLength = MpegFrameBytes(fields) - 4;

    if (m_Layer == 3) {
        const bool single = m_Mode == 3;
        const int sideInfo = m_Version == 1 ? (single ? 17 : 32) : (single ? 9 : 17);
        m_MainDataLength = m_FrameLength + 4 - sideInfo - (m_ProtectionBit == 0 ? 2 : 0) - 4;
        if (m_MainDataLength < 0) m_MainDataLength = 0;
    } else {
        m_MainDataLength = 0;
    }
    return true;
}

void TMpegHeader::UpdatePaddingTable(const TMpegFileStream& stream, int paddingBit) {
    if (m_SamplingRateIndex != 0) return;
    const int n = stream.FrameNumber();
    if (n < 0 || n != stream.HighestFrame()) return;  // a frame read again changes nothing
    // Room for the frames the file size promises, but no more than a long file needs: the
    // estimate of a huge (or sparse) file would ask for gigabytes at once.
    constexpr int32_t kMostReserved = 1 << 20;
    if (m_PaddingTable.empty())
        m_PaddingTable.reserve(static_cast<size_t>(std::min(FrameCount(stream), kMostReserved)) + 1);
    if (static_cast<size_t>(n) >= m_PaddingTable.size()) m_PaddingTable.resize(static_cast<size_t>(n) + 1, 0);
    m_PaddingTable[n] = (n == 0 ? 0 : m_PaddingTable[n - 1]) + paddingBit;
}

bool TMpegHeader::SkipFrame(TMpegFileStream& stream) {
    uint32_t word = 0;
    if (!stream.FindHeader(true, word)) return false;
    const uint32_t header = stream.LastHeaderWord();
    const int bytes = MpegFrameBytes(header);
    if (bytes <= 4 || stream.LastHeaderStart() + bytes > stream.FileSize()) {
        stream.NoteEnd(TMpegFileStream::StreamEnd::EndOfData, stream.FrameNumber());
        return false;
    }
    stream.NoteBitrate(stream.FrameNumber(), static_cast<int>((header >> 12) & 15));
    UpdatePaddingTable(stream, static_cast<int>((header >> 9) & 1));
    stream.Skip(bytes - 4);
    return true;
}

int TMpegHeader::WalkAhead(TMpegFileStream& stream, int limit, bool contiguous) {
    const int64_t position = stream.Position();
    const int frame = stream.FrameNumber();
    int walked = 0;
    while (walked < limit) {
        if (contiguous && !stream.HeaderAt(stream.Position() - stream.FirstFrameOffset(), -1)) break;
        if (!SkipFrame(stream)) break;
        ++walked;
    }
    stream.SeekToFrameStart(position, frame);
    return walked;
}

bool TMpegHeader::PositionAt(TMpegFileStream& stream, int target) {
    // Constant frame lengths (no padding at 48 and 32 kHz) lead straight to frames beyond the
    // index, where a header of this bit rate confirms the place.
    if (m_SamplingRateIndex != 0 && target > stream.IndexedFrames() && !stream.VariableBitrate()) {
        const int64_t offset = int64_t(target) * (m_FrameLength + 4);
        if (stream.HeaderAt(offset, m_BitrateIndex)) return stream.SeekToOffset(offset, target - 1);
    }
    int known = 0;
    int64_t start = 0;
    if (!stream.NearestKnownFrame(target, known, start)) return false;
    stream.SeekToFrameStart(start, known - 1);
    for (int frame = known; frame < target; ++frame)
        if (!SkipFrame(stream)) return false;
    return true;
}

bool TMpegHeader::Seek(TMpegFileStream& stream, int target) {
    if (stream.NotSeekable() || target < 0 || !m_Synced) return false;
    if (!PositionAt(stream, target)) return false;
    if (m_SamplingRateIndex != 0) return true;  // the next header read is the target's
    uint16_t checksum = 0;
    return Read(stream, checksum);
}
