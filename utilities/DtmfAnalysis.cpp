#include "utilities/DtmfAnalysis.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "analysis/ConvertBlockToFloat.h"
#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"
#include "analysis/SpectralKernels.h"
#include "analysis/TSmoothing.h"
#include "analysis/TSpectralData.h"
#include "platform/core/UserHooks.h"
#include "utilities/OneBlockSpectrumSettings.h"
#include "utilities/TDtmfDetector.h"
#include "utilities/TDtmfSlidingLevels.h"
#include "wavedata/SampleForm.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr unsigned short kHanning = 4;

struct ChannelChain {
    std::unique_ptr<TSampleBlock> Block;
    std::unique_ptr<TSmoothing> Window;
    std::unique_ptr<TSpectralData> Spectrum;
    TDtmfDetector Detector;
    float Reference = -99.9f;
};

// The N frames of one channel from `start`; frames past the wave's end read as the zero level.
void ReadChannelBlock(const TWaveFile& wave, uint32_t start, int channel, TSampleBlock& block) {
    const uint32_t length = wave.GetLength();
    const uint32_t count = start < length ? std::min(block.m_Count, length - start) : 0;
    if (count > 0) wave.ReadBlock(block.m_pSamples, start, count, wave.GetChannels() == 2 ? channel : 0);
    const size_t width = block.m_Format.BytesPerSample;
    FillZeroLevel(block.m_pSamples + count * width, block.m_Format, block.m_Count - count);
}

void TransformBlock(ChannelChain& c) {
    ConvertBlockToFloat(c.Spectrum.get(), c.Block.get());
    c.Spectrum->ComputeWindowedSpectrum(*c.Window);
    c.Spectrum->Average(false);
}

// The detection reads the averaged dB values of eight bins and nothing else, so only the
// averaged power and its dB values are formed, as Average forms them.
void TransformForDetection(ChannelChain& c) {
    ConvertBlockToFloat(c.Spectrum.get(), c.Block.get());
    c.Spectrum->ComputeWindowedSpectrum(*c.Window);
    c.Spectrum->AverageReference();
    c.Spectrum->UpdateAveragedDb();
}

bool Cancelled() { return platform::CancelRequested(platform::CancelKind::EscapeOrLeftClick); }

// The tone bins' sums made to give the spectrum's powers: an impulse through the spectrum's own
// transform and through the sums gives each bin's factor. False where the sums cannot stand for
// the transform (a scale or averaging other than one block's dB, another window).
bool SetupToneLevels(ChannelChain& c, const unsigned* bins, uint32_t hop, TDtmfSlidingLevels& levels) {
    TSpectralData& s = *c.Spectrum;
    const uint32_t n = s.m_FftSize;
    if (s.IsOctaveMode() || s.m_AmpScaleType != 1 || s.m_bPsd || !s.m_pAvgDb || !s.m_pAvgPower || !s.m_pWork ||
        s.m_AverageBlocks != 1.0f || s.m_AverageType != 0 || c.Window->m_Type != kHanning ||
        c.Window->m_Length != n || !c.Window->m_pCoefficients || !levels.Setup(n, hop, bins))
        return false;
    std::vector<float> impulse(n, 0.0f);
    impulse[n / 2] = 1.0f;
    std::copy(impulse.begin(), impulse.end(), s.m_pWork);
    s.ComputeWindowedSpectrum(*c.Window);
    levels.Start(impulse.data());
    double sums[2 * TDtmfSlidingLevels::kTones];
    levels.WindowedSums(sums);
    double scales[TDtmfSlidingLevels::kTones];
    for (int t = 0; t < TDtmfSlidingLevels::kTones; ++t) {
        const double re = s.m_pWork[2 * bins[t]], im = s.m_pWork[2 * bins[t] + 1];
        const double unit = sums[2 * t] * sums[2 * t] + sums[2 * t + 1] * sums[2 * t + 1];
        if (!(unit > 0.0)) return false;
        scales[t] = (re * re + im * im) / unit;
    }
    levels.SetScales(scales);
    return true;
}

