/*
 * Keeps a recording as one block of interleaved frames and reads, writes, measures and filters it.
 * Three numbers govern access: the frame capacity bounds reads and writes, the length says how far
 * the recording reaches, and the position is the place that seeking and sample-by-sample writing
 * move. Single-sample access maps its channel with SampleChannel, then decodes or encodes in the
 * stored form; block copies move the stored bytes unchanged. Normalised results use a factor per
 * channel, which ResetNormalisation or SetChannelScales sets beforehand. Decimate needs the taps
 * of an earlier DesignDecimationFilter, and the energy sums grow as AccumulateEnergy or
 * AddBlockEnergy is called.
 */
#include "wavedata/TWaveData.h"

#include <emmintrin.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

#include "platform/core/UserHooks.h"
#include "platform/core/ZeroedMemory.h"
#include "wavedata/SampleForm.h"
#include "wavedata/SharedUtilities.h"

namespace {

// One channel of `count` stereo frames of `bytes`-byte samples, packed one sample after another:
// the 1-, 2- and 4-byte forms sixteen, eight or four samples at a time (SSE2, which every x86-64
// processor has), the 3-byte form a sample at a time with a copy of fixed size.
void CopyStereoChannel(uint8_t* out, const uint8_t* frames, uint32_t count, unsigned bytes, int channel) {
    // Counts the frames already copied and is shared by the vector loops and the tail loop at the
    // end. With 21 frames of 1-byte samples, the vector loop takes 16 and the tail the other 5.
    size_t f = 0;
    switch (bytes) {
    case 1:
        for (; f + 16 <= count; f += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frames + 2 * f));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frames + 2 * f + 16));
            // In each 16-bit lane the left sample is the low byte and the right one the high byte.
            // Masking or shifting leaves values of 0 to 255, so the saturating pack below cannot
            // change them.
            const __m128i low = _mm_set1_epi16(0x00FF);
            const __m128i x = channel == 0 ? _mm_and_si128(a, low) : _mm_srli_epi16(a, 8);
            const __m128i y = channel == 0 ? _mm_and_si128(b, low) : _mm_srli_epi16(b, 8);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + f), _mm_packus_epi16(x, y));
        }
        break;
    case 2:
        for (; f + 8 <= count; f += 8) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frames + 4 * f));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frames + 4 * f + 16));
            // Each 32-bit frame sign-extended from its left or right sample packs back exactly.
            const __m128i x = channel == 0 ? _mm_srai_epi32(_mm_slli_epi32(a, 16), 16) : _mm_srai_epi32(a, 16);
            const __m128i y = channel == 0 ? _mm_srai_epi32(_mm_slli_epi32(b, 16), 16) : _mm_srai_epi32(b, 16);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * f), _mm_packs_epi32(x, y));
        }
        break;
    case 3:
        // Frame 2 of the right channel is read from byte (2·2 + 1)·3 = 15 and written to byte 6.
        // The loop runs to count, so the tail loop has nothing left to do for this width.
        for (; f < count; ++f) std::memcpy(out + 3 * f, frames + (2 * f + unsigned(channel)) * 3, 3);
        break;
    case 4:
        for (; f + 4 <= count; f += 4) {
            // The float load and shuffle only move 32-bit patterns without arithmetic, so 4-byte
            // integers pass through as exactly as floats do. The shuffles pick elements 0 and 2 of
            // both registers for the left channel, and 1 and 3 for the right.
            const __m128 a = _mm_loadu_ps(reinterpret_cast<const float*>(frames + 8 * f));
            const __m128 b = _mm_loadu_ps(reinterpret_cast<const float*>(frames + 8 * f + 16));
            const __m128 picked = channel == 0 ? _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))
                                               : _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
            _mm_storeu_ps(reinterpret_cast<float*>(out + 4 * f), picked);
        }
        break;
    default: break;
    }
    for (; f < count; ++f) std::memcpy(out + f * bytes, frames + (2 * f + unsigned(channel)) * bytes, bytes);
}

