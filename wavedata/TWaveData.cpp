#include "wavedata/TWaveData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "platform/core/UserHooks.h"
#include "platform/core/ZeroedMemory.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Taps of the decimation low-pass for a ratio: 99 up to 2, 50 x ratio - 1 up to 9, then 499.
unsigned DecimationTapCount(int ratio) {
    if (ratio <= 2) return 99;
    if (ratio >= 10) return 499;
    return static_cast<unsigned>(50 * ratio - 1);
}

// The stored number of one little-endian sample: 8-bit 0..255, signed integers sign-extended,
// or the float.
double DecodeRaw(const uint8_t* p, const TWaveFormat& format) {
    switch (format.BytesPerSample) {
    case 1:
        return p[0];
    case 2:
        return static_cast<int16_t>(uint16_t(p[0] | (p[1] << 8)));
    case 3:
        return format.SignExtend24(int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16)));
    default: {
        uint32_t word = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        if (format.IsFloat) {
            float f;
            std::memcpy(&f, &word, sizeof f);
            return f;
        }
        return static_cast<int32_t>(word);
    }
    }
}

// Truncates toward zero and clips to [lo, hi] so that an integer sample never wraps; NaN
// becomes the zero level.
int64_t ClipToRange(double value, int64_t lo, int64_t hi, int64_t zero) {
    if (std::isnan(value)) return zero;
    double t = std::trunc(value);
    if (t <= double(lo)) return lo;
    if (t >= double(hi)) return hi;
    return static_cast<int64_t>(t);
}

// Stores a value in the sample form: integers truncated and clipped to the storage type's
// range, floats as they are.
void EncodeClipped(uint8_t* p, const TWaveFormat& format, double value) {
    uint32_t word;
    switch (format.BytesPerSample) {
    case 1:
        p[0] = static_cast<uint8_t>(ClipToRange(value, 0, 255, format.ZeroLevel));
        return;
    case 2:
        word = static_cast<uint32_t>(ClipToRange(value, -32768, 32767, 0));
        break;
    case 3:
        word = static_cast<uint32_t>(ClipToRange(value, -8388608, 8388607, 0));
        break;
    default:
        if (format.IsFloat) {
            float f = static_cast<float>(value);
            std::memcpy(&word, &f, sizeof word);
        } else {
            word = static_cast<uint32_t>(ClipToRange(value, std::numeric_limits<int32_t>::min(),
                                                     std::numeric_limits<int32_t>::max(), 0));
        }
        break;
    }
    for (unsigned i = 0; i < format.BytesPerSample; ++i) p[i] = static_cast<uint8_t>(word >> (8 * i));
}

}  // namespace

TWaveData::TWaveData() { ResetNormalisation(); }

TWaveData::TWaveData(uint32_t frames, const TWaveFormat& format) : m_Format(format) {
    ResetNormalisation();
    if (frames == 0) return;
    platform::WaitCursor wait;
    uint32_t bytes = 0;
    m_pData = AllocateFrames(frames, &bytes);
    if (!m_pData) {
        m_bError = 1;
        return;
    }
    m_ByteCapacity = bytes;
    m_FrameCapacity = frames;
}

TWaveData::~TWaveData() {
    platform::FreeZeroed(m_pData);
    delete[] m_pFilterTaps;
}

void TWaveData::ResetNormalisation() {
    const float norm = static_cast<float>(1.0 / m_Format.GetHalfRange());
    m_Norm[0] = m_Norm[1] = norm;
}

uint8_t* TWaveData::AllocateFrames(uint32_t frames, uint32_t* bytes) const {
    const uint64_t size = uint64_t(frames) * m_Format.NumChannels * m_Format.BytesPerSample;
    if (size > std::numeric_limits<uint32_t>::max()) return nullptr;
    *bytes = static_cast<uint32_t>(size);
    return static_cast<uint8_t*>(platform::AllocateZeroed(size));
}

bool TWaveData::Resize(uint32_t frames) {
    uint32_t bytes = 0;
    if (!m_pData) {
        if (frames == 0) return true;
        platform::WaitCursor wait;
        uint8_t* block = AllocateFrames(frames, &bytes);
        if (!block) {
            m_bError = 1;
            return false;
        }
        if (m_Format.BytesPerSample == 1) std::memset(block, 127, bytes);
        m_pData = block;
    } else {
        const uint64_t size = uint64_t(frames) * m_Format.NumChannels * m_Format.BytesPerSample;
        if (size == m_ByteCapacity) return true;
        if (size < m_ByteCapacity) {
            // Shrinking cannot fail: when no smaller block is to be had, the larger one stays.
            uint8_t* block = AllocateFrames(frames, &bytes);
            if (block) {
                std::memcpy(block, m_pData, bytes);
                platform::FreeZeroed(m_pData);
                m_pData = block;
            }
            bytes = static_cast<uint32_t>(size);
        } else {
            platform::WaitCursor wait;
            uint8_t* block = AllocateFrames(frames, &bytes);
            if (!block) return false;
            std::memcpy(block, m_pData, m_ByteCapacity);
            if (m_Format.BytesPerSample == 1) std::memset(block + m_ByteCapacity, 127, bytes - m_ByteCapacity);
            platform::FreeZeroed(m_pData);
            m_pData = block;
        }
    }
    m_ByteCapacity = bytes;
    m_FrameCapacity = frames;
    m_Position = std::min(m_Position, m_FrameCapacity);
    m_Length = std::min(m_Length, m_FrameCapacity);
    return true;
}

