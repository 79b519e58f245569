#include "audio/InputRingBuffer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/core/Clock.h"

namespace {

// Samples are stored with release order and loaded with acquire order: a reader that loads a
// sample the writer has just overwritten is then sure to see the writer's announcement of that
// overwrite when it checks afterwards (no fence needed, which the thread sanitizer cannot see).
template <typename T>
void StoreAtomic(uint8_t* dst, const uint8_t* src) {
    T value;
    std::memcpy(&value, src, sizeof value);
    std::atomic_ref<T>(*reinterpret_cast<T*>(dst)).store(value, std::memory_order_release);
}

template <typename T>
T LoadAtomic(const uint8_t* p) {
    return std::atomic_ref<T>(*reinterpret_cast<T*>(const_cast<uint8_t*>(p))).load(std::memory_order_acquire);
}

// Stores `bytes` bytes of whole samples of `width` bytes each.
void StoreSamples(uint8_t* dst, const uint8_t* src, size_t bytes, unsigned width) {
    switch (width) {
    case 2:
        for (size_t i = 0; i < bytes; i += 2) StoreAtomic<uint16_t>(dst + i, src + i);
        break;
    case 4:
        for (size_t i = 0; i < bytes; i += 4) StoreAtomic<uint32_t>(dst + i, src + i);
        break;
    default:  // 1 and 3 bytes: byte by byte
        for (size_t i = 0; i < bytes; ++i) StoreAtomic<uint8_t>(dst + i, src + i);
        break;
    }
}

// The stored number of one sample, as DecodeSample gives it, read atomically.
template <unsigned Width, bool IsFloat>
float DecodeAtomic(const uint8_t* p, const TWaveFormat& format) {
    if constexpr (Width == 1) {
        return LoadAtomic<uint8_t>(p);
    } else if constexpr (Width == 2) {
        return static_cast<int16_t>(LoadAtomic<uint16_t>(p));
    } else if constexpr (Width == 3) {
        const uint32_t word = uint32_t(LoadAtomic<uint8_t>(p)) | (uint32_t(LoadAtomic<uint8_t>(p + 1)) << 8) |
                              (uint32_t(LoadAtomic<uint8_t>(p + 2)) << 16);
        return static_cast<float>(format.SignExtend24(static_cast<int32_t>(word)));
    } else if constexpr (IsFloat) {
        return std::bit_cast<float>(LoadAtomic<uint32_t>(p));
    } else {
        return static_cast<float>(static_cast<int32_t>(LoadAtomic<uint32_t>(p)));
    }
}

// Copies `count` frames from frame `from` on, stepping by `step` through the ring of `size`
// frames and through the outputs from out[at]. Channel 1 of mono data reads channel 0.
template <unsigned Width, bool IsFloat>
void CopyRun(const uint8_t* bytes, const TWaveFormat& format, uint32_t size, uint32_t from, int64_t count, float* left,
             float* right, int64_t at, int step) {
    const size_t frameBytes = size_t(format.NumChannels) * Width;
    const size_t rightOffset = format.NumChannels == 2 ? Width : 0;
    uint32_t i = from;
    for (int64_t k = 0; k < count; ++k, at += step) {
        const uint8_t* frame = bytes + size_t(i) * frameBytes;
        if (left) left[at] = DecodeAtomic<Width, IsFloat>(frame, format);
        if (right) right[at] = DecodeAtomic<Width, IsFloat>(frame + rightOffset, format);
        if (step > 0)
            i = i + 1 == size ? 0 : i + 1;
        else
            i = i == 0 ? size - 1 : i - 1;
    }
}

}  // namespace

bool InputRingBuffer::Allocate(uint32_t frames, const TWaveFormat& format, uint32_t framesPerBuffer) {
    Free();
    m_Format = format;
    m_Size = frames;
    m_FramesPerBuffer = framesPerBuffer;
    auto data = std::make_unique<TWaveData>(frames, format);
    if (!data->m_bError && data->m_pData) {
        data->Silence();
        m_Bytes = data->m_pData;
        m_Data = std::move(data);
    }
    return true;
}

