// The build and the synthesis of every waveform.
#include "audio/WaveformBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>

#include "analysis/DtmfFrequencies.h"
#include "audio/GeneratorCodes.h"
#include "audio/WaveformBuilderSupport.h"
#include "platform/core/DebugOutput.h"
#include "platform/core/MessageBoxCollector.h"
#include "wavedata/TWaveFile.h"

using namespace waveform_support;

namespace {

constexpr double kTwoPi = 6.283185308;
constexpr float kTwoPiSingle = 6.283185308f;
// Gains that keep tones just below full scale (the 1 kHz tone has its own).
constexpr double kToneGain = 0.99999;
constexpr double kTone1kHzGain = 0.9999;

// An integer from a computed value: NaN gives `nan`, values beyond any sample are limited.
int64_t ToInteger(double v, int64_t nan) {
    // NaN is the one value unequal to itself; casting it to an integer is undefined, so it is
    // caught before the cast.
    if (!(v == v)) return nan;
    // Well inside the 64-bit range, so callers can still add a zero level to the result without
    // overflow.
    constexpr double kLimit = 4611686018427387904.0;  // 2^62
    return static_cast<int64_t>(std::clamp(v, -kLimit, kLimit));
}

// What the sample storage of each width holds.
void StorageRange(unsigned bytes, int64_t* lowest, int64_t* highest) {
    switch (bytes) {
    case 1:
        *lowest = 0;
        *highest = 255;
        return;
    case 3:
        *lowest = -8388608;
        *highest = 8388607;
        return;
    case 4:
        *lowest = std::numeric_limits<int32_t>::min();
        *highest = std::numeric_limits<int32_t>::max();
        return;
    // Two bytes, and any width not listed, count as signed 16-bit.
    default:
        *lowest = -32768;
        *highest = 32767;
        return;
    }
}

}  // namespace

WaveformBuilder::WaveformBuilder(const SignalBuildRequest& request, const BuildControl& control)
    : m_Request(request), m_Control(control) {}

bool WaveformBuilder::ShouldAbort() { return m_Control.AbortRequest && m_Control.AbortRequest->load(); }

// Gate for the sample loops: it tests for an abort at each frame and reports progress at
// intervals. Once it has returned false it goes on doing so through m_Aborted, so later loops end
// at their first frame. Frame 1000 of 4000 is 25 percent, and a new loop starts from 0 again.
bool WaveformBuilder::NextFrame(uint64_t i, uint64_t count) {
    if (m_Aborted) return false;
    if (ShouldAbort()) {
        m_Aborted = true;
        return false;
    }
    if (i % kProgressFrames == 0 && m_Control.Progress && count > 0)
        m_Control.Progress(static_cast<int>(std::min<uint64_t>(99, i * 100 / count)));
    return true;
}

// Adds two random values, each shifted to lie around zero, which gives a triangular spread between
// -1 and 1 when Next runs from 0 to kMax. A call draws two numbers, so dithered samples also move
// the random sequence on.
float WaveformBuilder::Dither() {
    const int r1 = m_Random.Next();
    const int r2 = m_Random.Next();
    const float q1 = float(r1) / float(GeneratorRandom::kMax);
    const float q2 = float(r2) / float(GeneratorRandom::kMax);
    return static_cast<float>((double(q2) - 0.5) + (double(q1) - 0.5));
}

// Rounds halves away from zero: 2.5 becomes 3 and -2.5 becomes -3, while -0.4 becomes 0. NaN fails
// all three comparisons and ends as the zero level.
int64_t WaveformBuilder::Rounded(float value, bool dither) {
    const float v = dither ? value + Dither() : value;
    if (v > 0.0f) return ToInteger(std::trunc(double(v) + 0.5), m_Form.zero);
    if (v < 0.0f) return ToInteger(std::trunc(double(v) - 0.5), m_Form.zero);
    return v == 0.0f ? 0 : m_Form.zero;
}

// Writes one sample of the channel in m_Channel. Frames past the buffer are dropped, which lets
// the sweeps and steps compute a period longer than the signal without bounds tests of their own.
void WaveformBuilder::Put(uint64_t frame, int64_t value) {
    if (frame >= m_Frames) return;
    // Clipped first: an 8-bit write outside 0 to 255 would be refused and leave the zero level.
    const int64_t v = std::clamp(value, m_Form.lowest, m_Form.highest);
    m_pSignal->WriteSample(static_cast<uint32_t>(frame), m_Channel, static_cast<float>(v));
}

