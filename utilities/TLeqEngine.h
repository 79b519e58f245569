#pragma once
// TLeqEngine: a sound level meter for one channel, built from the analyzer's own spectral engine.
// Six private 1/3-octave, logarithmic, weighted spectra of 8192-sample Hanning-windowed blocks
// (one per reading group: LeqT, Leq, Lsel, Lpk, "Lmax, Lmin", "L10, L50, L90"), each averaged
// as a sound level meter at its group's speed, and three histories of weighted block levels
// (Lpk, "Lmax, Lmin", "L10, L50, L90") from which the maximum, minimum and percentile readings
// come. The Leq viewer owns one engine per enabled channel, feeds it blocks and tells it when to
// recalculate; alerts, data logging and remote control read the nine results.
//
// The engine owns its window, spectra and histories. Construction never fails visibly: a part
// that could not be allocated stays null (or has its error flag set), and then ProcessBlock and
// Recalculate do nothing. GUI thread only; ProcessBlock allocates nothing.
#include <cstddef>
#include <cstdint>

#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"
#include "utilities/LeqSettings.h"
#include "wavedata/CalibrationSettings.h"

class TSampleBlock;
class TSmoothing;
class TSpectralData;

class TLeqEngine {
public:
    static constexpr int kGroupCount = 6;
    enum Group : int { kLeqT = 0, kLeq = 1, kLsel = 2, kLpk = 3, kLmaxMin = 4, kLstats = 5 };
    enum History : int { kPeakHistory = 0, kMaxMinHistory = 1, kStatsHistory = 2 };
    static constexpr uint32_t kBlockSize = 8192;
    static constexpr int32_t kCapacity = 864000;  // 24 hours at ten entries a second

    // All records by value: the channel's own scaling and calibration, the analyzer's FFT
    // settings (only its format and the microphone-compensation choice of the scaling survive;
    // every other field is set for the meter).
    TLeqEngine(LeqSettings settings, ScalingSettings scaling, CalibrationSettings calibration, float elapsedTime,
               FftSettings fft);
    ~TLeqEngine();
    TLeqEngine(const TLeqEngine&) = delete;
    TLeqEngine& operator=(const TLeqEngine&) = delete;

    // Analyses a block of 8192 samples into the six spectra and appends one entry to each
    // history. Nothing when the block, its samples or a part of the engine is missing.
    void ProcessBlock(const TSampleBlock* block);
    // The nine results from the spectra and the entries stored since the last reset; the
    // newest entry is left out of the statistics. Nothing when a part is missing.
    void Recalculate();
    // After a recalculation: the averages and peak holds of the six spectra cleared and the
    // histories emptied, so the next recalculation covers only the blocks from now on.
    void ClearForNextInterval();

    // The weighting and averaging of a group (0 to 5) in the settings copy.
    int GroupWeighting(int group) const;
    int GroupSpeed(int group) const;
    // Whether every part was made.
    bool IsComplete() const;
    // Result 0 to 8 in the order below (LeqT ... L90); 0 for other indexes.
    float Result(int index) const;
    static constexpr int kResultCount = 9;

    // Fields in the order of the data model.
    LeqSettings m_Settings;
    TSmoothing* m_pWindow = nullptr;
    TSpectralData* m_pSpectrum[kGroupCount] = {};
    float* m_pHistory[3] = {};
    float m_ElapsedTime = 1.0f;  // T in seconds: the viewer sets the time since the start
    int32_t m_WritePosition = 0;
    int32_t m_StoredCount = 0;
    int32_t m_Capacity = kCapacity;  // entries in use of each history (at most kCapacity)
    // The nine results in dB, in this order.
    float m_LeqT = 0.0f;
    float m_Leq = 0.0f;
    float m_Lsel = 0.0f;
    float m_Lpk = 0.0f;
    float m_Lmax = 0.0f;
    float m_Lmin = 0.0f;
    float m_L10 = 0.0f;
    float m_L50 = 0.0f;
    float m_L90 = 0.0f;

private:
    // Total power in dB of a group's spectrum over its analysed band range, with the group's
    // weighting.
    float GroupLevel(int group);
    size_t HistoryBytes() const;
};

// The number of averaging blocks a sound level meter speed stands for: Off 1, Fast 2, Medium 4,
// Slow 11, Forever 10000; other codes 1.
int32_t LeqAverageBlocks(int speed);
