#pragma once
// The processing chain: the objects every analysed block passes through. Per channel a sample
// block that receives the block (and is the channel's time-series display block), a window and
// a spectrum; for the two-channel modes a combined result and a coherence result.
//
// Build makes them for the analyzer's settings. A live block arrives through Feed as the
// capture ring reads it (floats, one conversion from the ring's bytes) and goes straight into
// the spectra's work buffers; a wave file's block is read into the sample blocks and taken with
// TakeWaveBlocks. Compute is the per-block computation of a channel-processing mode.
//
// Ownership: the chain owns every object and its frame buffers; the pointers it hands out stay
// valid until the next Build or Free. Objects whose allocation failed stay in the chain with
// their error flags set (they have shown their own messages).
//
// Threads: one thread at a time (the GUI thread in the program). Once built, Feed,
// TakeWaveBlocks and Compute allocate nothing; FrameBuffer allocates only when the block read
// grows beyond what it held.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"
#include "wavedata/CalibrationSettings.h"

class TSampleBlock;
class TSmoothing;
class TSpectralData;

// How many frames each channel of a live block lags behind the frames read: the delayed
// channel's samples come from the start of the frames, the other's from as many frames later.
struct ChannelDelays {
    int32_t left = 0;
    int32_t right = 0;
};

// The four spectra a computation works on (any may be null).
struct ChainSpectra {
    TSpectralData* left = nullptr;
    TSpectralData* right = nullptr;
    TSpectralData* combined = nullptr;
    TSpectralData* coherence = nullptr;
};

class TProcessingChain {
public:
    // The channel-processing modes (FftSettings::ChannelProcessing).
    enum ChannelProcessingMode : int {
        kLeftOnly = 0,
        kRightOnly = 1,
        kBothChannels = 2,
        kAverage = 3,
        kRatioLeftOverRight = 4,
        kRatioRightOverLeft = 5,
        kCrossLeftRight = 6,
        kCrossRightLeft = 7,
        kTransferLeftOverRight = 8,
        kTransferRightOverLeft = 9,
        kCoherence = 10,
        kTransferLeftOverRightCoherence = 11,
        kTransferRightOverLeftCoherence = 12,
        kSum = 13,
    };
    // A block whose level meter reads this (percent of full scale) is overloaded.
    static constexpr int kOverloadLevel = 100;

    TProcessingChain() = default;
    ~TProcessingChain();
    TProcessingChain(const TProcessingChain&) = delete;
    TProcessingChain& operator=(const TProcessingChain&) = delete;

    // The frames of one analysis block before decimation: FFT size × decimation ratio; 0 for an
    // FFT size below 1. The one place the block length is worked out.
    static uint32_t BlockFrames(const FftSettings& fft);
    uint32_t BlockFrames() const { return BlockFrames(m_Fft); }
    // The blocks a run over a file of `length` frames analyses from frame `position` on: each
    // starts `advance` frames after the one before and ends before the file's last frame.
    static uint64_t BlocksBeforeFileEnd(uint64_t position, uint64_t length, uint64_t blockFrames, uint64_t advance);

    // Frees the chain and builds it again: a block, window and spectrum for the left channel,
    // for the right one when the format is stereo, and the combined and coherence results its
    // mode needs, every average and peak hold empty. `peakHold` is the peak-hold mode of the left
    // and right spectrum (the right one's applies with independent channels only).
    void Build(const FftSettings& fft, const ScalingSettings (&scaling)[2], const CalibrationSettings (&calibration)[2],
               const uint16_t (&peakHold)[2]);
    // The channel spectra take a new sound-level-meter speed and block count (their linear
    // averages sized anew), and so do the vector modes' later computations.
    void ApplyAveraging(uint16_t speed, int32_t blocks);
    // No more than `blocks` blocks come before the averages are next cleared: a spectrum whose
    // linear-average ring so never lets a block go keeps none (TSpectralData).
    void ExpectBlocksBeforeClear(uint64_t blocks);
    // Deletes every object; the chain is empty until the next Build.
    void Free();
    bool IsBuilt() const { return m_Block[0] != nullptr; }
    // The settings of the last Build.
    const FftSettings& Settings() const { return m_Fft; }

    // A buffer of at least `frames` floats for one channel's frames read from the capture ring,
    // the chain's own, so that a block read allocates nothing; it grows only when a longer block
    // is read. Null for a channel other than 0 and 1, or when the memory is not there.
    float* FrameBuffer(int channel, uint32_t frames);

    // One live block of `count` frames per channel as the capture ring reads them (each value
    // the stored number of the input format; a null channel is skipped): the frames are stored
    // into the channel's sample block and decimated, each block's running peak is raised, and
    // the spectra's work buffers receive the block for the transform, unless a block is
    // overloaded and the settings exclude overloaded blocks (the work buffers then stay as they
    // were). Without decimation the work buffers are filled from the frames themselves; a
    // decimated block goes to them from its sample block. Gives whether a block was overloaded.
    bool Feed(const float* left, const float* right, uint32_t count, ChannelDelays delays);
    // The same for blocks a wave file's reader has filled in the sample blocks (`channels` of
    // them): decimation, peaks, the overload rule, and the work buffers from the blocks.
    bool TakeWaveBlocks(int channels);

