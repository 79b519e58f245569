/*
 * Derives reverberation times from band levels taken at regular steps along a recording. The live
 * run needs ComputeTiming and AllocateSlices first; then BuildStimulus and AllocateRecording make
 * the buffers, FindSyncTone fixes the time origin, EvaluateLevels stores the steady-state slice
 * and ComputeDecays appends the decay. A segment of a wave file enters through LimitSegment and
 * CopySegment instead. NormalizeDecays, SmoothDecays and ComputeReverbTimes evaluate the slices in
 * that order. The stages share m_SyncTime, the slice table and its counts, and a set m_bCancel
 * makes the analysis and evaluation stages return without work.
 */
#include "utilities/ReverbMeasurement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"
#include "analysis/TSmoothing.h"
#include "analysis/TSpectralData.h"
#include "platform/core/DebugOutput.h"
#include "platform/core/MessageBoxService.h"
#include "platform/core/UserHooks.h"
#include "utilities/RecordingBlockSpectrum.h"
#include "wavedata/SampleForm.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveData.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr const char* kSliceMemoryText = "Reverb Error - insufficient memory avaiable to continue processing.";
constexpr const char* kOverloadText =
    "The detected signal is overloading (clipping) the input.\rReduce the amplifier volume or decrease the sound "
    "card input gain and repeat the measurement.";
constexpr const char* kTooLowText =
    "The detected signal is to low for accurate measurements.\rIncrease the amplifier volume or increase the sound "
    "card input gain and repeat the measurement.";
constexpr const char* kTooShortText =
    "The selected time segment is too short.  It must be at least 1.0 second in duration.";
constexpr const char* kTooLongText =
    "The selected time segment is too long.  It cannot be greater than 30.0 seconds in duration.";

constexpr double kTwoPi = 6.283185308;  // as the tone has always been made
constexpr double kToneHz = 1000.0;
constexpr double kToneScale = 0.25;
// The scan for the tone covers the first 1.2 seconds of the recording.
constexpr double kSyncScanSeconds = 0.8 * 1.5;
constexpr float kSyncLowHz = 900.0f;
constexpr float kSyncHighHz = 1100.0f;
constexpr float kSyncTolerance = 0.5f;
constexpr int32_t kSteadyStateBlocks = 1000000;
constexpr float kLeastSegmentSeconds = 1.0f;
constexpr float kMostSegmentSeconds = 30.0f;

// The spectrum, window and block one analysis stage works with, made for it and freed at its end.
RecordingBlockSpectrum StageSpectrum(const TWaveFormat& format, int32_t n, uint16_t window, uint16_t freqScale,
                                     int32_t octave, int32_t averageBlocks) {
    FftSettings fft;
    fft.Format = format;
    fft.FFTsize = n;
    fft.DecimationRatio = 1;
    fft.ApplyLowPassFilter = 0;
    fft.AverageType = 0;
    fft.AverageMode = 0;
    fft.AverageSpeed = 0;
    fft.AverageBlocks = averageBlocks;
    fft.SmoothingWindow = window;
    fft.SmoothingWindowR = window;
    fft.ChannelProcessing = 0;
    fft.DelayTimeMsec = 0.0f;
    fft.DelaySamples = 0;
    fft.SamplingRateCorrectionFactor = 1.0f;
    ScalingSettings scaling;
    scaling.AmpScaleType = kAmpScaleDb;
    scaling.FreqScaleType = freqScale;
    scaling.OctaveNumber = uint16_t(octave);
    scaling.SpectralDensityFlag = 0;
    scaling.StandardWeighting = 0;
    scaling.TotalPowerWeighting = 0;
    scaling.MicCompEnable = 0;
    // An octave level sums the energy of many bins, so its window is normalised for energy; the
    // linear spectrum is searched for a single peak, which amplitude normalisation suits.
    return RecordingBlockSpectrum(fft, scaling, freqScale == kFreqScaleOctave ? kNormEnergy : kNormAmplitude, false);
}

// Frames [start, start + N) of the recording's channel 0 into the stage's spectrum.
void AnalyseAt(RecordingBlockSpectrum& stage, const TWaveData& recording, uint32_t start) {
    stage.Read(recording, start, 0);
    stage.Analyse();
}

