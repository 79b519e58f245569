#pragma once
// The measuring core of the reverberation-time window: the timing of a live run, the stimulus it
// plays, the recording, the three analysis stages that turn the recording into band-level
// slices, and the evaluation of the slices into reverberation times RT-10 … RT-60 per band.
//
// A live run plays a 1 kHz sync tone, a gap, a burst of pink noise and silence while it records;
// the stages then find the tone, check the steady-state level in the noise, and slice the decay
// after the noise ends into fractional-octave band spectra. A segment measurement slices a copy
// of a wave segment (a balloon burst, a gunshot) from its first frame. Both end in the same
// evaluation: levels relative to the decay start, smoothing, and the times at which the smoothed
// level has fallen 10 … 60 dB, completed by extrapolation.
//
// The object owns the stimulus, the recording and the slice table. It reads the window's
// ReverbSettings, passed to each operation, and reports problems in message boxes
// (platform/core). Long stages report their progress through m_Progress, whose answer "the user
// cancelled" sets the cancel flag; every stage does nothing once that flag is set. GUI thread
// only.
#include <cstdint>
#include <functional>
#include <string>

#include "utilities/ReverbSettings.h"
#include "utilities/ReverbSlice.h"
#include "utilities/ReverbSliceTable.h"
#include "wavedata/TWaveFormat.h"

class TWaveData;
class TWaveFile;

// A stage's progress (percent 0 … 100 and its caption); true when the user asked to cancel.
using ReverbProgress = std::function<bool(int percent, const char* caption)>;

// FFT size and overlap of a segment measurement by the wave's sampling rate.
struct ReverbSegmentGeometry {
    int32_t FftSize;
    int32_t OverlapPercent;
};
ReverbSegmentGeometry SegmentGeometryForRate(uint32_t rate);

class ReverbMeasurement {
public:
    static constexpr float kPreToneSeconds = 0.8f;
    static constexpr float kToneSeconds = 0.1f;
    static constexpr float kGapSeconds = 0.5f;
    static constexpr float kLeastNoiseSeconds = 4.0f;
    static constexpr int32_t kLiveFftSize = 8192;
    static constexpr int32_t kLiveOverlapPercent = 95;
    // The live run's decay analysis starts this long before the nominal end of the noise.
    static constexpr float kLiveDecayLead = -0.06f;
    // The level check's verdicts on the largest block peak (0 … 100 of the level meter): a peak
    // at full scale overloads; one below 60 is too low to measure.
    static constexpr int kOverloadPeak = 100;
    static constexpr int kLeastPeak = 60;
    static constexpr int kNoLevel = -999;

    ReverbMeasurement();
    ~ReverbMeasurement();
    ReverbMeasurement(const ReverbMeasurement&) = delete;
    ReverbMeasurement& operator=(const ReverbMeasurement&) = delete;

    // ---- timing and tables
    // The timing fields from the maximum decay time, and the slice geometry: the interval from
    // the FFT size, overlap and input rate, or, for data read from a file that holds at least two
    // slices, the time between its first two slices when that is positive.
    void ComputeTiming();
    // The hop between decay slices in frames: (100 − overlap) × N / 100, truncated.
    int32_t HopFrames() const;
    // Frees the slice table and allocates one for the maximum slice count; slice and band counts
    // 0. A table that cannot be had is reported ("Reverb Error - insufficient memory avaiable to
    // continue processing.") and false; the table then stays empty.
    bool AllocateSlices();
    // The stimulus and the recording and the slice table go; slice and band counts 0.
    void FreeBuffers();

