/*
 * Calculates the expected samples of a generator signal as 64-bit integers, one vector per output
 * channel. Signal takes format and levels from the request and runs a Channel for the left side,
 * then for the right; Build picks the formula by signal type, and the results are clamped at the
 * end. Both channels draw from one random generator, so the order and number of draws are part of
 * the result. Sweeps take their start, slope and direction from SweepLawOf, which tests can also
 * call to learn the frequency expected at a frame.
 */
#include "WaveformReference.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "audio/GeneratorCodes.h"
#include "audio/GeneratorRandom.h"
#include "wavedata/TWaveFile.h"

namespace waveform_reference {
namespace {

// Slightly above the true 2 pi, by about 1.3e-10 relative. Changing its digits shifts the phase
// and can move samples across a rounding edge.
constexpr double kTwoPi = 6.283185308;

int64_t Trunc(double v) { return static_cast<int64_t>(std::trunc(v)); }

// One channel under construction. It holds references to the output vector and the shared random
// generator, so both must outlive it.
struct Channel {
    const SignalBuildRequest& request;
    const GeneratorChannelSettings& settings;
    GeneratorRandom& random;
    uint64_t frames;
    uint32_t rate;
    int bytes;
    double max, min, zero;
    float a;
    int index;  // 0 left, 1 right
    std::vector<int64_t>& out;

    double Range() const { return max - zero; }

    // Takes two draws per call. With draws from 0 to 32767 the sum lies between -1 and 1 and is
    // triangular, most often near 0.
    float D() {
        const int r1 = random.Next();
        const int r2 = random.Next();
        const float q2 = float(r2) / 32767.0f;
        const float q1 = float(r1) / 32767.0f;
        return float((double(q2) - 0.5) + (double(q1) - 0.5));
    }
    // Ties move away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    static int64_t RoundHalfAway(float v) {
        if (v > 0) return int64_t(std::floor(double(v) + 0.5));
        if (v < 0) return int64_t(std::ceil(double(v) - 0.5));
        return 0;
    }
    // The signal is narrowed to float before the dither is added, so the sum is rounded in single
    // precision.
    int64_t Dithered(double signal) { return RoundHalfAway(float(signal) + D()); }
    int64_t Tone(double x, double gain) { return Dithered(x * Range() * (double(a) * gain) + zero); }
    // 8-bit shapes centre on 127; with a zero level of 0 this is trunc(u x a).
    int64_t Centred(double u, bool single) const {
        // Here u is an absolute level, so the zero level comes off before scaling and goes back on
        // after. The flag picks a float or a double product, which can truncate to different
        // integers.
        if (single) return int64_t(zero) + Trunc(float(float(u - zero) * a));
        return int64_t(zero) + Trunc((u - zero) * double(a));
    }
    // The product is formed in float and the quotient truncated: 15 ms at 44100 is 661.5, which
    // gives 661 frames.
    int64_t RateFrames(float setting, double divisor) const { return Trunc(double(float(rate) * setting) / divisor); }
    // Whole frames per period, so the played pitch can differ from the setting: 1000 Hz at 44100
    // gives 44 frames, about 1002.3 Hz.
    int64_t Period(float frequency) const { return frequency > 0 ? Trunc(float(float(rate) / frequency)) : 0; }

    int16_t Pink(uint64_t k) const {
        // Samples are little-endian 16-bit values from byte 88 on; bytes FE FF read as -2.
        const uint8_t* b = request.PinkNoise->Bytes() + 88 + 2 * k;
        return int16_t(b[0] | (b[1] << 8));
    }
    // Number of samples that Pink may index; a null or too short recording gives 0. For 1088 bytes
    // the limits are 502 and 500, and with 500 the last sample ends on the last byte.
    uint64_t PinkCount() const {
        const int64_t size = request.PinkNoise ? request.PinkNoise->Size() : 0;
        if (size < 90) return 0;
        const int64_t half = ((size - 44) / 2 - 20) / 2 * 2;
        return uint64_t(std::min(half, (size - 88) / 2));
    }
    // Spans about half the amplitude either side of zero. With a = 1, a range of 32767 and a zero
    // level of 0, a draw of 0 gives -16383 and a draw of 16384 gives 0.
    int64_t WhiteValue(int r) const {
        return int64_t(zero) - Trunc(double(2 * r - 32768) * (-0.5 * a) * Range() / 32768.0);
    }
    int64_t PinkValue(int16_t s) const { return int64_t(zero) - Trunc(double(s) * Range() / -32767.0 * double(a)); }