void TWaveData::Silence() {
    if (m_pData) std::memset(m_pData, m_Format.BytesPerSample == 1 ? 127 : 0, m_ByteCapacity);
}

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

uint32_t TWaveData::SecondsToFrames(float seconds) const {
    const float frames = float(m_Format.SamplingRate) * seconds;
    if (!(frames > 0.0f)) return 0;
    if (frames >= 4294967296.0f) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(frames);
}

void TWaveData::SetPosition(uint32_t frame) { m_Position = frame; }

uint32_t TWaveData::Rewind() {
    m_EnergyPosition = 0;
    m_Position = 0;
    SetPosition(0);
    return m_Position;
}

uint32_t TWaveData::Seek(uint32_t frame) {
    SetPosition(frame <= m_FrameCapacity ? frame : m_Position);
    return m_Position;
}

float TWaveData::SeekSeconds(float seconds) {
    Seek(SecondsToFrames(seconds));
    return GetPositionSeconds();
}

uint32_t TWaveData::Advance(uint32_t frames) {
    SetPosition(static_cast<uint32_t>(std::min<uint64_t>(uint64_t(m_Position) + frames, m_FrameCapacity)));
    return m_Position;
}

float TWaveData::GetPositionSeconds() const {
    return m_Format.SamplingRate ? static_cast<float>(double(m_Position) / m_Format.SamplingRate) : 0.0f;
}

int TWaveData::SampleChannel(int channel) const {
    if (channel < 0) return -1;
    if (m_Format.NumChannels == 1) return 0;
    return channel <= 1 ? channel : -1;
}

double TWaveData::RawAt(uint32_t frame, int index) const { return DecodeRaw(SamplePointer(frame, index), m_Format); }

void TWaveData::StoreClipped(uint32_t frame, int index, double value) {
    EncodeClipped(m_pData + (size_t(frame) * m_Format.NumChannels + index) * m_Format.BytesPerSample, m_Format, value);
}

float TWaveData::ReadSample(uint32_t frame, int channel, bool normalise) const {
    const int index = SampleChannel(channel);
    if (!m_pData || frame >= m_FrameCapacity || index < 0)
        return normalise ? 0.0f : static_cast<float>(m_Format.ZeroLevel);
    const double raw = RawAt(frame, index);
    return static_cast<float>(normalise ? Normalised(raw, index) : raw);
}

bool TWaveData::WriteSample(uint32_t frame, int channel, float value) {
    const int index = SampleChannel(channel);
    if (!m_pData || frame >= m_FrameCapacity || index < 0) return false;
    // 8-bit data refuses what it cannot hold instead of clipping it (NaN included).
    if (m_Format.BytesPerSample == 1 && !(value >= 0.0f && value <= 255.0f)) return false;
    StoreClipped(frame, index, value);
    m_bModified = 1;
    if (index == 0) {
        if (m_Position < m_FrameCapacity) ++m_Position;
        m_Length = std::max(m_Length, m_Position);
    }
    return true;
}

bool TWaveData::ReadBlock(void* dst, uint32_t start, uint32_t count, int channel) const {
    if (!m_pData || !dst || uint64_t(start) + count > m_FrameCapacity) return false;
    const unsigned bps = m_Format.BytesPerSample;
    const unsigned channels = m_Format.NumChannels;
    if (channels == 1 || channel == 2) {
        std::memcpy(dst, m_pData + size_t(start) * channels * bps, size_t(count) * channels * bps);
        return true;
    }
    if (channel != 0 && channel != 1) return false;
    uint8_t* out = static_cast<uint8_t*>(dst);
    for (uint32_t f = 0; f < count; ++f) std::memcpy(out + size_t(f) * bps, SamplePointer(start + f, channel), bps);
    return true;
}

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

