#pragma once
// TSpectralData: the spectrum of one channel, or of one result computed from both channels
// (sum, average, transfer function, cross spectrum, coherence).
//
// It owns the FFT work buffer that the caller fills with a windowed block, the averaged
// complex, power and dB spectra, the octave-band tables, the peak hold, the ring of stored
// blocks for linear averaging, and one amplitude factor per bin that folds calibration, FFT
// scaling, spectral density, frequency weighting, microphone compensation and integration into
// a single multiplication after the transform.
//
// Every array is zero-filled memory owned by the object. Sizes (FFT size, bins, bands, which
// arrays exist) are fixed at construction; calibration, weighting, microphone compensation and
// the averaging parameters may change on a live object. A failed allocation shows a message and
// sets m_bError for good: callers discard such an object. No exception leaves the class.
//
// Threads: the GUI thread only; the object has no locks and is never shared.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/AveragedDbArray.h"
#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"
#include "wavedata/CalibrationSettings.h"

class BinDisplayValues;
class TSmoothing;
struct PowerAverageTarget;

// One octave band: exact and nominal centre, touching edges, two spare floats kept zero.
struct TOctaveBand {
    float ExactCentre;
    float NominalCentre;
    float LowerEdge;
    float UpperEdge;
    float Spare[2];
};

// The bins a band covers, with the fraction of each edge bin that lies inside the band.
struct TBandBins {
    uint32_t FirstBin;
    float FirstWeight;
    uint32_t LastBin;
    float LastWeight;
};

// A held peak value (display units). When its hold expires is kept apart, in
// TSpectralData::m_pPeakHoldExpiry, so that the held values lie in one float array that the
// peak-hold loop runs over in vectors.
struct TPeakHoldEntry {
    float Value;
};
static_assert(sizeof(TPeakHoldEntry) == sizeof(float), "the held values are a float array");

// 10^(db/10) and 10^(db/20).
float DbToPowerRatio(float db);
float DbToAmplitudeRatio(float db);

class TSpectralData {
public:
    static constexpr int kRingSlots = 1000;

    // channel 1 takes the right channel's window type, any other value the left one.
    // With loadMicComp the scaling's microphone-compensation file is read (see
    // SetMicCompensationFolder for where relative names are looked up).
    TSpectralData(const FftSettings& fft, const ScalingSettings& scaling, int channel, bool loadMicComp);
    ~TSpectralData();
    TSpectralData(const TSpectralData&) = delete;
    TSpectralData& operator=(const TSpectralData&) = delete;

    // The folder in which microphone-compensation and response files given without a folder
    // are found; the frame sets it from its data folders whenever they change. Process-wide.
    static void SetMicCompensationFolder(const std::string& folder);
    static const std::string& GetMicCompensationFolder();

    // --- Construction, scaling and calibration -------------------------------------------
    void SetName(const char* name);  // null or empty gives "Spectrum"
    void SetUnitLabels(const char* linear, const char* log);
    // Takes weighting, spectral density and microphone compensation from a new scaling. The
    // amplitude scale, frequency scale and octave number of a built object stay as they are:
    // the arrays were sized for them.
    void ApplyScaling(const ScalingSettings& scaling, bool loadMicComp);
    // Null or a record with IsEnabled 0 resets to percent of full scale.
    void SetCalibration(const CalibrationSettings* cal);
    void ComputeBinFactors();

    // --- Transforms ----------------------------------------------------------------------
    // Forward transform of m_pWork in place, scaled by the per-bin factors.
    void ComputeSpectrum();
    // window.Apply(m_pWork) followed by ComputeSpectrum, with the same values, the window and
    // the factors taken inside the transform's own passes.
    void ComputeWindowedSpectrum(const TSmoothing& window);
    // Rebuilds the time signal of the averaged spectrum in m_pTimeSignal, with the per-bin
    // factors taken off each bin first.
    void InverseFft();