// Scales x, a sine value from -1 to 1, by amplitude and gain, shifts it to the zero level and
// rounds it with dither.
int64_t WaveformBuilder::ToneValue(double x, double gain) {
    const float value = static_cast<float>(x * m_Form.range() * (double(m_Amplitude) * gain) + double(m_Form.zero));
    return Rounded(value, true);
}

SignalBuildResult WaveformBuilder::BuildWaveform() {
    platform::MessageBoxCollector messages;
    SignalBuildResult result;
    result.BuildNumber = m_Request.BuildNumber;
    // Moves the result out, so it is called once, as the last act of the build; the collected
    // messages are taken at that moment.
    auto finish = [&](BuildOutcome outcome) {
        result.Outcome = outcome;
        result.Messages = messages.Take();
        return std::move(result);
    };
    platform::DebugOutput("AfxBuildWaveform Starting\n");
    // An abort seen here or just after the allocation returns no signal. One raised during
    // synthesis returns Built with Interrupted set and the signal as far as it got.
    if (ShouldAbort()) return finish(BuildOutcome::Aborted);

    const GeneratorSettings& settings = m_Request.Settings;
    const TWaveFormat channelFormat = m_Request.Format.ChannelFormat();
    const TWaveFormat bufferFormat = m_Request.Format.BufferFormat();
    const PinkNoiseRecording* pink = m_Request.PinkNoise.get();
    int64_t length = GetChannelLength(settings.Left, channelFormat, pink);
    const int64_t right = GetChannelLength(settings.Right, channelFormat, pink);
    // With unlocked channels the buffer fits the longer of the two. An odd length then gains one
    // frame: 44101 becomes 44102.
    if (bufferFormat.NumChannels > 1 && !settings.LockSignalGeneratorChannels && right > length) length = right;
    if (length & 1) ++length;

    const uint64_t bytes = uint64_t(length) * bufferFormat.NumChannels * bufferFormat.BytesPerSample;
    // The size is computed in 64 bits, so an oversize request is seen here and leaves the pointer
    // empty, which takes the same path as a failed allocation.
    if (bytes <= std::numeric_limits<uint32_t>::max())
        m_pSignal.reset(new (std::nothrow) TWaveData(static_cast<uint32_t>(length), bufferFormat));
    if (!m_pSignal || m_pSignal->m_bError) {
        m_pSignal.reset();
        platform::ShowMessageBox(kNoMemoryMessage, platform::kProductTitle, platform::MessageBoxIcon::Error);
        return finish(BuildOutcome::OutOfMemory);
    }
    // The channel builders may return early or stop midway; frames they do not write keep this
    // zero level.
    m_pSignal->Silence();
    if (ShouldAbort()) return finish(BuildOutcome::Aborted);

    m_Frames = uint64_t(length);
    m_Rate = channelFormat.SamplingRate;
    m_Form.max = channelFormat.MaxSample;
    m_Form.min = channelFormat.MinSample;
    m_Form.zero = channelFormat.ZeroLevel;
    StorageRange(channelFormat.BytesPerSample, &m_Form.lowest, &m_Form.highest);

    const int channels = settings.LockSignalGeneratorChannels ? 1 : bufferFormat.NumChannels;
    // The loop variable is the member that Put and the file reader use to pick the channel, so
    // BuildChannel needs no channel argument. When the channels are locked only the left one is
    // synthesised.
    for (m_Channel = 0; m_Channel < channels && !m_Aborted; ++m_Channel) {
        const float level = m_Channel == 0 ? settings.OutputLevel : settings.OutputLevelR;
        m_Amplitude = GeneratorAmplitudeFactor(level, settings.OutputUnits, settings.FSVoltage);
        BuildChannel(m_Channel == 0 ? settings.Left : settings.Right);
    }
    // After an abort this copies nothing, as NextFrame fails at once, and the right channel stays
    // silent.
    if (settings.LockSignalGeneratorChannels && bufferFormat.NumChannels == 2) CopyLeftToRight();

    m_pSignal->m_Length = static_cast<uint32_t>(length);
    m_pSignal->Rewind();
    result.Signal = std::move(m_pSignal);
    result.Length = static_cast<uint32_t>(length);
    result.Interrupted = m_Aborted;
    return finish(BuildOutcome::Built);
}

