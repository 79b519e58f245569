/*
 * Builds the stepped-sine test signal and turns the recorded answer into one distortion point per
 * step and channel. PrepareSignal fixes the dwell, format and tone length that everything later
 * relies on, so it runs first; AllocateRecording then sizes the recording from the signal. After
 * the recording is filled, FindSyncTone sets the time from which ComputeDistortion locates the
 * steps. ThdFreqStepPlan gives building and analysis the same step count. Cancelling is a shared
 * flag that stays set until the owner clears it.
 */
#include "utilities/ThdFreqMeasurement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"
#include "analysis/TSmoothing.h"
#include "analysis/TSpectralData.h"
#include "platform/core/MessageBoxService.h"
#include "utilities/RecordingBlockSpectrum.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveData.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kSyncToneHz = 1000.0;
constexpr float kSyncLowHz = 900.0f;
constexpr float kSyncHighHz = 1100.0f;
constexpr float kSyncTolerance = 0.5f;
constexpr int32_t kAveragedBlocks = 1000000;
// Matches the hop of 6 % of a block in ThdFreqAnalysisGeometry; change both together.
constexpr uint16_t kDistortionOverlap = 94;
constexpr uint32_t kLeastRate = 44100;
constexpr const char* kResultMemoryText = "THD+N vs Freq Plot - Insufficient memory available";

// A level in dB full scale as an amplitude factor; above full scale, or none, is full scale.
double LevelFactor(float db) {
    // -20 dB gives 0.1, while +6 dB gives about 2 and is cut to 1. The negated test also catches a
    // value that is not a number and a level so low that the power becomes 0.
    const double a = std::pow(10.0, double(db) / 20.0);
    return (a > 1.0 || !(a > 0.0)) ? 1.0 : a;
}

// The block, window and spectrum of one analysed channel, made for one analysis and freed at
// its end.
std::unique_ptr<RecordingBlockSpectrum> ChannelSpectrum(const TWaveFormat& format, int32_t n, int32_t averageBlocks,
                                                        uint16_t overlap, uint16_t weighting) {
    FftSettings fft;
    fft.Format = format;
    fft.FFTsize = n;
    fft.DecimationRatio = 1;
    fft.AverageType = 0;
    fft.AverageMode = 0;
    fft.AverageSpeed = 0;
    fft.AverageBlocks = averageBlocks;
    fft.SmoothingWindow = kWindowHanning;
    fft.SmoothingWindowR = kWindowHanning;
    fft.OverlapPercent = overlap;
    fft.EnableOverloadDetection = 1;
    fft.SamplingRateCorrectionFactor = 1.0f;
    ScalingSettings scaling;
    scaling.AmpScaleType = kAmpScaleDb;
    scaling.FreqScaleType = kFreqScaleLinear;
    scaling.OctaveNumber = 3;
    scaling.StandardWeighting = weighting;
    return std::make_unique<RecordingBlockSpectrum>(fft, scaling, kNormEnergy, true);
}

std::unique_ptr<ThdFreqPoint[]> NewPoints(int32_t count) {
    // A count of 0 or less gives null, which callers treat like a failed allocation. The points
    // start zeroed.
    if (count <= 0) return nullptr;
    return std::unique_ptr<ThdFreqPoint[]>(new (std::nothrow) ThdFreqPoint[size_t(count)]());
}

}  // namespace

// ---- the step plan