    // --- Results from two channels (packed spectra, per-bin arrays of B values) -----------
    // Work pair k = a_k·conj(b_k) for every bin, pair 0 included; marks a cross spectrum.
    // Nothing without the work buffer or either input.
    void ComputeCrossSpectrum(const float* a, const float* b);
    // Averaged power (and dB) = powerA/powerB where powerB > 0; other bins keep their values.
    // Marks a power ratio. Nothing unless every input and array exists.
    void ComputeRealTransferFunction(const float* powerA, const float* powerB, const float* complexA,
                                     const float* complexB);
    // Averaged power (and dB) = |averaged complex ÷ refPower|²: the squared magnitude of a
    // transfer function when the averaged complex value is a cross spectrum over the reference
    // channel. A bin without reference power repeats the previous bin's value (0 for bin 0);
    // with peak hold on the stored value only grows. Marks a transfer result. False, with
    // nothing changed, when an input or array is missing.
    bool ComputeTransferMagnitude(const float* refPower);
    // Averaged power (and dB) = |averaged complex|² ÷ (powerA·powerB), the coherence when the
    // averaged complex value is the cross spectrum of the two channels; zero products repeat
    // the previous bin (0 for bin 0); the peak-hold rule and the result as above. Marks a
    // coherence.
    bool ComputeCoherence(const float* powerA, const float* powerB);

    // --- Frequency, bin and band conversions ---------------------------------------------
    float BinToFrequency(unsigned k) const;
    unsigned FrequencyToNarrowbandBin(float f) const;
    unsigned FrequencyToBand(float f) const;
    unsigned FrequencyToBin(float f) const;
    unsigned GetFirstValidBand() const;
    unsigned GetLastBand() const;
    unsigned GetFirstBin() const;
    unsigned GetLastBin() const;
    float GetLowerFrequencyLimit() const;
    float GetUpperFrequencyLimit() const;
    // Reciprocal of the window's equivalent noise bandwidth in bins; 1.0 with spectral density.
    float GetWindowPowerCorrection() const;
    bool IsOctaveMode() const { return m_FreqScaleType == 2; }

    // --- Display values ------------------------------------------------------------------
    // Display value of bin k (band k in octave mode), averaged or, with live, of the newest
    // block when those values exist. 0 out of range or without the array needed.
    float GetValue(unsigned k, bool live) const;
    std::string GetUnitsLabel(bool shortForm) const;
    float GetPhase(int k) const;  // degrees
    void GetRealImag(float* out2, int k) const;
    // Bin k's angle (radians) that GetPhase and GetRealImag start from; 0 without a complex
    // value. A reader of both for many bins computes it once a bin.
    float GetPhaseAngle(int k) const;
    static float PhaseAngleDegrees(float angle) { return float(angle * 57.2957795056); }
    // GetRealImag from the angle GetPhaseAngle(k) gave.
    void GetRealImag(float* out2, int k, float angle) const;
    void AddLevelOffset(float db, const CalibrationSettings* labels);
    void SmoothMagnitudes(int width);
    // The dB offset of the calibrated unit, 0 where it does not apply (uncalibrated, or a
    // coherence, ratio or transfer result).
    float GetUnitDbOffset() const;

    // --- Weighting and microphone compensation -------------------------------------------
    void BuildWeightingTable(float** table, int code);
    // The table of total-power weighting 1 to 3, built on first use (a cache of what the
    // readings compute, so that they stay const); null for other codes or without memory.
    const float* TotalPowerWeighting(int weighting) const;
    void LoadMicCompensation(const char* name, bool enable);
    // Reads a compensation text file and interpolates its dB levels onto the bins (B floats).
    // Reports its own errors in message boxes and returns false.
    bool ReadCompensationTable(const char* name, float* out);
    // Interpolates (frequency, dB) pairs onto the bins, holding the end values outside.
    void InterpolateTable(const float* pairs, unsigned count, float* out, bool splineOff) const;

