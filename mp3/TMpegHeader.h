#pragma once
// The header of the current MPEG audio frame (MPEG-1, and MPEG-2 at the lower sampling rates;
// Layers I to III): decodes the 32-bit header word, computes frame lengths and frame times,
// and keeps the table of padded frames that seeking in 44.1 and 22.05 kHz files needs.
// Version and sampling rate are taken from the first header only; every later header must
// share them. One header object belongs to one player, like its stream.
#include <cstdint>
#include <vector>

class TMpegFileStream;

// Bytes of the whole frame that `headerWord` (in stream byte order) starts, its header
// included; 0 when the header gives no frame length (layer field 00, free format, bit-rate
// index 15, sampling-rate index 3).
int MpegFrameBytes(uint32_t headerWord);

class TMpegHeader {
public:
    // Finds the next header in `stream`, decodes it, reads its frame, adds the frame to the
    // player's progress counter and updates the padding table. `checksum` receives the 16-bit
    // checksum at the start of the frame when the protection bit is 0 (it is not verified).
    // The first header of a stream counts only when a second header of the same layer,
    // version and rate follows at its frame length. Frame 0 is checked for the encoder's Info
    // tag (TMpegFileStream::FirstFrameIsInfoTag).
    // False at the end of the file, on a short frame or on a header that cannot be decoded.
    bool Read(TMpegFileStream& stream, uint16_t& checksum);

    // Positions `stream` so that frame `target` is the next one read (sampling-rate index 1
    // or 2), or reads it at once (index 0). The exact frame: from the nearest frame whose start
    // is known, by walking frame headers (4 bytes a frame, nothing decoded). A stream of
    // constant bit rate at 48 or 32 kHz, whose frames are all as long as this one, lands by
    // that length when a header is found there. False when the stream cannot seek or its
    // frames end before the target.
    bool Seek(TMpegFileStream& stream, int target);

    // Reads the next frame's header as Read does, but steps over its data: the frame number,
    // the highest frame, the index and the padding table advance as if it were read. False at
    // the end of the frames, and for a frame the end of the file cuts short.
    bool SkipFrame(TMpegFileStream& stream);
    // Walks the headers of up to `limit` frames after the current one and puts the stream back
    // where it was; the number of frames walked, fewer when the frames end first. With
    // `contiguous` the walk also stops at a frame that does not start where the one before it
    // ends (it does not search on through junk).
    int WalkAhead(TMpegFileStream& stream, int limit, bool contiguous = false);
    // Bytes of the shortest frame of this version, layer and sampling rate (its lowest bit
    // rate, no padding): no file holds more frames than its size divided by this.
    int SmallestFrameBytes() const;

    // Time of one frame in milliseconds: its samples (384 in Layer I, 1152 in Layer II and in
    // MPEG-1 Layer III, 576 in MPEG-2 Layer III) divided by the sampling rate.
    double MillisecondsPerFrame() const;
    int SamplesPerFrame() const;
    // Bit rate in bit/s by version, layer and bit-rate index (0 for index 0 and 15).
    int32_t Bitrate() const;
    // Sampling rate in Hz by version and sampling-rate index.
    int32_t SamplingRate() const;
    // Frames in the stream, estimated from the file size and this frame's unpadded length.
    int32_t FrameCount(const TMpegFileStream& stream) const;

    int Layer() const { return m_Layer; }                  // 1, 2 or 3
    int ProtectionBit() const { return m_ProtectionBit; }  // 1: no checksum
    int BitrateIndex() const { return m_BitrateIndex; }
    int PaddingBit() const { return m_PaddingBit; }
    int ModeExtension() const { return m_ModeExtension; }
    int Version() const { return m_Version; }  // 1 MPEG-1, 0 MPEG-2
    int Mode() const { return m_Mode; }        // 0 stereo .. 3 single channel
    int SamplingRateIndex() const { return m_SamplingRateIndex; }
    int Copyright() const { return m_Copyright; }
    int Original() const { return m_Original; }
    uint16_t Checksum() const { return m_Checksum; }
    int FrameLength() const { return m_FrameLength; }        // bytes after the 4-byte header
    int MainDataLength() const { return m_MainDataLength; }  // Layer III main data bytes
    bool Synced() const { return m_Synced; }
    // Entry n: padded frames among frames 0 to n (44.1 and 22.05 kHz streams).
    const std::vector<int32_t>& PaddingTable() const { return m_PaddingTable; }

private:
    // Finds the next header and decodes its fields; false at the end of the file or on a
    // header that cannot be decoded.
    bool Decode(TMpegFileStream& stream);
    void UpdatePaddingTable(const TMpegFileStream& stream, int paddingBit);
    // Places the stream so that the next header found is frame `target`.
    bool PositionAt(TMpegFileStream& stream, int target);

    int m_Layer = 0;
    int m_ProtectionBit = 1;
    int m_BitrateIndex = 0;
    int m_PaddingBit = 0;
    int m_ModeExtension = 0;
    int m_Version = 1;
    int m_Mode = 0;
    int m_SamplingRateIndex = 0;
    int m_Copyright = 0;
    int m_Original = 0;
    uint16_t m_Checksum = 0;
    int m_FrameLength = 0;
    int m_MainDataLength = 0;
    bool m_Synced = false;
    std::vector<int32_t> m_PaddingTable;
};
