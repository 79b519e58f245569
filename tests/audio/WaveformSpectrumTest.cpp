// What the generator's signals measure as: levels and spectra through the analyzer's own
// spectrum object, dither statistics, and the frequencies of sweeps and steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numeric>
#include <vector>

#include "GeneratorTestSupport.h"
#include "analysis/TSmoothing.h"
#include "analysis/TSpectralData.h"
#include "audio/GeneratorCodes.h"

using namespace generator_test;
using waveform_reference::DefaultSettings;

namespace {

// The averaged spectrum of a 16-bit channel: blocks of `size` frames from `first`, windowed,
// averaged with equal weights. freqScale 2 gives third-octave bands.
class Spectrum {
public:
    // Runs each whole block through window, transform and average, in that order, since all work
    // on the same buffer or its result. A last block shorter than size is left out.
    Spectrum(const std::vector<double>& samples, uint32_t rate, int size, unsigned short window,
             unsigned short freqScale = 0, size_t first = 0)
        : m_Data(MakeFft(rate, size, window), MakeScaling(freqScale), 0, false) {
        TSmoothing smoothing(size, window, 2);
        for (size_t start = first; start + size <= samples.size(); start += size) {
            for (int j = 0; j < size; ++j) m_Data.m_pWork[j] = float(samples[start + j]);
            smoothing.Apply(m_Data.m_pWork);
            m_Data.ComputeSpectrum();
            m_Data.Average(false);
        }
    }
    // The highest dB value within `bins` of the frequency's bin.
    float PeakDb(float frequency, unsigned bins = 3) const {
        // A tone seldom falls on a bin centre: 1000 Hz at 48000 with 8192 points lies at bin
        // 170.67, so the neighbours are searched as well.
        const unsigned k = m_Data.FrequencyToNarrowbandBin(frequency);
        float best = -999.0f;
        // The lower bound is held at 0 because k and bins are unsigned and the difference would
        // wrap.
        for (unsigned j = k > bins ? k - bins : 0; j <= k + bins; ++j) best = std::max(best, m_Data.GetValue(j, false));
        return best;
    }
    const TSpectralData& Data() const { return m_Data; }

private:
    static FftSettings MakeFft(uint32_t rate, int size, unsigned short window) {
        FftSettings fft;
        fft.Format.Set(rate, 1, 2, false);
        fft.FFTsize = size;
        fft.SmoothingWindow = fft.SmoothingWindowR = window;
        fft.AverageBlocks = 100000;  // equal weights for every block
        return fft;
    }
    // The octave number matters for the banded scale, where 3 gives thirds of an octave.
    static ScalingSettings MakeScaling(unsigned short freqScale) {
        ScalingSettings s;
        s.AmpScaleType = 1;
        s.FreqScaleType = freqScale;
        s.OctaveNumber = 3;
        return s;
    }
    TSpectralData m_Data;
};

// Uses EXPECT because a fatal assertion cannot return from a function with a result. If no signal
// was built, the caller gets an empty vector.
std::vector<double> Channel16(const SignalBuildRequest& request) {
    const SignalBuildResult result = Build(request);
    EXPECT_EQ(result.Outcome, BuildOutcome::Built);
    return result.Signal ? ChannelOf(*result.Signal, 0) : std::vector<double>();
}

TEST(WaveformSpectrum, OneKilohertzToneAtMinusSixDbReadsMinusSix) {
    const std::vector<double> tone = Channel16(MakeRequest(kWaveTone1kHz, 48000));
    const Spectrum s(tone, 48000, 8192, kWindowFlattop);
    // The tone's gain of 0.9999 costs less than 0.001 dB, well inside the tolerance.
    EXPECT_NEAR(s.PeakDb(1000.0f), -6.00f, 0.02f);
}

TEST(WaveformSpectrum, ImdToneSetOnePutsItsHighToneTwelveDbBelow) {
    GeneratorSettings settings = DefaultSettings();
    settings.Left.SigType = kWaveImdTones;
    const Spectrum s(Channel16(MakeRequest(settings, 48000, 16, 1)), 48000, 16384, kWindowFlattop);
    // A quarter of the amplitude is 20 log10(4) = 12.04 dB. The default type 0 selects 250 and
    // 8020 Hz.
    EXPECT_NEAR(s.PeakDb(250.0f) - s.PeakDb(8020.0f), 12.04f, 0.02f);
    EXPECT_NEAR(s.PeakDb(250.0f), 20 * std::log10(0.5011872 * 0.99999 * 0.5), 0.02) << "the pair shares half the level";
}

TEST(WaveformSpectrum, DtmfFiveIsItsRowAndColumnToneWithTheRowThreeDbLower) {
    GeneratorSettings settings = DefaultSettings();
    settings.Left.SigType = kWaveDtmf;
    std::strcpy(settings.Left.DTMF.KeyString, "5");
    // At 48000 a block of 32768 frames lasts 0.68 seconds, so the first one fits inside a
    // one-second pulse without touching the pause.
    settings.Left.DTMF.PulseWidthMsec = 1000;
    const Spectrum s(Channel16(MakeRequest(settings, 48000, 16, 1)), 48000, 32768, kWindowFlattop);
    // The default twist of 3 dB is positive, which lowers the row tone and leaves the column at
    // full amplitude.
    const float row = s.PeakDb(770.0f), column = s.PeakDb(1336.0f);
    EXPECT_NEAR(column - row, 3.0f, 0.02f);
    EXPECT_NEAR(column, 20 * std::log10(0.5011872 * 0.99999 * 0.5), 0.02) << "each tone at half the output level";
    // The six remaining keypad tones must be at least 60 dB below the weaker of the two that play.
    for (float other : {697.0f, 852.0f, 941.0f, 1209.0f, 1477.0f, 1633.0f})
        EXPECT_LT(s.PeakDb(other, 1), row - 60.0f) << other;
}

// Third-octave band levels from 31.5 Hz to 16 kHz and the narrowband slope per octave.
void ExpectPink(const std::vector<double>& samples, uint32_t rate) {
    const Spectrum bands(samples, rate, 65536, kWindowHanning, 2);
    const TSpectralData& b = bands.Data();
    std::vector<float> levels;
    for (unsigned k = 0; k < b.m_NumBands; ++k)
        if (b.m_pBands[k].NominalCentre >= 31.5f && b.m_pBands[k].NominalCentre <= 16000.0f)
            levels.push_back(b.GetValue(k, false));
    // There are 28 nominal centres from 31.5 Hz to 16 kHz. Stopping here on any other count also
    // keeps the mean from dividing by zero.
    ASSERT_EQ(levels.size(), 28u);
    // Each band is compared with the mean, so flatness is tested and not the absolute level.
    const float mean = std::accumulate(levels.begin(), levels.end(), 0.0f) / float(levels.size());
    for (size_t k = 0; k < levels.size(); ++k) EXPECT_NEAR(levels[k], mean, 1.0f) << "band " << k << " at " << rate;

    const Spectrum narrow(samples, rate, 65536, kWindowHanning);
    const TSpectralData& n = narrow.Data();
    double sx = 0, sy = 0, sxx = 0, sxy = 0, count = 0;
    // Fits a least-squares line of dB against log2 of frequency, so the slope comes out per
    // octave. Bins are evenly spaced in Hz, which gives higher octaves more weight.
    for (unsigned k = n.FrequencyToNarrowbandBin(31.5f); k <= n.FrequencyToNarrowbandBin(16000.0f); ++k) {
        const double x = std::log2(n.BinToFrequency(k)), y = n.GetValue(k, false);
        sx += x, sy += y, sxx += x * x, sxy += x * y, ++count;
    }
    // Pink noise power falls as 1 / f, so it halves with each octave, about -3.01 dB.
    EXPECT_NEAR((count * sxy - sx * sy) / (count * sxx - sx * sx), -3.0, 0.2) << "dB per octave at " << rate;
}

TEST(WaveformSpectrum, PinkNoiseIsFlatInThirdOctavesAndFallsThreeDbAnOctave) {
    const auto pink = Pink();
    ASSERT_NE(pink, nullptr);
    std::vector<double> clip(PinkNoiseRecording::kSampleCount);
    for (size_t i = 0; i < clip.size(); ++i) {
        const uint8_t* p = pink->Bytes() + PinkNoiseRecording::kHeaderBytes + 2 * i;
        clip[i] = int16_t(p[0] | p[1] << 8);
    }
    // The recording is measured by itself first, then as played by the generator, so a failure
    // shows which of the two is off.
    ExpectPink(clip, 44100);
    ExpectPink(Channel16(MakeRequest(kWavePinkNoise, 48000)), 48000);
}

TEST(WaveformSpectrum, DitherIsTriangularOverOneStep) {
    GeneratorSettings settings = DefaultSettings();
    settings.Left.SigType = kWaveMultipleTones;
    // The first tone is the one enabled by default; without it the signal is zero and what remains
    // is pure dither.
    settings.Left.Tones.Tones[0].Enabled = 0;  // ten disabled tones, dithered
    const std::vector<double> v = Channel16(MakeRequest(settings, 48000, 16, 1));
    // Must stop the test if it fails, because the loop below indexes a million samples.
    ASSERT_GE(v.size(), 1000000u);
    std::map<double, int> counts;
    for (size_t i = 0; i < 1000000; ++i) ++counts[v[i]];
    // Checked before the lookups below, since indexing the map adds missing keys. Dither within -1
    // to 1 can round to -1, 0 or 1 and nothing else.
    ASSERT_EQ(counts.size(), 3u);
    // A triangle from -1 to 1 with height 1 has an area of 0.5 x 0.5 / 2 = 0.125 beyond each half
    // step, which leaves 0.75 for zero. The tolerance is over four standard errors at a million
    // samples.
    EXPECT_NEAR(counts[-1.0] / 1e6, 0.125, 0.002);
    EXPECT_NEAR(counts[0.0] / 1e6, 0.75, 0.002);
    EXPECT_NEAR(counts[1.0] / 1e6, 0.125, 0.002);
}

// --- frequencies over time ------------------------------------------------------------------------

// Zero crossings of a channel, at fractional frames (linear interpolation).
std::vector<double> Crossings(const std::vector<double>& v, size_t begin, size_t end) {
    std::vector<double> out;
    // Zero counts as positive, so the two samples at a crossing differ and the division is
    // defined. Values -3 and 1 cross 0.75 of a frame after the first. Pairs reaching back before
    // begin are left out.
    for (size_t i = begin + 1; i < end; ++i)
        if ((v[i - 1] < 0) != (v[i] < 0)) out.push_back(double(i - 1) + v[i - 1] / (v[i - 1] - v[i]));
    return out;
}

// The frequency over the crossings from index a to b: half a period between neighbours.
double FrequencyOver(const std::vector<double>& crossings, size_t a, size_t b, uint32_t rate) {
    // Ten half periods over 240 frames at 48000 give 1000 Hz. Index b must be greater than a.
    return double(b - a) / (2.0 * (crossings[b] - crossings[a])) * rate;
}

TEST(WaveformSpectrum, SweepsFollowTheirPhaseLawToTheStopFrequency) {
    struct Case {
        const char* what;
        FreqSweepSettings sweep;
    };
    const Case cases[] = {
        {"linear up", {100.0f, 10000.0f, 10000, 1, 1, 0}},
        {"linear down", {8000.0f, 1000.0f, 10000, 1, 1, 0}},
        {"logarithmic up", {20.0f, 20000.0f, 10000, 2, 1, 0}},
        {"logarithmic, narrow", {1000.0f, 2000.0f, 4000, 2, 1, 0}},
    };
    const uint32_t rate = 48000;
    for (const Case& c : cases) {
        GeneratorSettings settings = DefaultSettings();
        settings.Left.SigType = kWaveFreqSweep;
        settings.Left.FreqSweep = c.sweep;
        const std::vector<double> v = Channel16(MakeRequest(settings, rate, 16, 1));
        const waveform_reference::SweepLaw law = waveform_reference::SweepLawOf(c.sweep, rate);
        // Limited to the first pass, so the jump back to the start frequency of a repeat is not
        // measured.
        const std::vector<double> x = Crossings(v, 0, size_t(law.n));
        // Windows of at least 10 half periods and 10 ms.
        auto longEnough = [&](size_t a, size_t b) { return b - a >= 10 && x[b] - x[a] >= rate / 100.0; };
        double worst = 0;
        // Neighbouring windows share their boundary crossing, so no stretch between crossings is
        // skipped. The last window may be shorter than the rest.
        for (size_t a = 0, b = 0; b + 1 < x.size(); a = b) {
            for (b = a + 1; b + 1 < x.size() && !longEnough(a, b); ++b) {}
            // The law is read at the middle of the window because the measured value is an average
            // over it; for a linear sweep the two agree.
            const double expected = law.FrequencyAt((x[a] + x[b]) / 2);
            worst = std::max(worst, std::fabs(FrequencyOver(x, a, b, rate) / expected - 1));
        }
        // Walks back from the final crossing to the shortest window that is long enough, to
        // measure the frequency where the sweep ends.
        size_t a = x.size() - 1;
        while (a > 0 && !longEnough(a, x.size() - 1)) --a;
        const double last = FrequencyOver(x, a, x.size() - 1, rate);
        EXPECT_LT(worst, 0.005) << c.what;
        // Wider than the tolerance along the sweep, since this window averages frequencies from
        // before the end.
        EXPECT_NEAR(last / c.sweep.FStopHz, 1.0, 0.01) << c.what;
    }
}

TEST(WaveformSpectrum, ThirdOctaveStepsPlayTheBaseTenCentres) {
    GeneratorSettings settings = DefaultSettings();
    settings.Left.SigType = kWaveFreqStep;
    settings.Left.FreqStep.StepType = 2;  // 20 Hz to 22 kHz in third octaves, a second each
    const uint32_t rate = 48000;
    const std::vector<double> v = Channel16(MakeRequest(settings, rate, 16, 1));
    // Indices 13 to 43 make 31 steps; the next centre, 10^4.4 or about 25119 Hz, would lie above
    // the 22 kHz stop.
    ASSERT_EQ(v.size(), 31u * rate);
    for (int j = 13; j <= 43; ++j) {
        const size_t begin = size_t(j - 13) * rate;
        // Each second is searched separately because the phase restarts at a step, and a crossing
        // made by that jump would spoil the average.
        const std::vector<double> x = Crossings(v, begin, begin + rate);
        // Even the lowest step, 19.95 Hz, has about 39 crossings a second.
        ASSERT_GT(x.size(), 20u) << j;
        EXPECT_NEAR(FrequencyOver(x, 0, x.size() - 1, rate) / std::pow(10.0, j / 10.0), 1.0, 0.005) << j;
    }
}

}  // namespace