// The bands an octave spectrum gives a slice: first band, last band, and the band count with
// the wideband entry (at most 31).
struct SliceBands {
    unsigned first;
    unsigned last;
    int32_t count;
};

SliceBands BandsOf(const TSpectralData& s) {
    const unsigned first = s.GetFirstBin();
    const unsigned last = s.IsOctaveMode() ? s.GetLastBand() : s.GetLastBin();
    // The difference plus one is the number of bands, and one more entry holds the wideband level.
    // First 0 and last 29 give 31; last 35 would give 37 and is cut to 31, which drops the highest
    // bands so that the slice arrays are not overrun.
    const int32_t count = std::min<int32_t>(int32_t(last) - int32_t(first) + 2, kReverbMaxBands);
    return {first, last, std::max<int32_t>(count, 1)};
}

// Band i of the slice from the spectrum, the last entry the wideband level.
void FillSlice(ReverbSlice& slice, TSpectralData& s, const SliceBands& bands, float time) {
    for (int32_t i = 0; i < bands.count - 1; ++i) {
        const unsigned k = bands.first + unsigned(i);
        // Without a band table, or past its end, k is taken as a bin number and its frequency is
        // computed.
        slice.Frequency[i] = s.m_pBands && k < s.m_NumBands ? s.m_pBands[k].NominalCentre : s.BinToFrequency(k);
        slice.Level[i] = s.GetValue(k, false);
    }
    slice.Frequency[bands.count - 1] = kReverbNoValue;
    // The total runs to bands.last, so it also includes bands that the limit of 31 kept out of the
    // slice.
    slice.Level[bands.count - 1] = s.GetTotalPower(bands.first, bands.last, 1, -1, false);
    slice.Time = time;
}

// A count or index from a quotient that may be anything a damaged file gives (huge, NaN):
// truncated toward zero, kept within ±10^9.
int32_t ToCount(double value) {
    // The negated comparison catches NaN, which then fails both inner comparisons and gives 0.
    // Converting a NaN or an out-of-range double to int32_t directly would be undefined behaviour.
    if (!(value > -1e9)) return value > 0.0 ? 1000000000 : (value < 0.0 ? -1000000000 : 0);
    return value < 1e9 ? int32_t(value) : 1000000000;
}

// Level ratios as power and as amplitude: 20 dB is 100 in the first and 10 in the second. The
// moving mean uses power, the backward sum amplitude.
double PowerOfDb(float db) { return std::pow(10.0, double(db) / 10.0); }
double AmplitudeOfDb(float db) { return std::pow(10.0, double(db) / 20.0); }

}  // namespace

// The FFT size grows with the rate while the overlap keeps the hop short: 48000 Hz gives 8192
// frames and a hop of 409 (8.5 ms), 96000 Hz gives 16384 and 491 (5.1 ms).
ReverbSegmentGeometry SegmentGeometryForRate(uint32_t rate) {
    if (rate <= 32000) return {4096, 90};
    if (rate < 88200) return {8192, 95};
    if (rate < 120000) return {16384, 97};
    return {32768, 95};
}

ReverbMeasurement::ReverbMeasurement() {
    m_InputFormat.Set(48000, 1, 2, false);
    m_OutputFormat.Set(48000, 1, 2, false);
}

ReverbMeasurement::~ReverbMeasurement() { FreeBuffers(); }

void ReverbMeasurement::FreeBuffers() {
    delete m_pStimulus;
    m_pStimulus = nullptr;
    delete m_pRecording;
    m_pRecording = nullptr;
    m_Slices.Free();
    // The counts go to zero with the table, since the evaluation loops run up to them.
    m_SliceCount = 0;
    m_BandCount = 0;
}

void ReverbMeasurement::Progress(int percent, const char* caption) {
    // A true return from the callback requests a cancel. The analysis loops test the flag before
    // each block, so the block in hand is still finished; without a callback nothing is cancelled
    // here.
    if (m_Progress && m_Progress(percent, caption)) m_bCancel = 1;
}

// ---- timing and tables

int32_t ReverbMeasurement::HopFrames() const { return int32_t(int64_t(100 - m_Overlap) * m_FftSize / 100); }