// Both channels of `count` stereo frames in one pass over them where the width has a vector
// form; every sample lands as CopyStereoChannel puts it.
void CopyStereoChannels(uint8_t* left, uint8_t* right, const uint8_t* frames, uint32_t count, unsigned bytes) {
    size_t f = 0;
    if (bytes == 2) {
        for (; f + 8 <= count; f += 8) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frames + 4 * f));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frames + 4 * f + 16));
            const __m128i l =
                _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a, 16), 16), _mm_srai_epi32(_mm_slli_epi32(b, 16), 16));
            const __m128i r = _mm_packs_epi32(_mm_srai_epi32(a, 16), _mm_srai_epi32(b, 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(left + 2 * f), l);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(right + 2 * f), r);
        }
    } else if (bytes == 4) {
        for (; f + 4 <= count; f += 4) {
            const __m128 a = _mm_loadu_ps(reinterpret_cast<const float*>(frames + 8 * f));
            const __m128 b = _mm_loadu_ps(reinterpret_cast<const float*>(frames + 8 * f + 16));
            _mm_storeu_ps(reinterpret_cast<float*>(left + 4 * f), _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
            _mm_storeu_ps(reinterpret_cast<float*>(right + 4 * f), _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
        }
    }
    // Hands over what the vector loops left, which is the whole run for the widths without one
    // here. For 13 frames of 2-byte samples, f is 8, so rest starts at byte 32, each output at
    // byte 16, and 5 frames remain.
    const uint8_t* rest = frames + 2 * f * bytes;
    CopyStereoChannel(left + f * bytes, rest, uint32_t(count - f), bytes, 0);
    CopyStereoChannel(right + f * bytes, rest, uint32_t(count - f), bytes, 1);
}

}  // namespace

TWaveData::TWaveData() { ResetNormalisation(); }

TWaveData::TWaveData(uint32_t frames, const TWaveFormat& format) : TWaveData(frames, format, true) {}

// Asking for 0 frames gives an object without a buffer and without an error; a failed allocation
// sets m_bError and leaves both capacities as they were. The normalisation factors are set before
// either exit, so they hold in these cases too.
TWaveData::TWaveData(uint32_t frames, const TWaveFormat& format, bool showWaitCursor) : m_Format(format) {
    ResetNormalisation();
    if (frames == 0) return;
    // Being optional, the wait object is made only on request, yet it lives until the constructor
    // returns and so spans the allocation.
    std::optional<platform::WaitCursor> wait;
    if (showWaitCursor) wait.emplace();
    uint32_t bytes = 0;
    m_pData = AllocateFrames(frames, &bytes, &m_MappedBytes);
    if (!m_pData) {
        m_bError = 1;
        return;
    }
    m_ByteCapacity = bytes;
    m_FrameCapacity = frames;
}

TWaveData::~TWaveData() {
    FreeFrames(m_pData, m_MappedBytes);
    delete[] m_pFilterTaps;
}

// Gives both channels the plain factor of one over the half range, without a channel scale. It
// reads m_Format, so the format must be in place first; the constructors see to that through the
// initialiser order.
void TWaveData::ResetNormalisation() {
    const float norm = static_cast<float>(1.0 / m_Format.GetHalfRange());
    m_Norm[0] = m_Norm[1] = norm;
}

// Gives zeroed memory for the frames, or null. On success *mapped tells FreeFrames how to release
// the block: 0 for the ordinary allocator, otherwise the size of the mapping. On failure *mapped
// keeps its value, so a caller may pass the member itself.
uint8_t* TWaveData::AllocateFrames(uint32_t frames, uint32_t* bytes, size_t* mapped) const {
    // Computed in 64 bits because the product can pass the 32-bit byte count kept in
    // m_ByteCapacity. For example, 2^30 stereo frames of 2-byte samples need 4,294,967,296 bytes,
    // one more than fits, and are refused.
    const uint64_t size = uint64_t(frames) * m_Format.NumChannels * m_Format.BytesPerSample;
    if (size > std::numeric_limits<uint32_t>::max()) return nullptr;
    *bytes = static_cast<uint32_t>(size);
    // Blocks of a huge page and more are mapped on huge pages: a recording written from its start
    // then faults once every 2 MB instead of once every 4 KB.
    if (size < platform::kHugePageBytes) {
        auto* block = static_cast<uint8_t*>(platform::AllocateZeroed(size));
        if (block) *mapped = 0;
        return block;
    }
    auto* block = static_cast<uint8_t*>(platform::AllocateZeroedPages(size, platform::PageSize::Huge));
    if (block) *mapped = size;
    return block;
}

