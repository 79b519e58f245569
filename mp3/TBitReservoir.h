#pragma once
// The Layer III bit reservoir: a ring of 4096 bytes into which each frame's main data is put, and
// from which the scale factors and Huffman data of the granules are read bit by bit. A frame's
// main data may begin in earlier frames (main_data_begin), so the ring keeps the recent past.
// Owned by one TLayer3Decoder and used only on its playback thread. Reading past what was put
// in never leaves the ring: the indices are masked, so stale bytes come back instead.
#include <cstdint>
#include <cstring>

class TBitReservoir {
public:
    static constexpr int kSize = 4096;

    TBitReservoir();

    // Appends one byte at the write index.
    void PutByte(uint8_t value);
    // The next n bits (0 to 32), most significant first, across byte boundaries.
    uint32_t GetBits(int n);
    // The next bit; inline, as the Huffman decoder reads every code a bit at a time.
    uint32_t GetBit() {
        const uint32_t bit = (m_Buffer[m_ReadByte & (kSize - 1)] >> (m_BitsLeft - 1)) & 1u;
        ++m_TotalBits;
        if (--m_BitsLeft == 0) {
            m_BitsLeft = 8;
            m_ReadByte = (m_ReadByte + 1) & (kSize - 1);
        }
        return bit;
    }
    // The next 32 bits, most significant first, without moving: what GetBits(32) would give.
    uint32_t PeekBits32() const {
        uint64_t window;
        if (m_ReadByte <= kSize - 8) {
            std::memcpy(&window, m_Buffer + m_ReadByte, 8);
            window = __builtin_bswap64(window);
        } else {
            window = 0;
            for (int i = 0; i < 5; ++i) window |= uint64_t{m_Buffer[(m_ReadByte + i) & (kSize - 1)]} << (56 - 8 * i);
        }
        return static_cast<uint32_t>((window << (8 - m_BitsLeft)) >> 32);
    }
    // Moves on by n bits (0 to 32), as GetBits(n) would.
    void SkipBits(int n) {
        m_TotalBits += n;
        const int position = m_ReadByte * 8 + (8 - m_BitsLeft) + n;
        m_ReadByte = (position >> 3) & (kSize - 1);
        m_BitsLeft = 8 - (position & 7);
    }
    // Steps the read position back by n bits or n bytes; the total count goes back with it.
    void RewindBits(int n);
    void RewindBytes(int n);
    // Bits read since creation, less what was rewound.
    int TotalBits() const { return m_TotalBits; }
    // Skips to the next byte boundary when inside a byte.
    void AlignToByte();
    // Skips n whole bytes (n >= 0) from a byte boundary.
    void SkipBytes(int n);

private:
    uint8_t m_Buffer[kSize];
    int m_WriteIndex = 0;  // masked with 0xFFF
    int m_ReadByte = 0;    // masked when an entry is read
    int m_BitsLeft = 8;    // bits left in the current byte, 1 to 8
    int m_TotalBits = 0;
};