void ReverbMeasurement::ComputeTiming() {
    m_PreTone = kPreToneSeconds;
    m_Tone = kToneSeconds;
    m_Gap = kGapSeconds;
    m_Noise = std::max(m_MaxDecayTime, kLeastNoiseSeconds);
    m_Total = m_Tone + m_PreTone + m_Gap + m_Noise + m_MaxDecayTime;
    const uint32_t rate = m_InputFormat.SamplingRate;
    // The hop is truncated to whole frames before the division, so the interval matches the steps
    // ComputeDecays really takes. A zero rate gives 0, which in turn gives zero slices below.
    m_SliceInterval = rate > 0 ? float(double(HopFrames()) / double(rate)) : 0.0f;
    // Loaded data keeps the interval it was measured with; it needs two slices to show one.
    if (m_bFromFile && m_Slices.Exists() && m_SliceCount >= 2) {
        const float interval = m_Slices[1].Time - m_Slices[0].Time;
        // Equal or falling times in a file would make the interval useless as a divisor, so the
        // computed one stays.
        if (interval > 0.0f) {
            m_SliceInterval = interval;
            char line[64];
            std::snprintf(line, sizeof line, "CutTimeInterval = %f\n", double(interval));
            platform::DebugOutput(line);
        }
    }
    // The extra second leaves room for the slices ComputeDecays takes past the longest decay. With
    // 3 s and a hop of 409 frames at 48000 Hz, 4.0 / 0.00852 gives 469 slices.
    m_MaxSlices = m_SliceInterval > 0.0f ? ToCount((m_MaxDecayTime + 1.0f) / m_SliceInterval) : 0;
}

bool ReverbMeasurement::AllocateSlices() {
    m_SliceCount = 0;
    m_BandCount = 0;
    if (m_Slices.Allocate(m_MaxSlices)) return true;
    platform::ShowMessageBox(kSliceMemoryText, platform::kProductTitle, platform::MessageBoxIcon::Error);
    return false;
}

// ---- the live run

bool ReverbMeasurement::BuildStimulus(const uint8_t* clip, uint32_t clipBytes) {
    // A cancelled run reports success, because false stands for a failed allocation.
    if (m_bCancel) return true;
    delete m_pStimulus;
    m_pStimulus = nullptr;
    const TWaveFormat& format = m_OutputFormat;
    const uint32_t fs = format.SamplingRate;
    // One tenth more than the planned total, so that silence follows the last part of the signal.
    const auto frames = uint32_t(double(m_Total) * 1.1 * double(fs));
    auto stimulus = std::make_unique<TWaveData>(frames, format);
    if (stimulus->m_bError || !stimulus->m_pData) return false;
    stimulus->Silence();

    // The distance from the zero level to full scale lets the same formulas serve each sample
    // form. With a maximum of 32767 and a zero level of 0, the tone's crest is 8191.75 and is
    // stored as 8192.
    const double full = double(format.MaxSample) - double(format.ZeroLevel);
    const double zero = format.ZeroLevel;
    const unsigned width = format.BytesPerSample;
    // Rounded to the nearest step: truncation would put the tone's crests one step low.
    auto store = [&](uint32_t frame, double value) {
        if (frame < frames) EncodeSampleClipped(stimulus->m_pData + size_t(frame) * width, format, std::round(value));
    };
    const auto toneStart = uint32_t(double(kPreToneSeconds) * fs);
    const auto toneFrames = uint32_t(double(kToneSeconds) * fs);
    for (uint32_t k = 0; k <= toneFrames; ++k)
        store(toneStart + k, std::sin(double(k) * kTwoPi * kToneHz / fs) * (full * kToneScale) + zero);

    const uint32_t noiseStart = toneStart + toneFrames + uint32_t(double(kGapSeconds) * fs);
    const auto noiseFrames = uint32_t(double(m_Noise) * fs);
    // The clip is read as 16-bit little-endian mono samples, and an odd last byte is ignored. A
    // null or empty clip gives 0 samples, which leaves the noise part silent.
    const uint32_t clipSamples = clip ? clipBytes / 2 : 0;
    for (uint32_t k = 0, s = 0; k < noiseFrames && clipSamples > 0; ++k) {
        const auto sample = int16_t(uint16_t(clip[2 * s] | (clip[2 * s + 1] << 8)));
        store(noiseStart + k, double(sample) * full / 32768.0 + zero);
        // Starts the clip again at its end, so a short clip fills the whole noise time.
        if (++s == clipSamples) s = 0;
    }
    stimulus->m_Length = frames;
    stimulus->SetPosition(0);
    // Ownership passes to the member only once the buffer is complete; after a failed allocation
    // the member stays null.
    m_pStimulus = stimulus.release();
    return true;
}