void WaveformBuilder::BuildChannel(const GeneratorChannelSettings& channel) {
    switch (channel.SigType) {
    case kWaveWhiteNoise: BuildWhiteNoise(); break;
    case kWavePinkNoise: BuildPinkNoise(); break;
    case kWaveNoiseBurst: BuildNoiseBurst(channel.NoiseBurst); break;
    case kWaveTone1kHz: BuildTone1kHz(); break;
    case kWaveMultipleTones: BuildMultipleTones(channel.Tones); break;
    case kWaveToneBurst: BuildToneBurst(channel.ToneBurst); break;
    case kWaveImdTones: BuildImdTones(channel.IMD); break;
    case kWaveFreqSweep: BuildFreqSweep(channel.FreqSweep); break;
    case kWaveLevelSweep: BuildLevelSweep(channel.LevelSweep); break;
    case kWaveSawtooth: BuildSawtooth(channel.Sawtooth); break;
    case kWaveTriangular: BuildTriangular(channel.Triangular); break;
    case kWavePulse: BuildPulse(channel.Pulse); break;
    case kWaveSquare: BuildSquare(channel.Square); break;
    case kWaveUserDefined: BuildUserDefined(channel.UserDefined); break;
    case kWaveDtmf: BuildDtmf(channel.DTMF); break;
    case kWaveDigitalZero: BuildDigitalZero(); break;
    case kWaveFreqStep: BuildFreqStep(channel.FreqStep); break;
    default: break;  // an unknown code leaves the channel silent
    }
}

// ---------------------------------------------------------------- noise

int64_t WaveformBuilder::FromLevel(double value) const { return m_Form.zero - ToInteger(std::trunc(value), 0); }

// The negative factor and the subtraction in FromLevel cancel out: a random 0 ends half the
// amplitude below the zero level, 16384 on it, and 32767 nearly half the amplitude above. White
// noise thus peaks at half the set amplitude.
double WaveformBuilder::WhiteValue(int r) const {
    return double(2 * r - 32768) * (-0.5 * double(m_Amplitude)) * m_Form.range() / 32768.0;
}

// The sign is turned here as well and turned back by FromLevel, so a recorded 32767 ends at the
// full amplitude above the zero level.
double WaveformBuilder::PinkValue(int16_t s) const {
    return double(s) * m_Form.range() / -32767.0 * double(m_Amplitude);
}

// Gives how many recorded samples may be read, 0 without a usable recording. At least 90 bytes are
// needed, since reading starts at byte 88 and a sample takes two. For 1088 bytes the first figure
// is 502 and the second 500; the smaller is returned, so the last read takes bytes 1086 and 1087.
uint64_t WaveformBuilder::PinkCount() const {
    const PinkNoiseRecording* pink = m_Request.PinkNoise.get();
    if (!pink || pink->Size() < 90) return 0;
    int64_t count = (int64_t(pink->Size()) - 44) / 2 - 20;
    count -= count & 1;
    const int64_t whole = (int64_t(pink->Size()) - 88) / 2;
    return uint64_t(std::max<int64_t>(0, std::min(count, whole)));
}

// Joins two bytes, low byte first. It tests neither the recording nor k, so k must be below a
// PinkCount that is not 0.
int16_t WaveformBuilder::PinkSample(uint64_t k) const {
    const uint8_t* p = m_Request.PinkNoise->Bytes() + 88 + 2 * k;
    return static_cast<int16_t>(uint16_t(p[0]) | uint16_t(p[1]) << 8);
}

void WaveformBuilder::BuildWhiteNoise() {
    for (uint64_t i = 0; i < m_Frames && NextFrame(i, m_Frames); ++i) Put(i, FromLevel(WhiteValue(m_Random.Next())));
}

void WaveformBuilder::BuildPinkNoise() {
    const uint64_t count = PinkCount();
    if (count == 0) return;
    uint64_t k = 0;
    for (uint64_t i = 0; i < m_Frames && NextFrame(i, m_Frames); ++i) {
        Put(i, FromLevel(PinkValue(PinkSample(k))));
        if (++k == count) k = 0;
    }
}