// The newest block's levels of the tone bins as the averaged spectrum of that one block gives
// them: its powers stored at those bins and turned into dB there. A block a hop after the last
// one carries the sums on from it; any other starts them again.
void ReadToneLevels(ChannelChain& c, const unsigned* bins, bool follows, TDtmfSlidingLevels& sums, float* levels) {
    TSpectralData& s = *c.Spectrum;
    const uint32_t n = s.m_FftSize, hop = sums.Hop();
    float leaving[8192];
    const bool slide = follows && !sums.RestartDue() && hop <= sizeof leaving / sizeof leaving[0];
    if (slide) std::copy(s.m_pWork, s.m_pWork + hop, leaving);
    ConvertBlockToFloat(&s, c.Block.get());
    if (slide) {
        sums.Advance(leaving, s.m_pWork + (n - hop));
    } else {
        sums.Start(s.m_pWork);
    }
    float powers[TDtmfSlidingLevels::kTones], db[TDtmfSlidingLevels::kTones];
    sums.Powers(powers);
    SpectralKernels().powersToDb(powers, db, TDtmfSlidingLevels::kTones);
    for (int t = 0; t < TDtmfSlidingLevels::kTones; ++t) {
        s.m_pAvgPower[bins[t]] = powers[t];
        s.m_pAvgDb[bins[t]] = db[t];
    }
    for (int t = 0; t < TDtmfSlidingLevels::kTones; ++t) levels[t] = s.GetValue(bins[t], false);
}

}  // namespace

DtmfBlockPlan DtmfBlockPlanForRate(uint32_t rate) {
    uint32_t n = 8192;
    if (rate <= 8000)
        n = 512;
    else if (rate <= 16000)
        n = 1024;
    else if (rate <= 34000)
        n = 2048;
    else if (rate <= 50000)
        n = 4096;
    return {n, uint32_t(double(n) * 0.00999999)};
}

