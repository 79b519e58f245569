#pragma once
// One channel of one analysis block: the samples that the processing chain windows and
// transforms, that the trigger search scans, that the time-series view draws and that the plot
// calculations rewrite in place (envelope, backward integration, running rms, cumulative
// energy). Each channel of the processing chain owns one; measurement windows make their own.
//
// Ownership: the block owns its samples (zeroed platform memory, in the stored forms of the
// format) and its decimation taps, and frees both when destroyed; it cannot be copied. It keeps
// its own copy of the channel's calibration, whose CalRatio slot holds the normalisation factor
// (the calibration ratio, or 1, divided by half the full-scale range), so normalised values are
// in the calibrated unit.
//
// Threads: no locking; the GUI thread, or the acquisition that fills it on that thread.
//
// Edges: no exception leaves the class. A count of 0 or a failed allocation sets m_bError and
// leaves the block without samples; the creator tests the flag. Reads outside the block give the
// zero level; the rewriting operations give false without samples. Every write of a computed
// value is truncated toward zero and clipped to the storage type's range, never wrapped.
#include <cstdint>

#include "wavedata/CalibrationSettings.h"
#include "wavedata/TWaveFormat.h"

struct TriggerSettings;

class TSampleBlock {
public:
    // count samples of `format`; with ratio > 1 and lowPass the block grows by the decimation
    // filter's length and the filter is designed.
    TSampleBlock(uint32_t count, const TWaveFormat& format, uint32_t ratio, bool lowPass);
    ~TSampleBlock();
    TSampleBlock(const TSampleBlock&) = delete;
    TSampleBlock& operator=(const TSampleBlock&) = delete;

    // With an enabled record, copies it and takes its CalRatio into the factor; with none or a
    // disabled one, the uncalibrated defaults ("Percent Full Scale", fraction of full scale).
    void SetCalibration(const CalibrationSettings* settings);
    // The normalisation factor: normalised = (raw − ZeroLevel) × factor.
    float GetNormFactor() const { return m_Calibration.CalRatio; }

    // Samples after decimation: m_Count below ratio 2, (m_Count − taps) ÷ ratio with the filter,
    // m_Count ÷ ratio when dropping samples.
    uint32_t GetOutputCount() const;
    // i ÷ (rate ÷ ratio) in single precision; 0 when the rate or the ratio is 0.
    float IndexToSeconds(uint32_t i) const;
    float IndexToStampedSeconds(uint32_t i) const { return IndexToSeconds(i) + m_TimeOffset; }
    // rate × seconds ÷ ratio in single precision, truncated; 0 for a ratio of 0 or a negative
    // time, the largest index beyond the 32-bit range.
    uint32_t SecondsToIndex(float seconds) const;
    // Address of sample i, or null when i ≥ m_Count or there are no samples.
    uint8_t* GetSamplePointer(uint32_t i) const;
    // Every sample becomes the zero level.
    void FillZero();
    // Stores `value` unscaled as sample i in the block's own form: 1- and 2-byte samples take
    // its low bytes, 3-byte samples its 24-bit two's complement, 4-byte integers the value,
    // float blocks the value as a float. Nothing for i ≥ m_Count.
    void WriteStoredValue(uint32_t i, int32_t value);
    // Normalised value, or raw − ZeroLevel without normalise. For i ≥ m_Count or without samples:
    // ZeroLevel as a float.
    float ReadSample(uint32_t i, bool normalise) const;
    // Largest and smallest raw value (or the rms above and below the zero level) over
    // [start, end), normalised on request. A start not below end becomes 0 and one at or beyond
    // the count becomes count − 2; an end of 0 or not above the given start becomes 2; the end
    // is limited to the count.
    void MinMax(uint32_t start, uint32_t end, float* max, float* min, bool normalise, bool rms) const;
    // Level meter in percent over the output samples: 100·log10(peak) ÷ log10(full scale),
    // truncated; 100 from one step below full scale; 0 for silence.
    int PeakAbsolute() const;

    // Fills the taps for the stored ratio and length; nothing below ratio 2, without the low-pass
    // flag or without taps.
    void DesignDecimationFilter();
    // Decimates in place: through the filter with the low-pass flag, else keeping every
    // ratio-th sample. m_Count does not change.
    void Decimate();
    void FilterAndDecimate();

    // The first sample in [0, min(maxCount, m_Count)) that meets the trigger's level or slope
    // (Threshold in percent of full scale, compared with normalised values). A slope needs a
    // following sample in the block, so the block's last sample never triggers one. Stores the
    // index (0 when none) and gives whether one was found.
    bool FindTrigger(const TriggerSettings& trigger, uint32_t maxCount, uint32_t* index) const;

    // Replaces samples [0, min(count, m_Count)) by their running rms over `window` samples
    // (limited to 2 … m_Count − 1), stored as the zero level plus the rms in raw units.
    bool ConvertToRms(uint32_t count, uint32_t window);
    // Backward energy integration of samples [0, min(count, m_Count)): sample j becomes the zero
    // level plus s·√(Σ_{k≥j} x_k²), scaled so that sample 0 is full scale; the factor becomes 1/s
    // so normalised reads give √(Σ_{k≥j} x_k²) in the calibrated unit. False without samples or
    // energy.
    bool SchroederIntegrate(uint32_t count);
    // Forward cumulative energy √(Σ_{k≤j} y_k² ÷ rate) above the zero level, scaled to rise to
    // full scale; the factor is divided by the scale so normalised reads give the root of the
    // integrated square in the calibrated unit. False without samples or energy.
    bool CumulativeSel(uint32_t count);
    // Replaces samples [start, start + count) by the magnitude of their analytic signal relative
    // to the zero level (a sample whose magnitude is 0 stays). False without samples or when the
    // work buffer cannot be allocated.
    bool HilbertEnvelope(uint32_t start, uint32_t count);

    uint8_t m_bError = 0;
    TWaveFormat m_Format;
    uint8_t* m_pSamples = nullptr;
    uint32_t m_Count = 0;
    CalibrationSettings m_Calibration{};  // CalRatio holds the normalisation factor
    uint32_t m_DecimationRatio = 1;
    uint8_t m_bLowPass = 0;
    int32_t m_FilterLength = 99;
    float* m_pFilterTaps = nullptr;
    float m_TimeOffset = 0.0f;
    float m_Peak = 0.0f;

private:
    double Raw(uint32_t i) const;
    double Normalised(uint32_t i) const { return (Raw(i) - m_Format.ZeroLevel) * m_Calibration.CalRatio; }
    void Store(uint32_t i, double value);
    void SetUncalibrated();
    double HalfRange() const { return (double(m_Format.MaxSample) - double(m_Format.MinSample)) / 2.0; }
};
