/*
 * Keeps frames in a ring addressed by two running counters that are not wrapped at the capacity:
 * tail minus head is the fill, and a counter modulo the capacity is the place in storage. Write
 * copies first and then moves the tail, Read copies first and then moves the head. Each of those
 * stores is a release that the other end loads with acquire, so a counter covers only finished
 * copies.
 */
#include "platform/audio/FrameFifo.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace platform {

// The capacity drops to 0 before anything can fail, so after a false return Write and Read both
// move nothing.
bool FrameFifo::Allocate(uint32_t frames, uint32_t frameBytes) {
    m_Storage.reset();
    m_Capacity = 0;
    m_FrameBytes = frameBytes;
    Reset();
    if (frames == 0 || frameBytes == 0) return false;
    // Zeroed, which also touches every page: the real-time end never waits for one to be mapped.
    m_Storage.reset(new (std::nothrow) uint8_t[size_t(frames) * frameBytes]());
    if (!m_Storage) return false;
    m_Capacity = frames;
    return true;
}

void FrameFifo::Reset() {
    m_Head.store(0, std::memory_order_relaxed);
    m_Tail.store(0, std::memory_order_release);
}

uint32_t FrameFifo::Readable() const {
    return static_cast<uint32_t>(m_Tail.load(std::memory_order_acquire) - m_Head.load(std::memory_order_acquire));
}

uint32_t FrameFifo::Writable() const { return m_Capacity - Readable(); }

uint32_t FrameFifo::Write(const void* src, uint32_t frames) {
    const uint64_t tail = m_Tail.load(std::memory_order_relaxed);
    const uint64_t head = m_Head.load(std::memory_order_acquire);  // frames before it are read out
    const uint32_t count = std::min<uint64_t>(frames, m_Capacity - (tail - head));
    // Also keeps the modulo below from dividing by a capacity of 0.
    if (count == 0) return 0;
    // With capacity 8, tail 14 and count 4, the copy starts at 6: two frames fill the end and two
    // go to the start.
    const uint32_t at = static_cast<uint32_t>(tail % m_Capacity);
    const uint32_t first = std::min(count, m_Capacity - at);
    const auto* bytes = static_cast<const uint8_t*>(src);
    std::memcpy(&m_Storage[size_t(at) * m_FrameBytes], bytes, size_t(first) * m_FrameBytes);
    std::memcpy(&m_Storage[0], bytes + size_t(first) * m_FrameBytes, size_t(count - first) * m_FrameBytes);
    m_Tail.store(tail + count, std::memory_order_release);
    return count;
}

uint32_t FrameFifo::Read(void* dst, uint32_t frames) {
    const uint64_t head = m_Head.load(std::memory_order_relaxed);
    const uint64_t tail = m_Tail.load(std::memory_order_acquire);  // frames before it are written
    const uint32_t count = std::min<uint64_t>(frames, tail - head);
    if (count == 0) return 0;
    const uint32_t at = static_cast<uint32_t>(head % m_Capacity);
    const uint32_t first = std::min(count, m_Capacity - at);
    auto* bytes = static_cast<uint8_t*>(dst);
    std::memcpy(bytes, &m_Storage[size_t(at) * m_FrameBytes], size_t(first) * m_FrameBytes);
    std::memcpy(bytes + size_t(first) * m_FrameBytes, &m_Storage[0], size_t(count - first) * m_FrameBytes);
    // Hands the room back only after the copy, since the producer may overwrite it at once.
    m_Head.store(head + count, std::memory_order_release);
    return count;
}

}  // namespace platform