    // Drops frames outside the signal, so Sweep and Step can write a whole pass and its mirror
    // image even when the signal is shorter.
    void Set(int64_t frame, int64_t v) {
        if (frame >= 0 && uint64_t(frame) < frames) out[frame] = v;
    }

    void Build();
    void Sweep();
    void Step();
    // Copies the first period onward when at least two whole periods fit. With a period of 100,
    // 250 frames are filled to the end, while 150 frames keep the zero level after frame 99.
    void Repeat(uint64_t period) {
        if (period == 0 || period >= frames || frames < 2 * period) return;
        for (uint64_t i = period; i < frames; ++i) out[i] = out[i % period];
    }
};

// Fills the channel from its signal type. Types without a case, and cases that break early, leave
// the zero level that Signal put there.
void Channel::Build() {
    const int code = settings.SigType;
    switch (code) {
    case 0:
        for (uint64_t i = 0; i < frames; ++i) out[i] = WhiteValue(random.Next());
        break;
    case 1: {
        const uint64_t count = PinkCount();
        // Testing count in the condition keeps the remainder from dividing by zero when there is
        // no recording.
        for (uint64_t i = 0; count && i < frames; ++i) out[i] = PinkValue(Pink(i % count));
        break;
    }
    case 2: {
        const NoiseBurstSettings& b = settings.NoiseBurst;
        const int64_t cycle = RateFrames(float(b.CycleTimeMsec), 1000),
                      burst = RateFrames(float(b.BurstTimeMsec), 1000);
        const uint64_t count = PinkCount();
        if (b.Type != 0 && (b.Type != 1 || count == 0)) break;
        for (uint64_t i = 0; i < frames; ++i) {
            const int64_t p = int64_t(i % uint64_t(cycle));
            // White noise is drawn during the silent part too, so the random sequence moves on by
            // one draw per frame. The pink recording likewise runs on under the silence.
            const int64_t noise = b.Type == 0 ? WhiteValue(random.Next()) : PinkValue(Pink(i % count));
            // The silence comes first and the burst ends the cycle: 2000 ms with a 1000 ms burst
            // at 48000 is 48000 silent frames, then 48000 of noise.
            out[i] = p < cycle - burst ? int64_t(zero) : noise;
        }
        break;
    }
    case 3:
        // Phase starts at i + 1, so the first sample is one step into the sine; at 48000 that is
        // 7.5 degrees.
        for (uint64_t i = 0; i < frames; ++i) out[i] = Tone(std::sin(double(i + 1) * kTwoPi * 1000 / rate), 0.9999);
        break;
    case 4: {
        const MultitoneSettings& m = settings.Tones;
        int k = 0;
        for (const MultitoneEntry& t : m.Tones) k += t.Enabled ? 1 : 0;
        for (uint64_t i = 0; i < frames; ++i) {
            double sum = 0;
            for (const MultitoneEntry& t : m.Tones) {
                if (!t.Enabled) continue;
                // The phase setting becomes a time shift in frames: 90 degrees of 1000 Hz at 48000
                // is 12 frames.
                const double turns = (double(rate) / t.FreqHz) * t.PhaseDeg / 360.0 + double(i) + 1.0;
                sum += double(t.LinearLevel) * std::sin(turns * kTwoPi * t.FreqHz / rate);
            }
            // Dividing by the number of enabled tones keeps the sum in range when each has level
            // 1. With none enabled the value is the zero level, which is still dithered if
            // dithering is on.
            const float value = k > 0 ? float(Range() * (double(a) * 0.99999) * sum / k + zero) : float(zero);
            out[i] = m.ApplyDithering ? RoundHalfAway(value + D()) : RoundHalfAway(value);
        }
        break;
    }
    case 5: {
        const ToneBurstSettings& b = settings.ToneBurst;
        const int64_t cycle = RateFrames(float(b.CycleTimeMsec), 1000),
                      burst = RateFrames(float(b.BurstTimeMsec), 1000);
        for (uint64_t i = 0; i < frames; ++i) {
            // Unlike the noise burst, silent frames skip Tone and so take no random draws.
            if (int64_t(i % uint64_t(cycle)) < cycle - burst) {
                out[i] = int64_t(zero);
                continue;
            }
            // The phase is worked out in float and counts from the start of the signal, not of the
            // burst. Float holds i + 1 exactly up to 16777216, about 350 seconds at 48000.
            const float arg = float(i + 1) * 6.283185308f * float(b.FreqHz) / float(rate);
            const float x = float(std::sin(double(arg)));
            out[i] = Tone(x, 0.99999);
        }
        break;
    }
    case 6: {
        const ImdSettings& m = settings.IMD;
        double lo = 250, hi = 8020, factor = 0.25;
        if (m.IMDtype == 1) lo = 60, hi = 7000;
        // The ratio divides the high tone's amplitude: 4 gives a factor of 0.25, about 12 dB below
        // the low tone.
        if (m.IMDtype == 2) lo = m.LoFreqHz, hi = m.HiFreqHz, factor = m.PwrRatio > 0 ? 1.0 / m.PwrRatio : 0.25;
        for (uint64_t i = 0; i < frames; ++i) {
            const double t = double(i + 1) * kTwoPi;
            out[i] = Dithered(
                (std::sin(t * hi / rate) * factor + std::sin(t * lo / rate)) * (a * 0.99999 * Range()) * 0.5 + zero);
        }
        break;
    }
    case 7: Sweep(); break;
    case 8: {
        const LevelSweepSettings& l = settings.LevelSweep;
        const int64_t n = RateFrames(float(l.TimeMSec), 1000);
        // Decibels per frame. From -20 to 0 dB over 480000 frames, frame 240000 stands at -10 dB,
        // a gain of 0.316.
        const double slope = (double(l.StopDB) - l.StartDB) / n;
        for (uint64_t i = 0; i < frames; ++i) {
            const int64_t h = int64_t(i % uint64_t(n));
            const double gain = std::pow(10.0, (h * slope + l.StartDB) / 20);
            // The sine uses h as well, so its phase restarts with each level sweep.
            out[i] = Dithered(gain * a * 0.99999 * Range() * std::sin((h + 1) * kTwoPi * l.FreqHz / rate) + zero);
        }
        break;
    }
    case 9: {
        const int64_t period = Period(settings.Sawtooth.FreqHz);
        const float span = float(max - min);
        for (uint64_t i = 0; i < frames; ++i) {
            const float p = float(i % uint64_t(period));
            // The ramp is truncated to a whole level before Centred scales it. With levels -32768
            // to 32767 and a period of 48, frame 24 of a rising ramp is -0.5, which becomes 0.
            const float u = settings.Sawtooth.Slope == -1 ? std::trunc(float(max) - span * p / float(period))
                                                          : std::trunc(span * p / float(period) + float(min));
            out[i] = Centred(u, true);
        }
        break;
    }
    case 10: {
        // An odd period reaches the minimum twice running: with 5 frames h is 2, the peak is at
        // frame 2, and frames 4 and 0 both sit at the minimum.
        const int64_t period = Period(settings.Triangular.FreqHz), h = period / 2;
        const float span = float(max - min);
        for (uint64_t i = 0; i < frames; ++i) {
            const int64_t p = int64_t(i % uint64_t(period));
            const float u = p < h ? std::trunc(span * float(p) / float(h) + float(min))
                                  : std::trunc(span - span * float(p - h) / float(h) + float(min));
            out[i] = Centred(u, true);
        }
        break;
    }
    case 11: {
        const PulseSettings& s = settings.Pulse;
        // The divisor of 1e6 makes one unit of these settings a microsecond: at 48000, 200 gives
        // 9.6, cut to 9 frames, and 10000 gives 480.
        const int64_t period = RateFrames(float(s.RepIntervalNSec), 1e6), width = RateFrames(float(s.WidthNSec), 1e6);
        for (uint64_t i = 0; i < frames; ++i)
            out[i] = int64_t(i % uint64_t(period)) < width ? int64_t(zero) + Trunc(double(a) * 0.99999 * Range())
                                                           : int64_t(zero);
        break;
    }
    case 12: {
        const int64_t period = Period(settings.Square.FreqHz);
        const int64_t high = settings.Square.DutyCyclePct * period / 100;
        for (uint64_t i = 0; i < frames; ++i) {
            const double u = int64_t(i % uint64_t(period)) < high ? max : min;
            // Truncates twice, before and after the amplitude: 32767 becomes 32766, and with a =
            // 0.5 then 16383. Merging the steps could change the last digit.
            out[i] = int64_t(zero) + Trunc(double(Trunc((u - zero) * 0.99999)) * a);
        }
        break;
    }
    case 13: {
        TWaveFile file(settings.UserDefined.WaveFileName, TWaveFile::kMemoryMode, false, "");
        // A file that fails to open or has no frames leaves the channel at its zero level, and the
        // remainder below has no zero divisor.
        if (file.m_bError || file.m_FrameCapacity == 0) break;
        const TWaveFormat f = file.GetFormat();
        const bool raw = f.BytesPerSample == bytes && !f.IsFloat;
        for (uint64_t i = 0; i < frames; ++i) {
            // The file repeats when the signal is longer. If its form differs, a sample of 191
            // with zero level 127 and maximum 255 becomes 64 / 128 of a 32767 range, cut to 16383.
            const double s = file.ReadSample(uint32_t(i % file.m_FrameCapacity), index, false);
            // Another sample form is brought to this one's scale about its zero level.
            const double relative = raw ? std::trunc(s) - zero
                                        : std::trunc((s - f.ZeroLevel) * Range() / (double(f.MaxSample) - f.ZeroLevel));
            out[i] = Centred(relative + zero, false);
        }
        break;
    }
    case 14: {
        const DtmfSettings& d = settings.DTMF;
        const uint64_t keys = std::strlen(d.KeyString);
        const uint64_t on = uint64_t(d.PulseWidthMsec) * rate / 1000;
        const uint64_t key = uint64_t(d.PulseSpacingMsec) * rate / 1000 + on;
        // Multiplied by the keys before dividing, so it can exceed keys times key. With 33 ms
        // pulses and gaps at 44100, sixteen keys give 46569 frames against 46560.
        const uint64_t total = uint64_t(d.PulseSpacingMsec + d.PulseWidthMsec) * rate * keys / 1000;
        // Twist lowers one tone and leaves the other at 1: 3 dB gives the row 0.708, -3 dB gives
        // that to the column.
        const double g = std::pow(10.0, -std::fabs(double(d.TwistDB)) / 20);
        const double rowAmp = d.TwistDB >= 0 ? g : 1, colAmp = d.TwistDB >= 0 ? 1 : g;
        const std::string rows[4] = {"123Aa", "456Bb", "789Cc", "*0#Dd"};
        const std::string cols[4] = {"147*", "2580", "369#", "ABCDabcd"};
        const float rowHz[4] = {697, 770, 852, 941}, colHz[4] = {1209, 1336, 1477, 1633};
        for (uint64_t i = 0; i < frames; ++i) {
            const uint64_t p = i % total, q = i % key;
            // The few frames left over after the last key play the first key.
            const char c = p / key < keys ? d.KeyString[p / key] : d.KeyString[0];
            double row = 0, col = 0;
            for (int r = 0; r < 4; ++r)
                if (rows[r].find(c) != std::string::npos && c) row = rowHz[r];
            for (int r = 0; r < 4; ++r)
                if (cols[r].find(c) != std::string::npos && c) col = colHz[r];
            // Phase runs on from the start of the key string instead of restarting per key. A
            // character in neither table leaves both frequencies at 0, hence silence.
            const double tone = q < on ? std::sin((p + 1) * kTwoPi * row / rate) * rowAmp +
                                             std::sin((p + 1) * kTwoPi * col / rate) * colAmp
                                       : 0;
            // The half leaves room for two tones at full amplitude. Pauses are dithered too.
            out[i] = Dithered(Range() * (a * 0.99999) * tone * 0.5 + zero);
        }
        break;
    }
    case 15:
        for (uint64_t i = 0; i < frames; ++i) out[i] = int64_t(zero);
        break;
    case 16: Step(); break;
    default: break;
    }
}

void Channel::Sweep() {
    const FreqSweepSettings& s = settings.FreqSweep;
    const SweepLaw law = SweepLawOf(s, rate);
    const int64_t n = law.n;
    // Goes through the whole sweep even if the signal is shorter, since the draws taken here
    // decide what the next channel gets.
    for (int64_t i = 0; i < n; ++i) {
        const double fe = law.logarithmic
                              ? std::pow(10.0, std::clamp(std::log10(law.start) + law.slope * i, -200.0, 200.0))
                              : law.start + law.slope * i;
        const int64_t v = Tone(std::sin((i + 1) * kTwoPi * fe / rate), 0.99999);
        // A reversed law is calculated from the low end and written backwards. With n = 4, i = 0
        // goes to frame 0 and its mirror 7, or to 3 and 4 when reversed; the mirror reuses the
        // dithered value.
        Set(law.reversed ? n - 1 - i : i, v);
        if (s.ReturnSweepFlag) Set(law.reversed ? n + i : 2 * n - 1 - i, v);
    }
    Repeat(uint64_t(s.ReturnSweepFlag ? 2 * n : n));
}

void Channel::Step() {
    const FreqStepSettings& s = settings.FreqStep;
    int64_t start = 0;
    const int64_t u = WaveformBuilder::CountFrequencySteps(s, &start);
    const int64_t dwell = RateFrames(float(s.DwellTimeMSec), 1000);
    // A dwell of 0 frames makes v 0, so the loop that divides by dwell does not run.
    const int64_t v = u * dwell;
    for (int64_t j = 0; j < v; ++j) {
        const int64_t k = std::min(j / dwell, u - 1);
        const bool down = s.FStartHz > s.FStopHz;
        // Type 2 steps along powers of ten: with OctaveNumber 3, index 13 gives 10^1.3, about
        // 19.95 Hz. Otherwise the steps are equal in Hz.
        const double f = s.StepType == 2
                             ? std::pow(10.0, 3.0 * double(down ? start - k : start + k) / (10.0 * s.OctaveNumber))
                             : (down ? s.FStartHz - double(k) * s.StepSize : s.FStartHz + double(k) * s.StepSize);
        // Phase restarts at each step, because the frames of earlier steps are subtracted.
        const int64_t value = Tone(std::sin(double(j - k * dwell + 1) * kTwoPi * f / rate), 0.99999);
        Set(j, value);
        if (s.ReturnStepFlag) Set(2 * v - 1 - j, value);
    }
    Repeat(uint64_t(s.ReturnStepFlag ? 2 * v : v));
}

}  // namespace

