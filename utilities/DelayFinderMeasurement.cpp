/*
 * Measures the time offset between two channels and turns it into display text or analyzer
 * settings. Setup must succeed first; then ReadFromWave or StoreRingFrames fills the left and
 * right blocks, and Measure transforms both, multiplies them into a cross spectrum, inverts that
 * and searches the result for its largest magnitude. The milliseconds it yields go to DelayText
 * for display or to ApplyMeasuredDelay. The FFT size chosen in Setup governs the block lengths,
 * the frames needed and the lag that means zero delay.
 */
#include "utilities/DelayFinderMeasurement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "analysis/ConvertBlockToFloat.h"
#include "analysis/TSpectralData.h"
#include "utilities/OneBlockSpectrumSettings.h"
#include "utilities/StoreRawFrames.h"
#include "wavedata/SampleForm.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveData.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr unsigned short kUniformWindow = 8;

std::string Format(const char* format, float value) {
    char text[64];
    std::snprintf(text, sizeof text, format, double(value));
    return text;
}

void SetProcessingDelay(FftSettings& fft, float ms) {
    fft.DelayTimeMsec = std::clamp(ms, 0.0f, 1000.0f);
    // Adding 0.5 rounds to the nearest sample: 1.7 ms at 44100 Hz is 74.97 and gives 75. The count
    // depends on the sampling rate already in the settings.
    fft.DelaySamples = int32_t(float(fft.Format.SamplingRate) * fft.DelayTimeMsec / 1000.0f + 0.5f);
}

// Decides whether a frame buffer can be reused, so it compares only how samples are stored; the
// sampling rate does not affect that and is left out.
bool SameStoredForm(const TWaveFormat& a, const TWaveFormat& b) {
    return a.NumChannels == b.NumChannels && a.BytesPerSample == b.BytesPerSample && a.IsFloat == b.IsFloat &&
           a.ZeroLevel == b.ZeroLevel;
}

}  // namespace

int32_t DelayFinderFftSize(uint32_t rate, int32_t maxDelayMsec) {
    // The product is formed in 64 bits because a high rate times a long delay can exceed 32 bits.
    const int64_t d = int64_t(rate) * maxDelayMsec / 1000;
    if (d <= 2047) return 4096;
    if (d <= 4027) return 8192;
    // Doubles until half the size exceeds d or the cap is reached. 48000 Hz and 500 ms give d =
    // 24000, which passes 16384 and 32768 and stops at 65536.
    int32_t n = 16384;
    while (n < 1048576 && d >= n / 2) n *= 2;
    return n;
}

// At 1130 ft/s, 10 ms is 11.3 ft or about 3.444 m.
float DelayInUnits(float delayMs, const DelayFinderSettings& settings) {
    switch (settings.DisplayUnits) {
    case 0: return delayMs;
    case 1: return settings.SpeedOfSound * delayMs / 1000.0f;
    case 2: return delayMs * 0.3048f * settings.SpeedOfSound / 1000.0f;
    default: return 0.0f;
    }
}

std::string DelayText(float delayMs, const DelayFinderSettings& settings) {
    static constexpr const char* kFormats[3] = {"%6.3f msec", "%6.3f ft", "%6.3f m"};
    // This test has to come before the array lookup, which has entries for units 0 to 2 only.
    if (settings.DisplayUnits > 2) return {};
    return Format(kFormats[settings.DisplayUnits], DelayInUnits(delayMs, settings));
}

std::string ProcessingDelayText(float delayMs) { return Format("%6.3f msec", delayMs); }

void ApplyMeasuredDelay(FftSettings& fft, float delayMs) {
    // A negative result means the right channel lags, so the left one (0) is delayed to meet it;
    // zero goes to channel 1.
    fft.DelayChannel = delayMs >= 0.0f ? 1 : 0;
    SetProcessingDelay(fft, std::fabs(delayMs));
}

// Text without a leading number reads as 0, and a negative entry is limited to 0.
void ApplyTypedProcessingDelay(FftSettings& fft, const char* text) { SetProcessingDelay(fft, float(std::atof(text))); }

// Constructor and destructor are defined here because the header only forward-declares the owned
// types, and unique_ptr needs them complete to delete them.
TDelayCorrelation::TDelayCorrelation() = default;
TDelayCorrelation::~TDelayCorrelation() = default;

void TDelayCorrelation::Free() {
    m_pLeft.reset();
    m_pRight.reset();
    m_pCorrelation.reset();
    m_pLeftSpectrum.reset();
    m_pRightSpectrum.reset();
    m_pResult.reset();
    m_pWaveFrames.reset();
    m_FftSize = 0;
}

bool TDelayCorrelation::Setup(const FftSettings& analyzer, const ScalingSettings& leftScaling, int32_t maxDelayMsec) {
    // Freeing first means a failed Setup also discards the previous objects, so stale blocks of
    // another size cannot be measured.
    Free();
    const int32_t n = DelayFinderFftSize(analyzer.Format.SamplingRate, maxDelayMsec);
    const FftSettings fft = OneBlockFftSettings(analyzer, n, kUniformWindow);
    const ScalingSettings scaling = OneBlockScaling(leftScaling, 0);  // linear amplitude

    TWaveFormat floatFormat;
    floatFormat.Set(analyzer.Format.SamplingRate, 1, 4, true);
    m_pLeft = std::make_unique<TSampleBlock>(uint32_t(n), analyzer.Format, 1, false);
    m_pRight = std::make_unique<TSampleBlock>(uint32_t(n), analyzer.Format, 1, false);
    m_pCorrelation = std::make_unique<TSampleBlock>(uint32_t(n), floatFormat, 1, false);
    m_pLeftSpectrum = std::make_unique<TSpectralData>(fft, scaling, 0, false);
    m_pRightSpectrum = std::make_unique<TSpectralData>(fft, scaling, 1, false);
    m_pResult = std::make_unique<TSpectralData>(fft, scaling, 0, false);
    // One failure drops everything, because IsReady looks only at the left block and must stand
    // for all six objects.
    if (m_pLeft->m_bError || m_pRight->m_bError || m_pCorrelation->m_bError || m_pLeftSpectrum->m_bError ||
        m_pRightSpectrum->m_bError || m_pResult->m_bError) {
        Free();
        return false;
    }
    m_FftSize = n;
    return true;
}