int32_t ThdFreqStepPlan(ThdFreqSettings& s, int32_t* firstBand) {
    if (firstBand) *firstBand = -1;
    const float lo = std::min(s.StartFreq, s.StopFreq);
    const float hi = std::max(s.StartFreq, s.StopFreq);
    if (s.StepType == 1) {
        // Written as a negation so that a step size that is not a number is repaired too.
        if (!(s.StepSizeHz > 0.0f)) s.StepSizeHz = 1.0f;
        const float steps = (hi - lo) / s.StepSizeHz;
        // A span no count can hold (a damaged configuration) is one step.
        if (!(steps >= 0.0f) || steps > 1.0e7f) return 1;
        // Both ends count: 100 to 1000 Hz by 100 Hz is 9 intervals and 10 steps. When the span is
        // no multiple of the step size, the last step falls short of the far end.
        return std::max(int32_t(steps) + 1, 1);
    }
    if (s.StepType == 2) {
        if (s.OctaveNumber <= 0) s.OctaveNumber = 1;
        const double n = s.OctaveNumber;
        int32_t e = -1;
        int32_t f = -1;
        for (int32_t j = 1;; ++j) {
            // The lower edge of band j, half a band below its centre. With OctaveNumber 1, band 10
            // is centred on 1000 Hz and starts at about 707 Hz.
            const double edge = std::pow(10.0, 3.0 * j / (10.0 * n)) * std::pow(0.5, 0.5 / n);
            // e ends as the band holding the lower frequency, f as the last band starting at or
            // below the upper one. For 20 to 20000 Hz with OctaveNumber 1, band 5 starts at 22.4
            // Hz and band 15 at 22361 Hz, so e is 4, f is 14 and there are 11 steps.
            if (lo >= edge)
                e = j;
            else if (hi < edge || edge > 1.0e9)
                break;
            else
                f = j;
        }
        // f stays below e when both frequencies lie in the same band; that is one step.
        const int32_t count = f < e ? 1 : f - e + 1;
        if (firstBand) *firstBand = s.StartFreq > s.StopFreq ? f : e;
        return count;
    }
    return 1;
}

// Step 0 is the start frequency's end of the plan, and k runs downwards when the start lies above
// the stop. The settings must have been through ThdFreqStepPlan, because OctaveNumber is a divisor
// here.
double ThdFreqStepFrequency(const ThdFreqSettings& s, int32_t firstBand, int32_t k) {
    const bool down = s.StartFreq > s.StopFreq;
    if (s.StepType == 1)
        return down ? double(s.StartFreq) - k * double(s.StepSizeHz) : double(s.StartFreq) + k * double(s.StepSizeHz);
    if (s.StepType == 2) {
        const int32_t band = down ? firstBand - k : firstBand + k;
        return std::pow(10.0, 3.0 * band / (10.0 * s.OctaveNumber));
    }
    return 0.0;
}

ThdFreqGeometry ThdFreqAnalysisGeometry(uint32_t rate, float startFreq, int32_t dwellMs) {
    // A low start doubles the block for finer frequency resolution. PrepareSignal uses the same 40
    // Hz limit to double the dwell, which makes room for the longer block.
    const bool low = startFreq <= 40.0f;
    int32_t n = 16384;
    if (rate >= 88000)
        n = low ? 131072 : 65536;
    else if (rate >= 48000)
        n = low ? 65536 : 32768;
    else if (rate >= 44100)
        n = low ? 32768 : 16384;
    ThdFreqGeometry g{};
    g.FftSize = n;
    g.StepFrames = int32_t(float(dwellMs) / 1000.0f * float(rate));
    g.Guard = g.StepFrames / 10;
    g.Hop = int32_t(n * 0.06);
    // At 48000 Hz, a 20 Hz start and a dwell of 2000 ms, a step has 96000 frames, the guard is
    // 9600, the block 65536 and the hop 3932. That leaves 11264 / 3932, so 2 spectra per step.
    g.FramesPerStep = g.Hop > 0 ? (g.StepFrames - 2 * g.Guard - n) / g.Hop : 0;
    return g;
}

// ---- the object

ThdFreqMeasurement::ThdFreqMeasurement() { m_Format.Set(48000, 1, 2, false); }

ThdFreqMeasurement::~ThdFreqMeasurement() {
    FreeSignal();
    FreeRecording();
}

void ThdFreqMeasurement::FreeSignal() {
    delete m_pSignal;
    m_pSignal = nullptr;
}