double SweepLaw::FrequencyAt(double frame) const {
    // phase(n) = 2pi (n + 1) f(n) / rate; its derivative over 2pi / rate.
    const double n = frame;
    // For a reversed law, n counts from the low end, as in Sweep, not in playing order.
    if (!logarithmic) return start + slope * (2 * n + 1);
    const double f = std::pow(10.0, std::log10(start) + slope * n);
    return f * (1 + (n + 1) * slope * std::log(10.0));
}

SweepLaw SweepLawOf(const FreqSweepSettings& s, uint32_t rate) {
    SweepLaw law;
    law.n = int64_t(std::trunc(double(float(rate) * float(s.TimeMSec)) / 1000.0));
    const double f1 = std::min(rate / 2.0, double(s.FStartHz)), f2 = std::min(rate / 2.0, double(s.FStopHz));
    law.logarithmic = s.SweepType == 2;
    if (!law.logarithmic) {
        law.start = f1;
        // Half the plain slope, because the phase (n + 1) f(n) makes the heard frequency climb
        // twice as fast as f. 100 to 10000 Hz in 480000 frames gives 0.0103125 and ends at about
        // 10000 Hz.
        law.slope = (f2 - f1) / law.n * 0.5;
        return law;
    }
    // The logarithmic law is fitted at a tenth of the real frequencies, with 1 Hz as the lowest
    // end. A downward sweep is swapped to rise and marked reversed.
    double lo = std::max(1.0, f1) / 10, hi = std::max(1.0, f2) / 10;
    if (lo > hi) std::swap(lo, hi), law.reversed = true;
    // Half the logarithmic slope ends too low: 1000 to 2000 Hz would stop near 1904 Hz. The loop
    // below therefore raises it by 0.1 percent at a time.
    double slope = (std::log10(hi * 0.5) - std::log10(lo * 0.5)) * 0.5 / law.n;
    if (law.n >= 1000 && lo != hi) {
        for (int tries = 0; tries < 10000; ++tries) {
            std::vector<int64_t> crossings;
            int last = 0;
            // Walks back from the last frame to gather seven sign changes, which enclose three
            // full periods at the end of the sweep.
            for (int64_t n = law.n - 1; n >= 0 && crossings.size() < 7; --n) {
                const double ft = std::pow(10.0, std::clamp(std::log10(lo) + slope * n, -200.0, 200.0));
                const int sign = std::sin(ft * (n + 1) * kTwoPi / rate) > 0 ? 1 : -1;
                if (n < law.n - 1 && sign != last) crossings.push_back(n);
                last = sign;
            }
            while (crossings.size() < 7) crossings.push_back(-1);
            // Three periods over the span give the end frequency: 720 frames at 48000 is 200 Hz, a
            // tenth of 2000. With no crossings the padding makes the span 0, which stops the
            // search before the division.
            const int64_t span = crossings[0] - crossings[6];
            if (span == 0 || 3.0 * rate / span >= hi) break;
            slope *= 1.001;
        }
    }
    law.start = 10 * lo;
    law.slope = slope;
    return law;
}