bool TDelayCorrelation::ReadFromWave(const TWaveFile& wave) {
    if (!IsReady() || wave.GetChannels() != 2) return false;
    const int64_t p = wave.GetPosition();
    const int64_t h = m_FftSize / 2;
    if (int64_t(wave.GetLength()) - p < FramesNeeded()) return false;
    // Frames [p − h, p + n) in one read; those before the wave's start are the zero level.
    const uint32_t skip = uint32_t(std::max<int64_t>(h - p, 0));
    // With n = 4096 and p = 500, h is 2048 and skip 1548, so 4596 frames are read from wave frame
    // 0.
    const TWaveFormat format = wave.GetFormat();
    const uint32_t wanted = uint32_t(FramesNeeded()) - skip;
    // The capacity must match exactly, as wanted changes with skip near the wave's start;
    // otherwise the buffer from the last read is kept.
    if (!m_pWaveFrames || m_pWaveFrames->m_FrameCapacity != wanted || !SameStoredForm(m_pWaveFrames->m_Format, format))
        m_pWaveFrames = std::make_unique<TWaveData>(wanted, format, false);
    TWaveData& frames = *m_pWaveFrames;
    if (frames.m_bError || !wave.ReadFrames(uint32_t(p - h + skip), frames) || frames.m_Length < wanted) return false;
    // The wave gives samples relative to its zero level; the blocks store them with their own.
    const double zero = m_pLeft->m_Format.ZeroLevel;
    const TWaveFormat& blockFormat = m_pLeft->m_Format;
    for (uint32_t i = 0; i < uint32_t(m_FftSize); ++i) {
        const double left = i < skip ? 0.0 : double(frames.ReadSample(i - skip, 0, false));
        // Skip is at most h, so this index cannot go below zero. In the example above, right
        // sample 0 is buffer frame 500, which is wave frame p.
        const double right = double(frames.ReadSample(uint32_t(h) + i - skip, 1, false));
        EncodeSampleClipped(m_pLeft->GetSamplePointer(i), blockFormat, left + zero);
        EncodeSampleClipped(m_pRight->GetSamplePointer(i), blockFormat, right + zero);
    }
    return true;
}

int32_t TDelayCorrelation::RingStart(int32_t writeIndex, int32_t ringSize) const {
    // A write index of 1000 with n = 4096 gives −5400, which a ring of 48000 wraps to 42600. The
    // ringSize test keeps the loop from running forever on an empty ring.
    int32_t start = writeIndex - FramesNeeded() - 256;
    while (start < 0 && ringSize > 0) start += ringSize;
    return start;
}

void TDelayCorrelation::StoreRingFrames(const float* left, const float* right) {
    if (!IsReady()) return;
    StoreRawFrames(*m_pLeft, left, uint32_t(m_FftSize));
    // The offset reaches up to frame n + n/2 of the right data, while the left uses only its first
    // n frames.
    StoreRawFrames(*m_pRight, right + m_FftSize / 2, uint32_t(m_FftSize));
}

bool TDelayCorrelation::Measure(float* delayMs) {
    if (!IsReady()) return false;
    // Each spectrum has to be loaded and transformed before the cross spectrum reads its work
    // buffer, and averaging comes before the inverse transform.
    ConvertBlockToFloat(m_pLeftSpectrum.get(), m_pLeft.get());
    ConvertBlockToFloat(m_pRightSpectrum.get(), m_pRight.get());
    m_pLeftSpectrum->ComputeSpectrum();
    m_pRightSpectrum->ComputeSpectrum();
    m_pResult->ComputeCrossSpectrum(m_pLeftSpectrum->m_pWork, m_pRightSpectrum->m_pWork);
    m_pResult->Average(false);
    m_pResult->InverseFft();
    const float* c = m_pResult->m_pTimeSignal;
    if (!c) return false;

    const int32_t n = m_FftSize;
    for (int32_t k = 0; k < n; ++k) {
        // One factor for all lags leaves the position of the peak unchanged.
        const float value = c[k] * 0.1f;
        EncodeSampleClipped(m_pCorrelation->GetSamplePointer(uint32_t(k)), m_pCorrelation->m_Format, value);
    }
    int32_t best = 0;
    float bestMagnitude = 0.0f;
    for (int32_t k = n / 8; k < 7 * n / 8; ++k) {
        const float magnitude = std::fabs(m_pCorrelation->ReadSample(uint32_t(k), false));
        // The strict comparison lets the first of equal peaks win. Silence never passes it, so
        // best stays 0, a value the search range excludes and which is reported below as no delay.
        if (magnitude > bestMagnitude) {
            bestMagnitude = magnitude;
            best = k;
        }
    }
    // Lag n/2 means no delay, since the left block starts that much earlier. With n = 4096 at
    // 48000 Hz and no decimation, a peak at 2000 is −48 frames, or −1 ms.
    const float rate = float(m_pCorrelation->m_Format.SamplingRate) / float(m_pCorrelation->m_DecimationRatio);
    *delayMs = (best == 0 || rate == 0.0f) ? 0.0f : float(best - n / 2) * 1000.0f / rate;
    return true;
}