bool ReverbMeasurement::AllocateRecording() {
    delete m_pRecording;
    m_pRecording = nullptr;
    // Sized like the stimulus but at the input's own rate, so both last equally long even when the
    // two rates differ.
    const auto frames = uint32_t(double(m_Total) * 1.1 * double(m_InputFormat.SamplingRate));
    auto recording = std::make_unique<TWaveData>(frames, m_InputFormat);
    if (recording->m_bError || !recording->m_pData) return false;
    recording->Silence();
    m_pRecording = recording.release();
    return true;
}

void ReverbMeasurement::FindSyncTone(const ReverbSettings& settings) {
    if (!m_pRecording || m_bCancel) return;
    const int32_t step = m_FftSize / 2;
    RecordingBlockSpectrum stage =
        StageSpectrum(m_InputFormat, m_FftSize, kWindowHanning, kFreqScaleLinear, settings.OctaveNumber, 1);
    if (!stage.Ok() || step <= 0) return;
    const uint32_t rate = m_InputFormat.SamplingRate;
    // Blocks overlap by half. With 8192 frames at 48000 Hz the step is 4096, so 57600 frames give
    // 14 blocks and the tone is located in steps of about 85 ms.
    const int32_t blocks = int32_t(kSyncScanSeconds * rate) / step;
    TSpectralData& s = stage.Spectrum();
    float best = -999.0f;
    m_SyncTime = 0.0f;
    for (int32_t b = 0; b < blocks && !m_bCancel; ++b) {
        const uint32_t start = uint32_t(b) * uint32_t(step);
        AnalyseAt(stage, *m_pRecording, start);
        const float score = s.GetSnr();
        const unsigned peak = s.GetPeakBin();
        // A peak index outside the spectrum is given the Nyquist frequency, which at usual rates
        // lies above the accepted 900 to 1100 Hz, so the block does not count.
        const float f = peak < s.m_NumBins ? float(peak) * s.m_BinWidth : s.m_Nyquist;
        // The strict comparison keeps the earliest of several equally good blocks.
        if (f > kSyncLowHz && f < kSyncHighHz && score > best) {
            best = score;
            m_SyncTime = float(double(start) / double(rate));
        }
        Progress(blocks > 0 ? b * 100 / blocks : 0, "Synchronizing...");
    }
    // A tone found more than 0.5 s from its planned start is taken as a false find, and the
    // planned time is used. The same test judges the 0 that remains when no block qualified.
    if (std::fabs(m_SyncTime - kPreToneSeconds) > kSyncTolerance) m_SyncTime = kPreToneSeconds;
}