    // The per-block computation of channel-processing `mode` on the chain's own spectra, after
    // the block reached their work buffers; t is the block's time stamp in seconds. False, with
    // nothing computed, when an object the mode needs is missing; true otherwise.
    bool Compute(int mode, float t) { return Compute(mode, OwnSpectra(), t); }
    // The same on the given spectra (the chain's windows transform them).
    bool Compute(int mode, const ChainSpectra& spectra, float t);
    // One block through the chain: a live block fed (Feed) or a wave file's blocks taken
    // (TakeWaveBlocks), then the computation of `mode` at t (Compute), whose answer it gives.
    bool AnalyseFrames(const float* left, const float* right, uint32_t count, ChannelDelays delays, int mode, float t) {
        Feed(left, right, count, delays);
        return Compute(mode, t);
    }
    bool AnalyseWaveBlocks(int channels, int mode, float t) {
        TakeWaveBlocks(channels);
        return Compute(mode, t);
    }

    // The channel's sample block deleted and replaced by `block` (owned from now on; may be null),
    // as the plot calculations leave their results until the next Build. Nothing for a channel
    // other than 0 and 1 (the block is then deleted).
    void ReplaceBlock(int channel, TSampleBlock* block);

    TSampleBlock* Block(int channel) const { return channel == 0 || channel == 1 ? m_Block[channel] : nullptr; }
    TSmoothing* Window(int channel) const { return channel == 0 || channel == 1 ? m_Window[channel] : nullptr; }
    TSpectralData* Spectrum(int channel) const { return channel == 0 || channel == 1 ? m_Spectrum[channel] : nullptr; }
    TSpectralData* Combined() const { return m_Combined; }
    TSpectralData* Coherence() const { return m_Coherence; }
    // The two channels' blocks and spectra (null where none), for a loop over both.
    std::array<TSampleBlock*, 2> Blocks() const { return {m_Block[0], m_Block[1]}; }
    std::array<TSpectralData*, 2> Spectra() const { return {m_Spectrum[0], m_Spectrum[1]}; }
    ChainSpectra OwnSpectra() const { return {m_Spectrum[0], m_Spectrum[1], m_Combined, m_Coherence}; }

    // The object standing for channel A (k 0) or B (k 1) of `mode`; null when the mode has none.
    TSpectralData* ChannelSpectrum(int mode, int k) const;
    // The primary and the second trace of plot window 0 or 1 of a kind; null when none.
    TSpectralData* ViewSpectrum(int mode, bool independent, int view) const;
    TSpectralData* ViewSecondarySpectrum(int mode, bool independent, int view) const;
    // The same for the settings of the last Build.
    TSpectralData* ChannelSpectrum(int k) const { return ChannelSpectrum(m_Fft.ChannelProcessing, k); }
    TSpectralData* ViewSpectrum(int view) const {
        return ViewSpectrum(m_Fft.ChannelProcessing, m_Fft.IndependentScalingAndCalibration != 0, view);
    }
    TSpectralData* ViewSecondarySpectrum(int view) const {
        return ViewSecondarySpectrum(m_Fft.ChannelProcessing, m_Fft.IndependentScalingAndCalibration != 0, view);
    }

    // The spectra Build makes, for a computation of a caller's own over the chain's windows (a
    // view rebuilt from a wave file): a channel's spectrum (named after the channel, calibrated
    // when its record is enabled, the peak hold empty); the combined result of a two-channel
    // mode, named, calibrated and labelled by the mode; the coherence result of modes 10 to 12.
    // Null where the settings' format and mode have no such result.
    static std::unique_ptr<TSpectralData> MakeChannelSpectrum(const FftSettings& fft, const ScalingSettings& scaling,
                                                              int channel, const CalibrationSettings& calibration,
                                                              uint16_t peakHold);
    static std::unique_ptr<TSpectralData> MakeCombinedSpectrum(const FftSettings& fft, const ScalingSettings& scaling,
                                                               const CalibrationSettings (&calibration)[2]);
    static std::unique_ptr<TSpectralData> MakeCoherenceSpectrum(const FftSettings& fft, const ScalingSettings& scaling,
                                                                const CalibrationSettings& left);

    // The linear and dB unit labels of the transfer function of modes 4, 5, 8, 9, 11 and 12,
    // each into a buffer of 60 characters (cut to fit). Nothing for null buffers or other modes.
    static void TransferFunctionLabels(int mode, const CalibrationSettings (&calibration)[2], char* linear, char* log);

private:
    void BuildChannel(int channel, const ScalingSettings& scaling, const CalibrationSettings& calibration,
                      uint16_t peakHold);
    // Decimation, running peaks and the overload rule of the blocks just filled; true when a
    // block is overloaded and its block is to be left out of the transform.
    bool CheckBlocks(int channels, bool* overloaded);

    FftSettings m_Fft;
    TSampleBlock* m_Block[2] = {};
    TSmoothing* m_Window[2] = {};
    TSpectralData* m_Spectrum[2] = {};
    TSpectralData* m_Combined = nullptr;
    TSpectralData* m_Coherence = nullptr;
    std::vector<float> m_Frames[2];
};