DtmfAnalysisResult RunDtmfAnalysis(TWaveFile& wave, const FftSettings& fft, const ScalingSettings& leftScaling,
                                   float start, float end, const std::function<void(int)>& progress) {
    DtmfAnalysisResult result;
    const TWaveFormat format = wave.GetFormat();
    const uint32_t rate = format.SamplingRate;
    if (rate == 0 || wave.GetLength() == 0) return result;
    start = std::max(start, 0.0f);
    end = std::max(end, 0.0f);
    // An end beyond the wave would have the second pass hop over its last frames up to that end.
    end = std::min(end, float(double(wave.GetLength()) / rate));
    if (end - start <= 0.0f) return result;

    const uint32_t frames = uint32_t(double(rate) * double(end - start));
    const uint32_t keptPosition = wave.GetPosition();
    // The blocks take the wave's own sample form and rate, so that the bytes read and the bins'
    // frequencies are right even where the analyzer is set otherwise.
    const DtmfBlockPlan plan = DtmfBlockPlanForRate(rate);
    FftSettings f = OneBlockFftSettings(fft, int32_t(plan.FftSize), kHanning);
    f.Format = format;
    ScalingSettings s = OneBlockScaling(leftScaling, 1);  // dB
    s.OctaveNumber = 3;

    result.Ran = true;
    result.Channels = (fft.Format.NumChannels == 2 && format.NumChannels == 2) ? 2 : 1;
    ChannelChain chains[2];
    for (int c = 0; c < result.Channels; ++c) {
        chains[c].Block = std::make_unique<TSampleBlock>(plan.FftSize, format, 1, false);
        chains[c].Window = std::make_unique<TSmoothing>(plan.FftSize, kHanning, 1);
        chains[c].Spectrum = std::make_unique<TSpectralData>(f, s, c, false);
        if (chains[c].Block->m_bError || chains[c].Spectrum->m_bError) {
            wave.SetPosition(keptPosition);
            return result;
        }
    }
    auto report = [&](int percent) {
        if (progress) progress(percent);
    };

    // First pass: the reference level is the highest tone-band peak of any block.
    for (int c = 0; c < result.Channels; ++c) chains[c].Spectrum->SetPeakHoldMode(0);
    wave.SeekSeconds(start);
    const uint32_t halfBlock = plan.FftSize / 2;
    const uint32_t firstBlocks = std::max<uint32_t>(frames / halfBlock, 1);
    for (uint32_t i = 0; i < firstBlocks && !result.Cancelled; ++i) {
        report(int(uint64_t(i) * 100 / firstBlocks));
        const uint32_t position = wave.GetPosition();
        for (int c = 0; c < result.Channels; ++c) {
            ChannelChain& chain = chains[c];
            ReadChannelBlock(wave, position, c, *chain.Block);
            TransformBlock(chain);
            TSpectralData& spectrum = *chain.Spectrum;
            float level = -99.9f;
            spectrum.FindNthPeak(spectrum.FrequencyToBin(600.0f), spectrum.FrequencyToBin(1700.0f), nullptr, &level, 0);
            chain.Reference = std::max(chain.Reference, level);
        }
        wave.SetPosition(std::min(position + halfBlock, wave.GetLength()));
        result.Cancelled = Cancelled();
    }

    // The tones' bins, the same for every block.
    unsigned toneBins[2][TDtmfDetector::kToneCount] = {};
    TDtmfSlidingLevels toneLevels[2];
    bool bySums[2] = {false, false};
    for (int c = 0; c < result.Channels; ++c) {
        chains[c].Detector.Init(chains[c].Reference - 20.0f, 20, 20);
        chains[c].Spectrum->SetPeakHoldMode(0);
        for (int t = 0; t < TDtmfDetector::kToneCount; ++t)
            toneBins[c][t] = chains[c].Spectrum->FrequencyToBin(chains[c].Detector.m_Tones[t].Frequency);
        bySums[c] = SetupToneLevels(chains[c], toneBins[c], plan.Hop, toneLevels[c]);
        chains[c].Spectrum->ClearAverages();
    }

    // Second pass: the detection.
    if (!result.Cancelled) {
        const uint32_t hop = plan.Hop;
        const uint32_t blocks = std::max<uint32_t>(frames / hop, 1);
        const uint32_t first = uint32_t(double(rate) * start);
        if (first < wave.GetLength()) wave.SetPosition(first);
        int shown = -1;
        uint32_t previous = 0;
        for (uint32_t i = 0; i < blocks; ++i) {
            const int percent = int(uint64_t(i) * 100 / blocks);
            if (percent < 100 && percent != shown) {
                report(percent);
                shown = percent;
            }
            const uint32_t position = wave.GetPosition();
            const int32_t timeMs = int32_t(double(position) / rate * 1000.0);
            for (int c = 0; c < result.Channels; ++c) {
                ReadChannelBlock(wave, position, c, *chains[c].Block);
                // The levels ProcessSpectrum reads (peak hold is off: the averaged values).
                float levels[TDtmfDetector::kToneCount];
                if (bySums[c]) {
                    const bool follows = i > 0 && position == previous + hop;
                    ReadToneLevels(chains[c], toneBins[c], follows, toneLevels[c], levels);
                } else {
                    TransformForDetection(chains[c]);
                    for (int t = 0; t < TDtmfDetector::kToneCount; ++t)
                        levels[t] = chains[c].Spectrum->GetValue(toneBins[c][t], false);
                }
                chains[c].Detector.ProcessLevels(levels, timeMs);
            }
            previous = position;
            wave.SetPosition(std::min(position + hop, wave.GetLength()));
            if (Cancelled()) {
                result.Cancelled = true;
                break;
            }
        }
    }

    for (int c = 0; c < result.Channels; ++c) result.Keys[c] = chains[c].Detector.KeyText();
    if (keptPosition < wave.GetLength()) wave.SetPosition(keptPosition);
    return result;
}

std::string DtmfResultText(const DtmfAnalysisResult& result) {
    if (result.Channels == 2)
        return "DTMF keys (Left)  = " + result.Keys[0] + "\rDTMF keys (right) = " + result.Keys[1];
    return "DTMF keys = " + result.Keys[0];
}
