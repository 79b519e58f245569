#pragma once
// The measuring core of the THD-versus-frequency window: the step plan, the stepped-sine test
// signal (a lead-in, a 1 kHz sync tone, a gap, then one sine per step), the recording of the
// device's answer, and its analysis: the sync tone found in the recording, then THD or THD+N and
// the peak frequency of the middle of every step, per channel.
//
// The object owns the signal, the recording and the result arrays. It reads and repairs the
// window's ThdFreqSettings, passed to each operation, and reports refusals in message boxes
// (platform/core). Long loops report progress through m_Progress and ask m_CancelPoll between
// frames; either answering "cancelled" sets the cancel flag, and every stage does nothing once
// it is set. GUI thread only.
#include <cstdint>
#include <functional>
#include <memory>

#include "utilities/ThdFreqSettings.h"
#include "wavedata/TWaveFormat.h"

class TWaveData;

// One result: the step's peak frequency and its THD or THD+N in percent.
struct ThdFreqPoint {
    float Frequency = 0.0f;
    float Value = 0.0f;
};

// The dither's source: uniform integers 0 … 32767, the same sequence after every Restart, so a
// run's signal is the same each time.
class ThdFreqDither {
public:
    static constexpr uint32_t kSeed = 0x2545F491u;
    void Restart() { m_State = kSeed; }
    int Next() {
        m_State ^= m_State << 13;
        m_State ^= m_State >> 17;
        m_State ^= m_State << 5;
        return int(m_State >> 17);
    }

private:
    uint32_t m_State = kSeed;
};

// The number of steps (at least 1) and, for octave steps, the first band (−1 otherwise). Repairs
// the settings: a step size of 0 or less becomes 1 (linear steps), an octave number of 0 or less
// becomes 1 (octave steps).
int32_t ThdFreqStepPlan(ThdFreqSettings& settings, int32_t* firstBand);
// The frequency of step k of the plan (0 Hz for an unknown step type).
double ThdFreqStepFrequency(const ThdFreqSettings& settings, int32_t firstBand, int32_t k);

// Where the distortion analysis looks into each step.
struct ThdFreqGeometry {
    int32_t FftSize;        // N, by rate and start frequency
    int32_t StepFrames;     // L: one dwell
    int32_t Guard;          // G: a tenth of a step left out at either end
    int32_t Hop;            // H: 94 % overlap
    int32_t FramesPerStep;  // F: spectra averaged per step; 0 or less analyses none
};
ThdFreqGeometry ThdFreqAnalysisGeometry(uint32_t rate, float startFreq, int32_t dwellMs);

class ThdFreqMeasurement {
public:
    static constexpr float kLeadIn = 1.0f;
    static constexpr float kGap = 1.0f;
    static constexpr float kSyncToneFrames = 4505.6f;
    static constexpr int32_t kSyncBlock = 4096;
    static constexpr int kNoLevel = -999;
    // Full scale of the level meter: a clipped block; 60 or more counts as enough signal.
    static constexpr int kOverloadPeak = 100;
    static constexpr int kLeastPeak = 60;
    static constexpr const char* kMemoryText = "Not enough memory for the test signal and its recording.";

    // Percent and caption; true when the user asked to cancel.
    using Progress = std::function<bool(int percent, const char* caption)>;
    using CancelPoll = std::function<bool()>;

    ThdFreqMeasurement();
    ~ThdFreqMeasurement();
    ThdFreqMeasurement(const ThdFreqMeasurement&) = delete;
    ThdFreqMeasurement& operator=(const ThdFreqMeasurement&) = delete;

    // ---- the signal
    // The layout's frame counts at the measurement rate.
    uint32_t SyncToneStart() const;
    uint32_t StepsStart() const;
    uint32_t SignalFrames(const ThdFreqSettings& settings);
    // Checks the rate and the stop frequency (refusals reported, cancel flag set), sets the dwell,
    // the measurement format and the tone length, and builds a new signal: silence, the sync
    // tone, the steps. False when refused, cancelled or (reported) out of memory.
    bool PrepareSignal(ThdFreqSettings& settings, uint32_t rate, unsigned bytesPerSample);
    // The stepped tones into `signal` from frame `first`, in the signal's own format.
    void BuildStepSignal(TWaveData& signal, uint32_t first, ThdFreqSettings& settings);
    // A new, silent recording in the measurement format, one second longer than the signal, so
    // that a round trip's delay cannot push the last step past its end. False (none) when it
    // cannot be allocated.
    bool AllocateRecording();

    // ---- the analysis
    // The sync time from the 1 kHz tone in the recording's left channel; the lead-in time when
    // none is found within 0.5 s of it.
    void FindSyncTone(const ThdFreqSettings& settings);
    // Replaces the results by one point per step and channel; sets the overload flag and clears
    // the too-low flag as the steps' levels say.
    void ComputeDistortion(ThdFreqSettings& settings);
    // 1 when a result of the channel (0 left, 1 right) lies above `limit` (the limit curve's
    // level at a frequency), 0 when none does, −1 without results of the channel.
    int CompareWithLimit(int channel, const std::function<float(float)>& limit) const;

    // ---- buffers
    void FreeSignal();
    void FreeRecording();
    void FreeResults();
    bool HasResults() const { return m_Count > 0 && m_pLeft != nullptr; }
    // Replaces the results by copies of the given arrays (right may be null); false, leaving none,
    // when they cannot be allocated.
    bool SetResults(int32_t count, const ThdFreqPoint* left, const ThdFreqPoint* right);

    TWaveFormat m_Format;     // the measurement's rate, channels and sample width
    float m_SyncTone = 0.1f;  // S: the sync tone's length, 4505.6 frames at each start
    float m_SyncTime = kLeadIn;
    int32_t m_Count = 0;
    std::unique_ptr<ThdFreqPoint[]> m_pLeft;
    std::unique_ptr<ThdFreqPoint[]> m_pRight;  // only for two-channel results
    TWaveData* m_pSignal = nullptr;            // owned
    TWaveData* m_pRecording = nullptr;         // owned
    uint8_t m_bOverload = 0;
    uint8_t m_bTooLow = 0;
    uint8_t m_bCancel = 0;
    Progress m_Progress;
    CancelPoll m_CancelPoll;

private:
    bool Report(int percent, const char* caption);
    bool Poll();
    ThdFreqDither m_Dither;
};
