#pragma once
// Capture from a PcmStream into buffers its owner lends it, the way a sound-card input is
// driven: the owner adds buffers (by index), starts the device, and a capture thread of its own
// fills the buffers in the order they were added and hands each full one to the GUI thread
// (BufferHandOver, the value posted is the buffer's index). The owner adds it again once it has
// used it. With no buffer to fill the thread sleeps on an eventfd until one is added.
//
// A device that returns its frames at once instead of as they arrive (a file device, ALSA's
// "null") is paced by the clock: the thread never runs more than one device buffer ahead of the
// frames the device's rate gives since the capture started, and waits a period at a time, so
// no such device makes it spin.
//
// The capture thread runs as real-time code (RealTimeMark): it takes no lock, allocates nothing
// and makes no system call but the device's reads and waits, the pacing waits and the wake-ups. It never reads
// more than the device buffer in one read. Frames the device loses meanwhile (an overrun, which
// it recovers from) are counted; a device that cannot go on ends the thread, which then hands
// over kFailureNotice instead of a buffer index (HasFailed).
//
// Threads: construction, AddBuffer, Start and destruction on the owner's (GUI) thread; the
// counters may be read on any thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "platform/audio/PcmStream.h"
#include "platform/core/BufferHandOver.h"
#include "platform/core/IndexQueue.h"

namespace platform {

class PcmCapture {
public:
    static constexpr uint32_t kMaxBuffers = 64;
    // Handed over in place of a buffer index when the device failed and the capture ended.
    static constexpr uint32_t kFailureNotice = 0xFFFFFFFFu;

    // Captures from `stream` (opened for capture) in frames of `frameBytes` bytes, handing full
    // buffers over through `handOver` (not owned; it outlives this object).
    PcmCapture(std::unique_ptr<PcmStream> stream, uint32_t frameBytes, BufferHandOver* handOver);
    // Ends the thread and closes the device. Buffers not handed over yet are the owner's again;
    // hand-overs posted and not yet delivered stay in `handOver` (the owner drops them).
    ~PcmCapture();
    PcmCapture(const PcmCapture&) = delete;
    PcmCapture& operator=(const PcmCapture&) = delete;

    // Lends buffer `index` (below kMaxBuffers) of `frames` frames at `data` for the device to
    // fill. False when `index` or the buffer is invalid or the index is lent already. After a
    // failure the buffer is taken but never filled.
    bool AddBuffer(uint32_t index, uint8_t* data, uint32_t frames);
    // Before Start only: takes every lent buffer back, so that the owner may free them.
    void TakeBuffersBack();
    // Starts the device and the capture thread; false when the device will not start or the
    // capture runs already.
    bool Start();

    // The frames in buffer `index`, read once its hand-over has been delivered.
    uint32_t FramesRecorded(uint32_t index) const { return index < kMaxBuffers ? m_Slots[index].recorded : 0; }
    // Frames the device lost since the capture started.
    uint64_t DroppedFrames() const { return m_Dropped.load(std::memory_order_relaxed); }
    // The device failed and the capture thread ended.
    bool HasFailed() const { return m_Failed.load(std::memory_order_acquire); }
    uint32_t DeviceBufferFrames() const { return m_DeviceBuffer; }

private:
    struct Slot {
        uint8_t* data = nullptr;
        uint32_t frames = 0;
        uint32_t recorded = 0;
        std::atomic<bool> lent{false};  // added and not handed back yet
    };

    void CaptureLoop();
    // Sleeps until the device can be read (or, without a buffer to fill, until one is added),
    // then clears the wake-up.
    void Sleep(bool onDevice);
    // After `frames` more were read: waits while the capture is ahead of the device's clock.
    void Pace(uint64_t frames);
    void Wake();

    std::unique_ptr<PcmStream> m_Stream;
    uint32_t m_FrameBytes;
    uint32_t m_DeviceBuffer;
    BufferHandOver* m_HandOver;
    Slot m_Slots[kMaxBuffers];
    IndexQueue m_Lent;  // buffers to fill, in order: owner to capture thread
    int m_WakeFd;
    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_Failed{false};
    std::atomic<uint64_t> m_Dropped{0};
    uint32_t m_Rate = 0;              // frames a second of the device's clock; 0: not paced
    int64_t m_StartNs = -1;           // the steady clock when the first frames came
    uint64_t m_FramesSinceStart = 0;  // frames read (and lost) since then
    std::thread m_Thread;
};

}  // namespace platform
