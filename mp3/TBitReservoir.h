#pragma once
// The Layer III bit reservoir: a ring of 4096 bytes into which each frame's main data is put, and
// from which the scale factors and Huffman data of the granules are read bit by bit. A frame's
// main data may begin in earlier frames (main_data_begin), so the ring keeps the recent past.
// Owned by one TLayer3Decoder and used only on its playback thread. Reading past what was put
// in never leaves the ring: the indices are masked, so stale bytes come back instead.
#include <bit>
#include <cstdint>
#include <cstring>

class TBitReservoir {
public:
    static constexpr int kSize = 4096;

    TBitReservoir();

    // Appends one byte, or n bytes, at the write index.
    void PutByte(uint8_t value);
    void PutBytes(const uint8_t* values, int n);
    // The next n bits (0 to 32), most significant first, across byte boundaries.
    uint32_t GetBits(int n);
    // The next bit.
    uint32_t GetBit() {
        const uint32_t bit = (m_Buffer[m_ReadByte & (kSize - 1)] >> (m_BitsLeft - 1)) & 1u;
        ++m_TotalBits;
        if (--m_BitsLeft == 0) {
            m_BitsLeft = 8;
            m_ReadByte = (m_ReadByte + 1) & (kSize - 1);
        }
        return bit;
    }
    // Moves on by n bits (n >= 0), as GetBits would.
    void SkipBits(int n) {
        m_TotalBits += n;
        const int position = m_ReadByte * 8 + (8 - m_BitsLeft) + n;
        m_ReadByte = (position >> 3) & (kSize - 1);
        m_BitsLeft = 8 - (position & 7);
    }

    // Reads the bits from the reservoir's read position on through a 64-bit window held in
    // registers, for the Huffman decoder's runs of codes; Commit() then moves the reservoir past
    // the bits taken. The same bits as GetBits, stale bytes past the written ones included.
    // Nothing else reads the reservoir while a reader is in use.
    class Reader {
    public:
        explicit Reader(const TBitReservoir& reservoir)
            : m_Buffer(reservoir.m_Buffer), m_Next(reservoir.m_ReadByte), m_Start(reservoir.m_TotalBits) {
            Fill();
            Take(8 - reservoir.m_BitsLeft);
            m_Taken = 0;
        }
        // Tops the window up to at least 57 bits: enough for a whole pair of values, with
        // escapes and signs.
        void Fill() {
            if (m_Count > 56) return;
            const int at = m_Next & (kSize - 1);
            if (at <= kSize - 8) {
                // Eight bytes at once below the window's bits; the whole ones that fit count. The
                // part of the next byte below them is that byte's own bits, which the next fill
                // puts at the same place again.
                uint64_t bytes;
                std::memcpy(&bytes, m_Buffer + at, 8);
                if constexpr (std::endian::native == std::endian::little) bytes = __builtin_bswap64(bytes);
                m_Window |= bytes >> m_Count;
                const int whole = (64 - m_Count) >> 3;
                m_Next += whole;
                m_Count += 8 * whole;
                return;
            }
            while (m_Count <= 56) {
                m_Window |= uint64_t{m_Buffer[m_Next & (kSize - 1)]} << (56 - m_Count);
                ++m_Next;
                m_Count += 8;
            }
        }
        // The window: the next bit is its most significant one.
        uint64_t Window() const { return m_Window; }
        // Takes n bits (0 to the bits in the window) off the window.
        void Take(int n) {
            m_Window <<= n;
            m_Count -= n;
            m_Taken += n;
        }
        // The reservoir's bit count (TotalBits) that the reader stands at.
        int TotalBits() const { return m_Start + m_Taken; }
        void Commit(TBitReservoir& reservoir) const { reservoir.SkipBits(m_Taken); }

    private:
        const uint8_t* m_Buffer;
        int m_Next;  // next byte to load, masked when read
        uint64_t m_Window = 0;
        int m_Count = 0;  // bits in the window
        int m_Start;
        int m_Taken = 0;
    };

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