void WaveformBuilder::BuildNoiseBurst(const NoiseBurstSettings& burst) {
    const bool white = burst.Type == 0;
    const uint64_t count = PinkCount();
    // Type 0 is white and type 1 pink; any other type, or pink without a recording, leaves the
    // channel silent.
    if (!white && (burst.Type != 1 || count == 0)) return;
    const int64_t cycle = RateFrames(burst.CycleTimeMsec, m_Rate, 1000.0);
    const int64_t noise = RateFrames(burst.BurstTimeMsec, m_Rate, 1000.0);
    int64_t p = 0;
    uint64_t k = 0;
    for (uint64_t i = 0; i < m_Frames && NextFrame(i, m_Frames); ++i) {
        // The noise runs on through the silences: a random number or a recorded sample a frame.
        const double value = white ? WhiteValue(m_Random.Next()) : PinkValue(PinkSample(k));
        if (!white && ++k == count) k = 0;
        // A cycle starts with its silence: with a cycle of 4410 frames and a burst of 1000, frames
        // 0 to 3409 are silent and 3410 to 4409 carry noise. A burst as long as the cycle leaves
        // no silence.
        Put(i, p < cycle - noise ? m_Form.zero : FromLevel(value));
        if (++p == cycle) p = 0;
    }
}

// ---------------------------------------------------------------- tones

void WaveformBuilder::BuildTone1kHz() {
    for (uint64_t i = 0; i < m_Frames && NextFrame(i, m_Frames); ++i) {
        // Counting from 1 puts the first sample one step into the sine; at 48000 Hz the period of
        // 48 frames comes back to zero at frame 47.
        const double x = std::sin(double(i + 1) * kTwoPi * 1000.0 / double(m_Rate));
        Put(i, ToneValue(x, kTone1kHzGain));
    }
}

void WaveformBuilder::BuildMultipleTones(const MultitoneSettings& tones) {
    struct Tone {
        double amplitude, frequency, offset;
    };
    Tone enabled[kMultitoneCount];
    int count = 0;
    for (const MultitoneEntry& tone : tones.Tones) {
        if (!tone.Enabled) continue;
        // A tone of no frequency (or none at all) has no defined phase: the channel stays silent.
        if (tone.FreqHz == 0.0f || !std::isfinite(tone.FreqHz)) return;
        // The phase is kept as a shift in frames: 90 degrees of 1000 Hz at 48000 Hz is 48 * 90 /
        // 360 = 12 frames.
        enabled[count++] = {tone.LinearLevel, tone.FreqHz,
                            double(m_Rate) / double(tone.FreqHz) * double(tone.PhaseDeg) / 360.0};
    }
    const bool dither = tones.ApplyDithering != 0;
    for (uint64_t i = 0; i < m_Frames && NextFrame(i, m_Frames); ++i) {
        // With no tone enabled the channel still carries dither when that is switched on.
        float value = float(m_Form.zero);
        if (count > 0) {
            double sum = 0.0;
            for (int k = 0; k < count; ++k) {
                const Tone& t = enabled[k];
                sum += t.amplitude * std::sin((t.offset + double(i) + 1.0) * kTwoPi * t.frequency / double(m_Rate));
            }
            // Dividing by the count takes the mean of the tones, so levels of at most 1 cannot
            // exceed full scale together; two tones are each played at half their level.
            value = static_cast<float>(m_Form.range() * (double(m_Amplitude) * kToneGain) * sum / count +
                                       double(m_Form.zero));
        }
        Put(i, Rounded(value, dither));
    }
}

void WaveformBuilder::BuildToneBurst(const ToneBurstSettings& burst) {
    const int64_t cycle = RateFrames(burst.CycleTimeMsec, m_Rate, 1000.0);
    const int64_t tone = RateFrames(burst.BurstTimeMsec, m_Rate, 1000.0);
    const float frequency = float(burst.FreqHz);
    const float rate = float(m_Rate);
    int64_t p = 0;
    for (uint64_t i = 0; i < m_Frames && NextFrame(i, m_Frames); ++i) {
        // Silence first and the burst at the end of the cycle, as in BuildNoiseBurst.
        if (p < cycle - tone) {
            PutZero(i);
        } else {
            // The tone's phase is computed in single precision and runs on through the silences.
            const float phase = float(i + 1) * kTwoPiSingle * frequency / rate;
            const float x = static_cast<float>(std::sin(double(phase)));
            Put(i, ToneValue(x, kToneGain));
        }
        if (++p == cycle) p = 0;
    }
}

