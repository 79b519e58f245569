#pragma once
// An MPEG audio file read frame by frame: finds each frame header, reads the frame behind it
// into a buffer, offers a bit reader over that buffer, and moves to frame starts for seeking.
// One stream belongs to one player; it is used by that player's calls and playback thread,
// never by two threads at once.
//
// Edges: the constructor throws TMp3Error("Stream error") when the file cannot be opened; every
// other failure (end of file, short read, a position past the end) is a false result. An ID3v2
// tag at the start of the file is skipped by its declared size, so that its binary data cannot
// be taken for a frame.
#include <atomic>
#include <cstdint>
#include <string>

// The library-wide byte-order flag: when set (the default), header words and frame words are
// byte-swapped after reading, which turns the big-endian stream into values that a
// little-endian processor can use.
extern std::atomic<bool> g_Mp3SwapByteOrder;

class TMpegFileStream {
public:
    static constexpr int kFrameBufferBytes = 1732;

    explicit TMpegFileStream(const std::string& fileName);
    ~TMpegFileStream();
    TMpegFileStream(const TMpegFileStream&) = delete;
    TMpegFileStream& operator=(const TMpegFileStream&) = delete;

    // Searches the next frame header from the current position, one byte at a time. Before the
    // first header (`synced` false) any header that can be real is accepted; after it only one
    // with the first header's sync word, version, sampling rate and single-channel flag.
    // Counts the frame number up on success; false at the end of the file.
    bool FindHeader(bool synced, uint32_t& headerWord);

    // Reads `byteCount` bytes (the frame after its 4-byte header) into the buffer and restarts
    // the bit reader; false on a short read or a count the buffer cannot hold.
    bool ReadFrame(int byteCount);

    // The next `bitCount` (0 to 32) bits of the frame buffer, most significant bit first.
    // Bits past the end of the buffer read as zero.
    uint32_t GetBits(int bitCount);

    // Back to the start of the audio data: frame number and highest frame -1.
    bool Rewind();

    // Moves to `offset` bytes past the start of frame 0 and sets the frame number, so that the
    // next header read yields frame `frameNumber` + 1. False when the stream cannot seek or the
    // position lies past the end of the file.
    bool SeekToOffset(int64_t offset, int frameNumber);

    // Sets the sync pattern of the first header (sync word, version bit and sampling-rate index
    // of the header word, every other bit zero) and its single-channel flag.
    void SetSyncPattern(uint32_t pattern, bool singleChannel);

    // True when the 4 bytes at `b` can start a frame header: the sync word, a layer, a bit-rate
    // index with a frame length (not free format, not 15) and a sampling-rate index other than 3.
    static bool CanBeHeader(const uint8_t* b);

    // Reads up to `count` bytes at `offset` from the start of the file without moving the
    // stream; the number of bytes read.
    int PeekAt(int64_t offset, uint8_t* destination, int count) const;
    // Byte offset of the next read from the start of the file.
    int64_t Position() const { return m_Position; }
    // Gives up a first header found at `position` - 1 (it was not a frame): the search for the
    // first frame goes on from `position`, with the frame numbers back at -1.
    void RestartSearchAt(int64_t position);

    // The encoder's Info (or Xing) tag in frame 0: that frame carries no audio, and `frames`
    // (0 when the tag gives no count) is the number of audio frames after it.
    void SetInfoTag(bool tagged, uint32_t frames);
    bool FirstFrameIsInfoTag() const { return m_InfoTagged; }
    uint32_t InfoTagFrames() const { return m_InfoTagFrames; }

    int64_t FileSize() const { return m_FileSize; }
    // Bytes from the start of the file to the first frame header (the ID3v2 tag, junk).
    int64_t FirstFrameOffset() const { return m_FirstFrameOffset < 0 ? m_DataStart : m_FirstFrameOffset; }
    int FrameNumber() const { return m_FrameNumber; }
    int HighestFrame() const { return m_HighestFrame; }
    bool NotSeekable() const { return m_NotSeekable; }
    int Player() const { return m_Player; }
    void SetPlayer(int player) { m_Player = player; }
    // Bytes of the frame now in the buffer, and the frame itself (after byte-order handling).
    int BufferedBytes() const { return m_BufferedBytes; }
    const uint32_t* FrameWords() const { return m_FrameBuffer; }

private:
    int ReadBytes(uint8_t* destination, int count);

    int m_File = -1;
    int64_t m_FileSize = 0;
    int64_t m_Position = 0;          // next byte to read
    int64_t m_DataStart = 0;         // past the ID3v2 tag
    int64_t m_FirstFrameOffset = -1; // where frame 0 starts; -1 until it is found
    uint32_t m_FrameBuffer[kFrameBufferBytes / 4] = {};
    int m_BufferedBytes = 0;
    int m_WordIndex = 0;             // bit reader: current word
    int m_BitsUsed = 0;              // bits used in the current word
    uint32_t m_SyncPattern = 0;
    bool m_SingleChannel = false;
    int m_FrameNumber = -1;
    int m_Player = 0;
    int m_HighestFrame = -1;
    bool m_NotSeekable = false;      // always false for a file
    bool m_InfoTagged = false;       // frame 0 is the encoder's Info or Xing tag
    uint32_t m_InfoTagFrames = 0;

    // Read-ahead cache: the sync search reads 4 bytes per candidate and steps back 3.
    static constexpr int kCacheBytes = 16384;
    uint8_t m_Cache[kCacheBytes];
    int64_t m_CacheStart = 0;
    int m_CacheBytes = 0;
};
