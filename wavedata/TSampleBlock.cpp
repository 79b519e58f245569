/*
 * Holds one run of samples in their stored byte form and turns it, in place, into decimated, RMS
 * or energy curves. The constructor sizes the buffer, with extra input for the filter when
 * low-pass decimation is asked for; once it is filled, Decimate thins it and GetOutputCount tells
 * how many samples then count. Values are taken as distances from the format's zero level and
 * scaled by m_Calibration.CalRatio. SchroederIntegrate and CumulativeSel rewrite that ratio to
 * match the curve they store, so a calibration has to be set before them, not after.
 */
#include "wavedata/TSampleBlock.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/ZeroedMemory.h"
#include "wavedata/SampleForm.h"
#include "wavedata/SharedUtilities.h"
#include "wavedata/TriggerSettings.h"

TSampleBlock::TSampleBlock(uint32_t count, const TWaveFormat& format, uint32_t ratio, bool lowPass)
    : m_Format(format), m_Count(count), m_DecimationRatio(ratio), m_bLowPass(lowPass ? 1 : 0) {
    if (count == 0) {
        m_bError = 1;
    }
    if (ratio > 1 && lowPass) {
        m_FilterLength = static_cast<int32_t>(GetDecimationFilterLength(ratio));
        // The filter needs its own length of input beyond the samples asked for; GetOutputCount
        // takes it off again.
        m_Count += static_cast<uint32_t>(m_FilterLength);
        m_pFilterTaps = static_cast<float*>(platform::AllocateZeroed(size_t(m_FilterLength) * sizeof(float)));
        if (m_pFilterTaps == nullptr) {
            m_bError = 1;
        }
        DesignDecimationFilter();
    }
    // Done before the error exit, so that even a failed block has a valid calibration.
    SetUncalibrated();
    if (m_bError) {
        return;
    }
    // On a cache line: the block is split into, and read out of, in vectors.
    m_pSamples = static_cast<uint8_t*>(platform::AllocateZeroedLineAligned(size_t(m_Count) * m_Format.BytesPerSample));
    if (m_pSamples == nullptr) {
        m_bError = 1;
        return;
    }
    // Zeroed memory is silence only where the zero level is 0; 8-bit data with a level of 128
    // needs that value in each byte.
    FillZero();
}

TSampleBlock::~TSampleBlock() {
    platform::FreeZeroed(m_pSamples);
    platform::FreeZeroed(m_pFilterTaps);
}

void TSampleBlock::SetUncalibrated() {
    m_Calibration = CalibrationSettings{};
    m_Calibration.IsEnabled = 0;
    m_Calibration.RefLevel = 1.0f;
    m_Calibration.RefType = 0;
    m_Calibration.RefUnits = 4;
    std::strcpy(m_Calibration.LabelLinear, "Percent Full Scale");
    std::strcpy(m_Calibration.LabelLog, "Relative Amplitude (dBFS)");
    m_Calibration.LabelType = 0;
    m_Calibration.PctFullScale = 1.0f;
    m_Calibration.ConversionType = 0;
    m_Calibration.IntegrationType = 0;
    // A sample HalfRange() away from the zero level reads as 1.0 when normalised.
    m_Calibration.CalRatio = static_cast<float>(1.0 / HalfRange());
}

void TSampleBlock::SetCalibration(const CalibrationSettings* settings) {
    if (settings == nullptr || settings->IsEnabled == 0) {
        SetUncalibrated();
        return;
    }
    m_Calibration = *settings;
    // The given ratio belongs to full scale, whereas ReadSample multiplies stored steps, hence the
    // division. Passing this block's own m_Calibration back in would divide it a second time.
    m_Calibration.CalRatio = static_cast<float>(settings->CalRatio / HalfRange());
}

// Raw and Store check neither the buffer nor the index; callers must have a buffer and keep i
// below m_Count.
double TSampleBlock::Raw(uint32_t i) const {
    return DecodeSample(m_pSamples + size_t(i) * m_Format.BytesPerSample, m_Format);
}

void TSampleBlock::Store(uint32_t i, double value) {
    EncodeSampleClipped(m_pSamples + size_t(i) * m_Format.BytesPerSample, m_Format, value);
}