// The mapped size must be the one AllocateFrames reported for this very block, since it selects
// the matching release call. Code that replaces the block must therefore free the old one before
// overwriting m_MappedBytes.
void TWaveData::FreeFrames(uint8_t* block, size_t mapped) {
    if (mapped != 0)
        platform::FreeZeroedPages(block, mapped);
    else
        platform::FreeZeroed(block);
}

// Changes the capacity and keeps the frames that fit in both the old and the new size. The old
// block is released only after its contents are copied, so pointers into the buffer taken earlier
// may no longer hold after a successful call.
bool TWaveData::Resize(uint32_t frames) {
    uint32_t bytes = 0;
    if (!m_pData) {
        if (frames == 0) return true;
        platform::WaitCursor wait;
        uint8_t* block = AllocateFrames(frames, &bytes, &m_MappedBytes);
        if (!block) {
            m_bError = 1;
            return false;
        }
        // Zeroed memory already equals what Silence writes for the wider forms; 1-byte samples
        // need 127 instead. The growing branch below does the same for the added bytes alone.
        if (m_Format.BytesPerSample == 1) std::memset(block, 127, bytes);
        m_pData = block;
    } else {
        const uint64_t size = uint64_t(frames) * m_Format.NumChannels * m_Format.BytesPerSample;
        if (size == m_ByteCapacity) return true;
        if (size < m_ByteCapacity) {
            // Shrinking cannot fail: when no smaller block is to be had, the larger one stays.
            size_t mapped = 0;
            uint8_t* block = AllocateFrames(frames, &bytes, &mapped);
            if (block) {
                std::memcpy(block, m_pData, bytes);
                FreeFrames(m_pData, m_MappedBytes);
                m_pData = block;
                m_MappedBytes = mapped;
            }
            // Set again from size because a refused allocation may leave bytes unset. If the
            // larger block stays, just the recorded capacity shrinks; m_MappedBytes still
            // describes the real block, so it is later released correctly.
            bytes = static_cast<uint32_t>(size);
        } else {
            platform::WaitCursor wait;
            size_t mapped = 0;
            uint8_t* block = AllocateFrames(frames, &bytes, &mapped);
            // A failure to grow leaves the data, the capacities and m_bError untouched, so the
            // object stays usable at its old size. A failed first allocation above does set
            // m_bError.
            if (!block) return false;
            std::memcpy(block, m_pData, m_ByteCapacity);
            if (m_Format.BytesPerSample == 1) std::memset(block + m_ByteCapacity, 127, bytes - m_ByteCapacity);
            FreeFrames(m_pData, m_MappedBytes);
            m_pData = block;
            m_MappedBytes = mapped;
        }
    }
    m_ByteCapacity = bytes;
    m_FrameCapacity = frames;
    // After shrinking, the position and the length could point past the new end, so both are
    // pulled back to the capacity.
    m_Position = std::min(m_Position, m_FrameCapacity);
    m_Length = std::min(m_Length, m_FrameCapacity);
    return true;
}

// Overwrites the whole capacity, not just the recorded length, and leaves the length, the position
// and the modified flag alone.
void TWaveData::Silence() {
    if (m_pData) std::memset(m_pData, m_Format.BytesPerSample == 1 ? 127 : 0, m_ByteCapacity);
}

