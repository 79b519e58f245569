#pragma once
// A bounded lock-free FIFO of whole frames (a fixed number of bytes each) between one producer
// thread and one consumer thread, such as a driver thread and the GUI thread. Write and Read
// never block, allocate or call the system, so a real-time thread may use either end; each
// moves as many frames as there are (room for) and says how many.
//
// Allocate and Reset are for the owner while neither end runs.
#include <atomic>
#include <cstdint>
#include <memory>

namespace platform {

class FrameFifo {
public:
    FrameFifo() = default;
    FrameFifo(const FrameFifo&) = delete;
    FrameFifo& operator=(const FrameFifo&) = delete;

    // Room for `frames` frames of `frameBytes` bytes, empty. False, with no room at all, when
    // the storage cannot be allocated.
    bool Allocate(uint32_t frames, uint32_t frameBytes);
    // Empties it.
    void Reset();

    uint32_t Capacity() const { return m_Capacity; }
    uint32_t FrameBytes() const { return m_FrameBytes; }
    // Either end: frames waiting, and room left. Exact for the calling end.
    uint32_t Readable() const;
    uint32_t Writable() const;

    // Producer: appends up to `frames` frames from `src`; returns how many.
    uint32_t Write(const void* src, uint32_t frames);
    // Consumer: takes up to `frames` frames into `dst`; returns how many.
    uint32_t Read(void* dst, uint32_t frames);

private:
    std::unique_ptr<uint8_t[]> m_Storage;
    uint32_t m_Capacity = 0;
    uint32_t m_FrameBytes = 0;
    alignas(64) std::atomic<uint64_t> m_Head{0};  // frames read; moved by the consumer
    alignas(64) std::atomic<uint64_t> m_Tail{0};  // frames written; moved by the producer
};

}  // namespace platform
