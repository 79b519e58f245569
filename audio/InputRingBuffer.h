#pragma once
// The capture ring of a sound input: a TWaveData of ring-size frames in the input format, the
// ring size, a filled count that saturates at the ring size, a write index that wraps to 0,
// and the frames per capture buffer (the ring's granularity). About ten seconds of input, in
// whole capture buffers, never less than 20 analysis blocks; the ports size it. Users read it
// through TSoundInput.
//
// One writer (the wave-audio port on the GUI thread, the callback driver on its own thread)
// and one reader (the GUI thread) share it without a lock. The writer stores the frames, then
// publishes the 64-bit count of frames written; the write index (count mod size) and the
// filled count derive from that count. Samples are stored and loaded atomically, so a writer
// lapping a slow reader is no data race: before it overwrites frames the writer announces how
// far it will write, and a read fails when a frame it copied was overwritten meanwhile. Each
// successful read can also tell the absolute number of its first frame (frames written before
// it since the ring was sized).
//
// Sizing (Allocate) and clearing happen on the GUI thread while no writer runs. A ring whose
// storage could not be allocated keeps its size and counters: appends still count their frames
// and every read fails.
#include <atomic>
#include <cstdint>
#include <memory>

#include "wavedata/TWaveData.h"
#include "wavedata/TWaveFormat.h"

// The tick (ms) at which the last captured buffer reached a capture ring, in any port of the
// process; 0 until one has. Stored by the writer after the buffer's frames are published.
inline std::atomic<uint32_t> LastCaptureTime{0};

class InputRingBuffer {
public:
    InputRingBuffer() = default;
    InputRingBuffer(const InputRingBuffer&) = delete;
    InputRingBuffer& operator=(const InputRingBuffer&) = delete;

    // GUI thread, no writer running. Replaces the ring with `frames` frames of silence in
    // `format`, with counters at 0. When the storage cannot be allocated the ring has none but
    // keeps the size. Always true.
    bool Allocate(uint32_t frames, const TWaveFormat& format, uint32_t framesPerBuffer);
    // GUI thread, no writer running: no storage, size and counters 0.
    void Free();

    // Writer: appends `count` whole frames in the ring's format (interleaved, little-endian),
    // then stores LastCaptureTime. No lock, allocation or system call.
    void Append(const void* frames, uint32_t count);

    bool HasStorage() const { return m_Data != nullptr; }
    const TWaveData* GetData() const { return m_Data.get(); }
    TWaveFormat GetFormat() const { return m_Format; }
    uint32_t GetRingSize() const { return m_Size; }
    uint32_t GetFramesPerBuffer() const { return m_FramesPerBuffer; }
    uint64_t GetFramesWritten() const { return m_Written.load(std::memory_order_acquire); }
    uint32_t GetFilledCount() const { return Snapshot().filled; }
    uint32_t GetWriteIndex() const { return Snapshot().write; }

    // Reader operations. Output arrays hold at least count (n) floats; a null array skips its
    // channel; channel 1 of a mono ring reads channel 0. Values are the stored samples, not
    // normalised. `firstFrame` (optional) receives the absolute number of the first frame read.

    // How many frames can be read from ring index r before the write index, at most count.
    // Before the ring wraps it is filled - r when that is less than count, which is negative for
    // an r beyond the filled part. 0 without storage, for a negative r or a count below 1.
    int32_t GetAvailable(int32_t r, int32_t count) const;
    // The newest n frames as of the time since the last buffer arrived: one buffer behind the
    // write index just after a buffer, up to the newest frame as that buffer's duration passes.
    // False before any buffer, without storage, with fewer than n frames, when more than one
    // buffer's duration has passed, or when the frames were overwritten while being read.
    bool GetLatestSamples(int32_t n, float* left, float* right, uint64_t* firstFrame = nullptr) const;
    // count frames from max(start, 0), wrapping at the ring size, when at least one frame
    // separates the range, its end frame included, from the write index; `next` (optional)
    // receives the index after the last frame.
    bool ReadFrom(int32_t start, int32_t count, float* left, float* right, int32_t* next,
                  uint64_t* firstFrame = nullptr) const;
    // count frames from max(start, 0), wrapping at the ring size; false as soon as the index
    // reaches the write index, also after the last frame (the frames copied so far stay).
    bool Read(int32_t start, int32_t count, float* left, float* right, uint64_t* firstFrame = nullptr) const;
    // count frames from absolute frame number `first` on, once all of them are written and
    // while none is overwritten (the newest frame included). False, with the outputs
    // undefined, when some are not written yet or are gone.
    bool ReadFrames(uint64_t first, int32_t count, float* left, float* right) const;

private:
    // The counters as one load of the count gives them.
    struct State {
        uint64_t written = 0;
        uint32_t filled = 0;
        uint32_t write = 0;
        bool wrapped = false;
    };
    State Snapshot() const;
    // The absolute number of the frame at ring index i (below the filled count).
    static uint64_t AbsoluteFrame(const State& s, uint32_t i, uint32_t size);
    // Copies `count` frames from ring index `from` onwards (wrapping at the ring size) into
    // out[at...]; `step` +1 fills forwards, -1 backwards from out[at].
    void CopyFrames(uint32_t from, int64_t count, float* left, float* right, int64_t at, int step) const;
    // True when no frame from absolute number `first` on was overwritten while it was read.
    bool Intact(uint64_t first) const;

    std::unique_ptr<TWaveData> m_Data;
    uint8_t* m_Bytes = nullptr;  // m_Data's frames
    TWaveFormat m_Format;
    uint32_t m_Size = 0;
    uint32_t m_FramesPerBuffer = 0;
    // Frames whose writing has begun (announced before the frames are stored) and frames
    // published; the writer advances both, the reader only loads them.
    alignas(64) std::atomic<uint64_t> m_Reserved{0};
    alignas(64) std::atomic<uint64_t> m_Written{0};
};
