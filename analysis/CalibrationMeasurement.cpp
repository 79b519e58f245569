/*
 * Each channel has its own chain: a block is read, its sample peak noted, the samples windowed and
 * transformed, and the spectrum added to an average. Settings, window and buffers are built before
 * the loop and the records are written only after it, so an early return leaves them as they were.
 * The averaged spectrum gives the level, unless the sample peak of some block reached full scale.
 */
#include "analysis/CalibrationMeasurement.h"

#include <cstdint>
#include <memory>

#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"
#include "analysis/TSmoothing.h"
#include "analysis/TSpectralData.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveData.h"

namespace {

constexpr int32_t kBlockFrames = 8192;
constexpr int32_t kHopFrames = kBlockFrames / 2;
constexpr int kFullScalePeak = 99;  // a peak-level reading above this: the samples reached full scale

FftSettings MeasurementSettings(const TWaveFormat& wave) {
    FftSettings fft;
    // The samples are read as they are stored: a float capture read as integers would measure
    // garbage.
    fft.Format.Set(wave.SamplingRate, wave.NumChannels, wave.BytesPerSample, wave.IsFloat != 0);
    fft.FFTsize = kBlockFrames;
    fft.DecimationRatio = 1;
    fft.ApplyLowPassFilter = 0;
    fft.AverageBlocks = 1000;
    fft.AverageType = 0;
    fft.AverageMode = 0;
    fft.AverageSpeed = 0;
    fft.SmoothingWindow = kWindowFlattop;
    fft.SmoothingWindowR = kWindowFlattop;
    fft.OverlapPercent = 50;
    fft.ChannelProcessing = 2;
    fft.EnableOverloadDetection = 1;
    fft.SamplingRateCorrectionFactor = 1.0f;
    return fft;
}

// One channel's block, spectrum and largest peak-level reading.
struct ChannelMeasurement {
    std::unique_ptr<TSampleBlock> block;
    std::unique_ptr<TSpectralData> spectrum;
    int largestPeak = 0;

    bool Ready() const { return !block->m_bError && !spectrum->m_bError && spectrum->m_pWork; }

    // A block that cannot be read counts as silence: it leaves largestPeak alone but still enters
    // the average.
    void Analyse(const TWaveData& wave, uint32_t start, int channel, const TSmoothing& window) {
        if (wave.ReadBlock(block->m_pSamples, start, kBlockFrames, channel)) {
            const int peak = block->PeakAbsolute();
            if (peak > largestPeak) largestPeak = peak;
        } else {
            block->FillZero();
        }
        for (int32_t i = 0; i < kBlockFrames; ++i) spectrum->m_pWork[i] = block->ReadSample(uint32_t(i), false);
        if (window.m_Type != kWindowUniform) window.Apply(spectrum->m_pWork);
        spectrum->ComputeSpectrum();
        spectrum->Average(false);
    }

    // One block at full scale decides the result, however quiet the others were. Otherwise the
    // spectrum's value is taken as a percentage, so 50 gives 0.5.
    float Level() const {
        if (largestPeak > kFullScalePeak) return 1.0f;
        return spectrum->GetValue(spectrum->GetPeakBin(), false) / 100.0f;
    }
};

}  // namespace

void MeasureCalibrationLevels(TWaveData* wave, CalibrationSettings* left, CalibrationSettings* right) {
    if (!wave) return;
    const FftSettings fft = MeasurementSettings(wave->m_Format);
    ScalingSettings scaling;
    scaling.OctaveNumber = 3;
    TSmoothing window(kBlockFrames, kWindowFlattop, kNormAmplitude);
    if (window.m_bError) return;
    ChannelMeasurement channels[2];
    for (int c = 0; c < 2; ++c) {
        channels[c].block = std::make_unique<TSampleBlock>(kBlockFrames, fft.Format, 1, false);
        channels[c].spectrum = std::make_unique<TSpectralData>(fft, scaling, c, false);
        if (!channels[c].Ready()) return;
    }

    // Signed: a wave shorter than one second gives a negative count, not a huge one.
    const int64_t rate = wave->m_Format.SamplingRate;
    const int64_t n = (int64_t(wave->GetLength()) - rate) / kBlockFrames;
    // Hops of half a block give 2n - 2 starts, and the last block still ends inside the wave. With
    // 96000 frames at 48000 Hz, n is 48000 / 8192 = 5, so 8 blocks are read, the last one covering
    // frames 76672 to 84864.
    const int64_t blocks = n >= 2 ? 2 * n - 2 : 0;
    for (int64_t b = 0; b < blocks; ++b) {
        const uint32_t start = uint32_t(rate + b * kHopFrames);
        for (int c = 0; c < 2; ++c) channels[c].Analyse(*wave, start, c, window);
    }

    if (left) left->PctFullScale = blocks > 0 ? channels[0].Level() : 0.0f;
    if (right) right->PctFullScale = blocks > 0 ? channels[1].Level() : 0.0f;
    // With only one record given there is nothing to copy, and it keeps the level measured for its
    // own channel.
    if (wave->GetChannels() == 1 && left && right) right->PctFullScale = left->PctFullScale;
}