void ReverbMeasurement::EvaluateLevels(const ReverbSettings& settings) {
    if (!m_pRecording || !m_Slices.Exists() || m_bCancel) return;
    const int32_t step = m_FftSize / 2;
    RecordingBlockSpectrum stage = StageSpectrum(m_InputFormat, m_FftSize, kWindowFlattop, kFreqScaleOctave,
                                                 settings.OctaveNumber, kSteadyStateBlocks);
    if (!stage.Ok() || step <= 0) return;
    const double rate = m_InputFormat.SamplingRate;
    const auto start = int64_t((double(m_SyncTime) + m_Gap + m_Noise * 0.5) * rate);
    const auto end = int64_t((double(m_Noise) + m_SyncTime + m_Gap) * rate);
    // The window is half the noise time long and is walked in half-overlapping blocks. If it is
    // shorter than one step, blocks is 0 and the loop, with its division by blocks, does not run.
    const int64_t blocks = (end - start) / step;
    m_LargestPeak = 0;
    for (int64_t b = 0; b < blocks && !m_bCancel; ++b) {
        AnalyseAt(stage, *m_pRecording, uint32_t(start + b * step));
        // The peak is taken from the samples themselves, since clipping cannot be judged from
        // averaged band levels.
        m_LargestPeak = std::max(m_LargestPeak, stage.Block().PeakAbsolute());
        Progress(int(b * 100 / blocks), "Evaluating Levels...");
    }
    TSpectralData& s = stage.Spectrum();
    const SliceBands bands = BandsOf(s);
    m_BandCount = bands.count;
    // Slice 0 now holds the averaged steady state. ComputeDecays goes on from this count, so
    // running it first would have its opening slice overwritten here.
    m_SliceCount = 1;
    FillSlice(m_Slices[0], s, bands, 0.0f);

    // A peak equal to kOverloadPeak already counts as overload, while one equal to kLeastPeak is
    // accepted.
    const char* verdict = m_LargestPeak >= kOverloadPeak ? kOverloadText
                          : m_LargestPeak < kLeastPeak   ? kTooLowText
                                                         : nullptr;
    if (verdict) {
        platform::ShowMessageBox(verdict, platform::kProductTitle, platform::MessageBoxIcon::Information);
        // Cancelling keeps the following stages from evaluating a recording that was just refused.
        m_bCancel = 1;
    }
}

void ReverbMeasurement::ComputeDecays(const ReverbSettings& settings) {
    if (!m_pRecording || !m_Slices.Exists() || m_bCancel) return;
    RecordingBlockSpectrum stage =
        StageSpectrum(m_InputFormat, m_FftSize, kWindowFlattop, kFreqScaleOctave, settings.OctaveNumber, 1);
    const int32_t h = HopFrames();
    if (!stage.Ok() || h <= 0) return;
    const double rate = m_InputFormat.SamplingRate;
    const int64_t S = DecayStartFrame();
    // Subtracting the FFT size keeps the last block inside the recording. For 480000 frames,
    // 8192-point blocks, a hop of 409 and S = 0 this gives 1153 blocks, the last ending at frame
    // 479360. A recording that is too short gives zero or less, and the loop is skipped.
    const int64_t blocks = (int64_t(m_pRecording->m_FrameCapacity) - m_FftSize - S) / h;
    TSpectralData& s = stage.Spectrum();
    const SliceBands bands = BandsOf(s);
    m_BandCount = bands.count;
    for (int64_t b = 0; b < blocks && !m_bCancel; ++b) {
        const int64_t start = S + b * h;
        AnalyseAt(stage, *m_pRecording, uint32_t(start));
        ReverbSlice& slice = m_Slices[m_SliceCount];
        // Times count from the decay start, not from the start of the recording.
        FillSlice(slice, s, bands, float(double(start - S) / rate));
        const float time = slice.Time;
        // The test follows the store, so the next index is within the table. When the table fills,
        // the count steps back by one and the slice just stored is left out: with a capacity of
        // 469, slices 0 to 467 remain.
        if (++m_SliceCount >= m_Slices.Capacity()) {
            m_SliceCount = m_Slices.Capacity() - 1;
            break;
        }
        if (b % 10 == 0) Progress(int(b * 100 / blocks), "Analyzing Reverberation...");
        // The slice that first passes the longest decay by more than 0.1 s is kept, then the
        // analysis ends.
        if (time > m_MaxDecayTime + 0.1f) break;
    }
    Progress(100, "");
    m_SliceInterval = float(double(h) / rate);
}

int64_t ReverbMeasurement::DecayStartFrame() const {
    // After CopySegment the terms are all zero, so a segment's decay starts at its first frame.
    return int64_t((double(m_SyncTime) + m_DecayLead + m_Tone + m_Gap + m_Noise) * m_InputFormat.SamplingRate);
}

// ---- the segment measurement