    // --- Averaging and peak hold ---------------------------------------------------------
    // Folds the work buffer's new spectrum into the averages, the peak bin, the dB values, the
    // band levels and the total powers. Nothing once the error flag is set.
    void Average(bool bandsPerBin);
    // What averaging does with the dB values of the averaged power: convert them, or leave
    // them to a caller that replaces the averaged power and its dB values right after
    // (ComputeCoherence, ComputeTransferMagnitude) and, should that not happen, calls
    // UpdateAveragedDb.
    enum class AveragedDb { Convert, LeftToCaller };
    // ComputeCrossSpectrum(a, b) followed by Average(bandsPerBin), the running rule in one pass
    // over the bins; without a or b, Average alone.
    void AverageCrossSpectrum(const float* a, const float* b, bool bandsPerBin, AveragedDb db = AveragedDb::Convert);
    // AverageCrossSpectrum(a, b, …) on this object and then on `other` (with otherBandsPerBin),
    // which averages the same cross spectrum: where both use the running rule, it is formed once
    // and averaged into both in one pass.
    void AverageCrossSpectrumWith(TSpectralData& other, const float* a, const float* b, bool bandsPerBin,
                                  bool otherBandsPerBin, AveragedDb db);
    // channelB.AverageReference(), channelA.AverageReference() and AverageCrossSpectrumWith(other,
    // channelA's work buffer, channelB's, …): where the cross spectrum goes by the running rule
    // into both and the channels' powers by the running rule too, the channels are averaged in
    // the cross spectrum's pass.
    void AverageChannelsAndCrossSpectrumWith(TSpectralData& other, TSpectralData& channelA, TSpectralData& channelB,
                                             bool bandsPerBin, bool otherBandsPerBin, AveragedDb db);
    // The same with this object alone: channelB.AverageReference(),
    // channelA.AverageReference() and AverageCrossSpectrum(channelA's work buffer, channelB's, …).
    void AverageChannelsAndCrossSpectrum(TSpectralData& channelA, TSpectralData& channelB, bool bandsPerBin,
                                         AveragedDb db);
    // The dB values of the averaged power as averaging forms them (every bin but the last).
    void UpdateAveragedDb();
    // The averaging of a channel whose averaged power only feeds a two-channel result and is
    // not shown itself: the block count, the ring and the averaged power, as Average forms
    // them, and the averaged complex spectrum only where the vector rule forms the power from
    // it. What Average derives from the averages (live power, peak bin, dB values, band levels,
    // total powers) is not formed; it and the complex average otherwise keep their values.
    void AverageReference();
    void UpdatePeakHold();
    void ComputeBandLevels(bool perBin, bool live);
    void ClearAverages();
    void ResetPeakHold();
    void SetPeakHoldMode(unsigned short mode);
    void SetAveraging(unsigned short speed, unsigned blocks);
    // Frees the linear-average ring and, for the Linear type, allocates its slots; a ring of the
    // same size keeps its memory, its written slots cleared.
    void AllocateLinearAverages();
    // The memory of a linear-average ring, all zeros, that a spectrum gives up for a successor
    // of the same settings: memory the system gives afresh costs a fault and a clearing per
    // page, a used ring only the clearing of the slots it wrote.
    struct RingMemory {
        float* memory = nullptr;
        size_t bytes = 0;
    };
    // Gives up the ring's memory (its written slots cleared); the ring is gone, as by a change to
    // a type without one.
    RingMemory TakeRingMemory();
    // Takes the first of `spare` that has this ring's size in place of its own memory, which
    // goes back to the system, and empties it in `spare`. Only for a ring nothing was averaged
    // into yet.
    void AdoptRingMemory(RingMemory* spare, size_t count);
    // At most `blocks` blocks will be averaged before the averages are next cleared (a file's
    // run knows how many it has). An empty ring that so never has to let a block go keeps none
    // of them, and its memory stays untouched; the averages have the same bits as with the
    // blocks kept. Should more blocks come after all (the file's position moved back), the ring
    // stops sliding and averages every block since it was cleared, as it can take none out.
    void ExpectBlocksBeforeClear(uint64_t blocks);
    // Sound Level Meter mode: the block count that the speed gives for blocks t seconds apart.
    void UpdateSlmAverageCount(float t);
    // The clock of the peak hold (milliseconds that never wrap); the platform's monotonic clock
    // unless a test sets another.
    void SetClock(uint64_t (*now)());

    // --- Peaks -----------------------------------------------------------------------------
    unsigned GetPeakBin() const;
    float GetPeakFrequency() const;
    // The n-th highest peak (n = 0 the highest) between a and b; the pick, 0 when none; nothing
    // for n above 10. freq and level may be null.
    unsigned FindNthPeakBin(unsigned a, unsigned b, float* freq, float* level, unsigned n) const;
    // The same search with the caller's candidate buffer, kept between calls so that a view
    // searching every block allocates nothing once the buffer has grown.
    unsigned FindNthPeakBin(unsigned a, unsigned b, float* freq, float* level, unsigned n,
                            std::vector<uint32_t>& candidates) const;
    unsigned FindNthPeakBand(unsigned a, unsigned b, float* freq, float* level, unsigned n) const;
    unsigned FindNthPeak(unsigned a, unsigned b, float* freq, float* level, unsigned n) const;
    float GetNthPeakFrequency(float fLow, float fHigh, unsigned n, bool peakHold) const;
    void FindMinimum(unsigned a, unsigned b, float* freq, float* level) const;
    float GetMaxValue(int a, int b) const;
    // The same with the display rule made once by the caller, for one walk over many ranges.
    float GetMaxValue(const BinDisplayValues& values, int a, int b) const;
    void ComputeInterpolatedFrequencies() const;
    float GetInterpolatedPeakFrequency(unsigned a, unsigned b) const;

