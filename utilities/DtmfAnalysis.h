#pragma once
// The DTMF analysis of a stretch of a wave: a first pass of half-overlapping blocks finds each
// channel's reference level (the highest peak between 600 and 1700 Hz over every block), a
// second pass in hops of about a hundredth of the FFT size feeds each block's spectrum to a
// TDtmfDetector per channel with the threshold 20 dB below that reference.
//
// Pure code on the GUI thread: it reads the wave through the caller's object, reports progress
// through a callback and asks platform::CancelRequested(EscapeOrLeftClick) after every block; a
// cancelled analysis still gives the keys found so far. The wave's position is restored.
#include <cstdint>
#include <functional>
#include <string>

struct FftSettings;
struct ScalingSettings;
class TWaveFile;

// The FFT size N and hop H for a sampling rate: 512/5 up to 8000 Hz, 1024/10 up to 16000,
// 2048/20 up to 34000, 4096/40 up to 50000, 8192/81 above.
struct DtmfBlockPlan {
    uint32_t FftSize;
    uint32_t Hop;
};
DtmfBlockPlan DtmfBlockPlanForRate(uint32_t rate);

struct DtmfAnalysisResult {
    bool Ran = false;  // false: no range, nothing to show
    int Channels = 0;  // 1 or 2
    std::string Keys[2];
    bool Cancelled = false;
};

// Analyses [startSeconds, endSeconds) of `wave` (the end limited to the wave's length) for one
// channel, or two when the analyzer runs two and the wave has them. `fft` and `leftScaling` are
// the analyzer's records, copied and adjusted for the analysis. `progress` gets 0..99 (may be empty).
DtmfAnalysisResult RunDtmfAnalysis(TWaveFile& wave, const FftSettings& fft, const ScalingSettings& leftScaling,
                                   float startSeconds, float endSeconds, const std::function<void(int)>& progress);

// "DTMF keys = %s", or with two channels "DTMF keys (Left)  = %s\rDTMF keys (right) = %s".
std::string DtmfResultText(const DtmfAnalysisResult& result);