bool ReverbMeasurement::LimitSegment(float startSeconds, float endSeconds, const TWaveFile& wave, uint32_t* startFrame,
                                     uint32_t* frames) const {
    const uint32_t rate = wave.m_Format.SamplingRate;
    const uint32_t capacity = wave.m_FrameCapacity;
    // Times before the wave or past its end (as a remote command may give them) count only as
    // far as they lie in it.
    auto frameAt = [&](float seconds) -> uint32_t {
        // Written as a negation so that NaN, like zero and negative times, gives frame 0.
        if (!(seconds > 0.0f)) return 0;
        return std::min<uint64_t>(uint64_t(double(seconds) * rate), capacity);
    };
    const uint32_t first = frameAt(startSeconds);
    const uint32_t last = frameAt(endSeconds);
    const float duration = rate > 0 ? float(capacity) / float(rate) : 0.0f;
    const float end = std::clamp(endSeconds, 0.0f, duration);
    const float start = std::clamp(startSeconds, 0.0f, duration);
    const char* refusal = nullptr;
    // Length is judged after clamping to the wave: 8.0 to 20.0 s in a wave of 8.5 s counts as 0.5
    // s and is refused. NaN times fail the negated comparison and are refused as too short.
    // Exactly 1.0 and exactly 30.0 s pass.
    if (!(end - start >= kLeastSegmentSeconds) || last <= first)
        refusal = kTooShortText;
    else if (end - start > kMostSegmentSeconds)
        refusal = kTooLongText;
    if (refusal) {
        platform::ShowMessageBox(refusal, platform::kProductTitle, platform::MessageBoxIcon::Error);
        return false;
    }
    *startFrame = first;
    *frames = last - first;
    return true;
}

bool ReverbMeasurement::CopySegment(const TWaveFile& wave, uint32_t startFrame, uint32_t frames) {
    delete m_pRecording;
    m_pRecording = nullptr;
    const TWaveFormat& source = wave.m_Format;
    // Rate and sample form follow the source so that bytes can be copied unconverted; only the
    // channel count becomes one. The format must be set before the recording is allocated with it.
    m_InputFormat.Set(source.SamplingRate, 1, source.BytesPerSample, source.IsFloat != 0);
    const ReverbSegmentGeometry geometry = SegmentGeometryForRate(source.SamplingRate);
    m_FftSize = geometry.FftSize;
    m_Overlap = geometry.OverlapPercent;

    auto recording = std::make_unique<TWaveData>(frames, m_InputFormat);
    if (recording->m_bError || !recording->m_pData) return false;
    // Channel 0 of the segment, in blocks, in its own sample form.
    constexpr uint32_t kCopyFrames = 65536;
    const size_t width = source.BytesPerSample;
    std::vector<uint8_t> buffer(size_t(kCopyFrames) * width);
    for (uint32_t done = 0; done < frames;) {
        // The last block takes the rest: 150000 frames are copied as 65536, 65536 and 18928.
        const uint32_t n = std::min(kCopyFrames, frames - done);
        // The local owner frees the partly filled buffer on this return, and m_pRecording stays
        // null.
        if (!wave.ReadBlock(buffer.data(), startFrame + done, n, 0)) return false;
        std::copy_n(buffer.data(), size_t(n) * width, recording->m_pData + size_t(done) * width);
        done += n;
    }
    recording->m_Length = frames;

    m_PreTone = m_Tone = m_Gap = m_Noise = m_SyncTime = 0.0f;
    m_DecayLead = 0.0f;
    const uint32_t rate = m_InputFormat.SamplingRate;
    // A segment has no planned decay time, so its whole length takes that place and also becomes
    // the limit against which ComputeReverbTimes checks its results.
    m_MaxDecayTime = rate > 0 ? float(double(frames) / rate) : 0.0f;
    m_Total = m_MaxDecayTime;
    m_SliceInterval = rate > 0 ? float(double(HopFrames()) / rate) : 0.0f;
    m_MaxSlices = m_SliceInterval > 0.0f ? ToCount((m_MaxDecayTime + 1.0f) / m_SliceInterval) : 0;
    m_pRecording = recording.release();
    return true;
}

float ReverbMeasurement::LargestWidebandLevel() const {
    // The result is at least 10, even for an empty table or when the levels all lie below it.
    float largest = 10.0f;
    if (!m_Slices.Exists() || m_BandCount < 1) return largest;
    for (int32_t j = 0; j < m_SliceCount; ++j) largest = std::max(largest, m_Slices[j].SmoothedLevel[m_BandCount - 1]);
    return largest;
}