// Works on the half-open range [start, end), cut to the capacity; an empty range changes nothing.
// The length grows to end if it was shorter, so the filled frames count as part of the recording.
void TWaveData::FillZero(uint32_t start, uint32_t end) {
    end = std::min(end, m_FrameCapacity);
    if (start >= end || start > m_FrameCapacity) return;
    for (uint32_t f = start; f < end; ++f)
        for (int c = 0; c < m_Format.NumChannels; ++c) WriteSample(f, c, float(m_Format.ZeroLevel));
    m_bModified = 1;
    m_Length = std::max(m_Length, end);
}

float TWaveData::GetDuration() const {
    return m_Format.SamplingRate ? static_cast<float>(double(m_Length) / m_Format.SamplingRate) : 0.0f;
}

// Rounds down to whole frames: 11 bytes of stereo 2-byte samples give 11 ÷ 2 = 5, then 5 ÷ 2 = 2
// frames, and the 3 spare bytes are dropped.
uint32_t TWaveData::BytesToFrames(uint32_t bytes) const {
    if (m_Format.NumChannels == 0 || m_Format.BytesPerSample == 0) return 0;
    return bytes / m_Format.NumChannels / m_Format.BytesPerSample;
}

double TWaveData::FramesToSeconds(uint32_t frames) const {
    return m_Format.SamplingRate ? double(frames) / m_Format.SamplingRate : 0.0;
}

double TWaveData::FramesToStampedSeconds(uint32_t frame) const {
    if (m_Format.SamplingRate == 0) return 0.0;
    double seconds = double(frame) / m_Format.SamplingRate;
    if (m_bUseTimeOffset) seconds += m_TimeOffset;
    return seconds;
}

// The result is truncated, not rounded. The negated comparison sends NaN to 0 along with zero and
// negative times, and the check against 2^32 comes before the cast because converting a float
// beyond the integer's range is undefined.
uint32_t TWaveData::SecondsToFrames(float seconds) const {
    const float frames = float(m_Format.SamplingRate) * seconds;
    if (!(frames > 0.0f)) return 0;
    if (frames >= 4294967296.0f) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(frames);
}

// Turns a time selection into a half-open frame range. A selection that reaches the last frame is
// widened to include it: with 48000 frames at 48000 Hz, an end time of 47999 ÷ 48000 s lies above
// the limit of 47998.5 frames, so the end becomes 48000.
void TWaveData::SelectionToFrames(float startSeconds, float endSeconds, uint32_t* start, uint32_t* end) const {
    *start = SecondsToFrames(startSeconds);
    *end = SecondsToFrames(endSeconds);
    // Empty or reversed selections, NaN times, an empty recording and an end already at or past
    // the length keep the plain conversion. The length test also keeps m_Length - 1 below from
    // wrapping.
    if (!(endSeconds > startSeconds) || m_Length == 0 || *end >= m_Length) return;
    // Within half a frame: the view's times come in single precision, a little off either way.
    if (double(endSeconds) * m_Format.SamplingRate > double(m_Length - 1) - 0.5) *end = m_Length;
}

void TWaveData::SetPosition(uint32_t frame) { m_Position = frame; }

// Also takes the energy position back to frame 0, so the next AccumulateEnergy starts from the
// first frame again. The sums gathered so far are not cleared here.
uint32_t TWaveData::Rewind() {
    m_EnergyPosition = 0;
    m_Position = 0;
    SetPosition(0);
    return m_Position;
}

// A frame beyond the capacity leaves the position where it was instead of moving it to the end.
// The capacity itself is accepted, as the place just after the last frame.
uint32_t TWaveData::Seek(uint32_t frame) {
    SetPosition(frame <= m_FrameCapacity ? frame : m_Position);
    return m_Position;
}

float TWaveData::SeekSeconds(float seconds) {
    Seek(SecondsToFrames(seconds));
    return GetPositionSeconds();
}

// Stops at the capacity. The sum is formed in 64 bits because position 4,294,967,290 plus 10 would
// wrap to 4 in 32 bits and send the position backwards.
uint32_t TWaveData::Advance(uint32_t frames) {
    SetPosition(static_cast<uint32_t>(std::min<uint64_t>(uint64_t(m_Position) + frames, m_FrameCapacity)));
    return m_Position;
}

