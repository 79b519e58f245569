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

    wave->SaveUndo(TWaveFile::kUndoOverwrite, start, end);
    TSampleBlock block(count, format, 1, false);
    if (block.m_bError) return AdjustResult::NoBlock;

    if (progress.started) progress.started();
    auto finish = [&](AdjustResult result) {
        if (progress.ended) progress.ended();
        return result;
    };
    if (!wave->ReadBlock(block.m_pSamples, start, count, channel)) return finish(AdjustResult::Failed);

    const double zero = format.ZeroLevel;
    const double maxSample = format.MaxSample;
    const double minSample = format.MinSample;
    bool asked = false;
    bool stopped = false;
    int shownPercent = -1;
    for (uint32_t i = 0; i < count; ++i) {
        const int percent = int(uint64_t(i) * 100 / count);
        if (percent != shownPercent && progress.step) progress.step(percent);
        shownPercent = percent;
        const double v = double(block.ReadSample(i, false)) * adjustment.multiplier + adjustment.offset;
        double w = v + zero;
        if (!asked && (w >= maxSample || w <= minSample)) {
            asked = true;
            if (progress.confirmClipping && !progress.confirmClipping()) return finish(AdjustResult::Declined);
        }
        // Integer forms stay within the full-scale range; a float keeps its value.
        if (!format.IsFloat) w = std::clamp(w, minSample, maxSample);
        EncodeSampleClipped(block.GetSamplePointer(i), format, w);
        if ((i + 1) % kAdjustPollSamples == 0 && platform::CancelRequested(platform::CancelKind::EscapeOnly)) {
            stopped = true;
            break;
        }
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
    if (!(peak > 0.0f)) return fullScaleDb;
    return 0.99f * fullScaleDb - 20.0f * std::log10(peak);
}

double DcOffsetSampleUnits(const TWaveFormat& format, double value, bool calibrated, float calRatio) {
    const double halfRange = format.GetHalfRange();
    if (calibrated && calRatio != 0.0f) return value * halfRange / calRatio;
    return value * halfRange / 100.0;
}