uint32_t TSampleBlock::GetOutputCount() const {
    if (m_DecimationRatio < 2) {
        return m_Count;
    }
    if (m_bLowPass) {
        const uint32_t length = static_cast<uint32_t>(m_FilterLength);
        // 1000 samples at ratio 4 get a filter of 199 taps, so m_Count is 1199 and (1199 - 199) /
        // 4 = 250 outputs remain. The comparison keeps the unsigned difference from wrapping.
        return m_Count > length ? (m_Count - length) / m_DecimationRatio : 0;
    }
    return m_Count / m_DecimationRatio;
}

float TSampleBlock::IndexToSeconds(uint32_t i) const {
    if (m_Format.SamplingRate == 0 || m_DecimationRatio == 0) {
        return 0.0f;
    }
    // Indices count decimated samples: at 48000 Hz and ratio 4, index 6000 lies at 0.5 s.
    const float rate = static_cast<float>(m_Format.SamplingRate) / static_cast<float>(m_DecimationRatio);
    return static_cast<float>(i) / rate;
}

uint32_t TSampleBlock::SecondsToIndex(float seconds) const {
    if (m_DecimationRatio == 0) {
        return 0;
    }
    const float index = static_cast<float>(m_Format.SamplingRate) * seconds / static_cast<float>(m_DecimationRatio);
    // Catches negative times and NaN as well as zero, none of which may reach the integer
    // conversion.
    if (!(index > 0.0f)) {
        return 0;
    }
    // From 2^32 on the conversion to uint32_t would be undefined, so the index is held at the
    // largest value.
    if (index >= 4294967296.0f) {
        return UINT32_MAX;
    }
    return static_cast<uint32_t>(index);
}

uint8_t* TSampleBlock::GetSamplePointer(uint32_t i) const {
    if (m_pSamples == nullptr || i >= m_Count) {
        return nullptr;
    }
    return m_pSamples + size_t(i) * m_Format.BytesPerSample;
}

void TSampleBlock::FillZero() { FillZeroLevel(m_pSamples, m_Format, m_Count); }

float TSampleBlock::ReadSample(uint32_t i, bool normalise) const {
    if (m_pSamples == nullptr || i >= m_Count) {
        return static_cast<float>(m_Format.ZeroLevel);
    }
    const double relative = Raw(i) - m_Format.ZeroLevel;
    return static_cast<float>(normalise ? relative * m_Calibration.CalRatio : relative);
}

void TSampleBlock::MinMax(uint32_t start, uint32_t end, float* max, float* min, bool normalise, bool rms) const {
    if (m_pSamples == nullptr || max == nullptr || min == nullptr) {
        return;
    }
    // The test on end below must see the start as given, since start may have been moved by then.
    // A reversed range such as 5 to 3 thus becomes 0 to 2.
    const uint32_t givenStart = start;
    if (start >= end) {
        start = 0;
    }
    if (start >= m_Count) {
        // A start beyond the data falls back to the last two samples: with 8 samples, 9 to 20
        // becomes 6 to 8.
        start = m_Count >= 2 ? m_Count - 2 : 0;
    }
    if (end == 0 || end <= givenStart) {
        end = 2;
    }
    end = std::min(end, m_Count);
    double hi = 0.0, lo = 0.0;
    ScanMinMax(m_pSamples, m_Format.BytesPerSample, start, end, m_Format, rms, &hi, &lo);
    if (normalise) {
        hi = (hi - m_Format.ZeroLevel) * m_Calibration.CalRatio;
        lo = (lo - m_Format.ZeroLevel) * m_Calibration.CalRatio;
    }
    *max = static_cast<float>(hi);
    *min = static_cast<float>(lo);
}

int TSampleBlock::PeakAbsolute() const {
    if (m_pSamples == nullptr) {
        return 0;
    }
    // After decimation only the front of the buffer holds results, so the leftover input behind
    // them is not scanned.
    const uint32_t n = std::min(GetOutputCount(), m_Count);
    double peak = ScanLargestDeviation(m_pSamples, m_Format.BytesPerSample, n, m_Format);
    double fullScale = double(m_Format.MaxSample) - m_Format.ZeroLevel;
    // A full scale of 1.0 would have a logarithm of 0 and cause a division by zero; scaled by 1000
    // it has 3.
    if (m_Format.IsFloat) {
        peak *= 1000.0;
        fullScale *= 1000.0;
    }
    // Silence has no logarithm; a peak of 1 gives 0 percent.
    if (peak == 0.0) {
        peak = 1.0;
    }
    // Within one step of full scale counts as full, and so does the negative extreme, which in 16
    // bits lies at 32768 against a full scale of 32767.
    if (peak >= fullScale - 1.0) {
        return 100;
    }
    // The percentage is of the logarithms, not of the amplitudes: a peak of 1000 against 32767
    // gives 3 / 4.515, or 66.
    return static_cast<int>(100.0 * std::log10(peak) / std::log10(fullScale));
}