void ThdFreqMeasurement::FreeRecording() {
    delete m_pRecording;
    m_pRecording = nullptr;
}

void ThdFreqMeasurement::FreeResults() {
    m_pLeft.reset();
    m_pRight.reset();
    m_Count = 0;
}

bool ThdFreqMeasurement::SetResults(int32_t count, const ThdFreqPoint* left, const ThdFreqPoint* right) {
    // The old arrays go first, so left and right must not point into this object's own results.
    FreeResults();
    auto l = NewPoints(count);
    auto r = right ? NewPoints(count) : nullptr;
    if (!l || (right && !r)) return false;
    std::copy(left, left + count, l.get());
    if (right) std::copy(right, right + count, r.get());
    m_pLeft = std::move(l);
    m_pRight = std::move(r);
    m_Count = count;
    return true;
}

// Returns true for any cancel so far, not just one from this call. Without a callback it only
// reads the flag.
bool ThdFreqMeasurement::Report(int percent, const char* caption) {
    if (m_Progress && m_Progress(percent, caption)) m_bCancel = 1;
    return m_bCancel != 0;
}

bool ThdFreqMeasurement::Poll() {
    if (m_CancelPoll && m_CancelPoll()) m_bCancel = 1;
    return m_bCancel != 0;
}

// ---- the signal

uint32_t ThdFreqMeasurement::SyncToneStart() const {
    return uint32_t(std::floor(double(m_Format.SamplingRate) * kLeadIn));
}

uint32_t ThdFreqMeasurement::StepsStart() const {
    // At 48000 Hz the tone starts at frame 48000 and the steps at frame 100505.
    return uint32_t(int64_t((m_SyncTone + kLeadIn + kGap) * float(m_Format.SamplingRate)));
}

uint32_t ThdFreqMeasurement::SignalFrames(const ThdFreqSettings& settings) {
    // Works on a copy because the step plan repairs the settings it is given.
    ThdFreqSettings s = settings;
    const int32_t n = ThdFreqStepPlan(s, nullptr);
    const float seconds = float(s.DwellTimeMSec) * float(n) / 1000.0f + m_SyncTone + kLeadIn + kGap;
    const float frames = seconds * float(m_Format.SamplingRate);
    // A length outside the range becomes 0, which PrepareSignal refuses as out of memory. The
    // limit also keeps the conversion to 32 bits defined.
    return frames > 0.0f && frames < 4.0e9f ? uint32_t(frames) : 0;
}

