/*
 * Stores bytes in a ring and reads them back as bit fields. Puts move only the write index and
 * overwrite the oldest bytes without looking at the read position, so the caller keeps count of
 * what is buffered. The read position is a byte index plus the bits left in that byte, and reads,
 * skips and rewinds change it together with the running bit total.
 */
#include "mp3/TBitReservoir.h"

#include <bit>
#include <cstring>

TBitReservoir::TBitReservoir() { std::memset(m_Buffer, 0, sizeof m_Buffer); }

void TBitReservoir::PutByte(uint8_t value) {
    m_Buffer[m_WriteIndex] = value;
    m_WriteIndex = (m_WriteIndex + 1) & (kSize - 1);
}

void TBitReservoir::PutBytes(const uint8_t* values, int n) {
    while (n > 0) {
        // Copies up to the ring's end, then goes on at its start: 10 bytes at index 4090 go in as
        // 6 and 4.
        const int run = n < kSize - m_WriteIndex ? n : kSize - m_WriteIndex;
        std::memcpy(m_Buffer + m_WriteIndex, values, static_cast<size_t>(run));
        m_WriteIndex = (m_WriteIndex + run) & (kSize - 1);
        values += run;
        n -= run;
    }
}

uint32_t TBitReservoir::GetBits(int n) {
    if (n >= 1 && n <= 32) {
        // The next eight bytes (five across the ring's end) hold the n wanted after the ones
        // used of the first.
        uint64_t window = 0;
        // An eight-byte load from index 4088 just reaches the last byte. Past that, five bytes do:
        // 7 used bits and 32 wanted ones make 39 of their 40.
        if (m_ReadByte <= kSize - 8) {
            std::memcpy(&window, m_Buffer + m_ReadByte, 8);
            if constexpr (std::endian::native == std::endian::little) window = __builtin_bswap64(window);
        } else {
            for (int i = 0; i < 5; ++i) window |= uint64_t{m_Buffer[(m_ReadByte + i) & (kSize - 1)]} << (56 - 8 * i);
        }
        // The left shift drops the used bits, the right one leaves n. With 5 bits left and n = 6
        // the shifts are 3 and 58. A shift by 64 is undefined, so n = 0 may not come here.
        const uint32_t value = static_cast<uint32_t>((window << (8 - m_BitsLeft)) >> (64 - n));
        SkipBits(n);
        return value;
    }
    uint32_t value = 0;
    m_TotalBits += n;
    while (n > 0) {
        const uint32_t byte = m_Buffer[m_ReadByte & (kSize - 1)];
        const int take = n < m_BitsLeft ? n : m_BitsLeft;
        const uint32_t bits = (byte >> (m_BitsLeft - take)) & ((1u << take) - 1u);
        value = (value << take) | bits;
        m_BitsLeft -= take;
        n -= take;
        if (m_BitsLeft == 0) {
            m_BitsLeft = 8;
            m_ReadByte = (m_ReadByte + 1) & (kSize - 1);
        }
    }
    return value;
}

void TBitReservoir::RewindBits(int n) {
    m_TotalBits -= n;
    // Position in bits within the ring, moved back and wrapped.
    int position = m_ReadByte * 8 + (8 - m_BitsLeft) - n;
    // The ring's 32768 bits are a power of two, so the mask also wraps a negative position: 10
    // bits back from the start gives 32758, which is byte 4094 with 2 bits left.
    position &= kSize * 8 - 1;
    m_ReadByte = position >> 3;
    m_BitsLeft = 8 - (position & 7);
}

void TBitReservoir::RewindBytes(int n) {
    m_TotalBits -= n * 8;
    m_ReadByte = (m_ReadByte - n) & (kSize - 1);
}

void TBitReservoir::AlignToByte() {
    if (m_BitsLeft != 8) {
        m_TotalBits += m_BitsLeft;
        m_BitsLeft = 8;
        m_ReadByte = (m_ReadByte + 1) & (kSize - 1);
    }
}

void TBitReservoir::SkipBytes(int n) {
    m_TotalBits += n * 8;
    m_ReadByte = (m_ReadByte + n) & (kSize - 1);
}