void TSampleBlock::DesignDecimationFilter() {
    if (m_DecimationRatio < 2 || !m_bLowPass || m_pFilterTaps == nullptr) {
        return;
    }
    DesignDecimationTaps(m_pFilterTaps, static_cast<unsigned>(m_FilterLength), static_cast<int>(m_DecimationRatio));
}

// Neither m_Count nor the ratio changes here, so a second call would thin the data again.
void TSampleBlock::Decimate() {
    if (m_DecimationRatio < 2 || m_pSamples == nullptr) {
        return;
    }
    if (m_bLowPass) {
        FilterAndDecimate();
        return;
    }
    const size_t size = m_Format.BytesPerSample;
    const uint32_t outputs = m_Count / m_DecimationRatio;
    // Sample 0 is already in place. Going upward is safe in one buffer: output m is read from m
    // times the ratio, which lies ahead of everything written so far.
    for (uint32_t m = 1; m < outputs; ++m) {
        std::memcpy(m_pSamples + m * size, m_pSamples + size_t(m) * m_DecimationRatio * size, size);
    }
}

void TSampleBlock::FilterAndDecimate() {
    if (m_DecimationRatio < 2 || !m_bLowPass || m_pSamples == nullptr || m_pFilterTaps == nullptr) {
        return;
    }
    FilterAndDecimateChannel(m_pSamples, m_Format.BytesPerSample, m_Count, m_Format, m_pFilterTaps,
                             static_cast<uint32_t>(m_FilterLength), static_cast<int>(m_DecimationRatio));
}

bool TSampleBlock::FindTrigger(const TriggerSettings& trigger, uint32_t maxCount, uint32_t* index) const {
    if (index != nullptr) {
        *index = 0;
    }
    if (m_pSamples == nullptr) {
        return false;
    }
    // The threshold is a percentage of the normalised scale: 50 means 0.5.
    const double level = trigger.Threshold / 100.0;
    const uint32_t limit = std::min(maxCount, m_Count);
    const bool rising = trigger.TriggerSlope == kTriggerSlopePositive;
    for (uint32_t i = 0; i < limit; ++i) {
        bool hit;
        if (trigger.TriggerType == kTriggerTypeLevel) {
            const double v = Normalised(i);
            // This tests the level, not a crossing, so a signal already beyond it triggers at
            // index 0.
            hit = rising ? v >= level : v <= -level;
        } else {
            // Tested against m_Count rather than the search limit, so the last sample searched may
            // still use its successor beyond the limit.
            if (i + 1 >= m_Count) {
                break;  // the last sample has no successor to form a slope with
            }
            const double step = Normalised(i + 1) - Normalised(i);
            hit = rising ? step >= level : -step >= level;
        }
        if (hit) {
            if (index != nullptr) {
                *index = i;
            }
            return true;
        }
    }
    return false;
}

bool TSampleBlock::ConvertToRms(uint32_t count, uint32_t window) {
    if (m_pSamples == nullptr) {
        return false;
    }
    const uint32_t n = std::min(count, m_Count);
    // At least 2 keeps half at 1 or more and the ring usable even for a window of 0 or 1.
    const uint32_t length = std::max<uint32_t>(2, std::min<uint32_t>(window, m_Count - 1));
    double* ring = static_cast<double*>(platform::AllocateZeroed(size_t(length) * sizeof(double)));
    if (ring == nullptr) {
        return false;
    }
    const double zero = m_Format.ZeroLevel;
    const uint32_t half = length / 2;
    double sum = 0.0;
    // Primes the ring with the first squares, so that even the first output averages several
    // values or, with the shortest window, two.
    for (uint32_t i = 0; i < half && i < m_Count; ++i) {
        const double d = Raw(i) - zero;
        ring[i] = d * d;
        sum += ring[i];
    }
    uint32_t held = half;
    uint32_t place = half % length;
    double result = 0.0;
    for (uint32_t i = 0; i < n; ++i) {
        const double d = Raw(i) - zero;
        // The running sum swaps the oldest square for the newest, so the cost per sample does not
        // depend on the window. Each sample is read before its own place is overwritten, which
        // lets the curve replace the data.
        sum -= ring[place];
        ring[place] = d * d;
        sum += ring[place];
        held = std::min(held + 1, length);
        // Rounding in the repeated subtraction can leave the sum slightly below zero; the square
        // root is then skipped and the previous result stands.
        if (sum > 0.0) {
            result = std::sqrt(sum / held);
        }
        Store(i, zero + result);
        place = place + 1 == length ? 0 : place + 1;
    }
    platform::FreeZeroed(ring);
    return true;
}