bool ThdFreqMeasurement::PrepareSignal(ThdFreqSettings& s, uint32_t rate, unsigned bytesPerSample) {
    if (m_bCancel) return false;
    char text[400];
    if (rate < kLeastRate) {
        std::snprintf(text, sizeof text,
                      "The analzyer sampling rate must be 44100 Hz or greater.  The currently selected sampling rate "
                      "is %d Hz.",
                      int(rate));
        platform::ShowMessageBox(text, platform::kProductTitle, platform::MessageBoxIcon::Error);
        m_bCancel = 1;
        return false;
    }
    const int32_t half = int32_t(rate / 2);
    if (s.StopFreq > float(half)) {
        std::snprintf(text, sizeof text,
                      "The Stop Frequency must be less than %d Hz (one half of the sampling rate).  Either increase "
                      "the analyzer sampling rate \r or lower the stop frequency (click the options button on the "
                      "right).",
                      int(half));
        platform::ShowMessageBox(text, platform::kProductTitle, platform::MessageBoxIcon::Error);
        m_bCancel = 1;
        return false;
    }
    // Set before the length is computed, since both the signal length and the analysis geometry
    // depend on the dwell.
    s.DwellTimeMSec = s.StartFreq <= 40.0f ? 2000 : 1000;
    m_Format.Set(rate, s.NumChannels == 2 ? 2 : 1, bytesPerSample, false);
    ThdFreqStepPlan(s, nullptr);
    // The tone is a fixed number of frames, a tenth more than one sync block, so its duration
    // varies with the rate: about 0.094 s at 48000 Hz and 0.102 s at 44100 Hz.
    m_SyncTone = kSyncToneFrames / float(rate);

    FreeSignal();
    const uint32_t frames = SignalFrames(s);
    auto* signal = new (std::nothrow) TWaveData(frames, m_Format);
    if (!signal || signal->m_bError || !signal->m_pData || frames == 0) {
        delete signal;
        platform::ShowMessageBox(kMemoryText, platform::kProductTitle, platform::MessageBoxIcon::Error);
        m_bCancel = 1;
        return false;
    }
    // The silence written here is the lead-in and the gap, and also the right channel during the
    // sync tone.
    signal->Silence();
    m_pSignal = signal;

    // Amplitudes are measured from the format's zero level, which need not be 0.
    const double full = double(m_Format.MaxSample) - double(m_Format.ZeroLevel);
    const double zero = m_Format.ZeroLevel;
    const double a = LevelFactor(s.SignalLevelL);
    const uint32_t toneStart = SyncToneStart();
    const auto toneLast = uint32_t(float(rate) * m_SyncTone);
    for (uint32_t k = 0; k <= toneLast; ++k) {
        // The tone goes to the left channel alone, the one FindSyncTone reads.
        signal->WriteSample(toneStart + k, 0, float(std::sin(kTwoPi * kSyncToneHz * k / rate) * full * a + zero));
        if (Poll()) break;
    }
    if (!m_bCancel) BuildStepSignal(*signal, StepsStart(), s);
    signal->m_Length = frames;
    signal->SetPosition(0);
    return true;
}

void ThdFreqMeasurement::BuildStepSignal(TWaveData& signal, uint32_t first, ThdFreqSettings& s) {
    if (signal.m_FrameCapacity == 0) return;
    const TWaveFormat format = signal.m_Format;
    const double rate = format.SamplingRate;
    const auto b = int64_t(double(s.DwellTimeMSec) * rate / 1000.0);
    int32_t band = -1;
    const int32_t n = ThdFreqStepPlan(s, &band);
    if (b <= 0) return;
    std::vector<double> freqs(static_cast<size_t>(std::max(n, 1)));
    for (int32_t k = 0; k < n; ++k) freqs[size_t(k)] = ThdFreqStepFrequency(s, band, k);
    const int64_t total = b * n;
    const double full = double(format.MaxSample) - double(format.ZeroLevel);
    const double zero = format.ZeroLevel;
    // The 1 % held back leaves headroom for the dither, which adds up to one sample unit either
    // way.
    const double peak[2] = {LevelFactor(s.SignalLevelL) * 0.99 * full, LevelFactor(s.SignalLevelR) * 0.99 * full};
    const int channels = format.NumChannels == 2 ? 2 : 1;
    // The same sequence in each run also depends on the order of the draws below: two per channel,
    // frame by frame.
    m_Dither.Restart();
    int32_t step = 0;
    int64_t k = 0;
    for (int64_t i = 0; i < total; ++i) {
        if (i % 10000 == 0 && Report(int(i * 100 / total), "Building Signal...")) break;
        // The phase starts afresh with each step, so the waveform can jump at a boundary; the
        // analysis leaves a guard there.
        const double v = std::sin(double(k + 1) * kTwoPi * freqs[size_t(step)] / rate);
        for (int c = 0; c < channels; ++c) {
            const int r1 = m_Dither.Next();
            const int r2 = m_Dither.Next();
            // Two uniform values of up to half a unit each add up to triangular dither. It keeps
            // the rounding error from following the sine and showing up as distortion.
            const double d = (r2 / 32767.0 - 0.5) + (r1 / 32767.0 - 0.5);
            signal.WriteSample(uint32_t(first + i), c, float(std::round(d + peak[c] * v + zero)));
        }
        if (++k == b) {
            k = 0;
            // After the last frame the index would reach n, so it is held at the last step.
            step = std::min(step + 1, n - 1);
        }
        // A cancel leaves the remaining frames silent.
        if (i % 1000 == 0 && Poll()) break;
    }
}

