#pragma once
// The gain and DC-offset pass: the samples of one channel of a wave over frames start … end − 1
// multiplied by a factor or shifted by an offset (in sample units), in place, with an undo copy
// of the range. The first value that reaches the sample range's limits asks the caller once
// whether to go on (No leaves the wave as it was). The cancel poll is asked (Esc only) every
// 4096 samples: the samples done by then keep their new values. GUI thread; the frame's Gain
// Adjust and DC Offset wrap it with the dialogs, status bar, caption and messages.
#include <cstdint>
#include <functional>

#include "wavedata/TWaveFormat.h"

class TWaveFile;

enum class AdjustResult {
    Adjusted,         // every sample of the range adjusted; the wave is marked modified
    Stopped,          // Esc: the samples before it adjusted, the rest as they were; modified
    Declined,         // No to the clipping question: nothing written back
    NothingToAdjust,  // no wave, or an empty range once cut to the wave's length
    NoBlock,          // the work block could not be made
    Failed,           // the range could not be read or written back: the wave is as it was
};

struct SampleAdjustment {
    double multiplier = 1.0;  // each sample relative to the zero level is multiplied by it,
    double offset = 0.0;      // then this is added
};

struct AdjustProgress {
    std::function<void()> started;          // once the work block exists
    std::function<void(int percent)> step;  // 100 × i ÷ count, each time it changes
    std::function<void()> ended;
    // Asked the first time a value reaches MaxSample or MinSample; false cancels the pass.
    std::function<bool()> confirmClipping;
};

inline constexpr uint32_t kAdjustPollSamples = 4096;

AdjustResult AdjustWaveSegment(TWaveFile* wave, uint32_t start, uint32_t end, int channel,
                               const SampleAdjustment& adjustment, const AdjustProgress& progress = {});

// The gain in dB that brings the peak (the larger magnitude of the largest and the smallest raw
// value, each relative to the zero level) to 99 % of full scale in dB terms:
// 0.99 × 20·log10(full scale) − 20·log10(peak), full scale being MaxSample − ZeroLevel; with no
// peak above 0, 20·log10(full scale). Single precision.
float GainHeadroomDb(const TWaveFormat& format, float largest, float smallest);

// A DC offset in sample units: `value` in the calibrated unit when calibrated (calRatio units at
// full scale), else in percent of full scale.
double DcOffsetSampleUnits(const TWaveFormat& format, double value, bool calibrated, float calRatio);
