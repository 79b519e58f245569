// The generator's format rule, the copy a build works on, and the length rules of the signal.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "audio/GeneratorCodes.h"
#include "audio/WaveformBuilder.h"
#include "audio/WaveformBuilderSupport.h"
#include "wavedata/TWaveFile.h"

using namespace waveform_support;

namespace {

// The format and frame count of a user-defined file, opened as a file-mode wave and closed again.
bool ReadUserFile(const char* name, TWaveFormat* format, int64_t* frames) {
    // The outputs are written only after a successful open, so on failure the caller's values stay
    // as they were. GetChannelLength relies on this by setting its count to 0 first.
    TWaveFile file(UserFileName(name), TWaveFile::kFileMode, false, "");
    if (file.m_bError) return false;
    if (format) *format = file.GetFormat();
    if (frames) *frames = file.m_FrameCapacity;
    return true;
}

// The number of keys of a DTMF key string (at most the field's size).
uint64_t KeyCount(const DtmfSettings& dtmf) { return strnlen(dtmf.KeyString, sizeof(dtmf.KeyString)); }

}  // namespace

// Starts from the analyzer's output format and lets readable user-defined files override it. Files
// of 44100 Hz at 16 bits and 96000 Hz at 24 bits give 96000 Hz, 24 bits and 2 channels. A channel
// whose file cannot be opened counts as having none.
GeneratorFormat WaveformBuilder::UpdateFormat(const GeneratorSettings& settings,
                                              const AnalyzerOutputSettings& analyzer) {
    GeneratorFormat format;
    format.SamplingRate = analyzer.Format.SamplingRate;
    format.BitsPerSample = analyzer.Format.BitsPerSample;
    format.NumChannels = analyzer.Format.NumChannels;
    // Raised before the files are looked at, so a user-defined file's rate still replaces this
    // minimum.
    if (analyzer.SoundCardDriverMode == 1 && analyzer.InputIsDaqModule && format.SamplingRate < 48000)
        format.SamplingRate = 48000;
    TWaveFormat left, right;
    const bool hasLeft = settings.Left.SigType == kWaveUserDefined &&
                         ReadUserFile(settings.Left.UserDefined.WaveFileName, &left, nullptr);
    const bool hasRight = settings.Right.SigType == kWaveUserDefined &&
                          ReadUserFile(settings.Right.UserDefined.WaveFileName, &right, nullptr);
    if (hasLeft && hasRight) {
        format.SamplingRate = std::max(left.SamplingRate, right.SamplingRate);
        format.NumChannels = 2;
        format.BitsPerSample = left.BitsPerSample;
        // Compared by sample size in bytes; on a tie the left file's bit depth stays.
        if (right.BytesPerSample > left.BytesPerSample) format.BitsPerSample = right.BitsPerSample;
    } else if (hasLeft || hasRight) {
        // A single file sets rate and bit depth, while the channel count remains the analyzer's.
        const TWaveFormat& file = hasLeft ? left : right;
        format.SamplingRate = file.SamplingRate;
        format.BitsPerSample = file.BitsPerSample;
    }
    return format;
}

SignalBuildRequest WaveformBuilder::TakeBuildCopy(GeneratorSettings& record, const GeneratorFormat& format,
                                                  std::shared_ptr<const PinkNoiseRecording> pinkNoise) {
    // Corrected in the caller's record before it is taken over, so record and request hold the
    // same full-scale voltage.
    if (record.FSVoltage <= 0.0f) record.FSVoltage = 1.0f;
    SignalBuildRequest request;
    request.Settings = record;
    request.Format = format;
    request.PinkNoise = std::move(pinkNoise);
    return request;
}

// Repeats a short signal a whole number of times until it lasts longer than one second. At rate
// 48000, 1000 frames become 1000 x (48 + 1) = 49000; 0 or less becomes one second, and 48000 or
// more is unchanged.
int64_t WaveformBuilder::FitLengthToRate(int64_t frames, uint32_t rate) {
    const int64_t r = rate;
    if (frames <= 0) frames = r;
    if (frames < r) return frames * (r / frames + 1);
    return frames;
}

// Shortens a length to whole cycles, so that the end joins the start, and rounds an odd result up
// to even. At rate 48000 and 1280 Hz the period is 37.5 frames: 100 frames hold 2 cycles, 75
// frames, returned as 76. The result never exceeds a positive input length; a frequency of 0.1 or
// less, or NaN, leaves it alone.
int64_t WaveformBuilder::FitLengthToCycles(double frequency, int64_t frames, uint32_t rate) {
    if (!(frequency > 0.1)) return frames;
    const double period = double(rate) / frequency;
    const int64_t cycles = std::max<int64_t>(1, FramesOf(double(frames) / period));
    const int64_t whole = FramesOf(double(cycles) * period);
    if (whole < frames) return whole + (whole & 1);
    return frames;
}