bool ThdFreqMeasurement::AllocateRecording() {
    FreeRecording();
    if (!m_pSignal || m_bCancel) return false;
    // Added in 64 bits so that a very long signal is refused below and does not wrap to a short
    // recording.
    const uint64_t frames = uint64_t(m_pSignal->m_FrameCapacity) + m_Format.SamplingRate;
    if (frames >= UINT32_MAX) return false;
    auto* recording = new (std::nothrow) TWaveData(uint32_t(frames), m_Format);
    if (!recording || recording->m_bError || !recording->m_pData) {
        delete recording;
        return false;
    }
    recording->Silence();
    m_pRecording = recording;
    return true;
}

// ---- the analysis

void ThdFreqMeasurement::FindSyncTone(const ThdFreqSettings& s) {
    if (m_bCancel || !m_pRecording) return;
    const TWaveFormat format = m_pRecording->m_Format;
    const uint32_t rate = format.SamplingRate;
    const std::unique_ptr<RecordingBlockSpectrum> stage =
        ChannelSpectrum(format, kSyncBlock, 1, 0, uint16_t(s.StandardWeighting));
    // Set before the checks so that a failure below still leaves a usable time.
    m_SyncTime = kLeadIn;
    if (!stage->Ok() || rate == 0) return;
    // The search runs to half a gap beyond the nominal start of the steps: at 48000 Hz 124505
    // frames, or 30 whole blocks.
    const int32_t m = int32_t((m_SyncTone + kLeadIn + 1.5f * kGap) * float(rate)) / kSyncBlock;
    TSpectralData& spectrum = stage->Spectrum();
    float best = -999.0f;
    for (int32_t i = 0; i < m; ++i) {
        stage->Read(*m_pRecording, uint32_t(i) * kSyncBlock, 0);
        stage->Analyse();
        const float level = spectrum.GetSnr();
        const float f = spectrum.GetPeakFrequency();
        // The peak must lie near 1 kHz, so a block dominated by another frequency is passed over
        // however high its level. On a tie the earlier block stays.
        if (f > kSyncLowHz && f < kSyncHighHz && level > best) {
            best = level;
            // The time is taken three quarters into the block: block 12 at 48000 Hz gives (49152 +
            // 3072) / 48000 = 1.088 s. It is only as fine as one block, about 85 ms at that rate.
            m_SyncTime = float((double(i) * kSyncBlock + 3072.0) / rate);
        }
        if (i % 10 == 0 && Report(i * 100 / m, "Synchronizing...")) break;
    }
    if (std::fabs(m_SyncTime - kLeadIn) > kSyncTolerance) m_SyncTime = kLeadIn;
}