float TWaveData::GetPositionSeconds() const {
    return m_Format.SamplingRate ? static_cast<float>(double(m_Position) / m_Format.SamplingRate) : 0.0f;
}

// Maps a requested channel to an index within the frame, or -1 for none. Mono data answers any
// non-negative channel with its single one; otherwise just 0 and 1 are valid, so the value 2,
// which the block copies take as whole frames, gives -1 here.
int TWaveData::SampleChannel(int channel) const {
    if (channel < 0) return -1;
    if (m_Format.NumChannels == 1) return 0;
    return channel <= 1 ? channel : -1;
}

double TWaveData::RawAt(uint32_t frame, int index) const { return DecodeSample(SamplePointer(frame, index), m_Format); }

// Callers must have checked the buffer, the frame and the index, as WriteSample does. For stereo
// 2-byte data, frame 3 and index 1 land at byte (3·2 + 1)·2 = 14.
void TWaveData::StoreClipped(uint32_t frame, int index, double value) {
    EncodeSampleClipped(m_pData + (size_t(frame) * m_Format.NumChannels + index) * m_Format.BytesPerSample, m_Format,
                        value);
}

// Without normalise the stored value comes back with its zero level still included. Requests
// outside the buffer or for an invalid channel read as silence in whichever unit was asked for.
float TWaveData::ReadSample(uint32_t frame, int channel, bool normalise) const {
    const int index = SampleChannel(channel);
    if (!m_pData || frame >= m_FrameCapacity || index < 0)
        return normalise ? 0.0f : static_cast<float>(m_Format.ZeroLevel);
    const double raw = RawAt(frame, index);
    return static_cast<float>(normalise ? Normalised(raw, index) : raw);
}

// Takes a raw value, not a normalised one. Wider forms are clipped to their range, while 1-byte
// data gives false and stores nothing for a value outside 0 to 255.
bool TWaveData::WriteSample(uint32_t frame, int channel, float value) {
    const int index = SampleChannel(channel);
    if (!m_pData || frame >= m_FrameCapacity || index < 0) return false;
    // 8-bit data refuses what it cannot hold instead of clipping it (NaN included).
    if (m_Format.BytesPerSample == 1 && !(value >= 0.0f && value <= 255.0f)) return false;
    StoreClipped(frame, index, value);
    m_bModified = 1;
    // Channel 0 alone moves the position, so writing both samples of a stereo frame advances it by
    // one frame, not two. The length follows the position when that passes it.
    if (index == 0) {
        if (m_Position < m_FrameCapacity) ++m_Position;
        m_Length = std::max(m_Length, m_Position);
    }
    return true;
}

// The range is checked against the capacity, not the recorded length, and in 64 bits so that a
// large start plus count cannot wrap past the test. A range that does not fit is refused whole,
// not shortened.
bool TWaveData::ReadBlock(void* dst, uint32_t start, uint32_t count, int channel) const {
    if (!m_pData || !dst || uint64_t(start) + count > m_FrameCapacity) return false;
    return CopyFramesOut(dst, m_pData + size_t(start) * m_Format.NumChannels * m_Format.BytesPerSample, count,
                         m_Format, channel);
}

// Works on any frames of the given format, not just this object's buffer. Channel 2, or mono data,
// copies whole frames, so dst needs count × channels × sample bytes; a single channel is packed
// and needs count × sample bytes.
bool TWaveData::CopyFramesOut(void* dst, const uint8_t* frames, uint32_t count, const TWaveFormat& format,
                              int channel) {
    const unsigned bps = format.BytesPerSample;
    const unsigned channels = format.NumChannels;
    if (channels == 1 || channel == 2) {
        std::memcpy(dst, frames, size_t(count) * channels * bps);
        return true;
    }
    if (channel != 0 && channel != 1) return false;
    if (channels != 2) {
        // Not written by this program (one or two channels); sample by sample.
        uint8_t* out = static_cast<uint8_t*>(dst);
        for (uint32_t f = 0; f < count; ++f)
            std::memcpy(out + size_t(f) * bps, frames + (size_t(f) * channels + unsigned(channel)) * bps, bps);
        return true;
    }
    CopyStereoChannel(static_cast<uint8_t*>(dst), frames, count, bps, channel);
    return true;
}