// Linear mode counts both ends: 1000 to 2000 Hz by 100 gives 11. Octave mode counts the bands
// between the two frequencies: with 1 division, 1000 to 4000 Hz covers bands 10 to 12, so 3 steps,
// starting at index 10, or at 12 when the sweep runs downwards.
int64_t WaveformBuilder::CountFrequencySteps(const FreqStepSettings& step, int64_t* startIndex) {
    const double low = std::min(step.FStartHz, step.FStopHz);
    const double high = std::max(step.FStartHz, step.FStopHz);
    if (startIndex) *startIndex = -1;
    if (step.StepType == 1) {
        const double size = step.StepSize > 0.0f ? double(step.StepSize) : 1.0;
        return std::max<int64_t>(1, FramesOf((high - low) / size + 1.0));
    }
    if (step.StepType != 2) return 1;
    const int64_t o = OctaveDivisions(step);
    // Half a band downwards, which turns a band's centre into its lower edge.
    const double edge = std::pow(0.5, 0.5 / double(o));
    int64_t lowIndex = -1, highIndex = -1;
    for (int64_t t = 1; t <= kMaxOctaveBands; ++t) {
        const double band = std::pow(10.0, 3.0 * double(t) / (10.0 * double(o))) * edge;
        // The edges rise with t, so the first one above the high frequency ends the search.
        if (!(high >= band)) break;
        if (low >= band) lowIndex = t;
        highIndex = t;
    }
    if (startIndex) *startIndex = step.FStartHz > step.FStopHz ? highIndex : lowIndex;
    return std::max<int64_t>(1, highIndex - lowIndex + 1);
}

// Works out one pass of the signal in frames, then stretches most repeating types through
// FitLengthToRate. Single passes keep their exact length, and a type without a case gets one
// second.
int64_t WaveformBuilder::GetChannelLength(const GeneratorChannelSettings& channel, const TWaveFormat& format,
                                          const PinkNoiseRecording* pinkNoise) {
    const uint32_t rate = format.SamplingRate;
    auto fit = [rate](int64_t frames) { return FitLengthToRate(frames, rate); };
    int64_t frames = rate;
    switch (channel.SigType) {
    case kWaveWhiteNoise: frames = fit(60 * int64_t(rate)); break;
    case kWavePinkNoise:
        // A missing or too short recording keeps the one-second default.
        if (pinkNoise && pinkNoise->Size() >= 44) frames = (int64_t(pinkNoise->Size()) - 44) / 2 - 20;
        break;
    case kWaveNoiseBurst: frames = fit(RateFrames(channel.NoiseBurst.CycleTimeMsec, rate, 1000.0)); break;
    case kWaveTone1kHz: frames = FitLengthToCycles(1000.0, fit(10 * int64_t(rate)), rate); break;
    case kWaveMultipleTones: {
        // The first enabled tone alone decides the cycle fit; with none enabled, the first entry
        // does.
        const MultitoneEntry* first = &channel.Tones.Tones[0];
        for (const MultitoneEntry& tone : channel.Tones.Tones) {
            if (tone.Enabled) {
                first = &tone;
                break;
            }
        }
        frames = FitLengthToCycles(first->FreqHz, fit(60 * int64_t(rate)), rate);
        break;
    }
    case kWaveToneBurst: frames = fit(RateFrames(channel.ToneBurst.CycleTimeMsec, rate, 1000.0)); break;
    case kWaveImdTones: frames = fit(rate); break;
    case kWaveFreqSweep: {
        int64_t n = RateFrames(channel.FreqSweep.TimeMSec, rate, 1000.0);
        if (channel.FreqSweep.ReturnSweepFlag) n *= 2;
        frames = channel.FreqSweep.SingleSweepFlag ? n : fit(n);
        break;
    }
    case kWaveLevelSweep: frames = fit(RateFrames(channel.LevelSweep.TimeMSec, rate, 1000.0)); break;
    // The period is truncated before it is repeated: 1000 Hz at 44100 gives 44 frames, fitted to
    // 1003 x 44 = 44132.
    case kWaveSawtooth: frames = fit(PeriodFrames(rate, channel.Sawtooth.FreqHz)); break;
    case kWaveTriangular: frames = fit(PeriodFrames(rate, channel.Triangular.FreqHz)); break;
    case kWavePulse: {
        // The divisor treats the interval as microseconds, as StorePulse does: 1000 at rate 48000
        // is 48 frames.
        const int64_t period = RateFrames(channel.Pulse.RepIntervalNSec, rate, 1000000.0);
        frames = channel.Pulse.OneShotFlag ? period : fit(period);
        break;
    }
    case kWaveSquare: frames = fit(PeriodFrames(rate, channel.Square.FreqHz)); break;
    case kWaveUserDefined:
        // Stays 0 when the file cannot be read.
        frames = 0;
        ReadUserFile(channel.UserDefined.WaveFileName, nullptr, &frames);
        break;
    case kWaveDtmf: {
        const DtmfTiming timing = DtmfTimingOf(channel.DTMF, KeyCount(channel.DTMF), rate);
        frames = channel.DTMF.RepeatFlag == 1 ? fit(timing.total) : timing.total;
        break;
    }
    case kWaveDigitalZero: frames = fit(rate); break;
    case kWaveFreqStep: {
        const FreqStepSettings& step = channel.FreqStep;
        const int64_t steps = CountFrequencySteps(step, nullptr);
        // Multiplied in single precision before dividing: 100 ms x 11 steps x 48000 gives 52800
        // frames, doubled when the steps also run back.
        const float product = float(step.DwellTimeMSec) * float(steps) * float(rate);
        int64_t s = FramesOf(double(product) / 1000.0);
        if (step.ReturnStepFlag) s *= 2;
        frames = step.SingleStepFlag ? s : fit(s);
        break;
    }
    default: break;
    }
    // Also turns a negative count, as from a very small pink noise recording, into 0.
    return std::clamp<int64_t>(frames, 0, kMaxFrames);
}
