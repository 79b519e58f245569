#pragma once
// A bounded lock-free queue of 32-bit values (buffer indexes, notices) between one producer
// thread and one consumer thread. Push and Pop never block, allocate or call the system, so a
// real-time thread may use either end. The storage is allocated once, by the constructor.
#include <atomic>
#include <cstdint>
#include <memory>

namespace platform {

class IndexQueue {
public:
    // Room for at least `capacity` values (rounded up to a power of two, at least 2).
    explicit IndexQueue(uint32_t capacity) {
        uint32_t size = 2;
        while (size < capacity) size <<= 1;
        m_Mask = size - 1;
        m_Slots = std::make_unique<std::atomic<uint32_t>[]>(size);
    }
    IndexQueue(const IndexQueue&) = delete;
    IndexQueue& operator=(const IndexQueue&) = delete;

    uint32_t Capacity() const { return m_Mask + 1; }

    // Producer: false, with nothing queued, when the queue is full.
    bool Push(uint32_t value) {
        const uint64_t tail = m_Tail.load(std::memory_order_relaxed);
        if (tail - m_Head.load(std::memory_order_acquire) > m_Mask) return false;
        m_Slots[tail & m_Mask].store(value, std::memory_order_relaxed);
        m_Tail.store(tail + 1, std::memory_order_release);
        return true;
    }
    // Consumer: false when the queue is empty.
    bool Pop(uint32_t* value) {
        const uint64_t head = m_Head.load(std::memory_order_relaxed);
        if (head == m_Tail.load(std::memory_order_acquire)) return false;
        *value = m_Slots[head & m_Mask].load(std::memory_order_relaxed);
        m_Head.store(head + 1, std::memory_order_release);
        return true;
    }
    // Consumer: drops everything queued so far.
    void Clear() { m_Head.store(m_Tail.load(std::memory_order_acquire), std::memory_order_release); }

private:
    uint32_t m_Mask = 1;
    std::unique_ptr<std::atomic<uint32_t>[]> m_Slots;
    alignas(64) std::atomic<uint64_t> m_Head{0};  // next value to pop; written by the consumer
    alignas(64) std::atomic<uint64_t> m_Tail{0};  // next slot to fill; written by the producer
};

}  // namespace platform