void InputRingBuffer::Free() {
    m_Data.reset();
    m_Bytes = nullptr;
    m_Size = 0;
    m_FramesPerBuffer = 0;
    m_Reserved.store(0, std::memory_order_relaxed);
    m_Written.store(0, std::memory_order_release);
}

void InputRingBuffer::Append(const void* frames, uint32_t count) {
    if (count == 0) return;
    const uint64_t written = m_Written.load(std::memory_order_relaxed);  // only this thread moves it
    if (m_Bytes && m_Size > 0 && frames) {
        const size_t frameBytes = size_t(m_Format.NumChannels) * m_Format.BytesPerSample;
        // Of a chunk longer than the ring only its last ring-size frames would remain.
        const uint32_t skip = count > m_Size ? count - m_Size : 0;
        const uint8_t* src = static_cast<const uint8_t*>(frames) + size_t(skip) * frameBytes;
        uint32_t left = count - skip;
        uint32_t at = static_cast<uint32_t>((written + skip) % m_Size);
        m_Reserved.store(written + count, std::memory_order_relaxed);
        while (left > 0) {
            const uint32_t run = std::min(left, m_Size - at);
            StoreSamples(m_Bytes + size_t(at) * frameBytes, src, size_t(run) * frameBytes, m_Format.BytesPerSample);
            src += size_t(run) * frameBytes;
            left -= run;
            at = 0;
        }
    }
    m_Written.store(written + count, std::memory_order_release);
    const uint32_t now = platform::TickCountMs();
    LastCaptureTime.store(now != 0 ? now : 1, std::memory_order_release);  // 0 means "none yet"
}

InputRingBuffer::State InputRingBuffer::Snapshot() const {
    State s;
    s.written = m_Written.load(std::memory_order_acquire);
    s.filled = static_cast<uint32_t>(std::min<uint64_t>(s.written, m_Size));
    s.write = m_Size > 0 ? static_cast<uint32_t>(s.written % m_Size) : 0;
    s.wrapped = m_Size > 0 && s.filled >= m_Size;
    return s;
}

uint64_t InputRingBuffer::AbsoluteFrame(const State& s, uint32_t i, uint32_t size) {
    // Below the write index: this lap; at or above it (only once wrapped): the lap before.
    return i < s.write ? s.written - s.write + i : s.written - s.write - size + i;
}

void InputRingBuffer::CopyFrames(uint32_t from, int64_t count, float* left, float* right, int64_t at, int step) const {
    const auto run = [&](auto copy) { copy(m_Bytes, m_Format, m_Size, from, count, left, right, at, step); };
    switch (m_Format.BytesPerSample) {
    case 1: run(CopyRun<1, false>); break;
    case 2: run(CopyRun<2, false>); break;
    case 3: run(CopyRun<3, false>); break;
    default:
        if (m_Format.IsFloat)
            run(CopyRun<4, true>);
        else
            run(CopyRun<4, false>);
        break;
    }
}

bool InputRingBuffer::Intact(uint64_t first) const {
    const uint64_t reserved = m_Reserved.load(std::memory_order_acquire);
    return reserved <= m_Size || first >= reserved - m_Size;
}

int32_t InputRingBuffer::GetAvailable(int32_t r, int32_t count) const {
    if (!m_Bytes || r < 0 || count <= 0) return 0;
    const State s = Snapshot();
    if (!s.wrapped) {
        if (int64_t(s.filled) < int64_t(r) + count) return static_cast<int32_t>(int64_t(s.filled) - r);
        return count;
    }
    // Frames from r up to, not including, the one just before the write index: a read of them
    // all stops short of the write index. r at the write index leaves size - 1.
    const int64_t size = m_Size;
    const int64_t steps = ((int64_t(s.write) - r - 1) % size + size) % size;
    return static_cast<int32_t>(std::min<int64_t>(steps, count));
}