void WaveformBuilder::BuildImdTones(const ImdSettings& imd) {
    // These values serve every type code other than 1 and 2.
    double low = 250.0, high = 8020.0, factor = 0.25;
    if (imd.IMDtype == 1) {
        low = 60.0;
        high = 7000.0;
    } else if (imd.IMDtype == 2) {
        low = imd.LoFreqHz;
        high = imd.HiFreqHz;
        // The factor scales the high tone: a ratio of 4 gives 0.25. A ratio of zero or less, or
        // NaN, takes 0.25 as well, so there is no division by zero.
        factor = imd.PwrRatio > 0.0f ? 1.0 / double(imd.PwrRatio) : 0.25;
    }
    const double scale = double(m_Amplitude) * kToneGain * m_Form.range();
    for (uint64_t i = 0; i < m_Frames && NextFrame(i, m_Frames); ++i) {
        const double t = double(i + 1) * kTwoPi;
        const double sum = std::sin(t * high / double(m_Rate)) * factor + std::sin(t * low / double(m_Rate));
        // Halved because the two sines add up: a factor of 0.25 gives a peak of at most 1.25 * 0.5
        // = 0.625 of the scale.
        Put(i, Rounded(static_cast<float>(sum * scale * 0.5 + double(m_Form.zero)), true));
    }
}

void WaveformBuilder::BuildLevelSweep(const LevelSweepSettings& sweep) {
    const int64_t n = RateFrames(sweep.TimeMSec, m_Rate, 1000.0);
    if (n <= 0) return;
    // Decibels per frame over n frames, so the last frame stops one step short: from -60 to 0 dB
    // in 1000 frames the level rises 0.06 dB a frame and ends at -0.06 dB.
    const double slope = (double(sweep.StopDB) - double(sweep.StartDB)) / double(n);
    int64_t h = 0;
    for (uint64_t i = 0; i < m_Frames && NextFrame(i, m_Frames); ++i) {
        const double gain = std::pow(10.0, (double(h) * slope + double(sweep.StartDB)) / 20.0);
        const double x = std::sin(double(h + 1) * kTwoPi * double(sweep.FreqHz) / double(m_Rate));
        const double value = gain * double(m_Amplitude) * kToneGain * m_Form.range() * x + double(m_Form.zero);
        Put(i, Rounded(static_cast<float>(value), true));
        if (++h == n) h = 0;  // the tone's phase restarts with every sweep
    }
}

void WaveformBuilder::BuildDtmf(const DtmfSettings& dtmf) {
    // Bounded by the array, as a string that fills it has no terminator.
    const uint64_t keys = strnlen(dtmf.KeyString, sizeof(dtmf.KeyString));
    const DtmfTiming timing = DtmfTimingOf(dtmf, keys, m_Rate);
    if (timing.key <= 0 || timing.total <= 0) return;
    // Twist lowers one tone of the pair and leaves the other at 1: +6 dB scales the row tone to
    // about 0.501, -6 dB the column tone.
    const double twist = std::pow(10.0, -std::fabs(double(dtmf.TwistDB)) / 20.0);
    const double rowAmplitude = dtmf.TwistDB >= 0.0f ? twist : 1.0;
    const double columnAmplitude = dtmf.TwistDB >= 0.0f ? 1.0 : twist;
    const double scale = m_Form.range() * (double(m_Amplitude) * kToneGain);
    int64_t p = 0, q = 0;
    for (uint64_t i = 0; i < m_Frames && NextFrame(i, m_Frames); ++i) {
        // p counts through the whole sequence and picks the key; q counts within one key and times
        // its sounding part. With a key of 800 frames, 400 of them on, frame 1000 of the sequence
        // lies 200 frames into the second key and sounds. Positions past the string take its first
        // character.
        const uint64_t index = uint64_t(p / timing.key);
        const char key = index < keys ? dtmf.KeyString[index] : dtmf.KeyString[0];
        double tone = 0.0;
        int row = 0, column = 0;
        if (q < timing.on && FindDtmfKey(key, &row, &column)) {
            const double phase = double(p + 1) * kTwoPi;  // runs on across keys
            tone = std::sin(phase * double(kDtmfRowFrequencies[row]) / double(m_Rate)) * rowAmplitude +
                   std::sin(phase * double(kDtmfColumnFrequencies[column]) / double(m_Rate)) * columnAmplitude;
        }
        Put(i, Rounded(static_cast<float>(scale * tone * 0.5 + double(m_Form.zero)), true));
        if (++p == timing.total) p = 0;
        if (++q == timing.key) q = 0;
    }
}

// ---------------------------------------------------------------- sweeps and steps