    // ---- the live run
    // A new stimulus of int(total × 1.1 × output rate) frames in the output format: the sync tone
    // at a quarter of full scale, the gap, the pink noise from `clip` (16-bit little-endian mono
    // samples, read from the first on and wrapping at its end), silence after. Nothing when
    // cancelled. False, with no stimulus, when it cannot be allocated (the caller reports it).
    bool BuildStimulus(const uint8_t* clip, uint32_t clipBytes);
    // A new, silent recording of int(total × 1.1 × input rate) frames in the input format; false,
    // with none, when it cannot be allocated.
    bool AllocateRecording();
    // The stages of the live run's analysis, in this order; each needs a recording (the last two
    // a slice table too) and does nothing when cancelled.
    void FindSyncTone(const ReverbSettings& settings);
    void EvaluateLevels(const ReverbSettings& settings);
    void ComputeDecays(const ReverbSettings& settings);
    // The largest block peak EvaluateLevels found (0 … 100).
    int LargestPeak() const { return m_LargestPeak; }

    // ---- the segment measurement
    // Limits a segment of `wave` to the wave and gives its first frame and frame count; false,
    // reported ("too short", "too long"), when what lies in the wave is under 1 s or over 30 s.
    bool LimitSegment(float startSeconds, float endSeconds, const TWaveFile& wave, uint32_t* startFrame,
                      uint32_t* frames) const;
    // The recording as a mono copy of channel 0 of frames [start, start + frames) of `wave`, in
    // its sample form (floats stay floats); the segment's timing (everything 0 but the maximum
    // decay time and the total, the recording's length) and its FFT geometry. False when the
    // copy cannot be allocated or read; there is no recording then.
    bool CopySegment(const TWaveFile& wave, uint32_t startFrame, uint32_t frames);
    // The largest wideband smoothed level over the slices, starting from 10 dB.
    float LargestWidebandLevel() const;

    // ---- the evaluation
    // The decay start slice: the offset in slices, rounded; 0 without two slices a positive
    // interval apart.
    int32_t DecayStartSlice(const ReverbSettings& settings) const;
    // Levels relative to the decay start slice (after a measurement only).
    void NormalizeDecays(const ReverbSettings& settings);
    // The smoothed levels by SmoothingMethod: a copy (None), a forward moving power mean
    // (Averaging) or Schroeder's backward integration.
    void SmoothDecays(const ReverbSettings& settings);
    // RT-10 … RT-60 of every band from the smoothed levels, completed by extrapolation.
    void ComputeReverbTimes(const ReverbSettings& settings);

    // The recording's frame where the decay slices begin: sync time, the lead d, tone, gap and
    // noise (all 0 for a segment).
    int64_t DecayStartFrame() const;
    // The time of slice j (which must exist).
    float SliceTime(int32_t j) const { return m_Slices[j].Time; }

    // ---- timing, in seconds
    float m_PreTone = kPreToneSeconds;
    float m_Tone = kToneSeconds;
    float m_Gap = kGapSeconds;
    float m_Noise = kLeastNoiseSeconds;
    float m_MaxDecayTime = 10.0f;
    float m_Total = 0.0f;
    float m_SyncTime = 0.0f;
    float m_DecayLead = kLiveDecayLead;  // d: the live run's lead, 0 for a segment
    // ---- analysis parameters
    int32_t m_FftSize = kLiveFftSize;
    int32_t m_Overlap = kLiveOverlapPercent;
    float m_SliceInterval = 0.0f;
    int32_t m_MaxSlices = 0;
    int32_t m_BandCount = 0;
    int32_t m_SliceCount = 0;
    ReverbSliceTable m_Slices;
    ReverbBandResult m_Results[kReverbMaxBands];
    // ---- flags
    uint8_t m_bSegmentSource = 0;
    uint8_t m_bDecayStartHint = 0;
    uint8_t m_bCancel = 0;
    uint8_t m_bFromFile = 0;  // the slices came from a file: their own interval counts
    // ---- buffers and formats
    TWaveFormat m_InputFormat;
    TWaveFormat m_OutputFormat;
    TWaveData* m_pRecording = nullptr;  // owned
    TWaveData* m_pStimulus = nullptr;   // owned
    // ---- progress of the stages
    ReverbProgress m_Progress;

private:
    // Shows a stage's progress; sets the cancel flag when the user cancelled.
    void Progress(int percent, const char* caption);

    int32_t m_LargestPeak = 0;
};