std::vector<std::vector<int64_t>> Signal(const SignalBuildRequest& request, uint64_t frames) {
    const GeneratorSettings& s = request.Settings;
    const TWaveFormat one = request.Format.ChannelFormat();
    const TWaveFormat all = request.Format.BufferFormat();
    std::vector<std::vector<int64_t>> out(all.NumChannels, std::vector<int64_t>(frames, one.ZeroLevel));
    // Shared by both channels: the right one continues the sequence where the left one stopped.
    GeneratorRandom random;
    const int built = s.LockSignalGeneratorChannels ? 1 : all.NumChannels;
    for (int c = 0; c < built; ++c) {
        Channel ch{request,
                   c == 0 ? s.Left : s.Right,
                   random,
                   frames,
                   one.SamplingRate,
                   one.BytesPerSample,
                   double(one.MaxSample),
                   double(one.MinSample),
                   double(one.ZeroLevel),
                   GeneratorAmplitudeFactor(c == 0 ? s.OutputLevel : s.OutputLevelR, s.OutputUnits, s.FSVoltage),
                   c,
                   out[c]};
        ch.Build();
    }
    // A locked pair is copied, dither included, so both sides are identical.
    if (s.LockSignalGeneratorChannels && all.NumChannels == 2) out[1] = out[0];
    // What the sample width holds.
    const int64_t hi = one.BytesPerSample == 1 ? 255 : (int64_t(1) << (8 * one.BytesPerSample - 1)) - 1;
    // One-byte samples are unsigned, 0 to 255; two bytes hold -32768 to 32767.
    const int64_t lo = one.BytesPerSample == 1 ? 0 : -hi - 1;
    for (auto& channel : out)
        for (int64_t& v : channel) v = std::clamp(v, lo, hi);
    return out;
}