void WaveformBuilder::BuildFreqSweep(const FreqSweepSettings& sweep) {
    const int64_t n = RateFrames(sweep.TimeMSec, m_Rate, 1000.0);
    if (n <= 0) return;
    const double nyquist = double(m_Rate) / 2.0;
    const double f1 = std::min(nyquist, double(sweep.FStartHz));
    const double f2 = std::min(nyquist, double(sweep.FStopHz));
    // Any type but logarithmic sweeps linearly.
    const bool logarithmic = sweep.SweepType == 2;
    bool reversed = false;
    // Halved because the phase is (i + 1) * f(i), whose rate of change grows at twice the slope.
    // From 1000 to 3000 Hz in 1000 frames the slope is 1: f is 1999 at the last frame, while the
    // tone there is at about 2999 Hz.
    double slope = (f2 - f1) / double(n) * 0.5;
    double lo = 0.0;
    if (logarithmic) {
        // Both ends are raised to at least 1 Hz before the division, so the logarithms stay
        // finite.
        lo = std::max(1.0, f1) / 10.0;
        double hi = std::max(1.0, f2) / 10.0;
        if (lo > hi) {
            std::swap(lo, hi);
            reversed = true;  // built upwards, stored backwards
        }
        slope = (std::log10(hi * 0.5) - std::log10(lo * 0.5)) * 0.5 / double(n);
        // Equal ends have a slope of 0, which multiplying cannot raise, so they skip the
        // refinement, as do sweeps under 1000 frames. False means an abort.
        if (n >= 1000 && lo != hi && !RefineLogSweepSlope(n, lo, hi, &slope)) return;
    }
    auto exponent = [](double e) { return std::pow(10.0, std::clamp(e, -200.0, 200.0)); };
    // The factor of ten undoes the division above, so the sweep starts at its real lower
    // frequency.
    const double logStart = std::log10(10.0 * lo);
    const bool back = sweep.ReturnSweepFlag != 0;
    for (int64_t i = 0; i < n && NextFrame(uint64_t(i), uint64_t(n)); ++i) {
        const double fe = logarithmic ? exponent(logStart + slope * double(i)) : f1 + slope * double(i);
        const int64_t value = ToneValue(std::sin(double(i + 1) * kTwoPi * fe / double(m_Rate)), kToneGain);
        // With n at 1000, frame 0 goes to positions 0 and 1999, or to 999 and 1000 when reversed,
        // so the return half mirrors the first. The value is computed once, and both halves share
        // its dither.
        Put(reversed ? n - 1 - i : i, value);
        if (back) Put(reversed ? n + i : 2 * n - 1 - i, value);
    }
    RepeatPeriod(uint64_t(back ? 2 * n : n));
}

bool WaveformBuilder::RefineLogSweepSlope(int64_t n, double lo, double hi, double* slope) {
    // The phase law (n + 1) x f(n) ends above its f(n): the slope is raised until three periods
    // at the end, found from the zero crossings of a trial sweep at a tenth of the frequencies,
    // reach the stop frequency.
    const bool abortedBefore = ShouldAbort();
    const double logLo = std::log10(lo);
    for (int tries = 0; tries < 10000; ++tries) {
        // -1 marks a crossing not found. With none at all the span is 0, and the infinite
        // measurement ends the search.
        int64_t crossing[7] = {-1, -1, -1, -1, -1, -1, -1};
        int found = 0;
        int previous = 0;
        for (int64_t i = n - 1; i >= 0 && found < 7; --i) {
            const double ft = std::pow(10.0, std::clamp(logLo + *slope * double(i), -200.0, 200.0));
            const int sign = std::sin(ft * double(i + 1) * kTwoPi / double(m_Rate)) > 0.0 ? 1 : -1;
            // The first frame tested has no neighbour yet, so it cannot count as a crossing.
            if (i < n - 1 && sign != previous) crossing[found++] = i;
            previous = sign;
        }
        // Seven crossings bound six half periods, hence the 3 below: a span of 720 frames at 48000
        // Hz measures 200 Hz, the tenth of a 2000 Hz stop frequency.
        const int64_t span = crossing[0] - crossing[6];
        const double measured =
            span == 0 ? std::numeric_limits<double>::infinity() : 3.0 * double(m_Rate) / double(span);
        // An abort ends the waveform without writing the channel.
        if (abortedBefore || (tries > 0 && ShouldAbort())) {
            m_Aborted = true;
            return false;
        }
        // Otherwise the slope grows by 0.1 percent for the next try; when the tries run out, the
        // last slope is used as it stands.
        if (measured >= hi) break;
        *slope *= 1.001;
    }
    return true;
}