void TWaveData::MinMax(uint32_t start, uint32_t end, float* max, float* min, int channel, bool normalise,
                       bool rms) const {
    const int index = SampleChannel(channel);
    if (!m_pData || start >= m_FrameCapacity || !max || !min || index < 0) return;
    end = std::min(end, m_FrameCapacity);
    const double zero = m_Format.ZeroLevel;
    double hi = m_Format.MinSample;
    double lo = m_Format.MaxSample;
    double sumAbove = 0.0, sumBelow = 0.0;
    uint32_t countAbove = 0, countBelow = 0;
    for (uint32_t f = start; f < end; ++f) {
        const double raw = RawAt(f, index);
        hi = std::max(hi, raw);
        lo = std::min(lo, raw);
        if (rms) {
            // Above and below silence, so that 8-bit data (silence 127) measures its signal.
            const double d = raw - zero;
            if (d > 0.0) {
                sumAbove += d * d;
                ++countAbove;
            } else if (d < 0.0) {
                sumBelow += d * d;
                ++countBelow;
            }
        }
    }
    if (rms) {
        if (countAbove > 0 && sumAbove > 0.0) hi = zero + std::sqrt(sumAbove / countAbove);
        if (countBelow > 0 && sumBelow > 0.0) lo = zero - std::sqrt(sumBelow / countBelow);
    }
    if (normalise) {
        hi = Normalised(hi, index);
        lo = Normalised(lo, index);
    }
    *max = static_cast<float>(hi);
    *min = static_cast<float>(lo);
}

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

void TWaveData::SetChannelScales(float scaleA, float scaleB) {
    m_Scale[0] = scaleA;
    m_Scale[1] = scaleB;
    const double half = m_Format.GetHalfRange();
    for (int c = 0; c < 2; ++c) {
        const double scale = m_Scale[c] == 0.0f ? 2.0 : m_Scale[c];
        m_Norm[c] = static_cast<float>(scale / half);
    }
}

void TWaveData::DesignDecimationFilter(int ratio) {
    if (ratio < 2) return;
    const unsigned length = DecimationTapCount(ratio);
    float* taps = new (std::nothrow) float[length];
    if (!taps) return;
    const float pi = static_cast<float>(kPi);
    const float wc = pi / static_cast<float>(ratio);
    const unsigned centre = (length - 1) / 2;
    taps[centre] = wc / pi;
    for (unsigned j = 1; j <= centre; ++j) {
        const float h = std::sin(float(j) * wc) / (float(j) * pi);
        taps[centre + j] = h;
        taps[centre - j] = h;
    }
    // Hann window without normalisation, zero at both ends and 1 at the centre.
    for (unsigned i = 0; i < length; ++i) {
        const double x = 2.0 * i / double(length - 1) - 1.0;
        const double w = 0.5 + 0.5 * std::cos(3.1415927 * x);
        taps[i] = static_cast<float>(taps[i] * w);
    }
    delete[] m_pFilterTaps;
    m_pFilterTaps = taps;
    m_FilterLength = static_cast<int32_t>(length);
}

void TWaveData::Decimate(int ratio) {
    if (ratio < 2 || !m_pData || !m_pFilterTaps || m_FilterLength <= 0) return;
    const uint64_t taps = static_cast<uint64_t>(m_FilterLength);
    if (uint64_t(m_FrameCapacity) <= taps + 1) return;
    const uint64_t limit = m_FrameCapacity - taps - 1;
    // Output frame m is written after its inputs (from frame m x ratio on) have been read, and
    // later outputs read only frames beyond m, so the block is filtered in place.
    for (int c = 0; c < m_Format.NumChannels; ++c) {
        uint32_t out = 0;
        for (uint64_t n = 0; n < limit; n += uint64_t(ratio), ++out) {
            double y = 0.0;
            for (uint64_t k = 0; k < taps; ++k) y += double(m_pFilterTaps[k]) * RawAt(uint32_t(n + k), c);
            StoreClipped(out, c, y);
        }
    }
}

void TWaveData::AccumulateEnergy(uint32_t upTo) {
    if (!m_bEnergyOn || upTo <= m_EnergyPosition || upTo <= m_EnergyStart) return;
    const uint32_t last = m_pData ? std::min(upTo, m_FrameCapacity) : 0;
    for (uint32_t f = m_EnergyPosition; f < last; ++f) {
        for (int c = 0; c < m_Format.NumChannels; ++c) {
            const double v = Normalised(RawAt(f, c), c);
            m_EnergySum[c] += v * v;
        }
    }
    m_EnergyPosition = upTo;
}

void TWaveData::AddBlockEnergy(const void* block, uint32_t frames) {
    if (!m_bEnergyOn || !block) return;
    const uint8_t* p = static_cast<const uint8_t*>(block);
    for (uint32_t f = 0; f < frames; ++f) {
        for (int c = 0; c < m_Format.NumChannels; ++c, p += m_Format.BytesPerSample) {
            const double v = Normalised(DecodeRaw(p, m_Format), c);
            m_EnergySum[c] += v * v;
        }
    }
}

void TWaveData::GetEnergySum(int channel, double* out) const {
    const int index = SampleChannel(channel);
    if (m_bEnergyOn && out && index >= 0) *out = m_EnergySum[index];
}
