/*
 * Changes the level of a stretch of one channel by reading it whole into a work block, adjusting
 * that block in pieces and writing it back in one go. The wave's samples stay untouched until that
 * write, so a refused clipping question needs no repair. The two functions at the end compute a
 * gain and an offset from a wave format and user-level values.
 */
#include "wavedata/SampleAdjustPass.h"

#include <algorithm>
#include <cmath>

#include "platform/core/UserHooks.h"
#include "wavedata/SampleForm.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

AdjustResult AdjustWaveSegment(TWaveFile* wave, uint32_t start, uint32_t end, int channel,
                               const SampleAdjustment& adjustment, const AdjustProgress& progress) {
    if (!wave) return AdjustResult::NothingToAdjust;
    end = std::min(end, wave->GetLength());
    if (end <= start) return AdjustResult::NothingToAdjust;
    const uint32_t count = end - start;
    const TWaveFormat format = wave->GetFormat();

    // The undo copy must precede the write: it holds the old samples that Undo puts back if
    // WriteBlock fails.
    wave->SaveUndo(TWaveFile::kUndoOverwrite, start, end);
    TSampleBlock block(count, format, 1, false);
    if (block.m_bError) return AdjustResult::NoBlock;

    if (progress.started) progress.started();
    // Each return after the started callback goes through here, so that ended is called exactly
    // once.
    auto finish = [&](AdjustResult result) {
        if (progress.ended) progress.ended();
        return result;
    };
    if (!wave->ReadBlock(block.m_pSamples, start, count, channel)) return finish(AdjustResult::Failed);

    const double multiplier = adjustment.multiplier, offset = adjustment.offset;
    const double zero = format.ZeroLevel;
    const double maxSample = format.MaxSample;
    const double minSample = format.MinSample;
    const bool clamped = !format.IsFloat;
    bool asked = false;
    bool stopped = false;
    // Progress in whole percent of the samples done, told at each sample where it changes.
    uint64_t nextStep = 0;
    auto showProgressUpTo = [&](uint64_t last) {
        if (!progress.step) return;
        while (nextStep <= last) {
            const int percent = int(nextStep * 100 / count);
            progress.step(percent);
            // The first sample of the next percent, rounded up. With count 3 the steps fall at
            // samples 0, 1 and 2 as 0, 33 and 66 percent; 100 is not reported.
            nextStep = (uint64_t(percent + 1) * count + 99) / 100;
        }
    };
    // A poll's worth of samples at a time: centred as ReadSample reads them, adjusted, and
    // stored as EncodeSampleClipped stores each.
    float centred[kAdjustPollSamples];
    double adjusted[kAdjustPollSamples];
    for (uint32_t base = 0; base < count && !stopped; base += kAdjustPollSamples) {
        const uint32_t n = std::min(kAdjustPollSamples, count - base);
        uint8_t* samples = block.GetSamplePointer(base);
        CentreSamples(samples, format, centred, n);
        // With zero level 0, a centred 1000, multiplier 2 and offset -5 give 1995.
        for (uint32_t i = 0; i < n; ++i) adjusted[i] = double(centred[i]) * multiplier + offset + zero;
        if (!asked) {
            uint32_t first = 0;
            while (first < n && !(adjusted[first] >= maxSample || adjusted[first] <= minSample)) ++first;
            if (first < n) {
                asked = true;
                // Progress is brought up to the clipping sample before the question appears.
                showProgressUpTo(uint64_t(base) + first);
                if (progress.confirmClipping && !progress.confirmClipping()) return finish(AdjustResult::Declined);
            }
        }
        showProgressUpTo(uint64_t(base) + n - 1);
        // Integer forms stay within the full-scale range; a float keeps its value.
        if (clamped)
            for (uint32_t i = 0; i < n; ++i) adjusted[i] = std::clamp(adjusted[i], minSample, maxSample);
        EncodeSamplesClipped(samples, format, adjusted, n);
        // This piece is already encoded, so it keeps its new values. A shorter last piece is not
        // polled.
        if (n == kAdjustPollSamples && platform::CancelRequested(platform::CancelKind::EscapeOnly)) stopped = true;
    }
    if (!wave->WriteBlock(block.m_pSamples, start, count, channel)) {
        // A write that failed half-way in a file would leave part of the range adjusted.
        wave->Undo();
        return finish(AdjustResult::Failed);
    }
    wave->m_bModified = 1;
    return finish(stopped ? AdjustResult::Stopped : AdjustResult::Adjusted);
}

float GainHeadroomDb(const TWaveFormat& format, float largest, float smallest) {
    const float zero = float(format.ZeroLevel);
    const float fullScale = float(format.MaxSample) - zero;
    const float peak = std::max(largest - zero, std::fabs(smallest - zero));
    const float fullScaleDb = 20.0f * std::log10(fullScale);
    // A silent wave has no logarithm to take.
    if (!(peak > 0.0f)) return fullScaleDb;
    // With full scale 32767 and a peak of 16384 this is 89.4 - 84.3, about 5.1 dB.
    return 0.99f * fullScaleDb - 20.0f * std::log10(peak);
}

double DcOffsetSampleUnits(const TWaveFormat& format, double value, bool calibrated, float calRatio) {
    const double halfRange = format.GetHalfRange();
    // With a half range of 32768, a value of 1 at calRatio 5 gives 6553.6. A calRatio of 0 falls
    // through to percent, where 10 gives 3276.8.
    if (calibrated && calRatio != 0.0f) return value * halfRange / calRatio;
    return value * halfRange / 100.0;
}