void WaveformBuilder::BuildFreqStep(const FreqStepSettings& step) {
    int64_t start = -1;
    const int64_t steps = CountFrequencySteps(step, &start);
    const int64_t dwell = RateFrames(step.DwellTimeMSec, m_Rate, 1000.0);
    if (dwell <= 0) return;
    // Tested by division, so that steps * dwell is computed only when it stays within kMaxFrames.
    const int64_t total = steps > kMaxFrames / dwell ? kMaxFrames : steps * dwell;
    const bool descending = step.FStartHz > step.FStopHz;
    const int64_t divisions = OctaveDivisions(step);
    auto frequency = [&](int64_t k) {
        if (step.StepType == 2) {
            const int64_t band = descending ? start - k : start + k;
            // Bands are spaced evenly in the exponent: with 3 divisions, band 30 is 10^3 = 1000 Hz
            // and band 31 is 10^3.1, about 1259 Hz.
            return std::pow(10.0, 3.0 * double(band) / (10.0 * double(divisions)));
        }
        // Linear, and the single step of any other type.
        const double offset = double(k) * double(step.StepSize);
        return descending ? double(step.FStartHz) - offset : double(step.FStartHz) + offset;
    };
    const bool back = step.ReturnStepFlag != 0;
    int64_t current = -1;
    double f = 0.0;
    for (int64_t j = 0; j < total && NextFrame(uint64_t(j), uint64_t(total)); ++j) {
        const int64_t k = std::min(j / dwell, steps - 1);
        const int64_t q = j - k * dwell;  // the phase restarts with every step
        // The frequency is computed once per step, not once per frame.
        if (k != current) {
            current = k;
            f = frequency(k);
        }
        const int64_t value = ToneValue(std::sin(double(q + 1) * kTwoPi * f / double(m_Rate)), kToneGain);
        Put(uint64_t(j), value);
        if (back) Put(uint64_t(2 * total - 1 - j), value);
    }
    RepeatPeriod(uint64_t(back ? 2 * total : total));
}

void WaveformBuilder::RepeatPeriod(uint64_t period) {
    // A period that does not fit twice is not repeated, and the rest keeps the zero level: with
    // 1000 frames, a period of 600 leaves frames 600 to 999 silent, while a period of 400 fills
    // frame 999 from frame 199. The test for 0 must come before the division.
    if (period == 0 || period >= m_Frames || m_Frames / period < 2) return;
    for (uint64_t i = period; i < m_Frames && NextFrame(i - period, m_Frames - period); ++i) {
        const float value = m_pSignal->ReadSample(static_cast<uint32_t>(i % period), m_Channel, false);
        m_pSignal->WriteSample(static_cast<uint32_t>(i), m_Channel, value);
    }
}

// ---------------------------------------------------------------- shapes

void WaveformBuilder::BuildSawtooth(const SawtoothSettings& saw) {
    const int64_t period = PeriodFrames(m_Rate, saw.FreqHz);
    if (period < 2) return;
    const float span = float(m_Form.max - m_Form.min);
    const bool falling = saw.Slope < 0;
    int64_t p = 0;
    for (uint64_t i = 0; i < m_Frames && NextFrame(i, m_Frames); ++i) {
        // The ramp stops one step short of its far end: a period of 4 frames gives 0, 1/4, 1/2 and
        // 3/4 of the span.
        const float ramp = span * float(p) / float(period);
        const float u = std::trunc(falling ? float(m_Form.max) - ramp : ramp + float(m_Form.min));
        // The amplitude acts on the distance from the zero level, so a lower level shrinks the
        // wave around its centre instead of shifting it.
        Put(i, m_Form.zero + ToInteger(std::trunc((u - float(m_Form.zero)) * m_Amplitude), 0));
        if (++p == period) p = 0;
    }
}

void WaveformBuilder::BuildTriangular(const TriangularSettings& triangle) {
    const int64_t period = PeriodFrames(m_Rate, triangle.FreqHz);
    const int64_t half = period / 2;
    // half is a divisor below, so a period of 0 or 1 frame leaves the channel silent.
    if (half < 1) return;
    const float span = float(m_Form.max - m_Form.min);
    int64_t p = 0;
    for (uint64_t i = 0; i < m_Frames && NextFrame(i, m_Frames); ++i) {
        // A period of 4 gives bottom, middle, top, middle. A period of 5 also has a half of 2 and
        // gives bottom, middle, top, middle, bottom, so two bottom frames meet at the wrap.
        const float u = p < half ? std::trunc(span * float(p) / float(half) + float(m_Form.min))
                                 : std::trunc(span - span * float(p - half) / float(half) + float(m_Form.min));
        Put(i, m_Form.zero + ToInteger(std::trunc((u - float(m_Form.zero)) * m_Amplitude), 0));
        if (++p == period) p = 0;
    }
}