bool TWaveData::CopyChannelsOut(void* left, void* right, const uint8_t* frames, uint32_t count,
                                const TWaveFormat& format) {
    if (format.NumChannels != 2) return false;
    CopyStereoChannels(static_cast<uint8_t*>(left), static_cast<uint8_t*>(right), frames, count, format.BytesPerSample);
    return true;
}

// Counterpart of ReadBlock: the source holds whole frames for channel 2 or mono data, otherwise
// packed samples of one channel, and the other channel's samples stay as they are. Unlike
// WriteSample it moves neither the position nor the length, which the caller must keep up to date.
bool TWaveData::WriteBlock(const void* src, uint32_t start, uint32_t count, int channel) {
    if (!m_pData || !src || uint64_t(start) + count > m_FrameCapacity) return false;
    const unsigned bps = m_Format.BytesPerSample;
    const unsigned channels = m_Format.NumChannels;
    if (channels == 1 || channel == 2) {
        std::memcpy(m_pData + size_t(start) * channels * bps, src, size_t(count) * channels * bps);
    } else {
        if (channel != 0 && channel != 1) return false;
        const uint8_t* in = static_cast<const uint8_t*>(src);
        for (uint32_t f = 0; f < count; ++f)
            std::memcpy(m_pData + (size_t(start + f) * channels + channel) * bps, in + size_t(f) * bps, bps);
    }
    m_bModified = 1;
    return true;
}

// When the buffer, the start, the channel or an output pointer is unusable, it returns without
// touching *max and *min, so callers should preset them.
void TWaveData::MinMax(uint32_t start, uint32_t end, float* max, float* min, int channel, bool normalise,
                       bool rms) const {
    const int index = SampleChannel(channel);
    if (!m_pData || start >= m_FrameCapacity || !max || !min || index < 0) return;
    end = std::min(end, m_FrameCapacity);
    double hi = 0.0, lo = 0.0;
    // Starting at the channel's first sample and stepping by a whole frame lets the scan see one
    // channel without copying it out.
    ScanMinMax(m_pData + size_t(index) * m_Format.BytesPerSample,
               size_t(m_Format.NumChannels) * m_Format.BytesPerSample, start, end, m_Format, rms, &hi, &lo);
    if (normalise) {
        hi = Normalised(hi, index);
        lo = Normalised(lo, index);
    }
    *max = static_cast<float>(hi);
    *min = static_cast<float>(lo);
}

// Averages the squared normalised values over [start, end) after cutting end to the capacity. An
// empty range gives 0, which also keeps the division away from a zero count.
double TWaveData::MeanSquare(uint32_t start, uint32_t end, int channel) const {
    const int index = SampleChannel(channel);
    end = std::min(end, m_FrameCapacity);
    if (!m_pData || start >= end || index < 0) return 0.0;
    double sum = 0.0;
    for (uint32_t f = start; f < end; ++f) {
        const double v = Normalised(RawAt(f, index), index);
        sum += v * v;
    }
    return sum / (end - start);
}

double TWaveData::SumAbs(uint32_t start, uint32_t end, int channel) const {
    const int index = SampleChannel(channel);
    end = std::min(end, m_FrameCapacity);
    if (!m_pData || start >= end || index < 0) return 0.0;
    double sum = 0.0;
    for (uint32_t f = start; f < end; ++f) sum += std::fabs(Normalised(RawAt(f, index), index));
    return sum;
}

// A scale of 0 stays 0 in m_Scale but counts as 2 in the factor. With a half range of 32768,
// scales of 0 and 5 give factors of 2 ÷ 32768 and 5 ÷ 32768.
void TWaveData::SetChannelScales(float scaleA, float scaleB) {
    m_Scale[0] = scaleA;
    m_Scale[1] = scaleB;
    const double half = m_Format.GetHalfRange();
    for (int c = 0; c < 2; ++c) {
        const double scale = m_Scale[c] == 0.0f ? 2.0 : m_Scale[c];
        m_Norm[c] = static_cast<float>(scale / half);
    }
}