// ---- the evaluation

int32_t ReverbMeasurement::DecayStartSlice(const ReverbSettings& settings) const {
    if (!m_Slices.Exists() || m_SliceCount < 2) return 0;
    const double interval = double(m_Slices[1].Time) - double(m_Slices[0].Time);
    if (!(interval > 0.0)) return 0;
    // Adding 0.5 rounds a positive offset to the nearest slice: 50 ms at 8.52 ms per slice is 5.87
    // and gives slice 6. The result may lie past the last slice, so callers have to compare it
    // with the count.
    return ToCount(double(settings.StartTimeOffsetMsec) / 1000.0 / interval + 0.5);
}

void ReverbMeasurement::NormalizeDecays(const ReverbSettings& settings) {
    if (m_bCancel || !m_Slices.Exists()) return;
    const int32_t a = DecayStartSlice(settings);
    if (a < 0 || a >= m_SliceCount) return;
    for (int32_t i = 0; i < m_BandCount; ++i) {
        // The reference is saved first because the loop starts with slice a and reduces that level
        // to 0. Slices before a keep their absolute levels. With the same offset, a second call
        // subtracts 0 from finite levels.
        const float reference = m_Slices[a].Level[i];
        for (int32_t j = a; j < m_SliceCount; ++j) m_Slices[j].Level[i] -= reference;
    }
}

void ReverbMeasurement::SmoothDecays(const ReverbSettings& settings) {
    if (m_bCancel || !m_Slices.Exists()) return;
    platform::WaitCursor wait;
    const int32_t a = DecayStartSlice(settings);
    // The unsmoothed levels go in first, so that slices which the chosen method does not reach,
    // and methods other than 1 and 2, still have valid values.
    for (int32_t j = std::max(a, 0); j < m_SliceCount; ++j)
        for (int32_t i = 0; i < m_BandCount; ++i) m_Slices[j].SmoothedLevel[i] = m_Slices[j].Level[i];
    if (a < 0 || a >= m_SliceCount) return;

    if (settings.SmoothingMethod == 1) {
        const float ratio = m_SliceInterval > 0.0f ? settings.SmoothingAverageTime / m_SliceInterval : 0.0f;
        // An averaging time of 0.1 s at 8.52 ms per slice gives 11 slices. The lower limit of 2
        // also covers a zero interval.
        const int32_t n = std::clamp(ToCount(ratio), 2, 50);
        for (int32_t i = 0; i < m_BandCount; ++i) {
            // The mean of slices g … g + n − 1 from the decay start on: starting the means one
            // slice later, after an unsmoothed start, measured every drop short by the means'
            // offset.
            for (int32_t g = a; g < m_SliceCount - n; ++g) {
                double sum = 0.0;
                // Averaging is done on power, not on decibels: 0 and −10 dB average to 0.55, which
                // is −2.6 dB and not −5. The last n slices have no full mean and keep their
                // unsmoothed levels.
                for (int32_t k = g; k < g + n; ++k) sum += PowerOfDb(m_Slices[k].Level[i]);
                const double mean = sum / n;
                m_Slices[g].SmoothedLevel[i] = float(mean > 0.0 ? 10.0 * std::log10(mean) : mean);
            }
        }
    } else if (settings.SmoothingMethod == 2) {
        // The unsmoothed copy gives a first set of times, whose 60 dB entry decides below where
        // each band's sum ends.
        ComputeReverbTimes(settings);
        const int32_t last = m_SliceCount - 1;
        for (int32_t i = 0; i < m_BandCount; ++i) {
            const float estimate = m_Results[i].RT[5];
            int32_t l = m_SliceInterval > 0.0f ? ToCount((estimate + 0.1f) / m_SliceInterval) : last;
            l = std::min(l, last);
            if (l < 1) l = last;
            // If the sum would end before the decay start, the band keeps its unsmoothed levels.
            if (l < a) continue;
            double total = 0.0;
            for (int32_t j = a; j <= l; ++j) total += AmplitudeOfDb(m_Slices[j].Level[i]);
            if (total <= 0.0) total = 1.0;
            const float floor = m_Slices[l].Level[i];
            double running = 0.0;
            // Summing backwards gives each slice the share of the total that is still to come, so
            // the curve starts at 0 dB and cannot rise. Levels 0, −20 and −40 dB have amplitudes
            // 1, 0.1 and 0.01: the middle one becomes 0.11 / 1.11, or −20.08 dB. The last would be
            // −40.9 dB, below the floor of −40, and keeps its own level.
            for (int32_t j = l; j >= a; --j) {
                const double term = AmplitudeOfDb(m_Slices[j].Level[i]);
                running += term;
                const float value = term > 0.0 ? float(20.0 * std::log10(running / total)) : m_Slices[j].Level[i];
                if (value > floor) m_Slices[j].SmoothedLevel[i] = value;
            }
        }
        // The first results came from unsmoothed levels and are replaced here. The other methods
        // leave m_Results alone, so their caller must compute the times.
        ComputeReverbTimes(settings);
    }
}