bool TSampleBlock::SchroederIntegrate(uint32_t count) {
    if (m_pSamples == nullptr) {
        return false;
    }
    const uint32_t n = std::min(count, m_Count);
    double energy = 0.0;
    for (uint32_t j = 0; j < n; ++j) {
        const double x = Normalised(j);
        energy += x * x;
    }
    energy = std::sqrt(energy);
    // Silence has nothing to scale by; the samples and the calibration are left as they were.
    if (!(energy > 0.0)) {
        return false;
    }
    const double zero = m_Format.ZeroLevel;
    const double scale = (double(m_Format.MaxSample) - zero) / energy;
    double tail = 0.0;
    // Each value is the root of the energy from j to the end, so a backward pass needs just one
    // running sum. Normalised samples 0.6 and 0.8 have a total root of 1: the last stores 0.8 of
    // full scale, the first all of it.
    for (uint32_t j = n; j-- > 0;) {
        const double x = Normalised(j);
        tail += x * x;
        Store(j, zero + scale * std::sqrt(tail));
    }
    // Makes a normalised ReadSample give the root energy itself. The old ratio is not kept as a
    // factor because it already went into the normalised samples.
    m_Calibration.CalRatio = static_cast<float>(1.0 / scale);
    return true;
}

bool TSampleBlock::CumulativeSel(uint32_t count) {
    if (m_pSamples == nullptr || m_Format.SamplingRate == 0) {
        return false;
    }
    const uint32_t n = std::min(count, m_Count);
    const double rate = m_Format.SamplingRate;
    const double zero = m_Format.ZeroLevel;
    double energy = 0.0;
    for (uint32_t j = 0; j < n; ++j) {
        const double y = Raw(j) - zero;
        // Dividing by the rate makes the sum an integral over time, so it does not grow with the
        // sampling rate.
        energy += y * y / rate;
    }
    energy = std::sqrt(energy);
    if (!(energy > 0.0)) {
        return false;
    }
    // Stored above the zero level like every computed curve, so 8-bit data rises to its full
    // scale too; for the signed forms (zero level 0) this is MaxSample ÷ E.
    const double scale = (double(m_Format.MaxSample) - zero) / energy;
    double running = 0.0;
    for (uint32_t j = 0; j < n; ++j) {
        const double y = Raw(j) - zero;
        running += y * y / rate;
        Store(j, zero + scale * std::sqrt(running));
    }
    // The energy came from raw distances, so the earlier calibration still has to apply; dividing
    // it by scale only undoes the stretch to full scale.
    m_Calibration.CalRatio = static_cast<float>(m_Calibration.CalRatio / scale);
    return true;
}

// Puts the number in as it stands, with no zero level added and no clipping; an index outside the
// block is ignored.
void TSampleBlock::WriteStoredValue(uint32_t i, int32_t value) {
    uint8_t* p = GetSamplePointer(i);
    if (!p) {
        return;
    }
    if (m_Format.BytesPerSample == 4 && m_Format.IsFloat) {
        const float f = static_cast<float>(value);
        std::memcpy(p, &f, 4);
        return;
    }
    const uint32_t bits = static_cast<uint32_t>(value);
    // Lowest byte first, dropping the bytes that do not fit: -2 in 16 bits becomes FE FF. The
    // bound of 4 keeps the shift below the 32 bits of the value.
    for (uint16_t b = 0; b < m_Format.BytesPerSample && b < 4; ++b) {
        p[b] = static_cast<uint8_t>(bits >> (8 * b));
    }
}