    // --- Peak-hold readings (−999 without a peak hold) --------------------------------------
    float GetPeakHoldValue(unsigned k) const;
    float GetPeakHoldMax(int a, int b) const;
    float GetPeakHoldMaxFrequency(int a, int b) const;
    float GetPeakHoldTotalPower(unsigned a, unsigned b, int weighting) const;

    // --- Total power and distortion -------------------------------------------------------
    // scale 1 gives dB, anything else a linear rms value; weighting −1 sums the display values,
    // 0 to 3 the powers with that weighting (tables built on first use).
    float GetTotalPower(unsigned a, unsigned b, unsigned short scale, int weighting, bool live) const;
    float GetPowerAtFrequency(float f) const;
    float GetThd() const;
    float GetThdN() const;
    float GetSnr() const;
    float GetSinad() const;
    float GetSfdr() const;
    float GetImd() const;
    float GetThdInRange(float fLow, float fHigh) const;
    float GetThdNInRange(float fLow, float fHigh) const;
    float GetSinadInRange(float fLow, float fHigh) const;
    float GetSnrInRange(float lowBin, float highBin) const;
    // The −3 dB width of the highest peak between the two frequencies; −999 when the peak does
    // not fall to half power on both sides inside the range.
    float GetHalfPowerBandwidth(float fLow, float fHigh, bool peakHold) const;

    // Fields, in the order of the data model.
    bool m_bError = false;
    float* m_pWork = nullptr;
    float* m_pAvgComplex = nullptr;
    float* m_pAvgPower = nullptr;
    // Formed when first read where a coherence or transfer result leaves them (AveragedDbArray.h).
    AveragedDbArray m_pAvgDb;
    TOctaveBand* m_pBands = nullptr;
    float* m_pBandDb = nullptr;
    TBandBins* m_pBandBins = nullptr;
    float* m_pStdWeighting = nullptr;
    float* m_pMicComp = nullptr;
    float* m_pTimeSignal = nullptr;
    float* m_pBinFactor = nullptr;
    float* m_pInterpFreq = nullptr;
    float* m_pLivePower = nullptr;
    float* m_pLiveDb = nullptr;
    float* m_pBandLiveDb = nullptr;
    TPeakHoldEntry* m_pPeakHold = nullptr;
    // Entry k's hold expires after this time of the platform's monotonic millisecond clock.
    uint64_t* m_pPeakHoldExpiry = nullptr;
    mutable float* m_pTotalWeighting[3] = {nullptr, nullptr, nullptr};  // TotalPowerWeighting's cache
    char m_Name[80] = {};
    float* m_pRingPower[kRingSlots] = {};
    float* m_pRingComplex[kRingSlots] = {};
    uint16_t m_AverageType = 0;
    uint32_t m_AverageSpeed = 0;
    uint16_t m_AverageMode = 0;
    float m_AverageBlocks = 1.0f;
    float m_LastTime = 0.0f;
    int32_t m_AverageCount = 0;
    int32_t m_RingSlot = 0;
    uint32_t m_FftSize = 0;
    float m_HalfRange = 1.0f;
    uint32_t m_NumBins = 0;
    uint32_t m_NumBands = 0;
    float m_Nyquist = 0.0f;
    float m_LowLimit = 0.0f;
    float m_HighLimit = 0.0f;
    float m_BinWidth = 0.0f;
    uint32_t m_AmpScaleType = 0;
    uint32_t m_FreqScaleType = 0;
    int32_t m_OctaveNumber = 1;
    uint16_t m_StandardWeighting = 0;
    uint16_t m_TotalPowerWeighting = 0;
    uint16_t m_WindowType = 0;
    float m_PsdFactor = 1.0f;
    bool m_bPsd = false;
    uint8_t m_PsdType = 0;
    float m_CalFactor = 1.0f;
    CalibrationSettings m_Cal{};
    uint32_t m_PeakBin = 0;
    uint16_t m_PeakHoldMode = 0;
    float m_TotalPower = -999.0f;
    float m_TotalPowerPeak = -999.0f;
    float m_HeldTotalPower = -999.0f;
    uint64_t m_HeldTotalExpiry = 0;
    bool m_bRatioResult = false;
    bool m_bTransferResult = false;
    bool m_bComplexResult = false;
    bool m_bCoherenceResult = false;

private:
    void SetUncalibratedDefaults();
    void AllocateArrays();
    bool BuildBandTables();
    float BinFrequency(unsigned k) const;  // k·Δf, the Nyquist frequency at or beyond B
    void ReportWorkingMemoryFailure();
    void FreeRing();
    // Clears the slots written since the ring was emptied, so that all its memory reads zero.
    void ClearWrittenSlots();
    // Points the slots into the ring's memory.
    void PointSlots(unsigned slots);
    // Linear averaging over the ring: the running sums step by one block, or, where they do not
    // cover the ring as it stands, every stored block is summed again.
    void AverageRing(float c, bool withComplex);
    // The ring step of a ring that keeps no blocks: the block into the sums, nothing out.
    void AverageIntoSumsAlone(float c, bool withComplex);
    // Average, with the cross spectrum crossA·conj(crossB) as the new block when crossA is set,
    // and with all, all but the averaged dB values or none of the values derived from the
    // averages. Its steps: the block count c of the new block (and the ring slot), the
    // averaging by the ring or the running rule, and what is derived from the averages.
    enum class Derived { All, AllButAveragedDb, None };
    void AverageBlock(const float* crossA, const float* crossB, bool bandsPerBin, Derived derived);
    bool CanAverage() const;
    // Before the averaging of a block changes the averaged power: dB values left to the reader
    // are formed, or only the last bin's where the block replaces all the others unread.
    void KeepDbLeftToReader(Derived derived);
    bool UsesRing() const;
    float StepBlockCount();
    void AverageStep(const float* crossA, const float* crossB, float c, bool withComplex);
    // AverageReference up to the averaging of the powers; where they go by the running rule
    // alone, over `bins` bins, they are left to `waiting` and true is given.
    bool StepReferenceUpToPowers(unsigned bins, PowerAverageTarget& waiting);
    // With `other` null, this object alone.
    void AverageChannelsAndCross(TSpectralData* other, TSpectralData& channelA, TSpectralData& channelB,
                                 bool bandsPerBin, bool otherBandsPerBin, AveragedDb db);
    void AverageCrossSpectrumAndChannels(TSpectralData* other, const float* a, const float* b, bool bandsPerBin,
                                         bool otherBandsPerBin, AveragedDb db, const PowerAverageTarget* channels);
    void DeriveFromAverages(bool bandsPerBin, Derived derived);
    void SumRingAgain(int slots);