void ReverbMeasurement::ComputeReverbTimes(const ReverbSettings& settings) {
    if (m_bCancel || !m_Slices.Exists()) return;
    platform::WaitCursor wait;
    for (ReverbBandResult& r : m_Results) {
        r.Frequency = 0.0f;
        // −1 marks a drop not yet reached; it is stored exactly, so the equality test below is
        // reliable.
        for (float& t : r.RT) t = -1.0f;
    }
    const int32_t a = DecayStartSlice(settings);
    const int32_t bands = std::min(m_BandCount, kReverbMaxBands);
    for (int32_t j = std::max(a, 0); j < m_SliceCount; ++j) {
        for (int32_t i = 0; i < bands; ++i) {
            ReverbBandResult& r = m_Results[i];
            r.Frequency = m_Slices[j].Frequency[i];
            const float drop = m_Slices[a].SmoothedLevel[i] - m_Slices[j].SmoothedLevel[i];
            const float t = m_Slices[j].Time - m_Slices[a].Time;
            // Entry x is the time of the first slice that lies at least 10(x + 1) dB below the
            // start, and a later rise does not change it. A drop of 23 dB at 0.2 s sets RT[0] and
            // RT[1] if they are still open.
            for (int x = 0; x < 6; ++x)
                if (r.RT[x] == -1.0f && drop >= float(10 * (x + 1))) r.RT[x] = t;
        }
    }
    const float D = m_MaxDecayTime;
    for (ReverbBandResult& r : m_Results) {
        float* rt = r.RT;
        if (rt[0] >= D) rt[0] = 0.0f;
        // If the 10 dB drop was never reached, this is −2, and the values derived from it stay
        // negative until the last loop turns them into 0.
        const float e = 2.0f * rt[0];
        if (rt[1] >= D) rt[1] = e;
        // Method 0 extends the 10 dB time, 1 the 20 dB time and 2 the 30 dB time; other values
        // keep the measured times. With 0.10, 0.22 and 0.36 s measured, RT[5] becomes 0.60, 0.66
        // or 0.72 s.
        switch (settings.ExtrapolationMethod) {
        case 0:
            for (int x = 1; x < 6; ++x) rt[x] = float(x + 1) * rt[0];
            break;
        case 1:
            if (rt[1] < 0.0f) rt[1] = e;
            rt[2] = 1.5f * rt[1];
            rt[3] = 2.0f * rt[1];
            rt[4] = 2.5f * rt[1];
            rt[5] = 3.0f * rt[1];
            break;
        case 2:
            if (rt[1] < 0.0f) rt[1] = e;
            if (rt[2] < 0.0f) rt[2] = 1.5f * rt[1];
            rt[3] = 1.33333f * rt[2];
            rt[4] = 1.66666f * rt[2];
            rt[5] = 2.0f * rt[2];
            break;
        default: break;
        }
        // Zero means no usable result: with D = 3 s, an extrapolated time of 6 s or more is
        // dropped, as is an entry still at −1.
        for (float& t : r.RT)
            if (t >= 2.0f * D || t < 0.0f) t = 0.0f;
    }
}