void ThdFreqMeasurement::ComputeDistortion(ThdFreqSettings& s) {
    if (m_bCancel || !m_pRecording) return;
    const TWaveFormat format = m_pRecording->m_Format;
    const uint32_t rate = format.SamplingRate;
    // The dwell must still be the one the signal was built with, or the analysis looks in the
    // wrong places.
    const ThdFreqGeometry g = ThdFreqAnalysisGeometry(rate, s.StartFreq, s.DwellTimeMSec);
    const bool stereo = s.NumChannels == 2 && format.NumChannels == 2;

    FreeResults();
    const int32_t n = ThdFreqStepPlan(s, nullptr);
    m_Count = n;
    m_pLeft = NewPoints(n);
    if (stereo) m_pRight = NewPoints(n);
    if (!m_pLeft || (stereo && !m_pRight)) {
        // m_Count keeps the step count here, so HasResults relies on the missing left array to say
        // there are none.
        m_pLeft.reset();
        m_pRight.reset();
        platform::ShowMessageBox(kResultMemoryText, platform::kProductTitle, platform::MessageBoxIcon::None);
        return;
    }
    const uint16_t weighting = uint16_t(s.StandardWeighting);
    std::vector<std::unique_ptr<RecordingBlockSpectrum>> channels;
    for (int c = 0; c < (stereo ? 2 : 1); ++c) {
        channels.push_back(ChannelSpectrum(format, g.FftSize, kAveragedBlocks, kDistortionOverlap, weighting));
        if (!channels.back()->Ok()) {
            m_pLeft.reset();
            m_pRight.reset();
            platform::ShowMessageBox(kResultMemoryText, platform::kProductTitle, platform::MessageBoxIcon::None);
            return;
        }
        channels.back()->Spectrum().SetAveraging(0, kAveragedBlocks);
        channels.back()->Spectrum().AllocateLinearAverages();
    }

    // The first block's start, one guard into the first step. With a sync time of 1 s, 48000 Hz
    // and a dwell of 1000 ms this is 98252 + 4800 = 103052.
    int64_t p = int64_t((m_SyncTime + kLeadIn + 0.5f * m_SyncTone) * float(rate)) + g.Guard;
    for (int32_t i = 0; i < n; ++i) {
        // Each step averages its own blocks; without this the previous tone would stay in the
        // average.
        for (auto& channel : channels) channel->Spectrum().ClearAverages();
        for (int32_t j = 0; j < g.FramesPerStep; ++j) {
            const int64_t q = p + int64_t(j) * g.Hop;
            if (q < 0 || q > int64_t(UINT32_MAX)) break;
            // Both channels are read and checked before either is analysed, so clipping in one
            // drops the block for both and they average the same blocks.
            bool clipped = false;
            bool loud = false;
            for (size_t c = 0; c < channels.size(); ++c) {
                channels[c]->Read(*m_pRecording, uint32_t(q), int(c));
                const int peak = channels[c]->Block().PeakAbsolute();
                clipped = clipped || peak >= kOverloadPeak;
                loud = loud || peak >= kLeastPeak;
            }
            // Clipping ends this step's averaging, and its point comes from the blocks before it.
            // An overloaded run is not reported as too low as well.
            if (clipped) {
                m_bOverload = 1;
                m_bTooLow = 0;
                break;
            }
            // One loud enough block in either channel clears the flag for the whole run.
            if (loud) m_bTooLow = 0;
            for (auto& channel : channels) channel->Analyse();
        }
        ThdFreqPoint* results[2] = {m_pLeft.get(), m_pRight.get()};
        for (size_t c = 0; c < channels.size(); ++c) {
            TSpectralData& spectrum = channels[c]->Spectrum();
            results[c][i].Frequency = spectrum.GetPeakFrequency();
            results[c][i].Value = s.THD_only ? spectrum.GetThd() : spectrum.GetThdN();
        }
        // Has to equal the frames per step that BuildStepSignal writes; a difference would add up
        // from step to step.
        p += g.StepFrames;
        // After a cancel the points not yet reached stay zero, so the caller should discard the
        // results.
        if (Report(i * 100 / n, "Computing Distortion Values...")) {
            Report(0, "Cancelling...");
            break;
        }
    }
    Report(100, "");
}

int ThdFreqMeasurement::CompareWithLimit(int channel, const std::function<float(float)>& limit) const {
    // A channel number other than 0 or 1 is answered like a channel without results.
    const ThdFreqPoint* points = channel == 0 ? m_pLeft.get() : channel == 1 ? m_pRight.get() : nullptr;
    if (!points || m_Count <= 0) return -1;
    // Stops at the first point strictly above the limit; a point exactly on it passes.
    for (int32_t i = 0; i < m_Count; ++i)
        if (points[i].Value > limit(points[i].Frequency)) return 1;
    return 0;
}