    // The highest peaks between a and b, strictly above five neighbours on each side; fills
    // picks[0 … n] (0 where there is none).
    void RankPeaks(unsigned a, unsigned b, unsigned n, unsigned* picks) const;
    void RankPeaks(unsigned a, unsigned b, unsigned n, unsigned* picks, std::vector<uint32_t>* candidates) const;
    unsigned PickNthPeakBin(unsigned a, unsigned b, float* freq, float* level, unsigned n,
                            std::vector<uint32_t>* candidates) const;
    // Power of the fundamental and the sum of the next ten peaks between the bins a and b.
    void FundamentalAndPeaks(unsigned a, unsigned b, unsigned fundamentalFrom, float* p1, float* sum) const;
    float PeakFrequency(unsigned pick) const;
    float DisplayValueAsPower(float value) const;
    float ToneLevel(long bin) const;

    // Running sums of the ring's blocks per bin (real parts, imaginary parts, powers and their
    // rounding compensations, in double; the layout of SpectralKernelsCommon.h), so a
    // linear average costs one block's work instead of one per stored block. They cover ring
    // slots 0 … m_RingSumSlots − 1; slots from m_RingHighWater on hold zeros (nothing written
    // since the ring was emptied).
    double* m_pRingSums = nullptr;
    // The memory of the ring's slots (zero pages from the system), which m_pRingPower and
    // m_pRingComplex point into.
    float* m_pRingMemory = nullptr;
    size_t m_RingMemoryBytes = 0;
    int32_t m_RingSumSlots = 0;
    int32_t m_RingHighWater = 0;
    // Whether complex spectra were stored since the ring was emptied: a ring of powers alone
    // leaves that part of its memory untouched.
    bool m_RingComplexWritten = false;
    // Set by ExpectBlocksBeforeClear until the ring is emptied: blocks go into the sums alone,
    // and m_RingBlocksSummed counts them.
    bool m_RingKeepsNoBlocks = false;
    int64_t m_RingBlocksSummed = 0;

    // Computed once from the window's own coefficients where its shape is adjustable.
    float m_WindowPowerCorrection = 1.0f;
    uint64_t (*m_pClock)() = nullptr;
};
