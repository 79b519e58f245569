#pragma once
// A music-like test signal for encoders and decoders: a melody with harmonics, a chord pad, a
// bass line, kick and hi-hat, and castanet-like clicks at irregular steps (which make an
// encoder switch to short blocks), the voices panned differently so that the channels differ.
//
// Only additions and multiplications of doubles and integer noise go into it, no library
// mathematics, so the same arguments give the same samples on every machine and compiler.
#include <cstdint>
#include <vector>

namespace testing_support {

namespace music_like {

// sin(2π·turns) for any turns: folded to a quarter turn, then a Taylor polynomial to x^13
// (error below 1e-9).
inline double SineOfTurns(double turns) {
    const double pi = 3.14159265358979323846;
    double x = turns - static_cast<double>(static_cast<int64_t>(turns));  // (-1, 1)
    if (x < 0) x += 1.0;                                                  // [0, 1)
    if (x > 0.5) x -= 1.0;                                                // (-0.5, 0.5]
    if (x > 0.25) x = 0.5 - x;
    if (x < -0.25) x = -0.5 - x;
    const double a = 2 * pi * x, a2 = a * a;
    double term = a, sum = a;
    for (int k = 1; k <= 6; ++k) {
        term *= -a2 / ((2 * k) * (2 * k + 1));
        sum += term;
    }
    return sum;
}

// SplitMix64: a well-mixed 64-bit sequence from any seed.
class Noise {
public:
    explicit Noise(uint64_t seed) : m_State(seed) {}
    uint64_t Next() {
        uint64_t z = (m_State += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [-1, 1).
    double Uniform() {
        return static_cast<double>(static_cast<int64_t>(Next() >> 11) - (int64_t(1) << 52)) / double(int64_t(1) << 52);
    }

private:
    uint64_t m_State;
};

// Equal-tempered ratios 2^(k/12), k = 0 … 11.
constexpr double kSemitone[12] = {1.0,         1.059463094, 1.122462048, 1.189207115, 1.259921050, 1.334839854,
                                  1.414213562, 1.498307077, 1.587401052, 1.681792831, 1.781797436, 1.887748625};

// The frequency `semitones` above (below when negative) 220 Hz.
inline double Pitch(int semitones) {
    int octave = 0;
    while (semitones < 0) {
        semitones += 12;
        --octave;
    }
    octave += semitones / 12;
    double f = 220.0 * kSemitone[semitones % 12];
    for (; octave > 0; --octave) f *= 2;
    for (; octave < 0; ++octave) f /= 2;
    return f;
}

// A decay that halves about every `half` seconds, without exp(): 1 / (1 + t/half)².
inline double Decay(double t, double half) {
    const double d = 1.0 / (1.0 + t / half);
    return d * d;
}

}  // namespace music_like

// `seconds` of the signal at `rate` Hz, `channels` (1 or 2) interleaved, peaks near −3 dB of
// full scale. `seed` moves the clicks and the noise.
inline std::vector<int16_t> MusicLikeSignal(int rate, int channels, double seconds, uint64_t seed = 1) {
    using namespace music_like;
    const int64_t frames = static_cast<int64_t>(seconds * rate);
    const double step = 0.125;  // seconds a melody step
    static const int kMelody[16] = {12, 16, 19, 24, -1, 19, 16, 14, 12, 11, 12, -1, 7, 9, 11, 14};  // -1: rest
    static const int kChords[4][3] = {{0, 4, 7}, {5, 9, 12}, {7, 11, 14}, {-3, 0, 4}};
    Noise noise(seed);
    Noise clicks(seed * 7919 + 1);
    double melodyPhase[5] = {}, padPhase[2][3] = {}, bassPhase[3] = {}, kickPhase = 0;
    int64_t clickStart = -1;
    double previousNoise = 0;
    std::vector<int16_t> out;
    out.reserve(static_cast<size_t>(frames * channels));
    int64_t lastStep = -1;
    for (int64_t n = 0; n < frames; ++n) {
        const double t = static_cast<double>(n) / rate;
        const int64_t s = static_cast<int64_t>(t / step);
        const double inStep = t - static_cast<double>(s) * step;
        if (s != lastStep) {
            lastStep = s;
            // About one step in five starts a click somewhere inside it.
            if (clicks.Next() % 5 == 0) clickStart = n + static_cast<int64_t>(clicks.Next() % (rate / 10));
        }

        // Melody: five harmonics falling as 1/k, a 4 ms attack and a decay.
        const int note = kMelody[s % 16];
        double melody = 0;
        if (note >= 0) {
            const double f = Pitch(note);
            const double envelope = (inStep < 0.004 ? inStep / 0.004 : 1.0) * Decay(inStep, 0.08);
            for (int k = 0; k < 5; ++k) {
                melodyPhase[k] += f * (k + 1) / rate;
                melody += envelope * SineOfTurns(melodyPhase[k]) / (k + 1);
            }
        }
        // Pad: the chord of each 2 s, slightly detuned between the channels.
        const int* chord = kChords[(s / 16) % 4];
        double pad[2] = {0, 0};
        for (int c = 0; c < 2; ++c)
            for (int v = 0; v < 3; ++v) {
                padPhase[c][v] += (Pitch(chord[v]) + 0.4 * c) / rate;
                pad[c] += SineOfTurns(padPhase[c][v]);
            }
        // Bass: the chord's root two octaves down, a new note each half second.
        const double bassIn = t - static_cast<double>(static_cast<int64_t>(t / 0.5)) * 0.5;
        double bass = 0;
        for (int k = 0; k < 3; ++k) {
            bassPhase[k] += Pitch(chord[0] - 24) * (2 * k + 1) / rate;
            bass += SineOfTurns(bassPhase[k]) / ((2 * k + 1) * (2 * k + 1));
        }
        bass *= Decay(bassIn, 0.3);
        // Kick every four steps: a falling sweep.
        const double beatIn = t - static_cast<double>(s / 4) * 4 * step;
        kickPhase += (45.0 + 90.0 * Decay(beatIn, 0.01)) / rate;
        const double kick = SineOfTurns(kickPhase) * Decay(beatIn, 0.04);
        // Hi-hat on the off steps, and the clicks: differenced noise (bright).
        const double white = noise.Uniform();
        const double bright = white - previousNoise;
        previousNoise = white;
        const double hat = (s % 2 == 1) ? bright * Decay(inStep, 0.006) : 0.0;
        const double click = (clickStart >= 0 && n >= clickStart && n < clickStart + rate / 400)
                                 ? bright * Decay(static_cast<double>(n - clickStart) / rate, 0.0005)
                                 : 0.0;

        const double common = 0.22 * bass + 0.25 * kick + 0.45 * click;
        const double left = common + 0.20 * melody + 0.05 * pad[0] + 0.05 * hat;
        const double right = common + 0.09 * melody + 0.05 * pad[1] + 0.12 * hat;
        auto sample = [](double v) {
            const double scaled = v * 32767.0;
            const double clamped = scaled > 32767.0 ? 32767.0 : (scaled < -32768.0 ? -32768.0 : scaled);
            return static_cast<int16_t>(clamped < 0 ? clamped - 0.5 : clamped + 0.5);
        };
        if (channels == 1) {
            out.push_back(sample(0.5 * (left + right)));
        } else {
            out.push_back(sample(left));
            out.push_back(sample(right));
        }
    }
    return out;
}

}  // namespace testing_support