bool InputRingBuffer::GetLatestSamples(int32_t n, float* left, float* right, uint64_t* firstFrame) const {
    // The time first, then the count: the count is then at least the one the time belongs to.
    const uint32_t last = LastCaptureTime.load(std::memory_order_acquire);
    if (last == 0 || !m_Bytes) return false;
    const State s = Snapshot();
    if (int64_t(s.filled) < n) return false;

    const uint32_t elapsed = platform::TickCountMs() - last;
    const float product = static_cast<float>(elapsed) * static_cast<float>(m_Format.SamplingRate);
    const int64_t lag = static_cast<int64_t>(static_cast<double>(product) / 1000.0);
    int64_t d = int64_t(m_FramesPerBuffer) - lag;
    if (d < 0) return false;  // more than one buffer's duration since the last buffer
    // The newest frame lies just before the write index, never at it (the oldest frame).
    d = std::max<int64_t>(d, 1);
    int64_t end = int64_t(s.write) - d;
    if (end < 0) end += s.wrapped ? int64_t(m_Size) : 0;  // wraps to the ring's end once filled
    end = std::min<int64_t>(end, int64_t(s.filled) - 1);
    if (!s.wrapped && end - n < 0) return false;
    if (n <= 0) return true;

    const uint32_t newest = static_cast<uint32_t>(end);
    CopyFrames(newest, n, left, right, n - 1, -1);
    const uint64_t newestFrame = AbsoluteFrame(s, newest, m_Size);
    if (newestFrame + 1 < uint64_t(n)) return false;  // would reach back before the first frame
    const uint64_t first = newestFrame + 1 - uint64_t(n);
    if (!Intact(first) || newestFrame >= s.written) return false;
    if (firstFrame) *firstFrame = first;
    return true;
}

bool InputRingBuffer::ReadFrom(int32_t start, int32_t count, float* left, float* right, int32_t* next,
                               uint64_t* firstFrame) const {
    const int64_t s0 = std::max<int32_t>(start, 0);
    int64_t e = s0 + count;
    if (!m_Bytes) return false;
    const State s = Snapshot();
    const int64_t w = s.write;
    if (s.wrapped) {
        if (e > int64_t(s.filled)) e -= m_Size;
        if (e == s0) return false;
        // The end frame counts as part of the range.
        if (s0 < e) {
            if (s0 <= w && w <= e) return false;
        } else if (w >= s0 || w <= e) {
            return false;
        }
    } else if (int64_t(s.filled) < s0 || int64_t(s.filled) < e) {
        return false;
    }
    if (count <= 0) {
        if (next) *next = static_cast<int32_t>(s0);
        return true;
    }
    if (s0 >= m_Size) return false;  // not an index of the ring

    const uint32_t from = static_cast<uint32_t>(s0);
    CopyFrames(from, count, left, right, 0, +1);
    const uint64_t first = AbsoluteFrame(s, from, m_Size);
    if (!Intact(first) || first + uint64_t(count) > s.written) return false;
    if (next) *next = static_cast<int32_t>((s0 + count) % m_Size);
    if (firstFrame) *firstFrame = first;
    return true;
}

bool InputRingBuffer::Read(int32_t start, int32_t count, float* left, float* right, uint64_t* firstFrame) const {
    const int64_t s0 = std::max<int32_t>(start, 0);
    if (!m_Bytes) return false;
    const State s = Snapshot();
    if (!s.wrapped && s0 + count > int64_t(s.filled)) return false;
    if (count <= 0) return true;
    if (s0 >= m_Size) return false;  // not an index of the ring

    // Steps from s0 until the index reaches the write index: a full lap from the write index.
    const uint32_t from = static_cast<uint32_t>(s0);
    int64_t steps = (int64_t(s.write) - s0 + m_Size) % m_Size;
    if (steps == 0) steps = m_Size;
    CopyFrames(from, std::min<int64_t>(count, steps), left, right, 0, +1);
    if (steps <= count) return false;
    const uint64_t first = AbsoluteFrame(s, from, m_Size);
    if (!Intact(first)) return false;
    if (firstFrame) *firstFrame = first;
    return true;
}

bool InputRingBuffer::ReadFrames(uint64_t first, int32_t count, float* left, float* right) const {
    if (!m_Bytes || count < 0 || uint64_t(count) > m_Size) return false;
    const uint64_t written = m_Written.load(std::memory_order_acquire);
    if (first + uint64_t(count) > written) return false;  // not all written yet
    if (count == 0) return true;
    CopyFrames(static_cast<uint32_t>(first % m_Size), count, left, right, 0, +1);
    return Intact(first);
}