void WaveformBuilder::BuildPulse(const PulseSettings& pulse) {
    // These times are passed with 1000000 as the unit, where the millisecond settings pass 1000.
    const int64_t period = RateFrames(pulse.RepIntervalNSec, m_Rate, 1000000.0);
    const int64_t width = RateFrames(pulse.WidthNSec, m_Rate, 1000000.0);
    const int64_t high = m_Form.zero + ToInteger(std::trunc(double(m_Amplitude) * kToneGain * m_Form.range()), 0);
    int64_t p = 0;
    for (uint64_t i = 0; i < m_Frames && NextFrame(i, m_Frames); ++i) {
        // The pulse opens its period, unlike the bursts, which close their cycle; a width of at
        // least the period holds the high level throughout.
        Put(i, p < width ? high : m_Form.zero);
        if (++p == period) p = 0;
    }
}

void WaveformBuilder::BuildSquare(const SquareSettings& square) {
    const int64_t period = PeriodFrames(m_Rate, square.FreqHz);
    if (period < 2) return;
    // Duty cycles beyond 0 to 100 % give the same signal as those limits.
    const int64_t high = int64_t(std::clamp(square.DutyCyclePct, 0, 100)) * period / 100;
    auto level = [this](int64_t u) {
        // Cut to an integer twice, after the gain and after the amplitude: 32767 about a zero
        // level of 0 becomes 32766, and at an amplitude of 0.5 it ends as 16383.
        return m_Form.zero +
               ToInteger(std::trunc(std::trunc(double(u - m_Form.zero) * kToneGain) * double(m_Amplitude)), 0);
    };
    const int64_t top = level(m_Form.max);
    const int64_t bottom = level(m_Form.min);
    int64_t p = 0;
    for (uint64_t i = 0; i < m_Frames && NextFrame(i, m_Frames); ++i) {
        Put(i, p < high ? top : bottom);
        if (++p == period) p = 0;
    }
}

void WaveformBuilder::BuildDigitalZero() {
    for (uint64_t i = 0; i < m_Frames && NextFrame(i, m_Frames); ++i) PutZero(i);
}

// ---------------------------------------------------------------- user-defined file

void WaveformBuilder::BuildUserDefined(const UserDefinedSettings& user) {
    const std::string name = UserFileName(user.WaveFileName);
    TWaveFile file(name, TWaveFile::kMemoryMode, false, "");
    if (file.m_bError) {
        char text[400];
        // A long name is cut to fit the text buffer, terminator included.
        std::snprintf(text, sizeof(text), kOpenFailedFormat, name.c_str());
        platform::ShowMessageBox(text, platform::kProductTitle, platform::MessageBoxIcon::Error);
        return;  // the channel holds the zero level
    }
    const uint64_t count = file.m_FrameCapacity;
    if (count == 0) return;
    // A file in the buffer's sample form is copied raw; another form is brought to the buffer's
    // scale about its zero level (a float file would otherwise play as near silence).
    const TWaveFormat source = file.GetFormat();
    // Equal width is not enough: a 4-byte float file has the width of a 4-byte integer buffer but
    // another scale.
    const bool sameForm = source.BytesPerSample == m_pSignal->m_Format.BytesPerSample && !source.IsFloat;
    const double sourceRange = double(source.MaxSample) - double(source.ZeroLevel);
    uint64_t q = 0;
    for (uint64_t i = 0; i < m_Frames && NextFrame(i, m_Frames); ++i) {
        const double raw = file.ReadSample(static_cast<uint32_t>(q), m_Channel, false);
        const double s = sameForm ? std::trunc(raw) - double(m_Form.zero)
                                  : std::trunc((raw - double(source.ZeroLevel)) * m_Form.range() / sourceRange);
        Put(i, m_Form.zero + ToInteger(std::trunc(s * double(m_Amplitude)), 0));
        // A file shorter than the signal starts again from its first frame.
        if (++q == count) q = 0;
    }
}

void WaveformBuilder::CopyLeftToRight() {
    const int saved = m_Channel;
    m_Channel = 1;
    // Finished samples are copied, so the right channel repeats the left one's noise and dither
    // exactly, which a second synthesis would not.
    for (uint64_t i = 0; i < m_Frames && NextFrame(i, m_Frames); ++i)
        m_pSignal->WriteSample(static_cast<uint32_t>(i), 1, m_pSignal->ReadSample(static_cast<uint32_t>(i), 0, false));
    m_Channel = saved;
}