// The new taps are complete before the old ones are released, so a failed allocation leaves the
// previous filter and its length in force.
void TWaveData::DesignDecimationFilter(int ratio) {
    if (ratio < 2) return;
    const unsigned length = GetDecimationFilterLength(static_cast<unsigned>(ratio));
    float* taps = new (std::nothrow) float[length];
    if (!taps) return;
    DesignDecimationTaps(taps, length, ratio);
    delete[] m_pFilterTaps;
    m_pFilterTaps = taps;
    m_FilterLength = static_cast<int32_t>(length);
}

// Filters each channel in place over the whole capacity. The capacity, the length and the sampling
// rate in m_Format are not adjusted here.
void TWaveData::Decimate(int ratio) {
    if (ratio < 2 || !m_pData || !m_pFilterTaps || m_FilterLength <= 0) return;
    const size_t stride = size_t(m_Format.NumChannels) * m_Format.BytesPerSample;
    for (int c = 0; c < m_Format.NumChannels; ++c)
        FilterAndDecimateChannel(m_pData + size_t(c) * m_Format.BytesPerSample, stride, m_FrameCapacity, m_Format,
                                 m_pFilterTaps, uint32_t(m_FilterLength), ratio);
}

// Adds the frames between the energy position and upTo, so repeated calls with a growing upTo
// count each frame once. From position 1000, a call with 1500 adds 500 frames and the next one
// starts at 1500.
void TWaveData::AccumulateEnergy(uint32_t upTo) {
    if (!m_bEnergyOn || upTo <= m_EnergyPosition || upTo <= m_EnergyStart) return;
    const uint32_t last = m_pData ? std::min(upTo, m_FrameCapacity) : 0;
    if (last > m_EnergyPosition) AddBlockEnergy(SamplePointer(m_EnergyPosition, 0), last - m_EnergyPosition);
    // Moves to upTo even when fewer frames, or none, could be read from the buffer, so that
    // stretch is not tried again.
    m_EnergyPosition = upTo;
}

// Adds the squared normalised samples of interleaved frames to the sum of their channel. The block
// may lie outside the recording's buffer but must have its format; the energy position is not
// moved.
void TWaveData::AddBlockEnergy(const void* block, uint32_t frames) {
    if (!m_bEnergyOn || !block) return;
    const uint8_t* p = static_cast<const uint8_t*>(block);
    const int channels = m_Format.NumChannels;
    // Sums in locals: stores through the byte pointer could otherwise change them for all the
    // compiler knows, so it would load and store them for every sample.
    double sums[2] = {m_EnergySum[0], m_EnergySum[1]};
    if (m_Format.BytesPerSample == 2) {
        // The common 16-bit form decoded in line, as a call a sample costs more than its square:
        // the same squares added in the same order.
        for (uint32_t f = 0; f < frames; ++f) {
            for (int c = 0; c < channels; ++c, p += 2) {
                const double v = Normalised(double(DecodeSample16(p)), c);
                sums[c] += v * v;
            }
        }
    } else {
        for (uint32_t f = 0; f < frames; ++f) {
            for (int c = 0; c < channels; ++c, p += m_Format.BytesPerSample) {
                const double v = Normalised(DecodeSample(p, m_Format), c);
                sums[c] += v * v;
            }
        }
    }
    m_EnergySum[0] = sums[0];
    m_EnergySum[1] = sums[1];
}

// Leaves *out unchanged when energy summing is off or the channel is invalid, so the caller should
// set it beforehand. The result is the plain sum of squares, not divided by a frame count or rate.
void TWaveData::GetEnergySum(int channel, double* out) const {
    const int index = SampleChannel(channel);
    if (m_bEnergyOn && out && index >= 0) *out = m_EnergySum[index];
}
