#pragma once
// An MPEG audio file read frame by frame: finds each frame header, reads the frame behind it
// into a buffer, offers a bit reader over that buffer, and moves to frame starts for seeking.
// One stream belongs to one player; it is used by that player's calls and playback thread,
// never by two threads at once.
//
// Edges: the constructor throws TMp3Error("Stream error") when the file cannot be opened or is
// not a regular file (a FIFO is refused without blocking); every other failure (end of file,
// short read, a position past the end) is a false result. An ID3v2 tag at the start of the file
// is skipped by its declared size, so that its binary data cannot be taken for a frame.
//
// The stream keeps an index of frame starts, built whenever frames are found in order from
// frame 0 (by reading them or by walking their headers), so that a seek reaches the exact
// frame in a file whose frames differ in length. It also records how the frames ended once the
// end was met: at the end of the data (or a frame cut short by it), or where a stream of
// another version or sampling rate begins, which is not read on.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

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

    enum class StreamEnd {
        None,         // not met yet
        EndOfData,    // the data ended (or cut the last frame short)
        OtherStream,  // frames of another version or sampling rate follow
    };

    // Searches the next frame header from the current position, one byte at a time. Before the
    // first header (`synced` false) any header that can be real is accepted; after it only one
    // with the first header's sync word, version, sampling rate and single-channel flag.
    // Counts the frame number up on success; false at the end of the file, or (synced) where a
    // stream of another version or sampling rate starts: a header of its own followed by
    // another one at its frame length.
    bool FindHeader(bool synced, uint32_t& headerWord);
    // The last header found, in stream byte order (whatever the byte-order flag).
    uint32_t LastHeaderWord() const { return m_LastHeaderWord; }
    // Offset of the last header found from the start of the file.
    int64_t LastHeaderStart() const { return m_LastHeaderStart; }

    // Reads `byteCount` bytes (the frame after its 4-byte header) into the buffer and restarts
    // the bit reader; false on a short read or a count the buffer cannot hold.
    bool ReadFrame(int byteCount);

    // The next `bitCount` (0 to 32) bits of the frame buffer, most significant bit first.
    // Bits past the end of the buffer read as zero.
    uint32_t GetBits(int bitCount);
    // The next `count` bytes, each what GetBits(8) would give, into `destination`.
    void GetBytes(uint8_t* destination, int count);

    // Back to the start of the audio data: frame number and highest frame -1.
    bool Rewind();

    // Moves to `offset` bytes past the start of frame 0 and sets the frame number, so that the
    // next header read yields frame `frameNumber` + 1. False when the stream cannot seek or the
    // position lies past the end of the file.
    bool SeekToOffset(int64_t offset, int frameNumber);

    // Moves to `start` (from the start of the file), the start of frame `frameNumber` + 1.
    void SeekToFrameStart(int64_t start, int frameNumber);
    // Steps over `count` bytes without reading them.
    void Skip(int64_t count) { m_Position += count; }
    // True when a header of the stream's sync pattern and single-channel flag with bit-rate
    // index `bitrateIndex` (-1: any) starts `offset` bytes past the start of frame 0.
    bool HeaderAt(int64_t offset, int bitrateIndex) const;

    // The frame whose start is known that is nearest below or at `frame`, and its start; false
    // when no frame start is known yet.
    bool NearestKnownFrame(int frame, int& known, int64_t& start) const;
    // Frames 0 to IndexedFrames() - 1 have known starts.
    int IndexedFrames() const { return m_IndexedFrames; }

    // The end of the frames: how they ended and how many whole frames came before it (-1 while
    // not met). The first end met counts, or a shorter count met later.
    void NoteEnd(StreamEnd how, int wholeFrames);
    StreamEnd End() const { return m_End; }
    int WholeFrames() const { return m_WholeFrames; }

    // Records the bit-rate index of frame `frame` (the Info frame aside): true from the first
    // frame that differs from the first audio frame on, or when the Info tag says so.
    void NoteBitrate(int frame, int bitrateIndex);
    bool VariableBitrate() const { return m_VariableBitrate; }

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

    // The encoder's Info (or Xing) tag in frame 0: that frame carries no audio, `frames` (0 when
    // the tag gives no count) is the number of audio frames after it and `bytes` (0 when not
    // given) the bytes of all frames, the tag's own included. A "Xing" tag marks a variable
    // bit rate.
    void SetInfoTag(bool tagged, uint32_t frames, uint32_t bytes = 0, bool variable = false);
    bool FirstFrameIsInfoTag() const { return m_InfoTagged; }
    uint32_t InfoTagFrames() const { return m_InfoTagFrames; }
    uint32_t InfoTagBytes() const { return m_InfoTagBytes; }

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
    // Whether the candidate header `b` at `start`, refused by the sync pattern, begins frames of
    // another version or sampling rate.
    bool StartsOtherStream(const uint8_t* b, int64_t start) const;
    void ClearIndex();

    int m_File = -1;
    int64_t m_FileSize = 0;
    int64_t m_Position = 0;           // next byte to read
    int64_t m_DataStart = 0;          // past the ID3v2 tag
    int64_t m_FirstFrameOffset = -1;  // where frame 0 starts; -1 until it is found
    uint32_t m_FrameBuffer[kFrameBufferBytes / 4] = {};
    int m_BufferedBytes = 0;
    int m_WordIndex = 0;  // bit reader: current word
    int m_BitsUsed = 0;   // bits used in the current word
    uint32_t m_SyncPattern = 0;
    bool m_SingleChannel = false;
    int m_FrameNumber = -1;
    int m_Player = 0;
    int m_HighestFrame = -1;
    bool m_NotSeekable = false;  // always false for a file
    bool m_InfoTagged = false;   // frame 0 is the encoder's Info or Xing tag
    uint32_t m_InfoTagFrames = 0;
    uint32_t m_InfoTagBytes = 0;
    uint32_t m_LastHeaderWord = 0;
    int64_t m_LastHeaderStart = -1;

    // The index: the start of every kIndexStride-th frame, and of the last frame found in order.
    static constexpr int kIndexStride = 32;
    std::vector<int64_t> m_IndexStarts;
    int m_IndexedFrames = 0;
    int64_t m_LastIndexedStart = -1;

    StreamEnd m_End = StreamEnd::None;
    int m_WholeFrames = -1;
    int m_FirstBitrateIndex = -1;
    bool m_VariableBitrate = false;

    // Read-ahead cache: the sync search reads 4 bytes per candidate and steps back 3.
    static constexpr int kCacheBytes = 16384;
    uint8_t m_Cache[kCacheBytes];
    int64_t m_CacheStart = 0;
    int m_CacheBytes = 0;
};
