/*
 * Reads an MPEG audio file through one descriptor and hands out headers, frame bytes and bits.
 * Sequential reads go through ReadBytes, which moves m_Position and keeps a read-ahead cache,
 * while look-ahead goes through PeekAt, which touches neither. The usual order is
 * FindHeader(false), SetSyncPattern, then ReadFrame and the bit reader for the frame, then
 * FindHeader(true) for the next one. Finding headers numbers the frames and extends the index that
 * NearestKnownFrame answers from. Seeking sets position and frame number together, since the next
 * header found counts up from that number.
 */
#include "mp3/TMpegFileStream.h"

#include "mp3/TMp3Error.h"
#include "mp3/TMpegHeader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

std::atomic<bool> g_Mp3SwapByteOrder{true};

namespace {

// Layer, bit rate, padding and channel mode lie outside the mask. For example, 0xFFFB9000 is
// reduced to 0xFFF80000.
constexpr uint32_t kSyncMask = 0xFFF80C00;  // sync word, version bit, sampling-rate index

// Builds the value from single bytes, so it is the same whatever the processor's byte order or the
// alignment of `b`.
uint32_t BigEndianWord(const uint8_t* b) {
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

}  // namespace

// A header that cannot be real is junk: layer field 00, free format or the forbidden bit-rate
// index 15 (no frame length follows from them), the reserved sampling-rate index 3, and two 0xFF
// bytes in a row.
bool TMpegFileStream::CanBeHeader(const uint8_t* b) {
    // Twelve set bits are asked for, the sync word. FF FB 90 00 passes the whole test: layer field
    // 1, bit-rate index 9, sampling-rate index 0.
    if (b[0] != 0xFF || (b[1] & 0xF0) != 0xF0 || b[1] == 0xFF) return false;
    const int layerField = (b[1] >> 1) & 3;
    const int bitRateIndex = b[2] >> 4;
    const int rateIndex = (b[2] >> 2) & 3;
    return layerField != 0 && bitRateIndex != 0 && bitRateIndex != 15 && rateIndex != 3;
}

namespace {

// Size of an ID3v2 tag starting at `b` (10 bytes), header and footer included; 0 if none.
int64_t Id3v2TagSize(const uint8_t* b) {
    if (b[0] != 'I' || b[1] != 'D' || b[2] != '3' || b[3] == 0xFF || b[4] == 0xFF) return 0;
    for (int i = 6; i < 10; ++i)
        if (b[i] & 0x80) return 0;
    // Each size byte carries 7 bits, which is why a set top bit was refused above. Bytes 00 00 02
    // 01 give 2 * 128 + 1 = 257, so the tag takes 267 bytes with its header.
    const int64_t size = (int64_t(b[6]) << 21) | (int64_t(b[7]) << 14) | (int64_t(b[8]) << 7) | b[9];
    const bool footer = (b[5] & 0x10) != 0;
    return 10 + size + (footer ? 10 : 0);
}

}  // namespace

TMpegFileStream::TMpegFileStream(const std::string& fileName) {
    // Without blocking: opening a FIFO for reading would wait for a writer.
    m_File = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat info {};
    if (m_File < 0 || ::fstat(m_File, &info) != 0 || !S_ISREG(info.st_mode)) {
        // The destructor does not run for an object whose constructor throws, so the descriptor
        // has to be closed here.
        if (m_File >= 0) ::close(m_File);
        m_File = -1;
        throw TMp3Error("Stream error");
    }
    m_FileSize = info.st_size;

    // Skip ID3v2 tags by their declared sizes (a tag may be followed by another one).
    uint8_t tag[10];
    // Ends for any input: each tag found moves m_DataStart on by at least 10 bytes, and a declared
    // size past the end is cut to the file size, where the next read comes up short.
    for (;;) {
        m_Position = m_DataStart;
        if (ReadBytes(tag, 10) < 10) break;
        const int64_t size = Id3v2TagSize(tag);
        if (size == 0) break;
        m_DataStart = std::min(m_FileSize, m_DataStart + size);
    }
    // The last probe has moved the position by up to 10 bytes; the search must start right behind
    // the tags.
    m_Position = m_DataStart;
}

TMpegFileStream::~TMpegFileStream() {
    if (m_File >= 0) ::close(m_File);
}

// Returns fewer than `count` bytes at the end of the file or on a read error, with m_Position
// moved by what was delivered. Moving m_Position elsewhere needs no cache handling, because a
// position outside the cached range causes a refill.
int TMpegFileStream::ReadBytes(uint8_t* destination, int count) {
    int done = 0;
    while (done < count) {
        if (m_Position < m_CacheStart || m_Position >= m_CacheStart + m_CacheBytes) {
            m_CacheStart = m_Position;
            // Emptied before the read, so that a failed read leaves no stale bytes that pass for
            // data at the new start.
            m_CacheBytes = 0;
            ssize_t got;
            do {
                got = ::pread(m_File, m_Cache, kCacheBytes, m_Position);
            } while (got < 0 && errno == EINTR);
            if (got <= 0) break;
            m_CacheBytes = static_cast<int>(got);
        }
        const int offset = static_cast<int>(m_Position - m_CacheStart);
        const int n = std::min(count - done, m_CacheBytes - offset);
        std::memcpy(destination + done, m_Cache + offset, static_cast<size_t>(n));
        done += n;
        m_Position += n;
    }
    return done;
}

bool TMpegFileStream::StartsOtherStream(const uint8_t* b, int64_t start) const {
    if ((BigEndianWord(b) & kSyncMask) == m_SyncPattern)
        return false;  // same version and rate: another channel mode only, which is junk
    // Chance bytes in junk can look like a header, so a second one must stand exactly one frame
    // length further on. A candidate whose follower would lie past the end of the file counts as
    // junk.
    const int bytes = MpegFrameBytes(BigEndianWord(b));
    uint8_t next[4];
    if (bytes <= 4 || PeekAt(start + bytes, next, 4) < 4 || !CanBeHeader(next)) return false;
    // The follower has the candidate's version, layer and sampling rate.
    return (next[1] & 0x0E) == (b[1] & 0x0E) && (next[2] & 0x0C) == (b[2] & 0x0C);
}

// On success the position is just behind the 4 header bytes, where ReadFrame expects it.
bool TMpegFileStream::FindHeader(bool synced, uint32_t& headerWord) {
    uint8_t b[4];
    for (;;) {
        const int64_t start = m_Position;
        if (ReadBytes(b, 4) < 4) {
            // Frames count from 0, so after frame 41 the number of whole frames is 42.
            NoteEnd(StreamEnd::EndOfData, m_FrameNumber + 1);
            return false;
        }
        bool accept = CanBeHeader(b);
        if (accept && synced) {
            // Mode 3 is single channel. The other three modes count as equal here, so a stream may
            // change between stereo and joint stereo from frame to frame.
            const bool matches =
                (BigEndianWord(b) & kSyncMask) == m_SyncPattern && ((b[3] >> 6) == 3) == m_SingleChannel;
            if (!matches && StartsOtherStream(b, start)) {
                // Stepping back makes a repeated call meet the same header and stop again instead
                // of reading into the other stream.
                m_Position = start;
                NoteEnd(StreamEnd::OtherStream, m_FrameNumber + 1);
                return false;
            }
            accept = matches;
        }
        if (accept) {
            m_LastHeaderWord = BigEndianWord(b);
            m_LastHeaderStart = start;
            if (g_Mp3SwapByteOrder.load(std::memory_order_relaxed))
                headerWord = m_LastHeaderWord;
            else
                std::memcpy(&headerWord, b, 4);
            ++m_FrameNumber;
            if (m_FrameNumber > m_HighestFrame) m_HighestFrame = m_FrameNumber;
            if (m_FrameNumber == 0) m_FirstFrameOffset = start;
            // Frames found one after the other from frame 0 join the index.
            if (m_FrameNumber == m_IndexedFrames && (m_FrameNumber == 0 || start > m_LastIndexedStart)) {
                // Frames 0, 32 and 64 become entries 0, 1 and 2. Frames met again after a seek
                // back fail the test above, so no entry is doubled.
                if (m_FrameNumber % kIndexStride == 0) m_IndexStarts.push_back(start);
                m_LastIndexedStart = start;
                ++m_IndexedFrames;
            }
            return true;
        }
        m_Position = start + 1;  // one byte past the last start
    }
}

// The bit reader is emptied first, so after a failure GetBits yields zeros rather than bits of the
// previous frame.
bool TMpegFileStream::ReadFrame(int byteCount) {
    m_WordIndex = 0;
    m_BitsUsed = 0;
    m_BufferedBytes = 0;
    if (byteCount < 0 || byteCount > kFrameBufferBytes) return false;
    auto* bytes = reinterpret_cast<uint8_t*>(m_FrameBuffer);
    const int words = (byteCount + 3) / 4;
    // Clears the tail of the last word: 414 bytes fill 104 words, leaving 2 zero bytes. The buffer
    // size is a multiple of 4, so rounding up stays inside it.
    std::memset(bytes + byteCount, 0, static_cast<size_t>(words * 4 - byteCount));
    if (ReadBytes(bytes, byteCount) < byteCount) return false;
    if (g_Mp3SwapByteOrder.load(std::memory_order_relaxed)) {
        for (int i = 0; i < words; ++i) m_FrameBuffer[i] = BigEndianWord(bytes + 4 * i);
    }
    m_BufferedBytes = byteCount;
    return true;
}

// Collects the value piecewise across words: with 30 bits used and 5 wanted, it takes 2 bits, then
// 3 from the next word.
uint32_t TMpegFileStream::GetBits(int bitCount) {
    const int words = (m_BufferedBytes + 3) / 4;
    uint32_t result = 0;
    int need = bitCount;
    while (need > 0) {
        if (m_WordIndex >= words) {
            // The missing low bits become zeros. A shift by 32 would be undefined, and `need` is
            // 32 only when nothing has been read yet.
            result = need >= 32 ? 0 : result << need;
            break;
        }
        const int take = std::min(32 - m_BitsUsed, need);
        const uint32_t bits = (m_FrameBuffer[m_WordIndex] << m_BitsUsed) >> (32 - take);
        result = take == 32 ? bits : (result << take) | bits;
        need -= take;
        m_BitsUsed += take;
        if (m_BitsUsed == 32) {
            m_BitsUsed = 0;
            ++m_WordIndex;
        }
    }
    return result;
}

void TMpegFileStream::GetBytes(uint8_t* destination, int count) {
    const int words = (m_BufferedBytes + 3) / 4;
    int i = 0;
    // On a byte boundary each byte lies inside one word; from a word boundary on, whole words.
    if (m_BitsUsed % 8 == 0) {
        for (; i < count && m_WordIndex < words && m_BitsUsed != 0; ++i) {
            destination[i] = static_cast<uint8_t>((m_FrameBuffer[m_WordIndex] << m_BitsUsed) >> 24);
            m_BitsUsed += 8;
            if (m_BitsUsed == 32) {
                m_BitsUsed = 0;
                ++m_WordIndex;
            }
        }
        static_assert(std::endian::native == std::endian::little, "a word's first byte is its lowest");
        // Reached with bytes still to copy only at a word boundary, as the loop above runs until
        // m_BitsUsed is 0. The swap puts the word's most significant byte first in memory.
        for (; i + 4 <= count && m_WordIndex < words; i += 4) {
            const uint32_t bytes = __builtin_bswap32(m_FrameBuffer[m_WordIndex++]);
            std::memcpy(destination + i, &bytes, 4);
        }
        for (; i < count && m_WordIndex < words; ++i) {
            destination[i] = static_cast<uint8_t>((m_FrameBuffer[m_WordIndex] << m_BitsUsed) >> 24);
            m_BitsUsed += 8;
            if (m_BitsUsed == 32) {
                m_BitsUsed = 0;
                ++m_WordIndex;
            }
        }
    }
    // Serves a start off a byte boundary, and fills with zeros past the buffered words.
    for (; i < count; ++i) destination[i] = static_cast<uint8_t>(GetBits(8));
}

// Keeps the index and the recorded end, which still hold when the same frames are read again;
// RestartSearchAt drops them.
bool TMpegFileStream::Rewind() {
    if (m_NotSeekable) return false;
    m_Position = m_DataStart;
    m_FrameNumber = -1;
    m_HighestFrame = -1;
    return true;
}

bool TMpegFileStream::SeekToOffset(int64_t offset, int frameNumber) {
    const int64_t position = FirstFrameOffset() + offset;
    if (m_NotSeekable || offset < 0 || position > m_FileSize) return false;
    m_Position = position;
    m_FrameNumber = frameNumber;
    return true;
}

int TMpegFileStream::PeekAt(int64_t offset, uint8_t* destination, int count) const {
    int done = 0;
    while (done < count) {
        const ssize_t got = ::pread(m_File, destination + done, static_cast<size_t>(count - done), offset + done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<int>(got);
    }
    return done;
}

void TMpegFileStream::RestartSearchAt(int64_t position) {
    m_Position = position;
    m_FrameNumber = -1;
    m_HighestFrame = -1;
    m_FirstFrameOffset = -1;
    ClearIndex();
}

// Everything cleared here was counted from a frame 0 that no longer stands.
void TMpegFileStream::ClearIndex() {
    m_IndexStarts.clear();
    m_IndexedFrames = 0;
    m_LastIndexedStart = -1;
    m_End = StreamEnd::None;
    m_WholeFrames = -1;
    m_FirstBitrateIndex = -1;
    m_VariableBitrate = false;
}

void TMpegFileStream::SeekToFrameStart(int64_t start, int frameNumber) {
    m_Position = start;
    m_FrameNumber = frameNumber;
}

bool TMpegFileStream::HeaderAt(int64_t offset, int bitrateIndex) const {
    uint8_t b[4];
    if (offset < 0 || PeekAt(FirstFrameOffset() + offset, b, 4) < 4 || !CanBeHeader(b)) return false;
    return (BigEndianWord(b) & kSyncMask) == m_SyncPattern && ((b[3] >> 6) == 3) == m_SingleChannel &&
           (bitrateIndex < 0 || (b[2] >> 4) == bitrateIndex);
}

bool TMpegFileStream::NearestKnownFrame(int frame, int& known, int64_t& start) const {
    if (m_IndexedFrames == 0 || frame < 0) return false;
    // At or beyond the last indexed frame, its exact start is closer than any stride entry. With
    // 101 frames indexed, frame 500 gives 100, while frame 70 gives entry 2, frame 64; the caller
    // covers the rest.
    if (frame >= m_IndexedFrames - 1) {
        known = m_IndexedFrames - 1;
        start = m_LastIndexedStart;
        return true;
    }
    const size_t entry = static_cast<size_t>(frame / kIndexStride);
    known = static_cast<int>(entry) * kIndexStride;
    start = m_IndexStarts[entry];
    return true;
}

void TMpegFileStream::NoteEnd(StreamEnd how, int wholeFrames) {
    if (wholeFrames < 0) return;
    // A lower count replaces a higher one: 42 then 40 leaves 40, and a later 45 changes nothing.
    if (m_WholeFrames < 0 || wholeFrames < m_WholeFrames) {
        m_WholeFrames = wholeFrames;
        m_End = how;
    }
}

void TMpegFileStream::NoteBitrate(int frame, int bitrateIndex) {
    // SetInfoTag has to come before frame 0 is noted, or the tag frame's bit rate becomes the
    // reference for the audio frames.
    if (frame < 0 || (frame == 0 && m_InfoTagged)) return;
    if (m_FirstBitrateIndex < 0)
        m_FirstBitrateIndex = bitrateIndex;
    else if (bitrateIndex != m_FirstBitrateIndex)
        m_VariableBitrate = true;
}

void TMpegFileStream::SetInfoTag(bool tagged, uint32_t frames, uint32_t bytes, bool variable) {
    m_InfoTagged = tagged;
    m_InfoTagFrames = tagged ? frames : 0;
    m_InfoTagBytes = tagged ? bytes : 0;
    // Raises the flag but does not lower it, so a difference already seen between frames stays
    // recorded.
    if (tagged && variable) m_VariableBitrate = true;
}

// `pattern` must be in stream byte order, as LastHeaderWord gives it, because it is compared with
// words built by BigEndianWord.
void TMpegFileStream::SetSyncPattern(uint32_t pattern, bool singleChannel) {
    m_SyncPattern = pattern & kSyncMask;
    m_SingleChannel = singleChannel;
}