// Fields not set here stay zero. The brace lists are positional, so they must follow the field
// order of the settings structs.
GeneratorChannelSettings DefaultChannel() {
    GeneratorChannelSettings c{};
    c.SigType = 3;
    c.NoiseBurst = {1, 1000, 2000};
    c.FreqSweep = {1000.0f, 2000.0f, 10000, 1, 0, 0};
    c.FreqStep = {20.0f, 22000.0f, 1000.0f, 3, 1000, 1, 0, 0};
    c.LevelSweep = {-20.0f, 0.0f, 1000.0f, 10000};
    // Tone 1 alone is enabled; the others wait at multiples of 1000 Hz.
    for (int k = 0; k < kMultitoneCount; ++k) c.Tones.Tones[k] = {uint8_t(k == 0), (k + 1) * 1000.0f, 0.0f, 1.0f, 0.0f};
    c.Tones.ApplyDithering = 1;
    c.ToneBurst = {1000, 1000, 2000};
    c.IMD = {0, 100.0f, 5000.0f, 4.0f};
    c.Pulse = {200, 10000, 0};
    c.Sawtooth = {1, 1000.0f};
    c.Triangular = {1000.0f};
    c.Square = {2000.0f, 50};
    c.UserDefined.RepeatFlag = 1;
    // Sixteen keys and the terminator need room for 17 characters.
    std::strcpy(c.DTMF.KeyString, "1234567890*#ABCD");
    c.DTMF.PulseWidthMsec = 100;
    c.DTMF.PulseSpacingMsec = 100;
    c.DTMF.TwistDB = 3.0f;
    return c;
}

GeneratorSettings DefaultSettings() {
    GeneratorSettings s{};
    s.OutputLevel = -6.0f;
    s.OutputLevelR = -6.0f;
    s.OutputUnits = 0;
    s.FSOption = 1;
    s.FSVoltage = 1.0f;
    s.Left = DefaultChannel();
    s.Right = DefaultChannel();
    return s;
}

}  // namespace waveform_reference
