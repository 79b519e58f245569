#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <vector>

#include "SpectrumTestSupport.h"
#include "analysis/RangeMaxima.h"
#include "analysis/TSmoothing.h"

using namespace spectrum_test;

namespace {

struct Tone {
    double bin;        // cycles over the block
    double amplitude;  // of full scale, peak
};

// Averages `blocks` Hann-windowed blocks of the tones plus white noise of `sigma` (of full
// scale) into the spectrum.
void Measure(TSpectralData& s, const std::vector<Tone>& tones, double sigma = 0.0, int blocks = 1) {
    const unsigned n = s.m_FftSize;
    TSmoothing window(n, s.m_WindowType, 2);
    std::mt19937 random(5);
    std::normal_distribution<double> noise(0.0, sigma > 0 ? sigma : 1.0);
    for (int b = 0; b < blocks; ++b) {
        for (unsigned j = 0; j < n; ++j) {
            double x = sigma > 0 ? noise(random) : 0.0;
            for (const Tone& t : tones) x += t.amplitude * std::sin(2 * M_PI * t.bin * j / n + 0.3 * t.bin);
            s.m_pWork[j] = float(x * 32767.0);
        }
        window.Apply(s.m_pWork);
        s.ComputeSpectrum();
        s.Average(false);
    }
}

FftSettings Blocks(int blocks, int fftSize = 8192) {
    FftSettings fft = MakeFft(48000, fftSize);
    fft.AverageBlocks = blocks;
    return fft;
}

// --- Distortion --------------------------------------------------------------------------------

TEST(SpectralDistortion, SineWithOnePercentSecondHarmonic) {
    for (unsigned short ampScale : {0, 1}) {
        TSpectralData s(Blocks(1), MakeScaling(ampScale), 0, false);
        Measure(s, {{171, 0.5}, {342, 0.005}});
        EXPECT_EQ(s.m_PeakBin, 171u);
        EXPECT_NEAR(s.GetThd(), 1.0f, 1e-3f);
        EXPECT_NEAR(20 * std::log10(s.GetThd() / 100), -40.0, 0.01);
        EXPECT_NEAR(s.GetThdInRange(20.0f, 20000.0f), 1.0f, 1e-3f);
        EXPECT_NEAR(s.GetPeakFrequency(), 171 * 5.859375f, 1e-3f);
    }
}

// A narrowband spectrum whose powers the test sets directly.
class SetPowers : public ::testing::Test {
protected:
    SetPowers() : s(Blocks(1), MakeScaling(1), 0, false) {}
    void Peak(unsigned k, float p) {
        s.m_pAvgPower[k] = p;
        s.m_pAvgDb[k] = 10 * std::log10(p);
    }
    TSpectralData s;
};

TEST_F(SetPowers, ThdSumsTheLargestPowerOfEachHarmonicWindow) {
    s.m_PeakBin = 100;
    Peak(100, 1.0f);
    Peak(200 + 3, 1e-4f);  // inside the 2nd harmonic's window of ±4 bins
    Peak(300 - 6, 1e-5f);  // inside the 3rd's, ±6
    Peak(300 + 7, 1.0f);   // outside every window
    EXPECT_NEAR(s.GetThd(), 1.0488f, 1e-4f);
}

TEST(SpectralDistortion, ThdCountsAtMostFortyHarmonics) {
    // Bins of 0.18 Hz: a fundamental at 91.6 Hz whose harmonic windows do not overlap, and
    // whose high limit would allow 259 harmonics.
    TSpectralData s(MakeFft(48000, 262144), MakeScaling(1), 0, false);
    s.m_PeakBin = 500;
    s.m_pAvgPower[500] = 1.0f;
    s.m_pAvgPower[40 * 500] = 1e-4f;
    EXPECT_NEAR(s.GetThd(), 1.0f, 1e-4f);
    s.m_pAvgPower[41 * 500] = 1.0f;
    EXPECT_NEAR(s.GetThd(), 1.0f, 1e-4f);
}

TEST(SpectralDistortion, ThdReachesTheFirstHarmonicAboveTheHighLimit) {
    // 996 Hz at 48 kHz: 23760 Hz / 996 Hz = 23.9, so harmonics 2 to 24 count; the window of
    // the 24th (bin 4080 ± 48) reaches into the last bins.
    TSpectralData s(Blocks(1), MakeScaling(1), 0, false);
    s.m_PeakBin = 170;
    s.m_pAvgPower[170] = 1.0f;
    s.m_pAvgPower[4090] = 1e-4f;
    EXPECT_NEAR(s.GetThd(), 1.0f, 1e-4f);
}

TEST(SpectralDistortion, ThdOfAFundamentalAtOrBelowOneHertzIsZero) {
    TSpectralData s(MakeFft(48000, 262144), MakeScaling(1), 0, false);  // bins of 0.18 Hz
    s.m_PeakBin = 2;
    s.m_pAvgPower[2] = 1.0f;
    s.m_pAvgPower[4] = 0.5f;
    EXPECT_EQ(s.GetThd(), 0.0f);
}

TEST_F(SetPowers, ThdNSnrAndSinadFromTheTenNextPeaks) {
    // A fundamental and eleven smaller isolated peaks: the ten highest of them count.
    Peak(500, 1.0f);
    double sum = 0;
    for (unsigned i = 1; i <= 11; ++i) {
        const float p = 1e-3f / float(i);
        Peak(500 + 40 * i, p);
        if (i <= 10) sum += p;
    }
    EXPECT_NEAR(s.GetThdN(), std::sqrt(sum) * 100, 1e-3);
    EXPECT_NEAR(s.GetSnr(), -10 * std::log10(sum), 1e-3);
    EXPECT_NEAR(s.GetSinad(), 10 * std::log10(1 + sum) - 10 * std::log10(sum), 1e-3);
    // Restricted to a range that holds the fundamental and the first three peaks.
    const float df = s.m_BinWidth;
    const double three = 1e-3 * (1 + 0.5 + 1.0 / 3);
    EXPECT_NEAR(s.GetThdNInRange(490 * df, 630 * df), std::sqrt(three) * 100, 1e-3);
    EXPECT_NEAR(s.GetSinadInRange(490 * df, 630 * df), 10 * std::log10(1 + three) - 10 * std::log10(three), 1e-3);
    EXPECT_EQ(s.GetThdNInRange(100 * df, 101 * df), 0.0f);
}

TEST_F(SetPowers, SnrWithoutASecondPeakIsTheFundamentalLevelPlus999) {
    Peak(500, 0.01f);
    EXPECT_NEAR(s.GetSnr(), -20.0f + 999.0f, 1e-3f);
}

TEST_F(SetPowers, PeaksStandAboveFiveNeighboursAndAvoidTheEdges) {
    Peak(3, 10.0f);     // below bin 5: never a peak
    Peak(4092, 10.0f);  // among the last five bins
    Peak(1000, 1.0f);
    Peak(1003, 0.5f);  // within five bins of a higher one
    Peak(2000, 0.25f);
    Peak(2001, 0.25f);  // a plateau: neither is strictly higher
    Peak(3000, 0.1f);
    float freq = 0, level = 0;
    EXPECT_EQ(s.FindNthPeakBin(0, 4095, &freq, &level, 0), 1000u);
    EXPECT_FLOAT_EQ(freq, 1000 * s.m_BinWidth);
    EXPECT_NEAR(level, 0.0f, 1e-5f);
    EXPECT_EQ(s.FindNthPeakBin(0, 4095, nullptr, nullptr, 1), 3000u);
    EXPECT_EQ(s.FindNthPeakBin(0, 4095, nullptr, nullptr, 2), 0u);
    EXPECT_EQ(s.FindNthPeakBin(0, 4095, nullptr, nullptr, 11), 0u);
    EXPECT_FLOAT_EQ(s.GetNthPeakFrequency(2500 * s.m_BinWidth, 3500 * s.m_BinWidth, 0, false), 3000 * s.m_BinWidth);
}

TEST_F(SetPowers, AKeptCandidateBufferFindsWhatAFreshSearchFinds) {
    Peak(1000, 1.0f);
    Peak(2000, 0.5f);
    Peak(2500, 0.5f);  // equal to 2000: the lower bin ranks first
    Peak(3000, 0.1f);
    // Wide spans first, so that later, narrower ones run over entries a wider one left behind.
    const struct {
        unsigned a, b, n;
    } searches[] = {{0, 4095, 0}, {0, 4095, 3}, {1500, 3500, 0}, {2100, 3500, 1}, {2900, 3100, 0},
                    {2100, 2900, 0}, {0, 4095, 1}, {1001, 1999, 0}, {4000, 10, 0}};
    std::vector<uint32_t> kept;
    for (const auto& q : searches) {
        float freshFreq = -1, freshLevel = -1, keptFreq = -2, keptLevel = -2;
        const unsigned fresh = s.FindNthPeakBin(q.a, q.b, &freshFreq, &freshLevel, q.n);
        EXPECT_EQ(s.FindNthPeakBin(q.a, q.b, &keptFreq, &keptLevel, q.n, kept), fresh) << q.a << "…" << q.b << " #" << q.n;
        EXPECT_EQ(keptFreq, freshFreq);
        EXPECT_EQ(keptLevel, freshLevel);
    }
    EXPECT_EQ(s.FindNthPeakBin(2100, 3500, nullptr, nullptr, 0, kept), 2500u);
    EXPECT_EQ(s.FindNthPeakBin(1500, 3500, nullptr, nullptr, 1, kept), 2500u);
}

TEST_F(SetPowers, SfdrIsTheDistanceToTheLargestSpurBeyondThePeaksSkirt) {
    for (unsigned k = 0; k < s.m_NumBins; ++k) s.m_pAvgPower[k] = 1e-12f;
    s.m_PeakBin = 500;
    s.m_pAvgPower[500] = 1.0f;
    for (unsigned d = 1; d <= 8; ++d) s.m_pAvgPower[500 - d] = s.m_pAvgPower[500 + d] = std::pow(10.0f, -float(d));
    s.m_pAvgPower[1500] = 1e-6f;
    s.m_pAvgPower[100] = 1e-7f;
    EXPECT_NEAR(s.GetSfdr(), 60.0f, 1e-3f);
}

TEST(SpectralDistortion, RangeSnrOfASineInWhiteNoise) {
    TSpectralData s(Blocks(16), MakeScaling(1), 0, false);
    const double amplitude = 0.5, sigma = 0.01;
    Measure(s, {{171, amplitude}}, sigma, 16);
    const double expected = 10 * std::log10(amplitude * amplitude / 2 / (sigma * sigma));
    EXPECT_NEAR(s.GetSnrInRange(0.0f, float(s.m_NumBins - 1)), expected, 0.5);
}

TEST(SpectralDistortion, ImdCountsEachProductOnceInEveryScale) {
    // Tones at bins 300 and 1000, and all eight second- and third-order products at 0.001.
    const std::vector<Tone> products = {{1300, 1e-3}, {700, 1e-3},  {1600, 1e-3}, {400, 1e-3},
                                        {2600, 1e-3}, {2300, 1e-3}, {1700, 1e-3}, {1400, 1e-3}};
    const double expected = std::sqrt(8 * 1e-6) * 100 / std::sqrt(0.5 * 0.5 + 0.2 * 0.2);
    for (bool higherToneIsLarger : {false, true}) {
        for (unsigned short ampScale : {0, 1, 2}) {
            TSpectralData s(Blocks(1), MakeScaling(ampScale), 0, false);
            std::vector<Tone> tones = products;
            tones.push_back({300, higherToneIsLarger ? 0.2 : 0.5});
            tones.push_back({1000, higherToneIsLarger ? 0.5 : 0.2});
            Measure(s, tones);
            EXPECT_NEAR(s.GetImd(), expected, expected * 1e-3) << "scale " << ampScale << " " << higherToneIsLarger;
        }
    }
}

// --- Total power ---------------------------------------------------------------------------------

TEST(SpectralTotalPower, WhiteNoiseTotalIsItsRmsLevel) {
    const double sigma = 0.05;
    for (unsigned short ampScale : {0, 1}) {
        TSpectralData s(Blocks(8, 4096), MakeScaling(ampScale), 0, false);
        Measure(s, {}, sigma, 8);
        // Peak-labelled spectrum of an uncalibrated channel: the total power is 2σ².
        const float total = s.GetTotalPower(0, s.m_NumBins - 1, 0, 0, false);
        EXPECT_NEAR(total * total / (2 * sigma * sigma), 1.0, 0.05) << ampScale;
        const float db = s.GetTotalPower(0, s.m_NumBins - 1, 1, 0, false);
        EXPECT_NEAR(db, 10 * std::log10(2 * sigma * sigma), 0.25) << ampScale;
        // The running total stops at the high limit, 1 % below Nyquist.
        EXPECT_NEAR(s.m_TotalPower, ampScale == 1 ? db : total, ampScale == 1 ? 0.1 : total * 0.02) << ampScale;
    }
}

TEST(SpectralTotalPower, WhiteNoiseTotalInEveryLabelTypeScaleAndForm) {
    // A calibrated channel in volts (no dB offset): the total power of noise of variance σ²
    // is σ² with the rms label, 2σ² peak-labelled and 8σ² peak-to-peak, whether the powers
    // (weighting 0) or the display values (weighting −1) are summed.
    struct Case {
        unsigned short ampScale;
        int labelType, weighting;
        double timesVariance;
    };
    const Case cases[] = {{0, 0, 0, 2.0},  {0, 1, 0, 1.0},  {1, 1, 0, 1.0}, {1, 2, 0, 8.0},
                          {0, 1, -1, 1.0}, {1, 1, -1, 1.0}, {2, 2, -1, 8.0}};
    const double sigma = 0.05;
    for (const Case& c : cases) {
        TSpectralData s(Blocks(8, 4096), MakeScaling(c.ampScale), 0, false);
        CalibrationSettings cal = MakeCalibration(0, 1.0f);
        cal.LabelType = c.labelType;
        s.SetCalibration(&cal);
        Measure(s, {}, sigma, 8);
        const double expected = c.timesVariance * sigma * sigma;
        const float linear = s.GetTotalPower(0, s.m_NumBins - 1, 0, c.weighting, false);
        EXPECT_NEAR(linear * linear / expected, 1.0, 0.05) << c.ampScale << " " << c.labelType << " " << c.weighting;
        const float db = s.GetTotalPower(0, s.m_NumBins - 1, 1, c.weighting, false);
        EXPECT_NEAR(db, 10 * std::log10(expected), 0.25) << c.ampScale << " " << c.labelType << " " << c.weighting;
    }
}

TEST(SpectralTotalPower, AWeightedTotalOfALowTone) {
    TSpectralData s(Blocks(1), MakeScaling(1), 0, false);
    Measure(s, {{17, 0.5}});  // 99.6 Hz
    const float flat = s.GetTotalPower(0, 4095, 1, 0, false);
    const float aWeighted = s.GetTotalPower(0, 4095, 1, 1, false);
    EXPECT_NEAR(aWeighted - flat, -19.1f, 0.15f);
    // The display's own weighting is taken off before the total's is applied.
    ScalingSettings weighted = MakeScaling(1);
    weighted.StandardWeighting = 1;
    TSpectralData shown(Blocks(1), weighted, 0, false);
    Measure(shown, {{17, 0.5}});
    EXPECT_NEAR(shown.GetTotalPower(0, 4095, 1, 0, false), flat, 0.01f);
}

TEST(SpectralTotalPower, EmptySumsAndCalibratedOffsets) {
    TSpectralData s(Blocks(1), MakeScaling(1), 0, false);
    CalibrationSettings cal = MakeCalibration(8, 1.0f);
    s.SetCalibration(&cal);
    EXPECT_NEAR(s.GetTotalPower(10, 20, 1, 0, false), -999.0f + 93.9794f, 1e-3f);
    EXPECT_EQ(s.GetTotalPower(10, 20, 0, 0, false), -999.0f);
    s.m_pAvgPower[15] = 1.0f;
    EXPECT_NEAR(s.GetTotalPower(10, 20, 1, 0, false), 10 * std::log10(s.GetWindowPowerCorrection()) + 93.9794f, 1e-3f);
}

// --- Peak hold readings ----------------------------------------------------------------------------

TEST(SpectralPeakHoldReadings, RangesAndMissingHold) {
    TSpectralData s(Blocks(1), MakeScaling(1), 0, false);
    s.m_pPeakHold[7].Value = -3.0f;
    s.m_pPeakHold[9].Value = -1.0f;
    s.m_pPeakHold[12].Value = -1.0f;
    EXPECT_EQ(s.GetPeakHoldMax(10, 5), -999999.0f);
    EXPECT_FLOAT_EQ(s.GetPeakHoldMax(5, 20), -1.0f);
    EXPECT_FLOAT_EQ(s.GetPeakHoldMax(6, 7), -3.0f);                       // b = a + 1: bin b alone
    EXPECT_FLOAT_EQ(s.GetPeakHoldMaxFrequency(5, 20), 9 * s.m_BinWidth);  // the first of equals
    EXPECT_FLOAT_EQ(s.GetPeakHoldValue(100000), -999.0f);                 // clamped to the last bin
    // A negative b names no bin: the held value of the last bin (clamped), the Nyquist
    // frequency, and no display value.
    s.m_pPeakHold[0].Value = -5.0f;
    s.m_pPeakHold[4095].Value = -2.0f;
    EXPECT_FLOAT_EQ(s.GetPeakHoldMax(-1, -1), -2.0f);
    EXPECT_FLOAT_EQ(s.GetPeakHoldMaxFrequency(-1, -1), 24000.0f);
    EXPECT_EQ(s.GetMaxValue(-1, -1), 0.0f);
    EXPECT_FLOAT_EQ(s.GetMaxValue(-1, 0), -999.0f);  // a < 0: bin b alone
    TSpectralData broken(Blocks(1, 0), MakeScaling(1), 0, false);
    EXPECT_EQ(broken.GetPeakHoldMax(1, 5), -999.0f);
    EXPECT_EQ(broken.GetPeakHoldValue(1), -999.0f);
    EXPECT_FLOAT_EQ(broken.GetPeakHoldTotalPower(1, 5, 0), -99999.9f);
}

// A range's held maximum is the largest of its bins' held readings, in the result's own unit:
// amplitude ratios for a coherence result, dB otherwise; a range past the last bin ends there.
TEST(SpectralPeakHoldReadings, ARangesMaximumIsTheLargestOfItsBinsReadings) {
    TSpectralData s(Blocks(1), MakeScaling(1), 0, false);
    for (unsigned k = 0; k < s.m_NumBins; ++k) s.m_pPeakHold[k].Value = -40.0f - float(k % 13);
    s.m_pPeakHold[9].Value = -6.0f;
    s.m_pPeakHold[4094].Value = -12.0f;
    const struct {
        int a, b;
    } ranges[] = {{5, 20}, {10, 30}, {0, 4095}, {4090, 5000}, {4095, 4095}};
    for (bool coherence : {false, true}) {
        s.m_bCoherenceResult = coherence;
        for (const auto& r : ranges) {
            SCOPED_TRACE(std::string(coherence ? "coherence " : "") + std::to_string(r.a) + "…" + std::to_string(r.b));
            float expected = -999999.0f;
            for (int k = r.a; k <= std::min(r.b, 4095); ++k) expected = std::max(expected, s.GetPeakHoldValue(k));
            EXPECT_EQ(s.GetPeakHoldMax(r.a, r.b), expected);
        }
    }
    s.m_bCoherenceResult = true;
    EXPECT_FLOAT_EQ(s.GetPeakHoldMax(5, 20), DbToAmplitudeRatio(-6.0f));
}

// The drawings' range maxima give the bits of GetMaxValue, and a range's minimum level alone the
// bits of the walk that also finds its frequency, for every form of display value and every kind
// of range: stored dB with and without a unit offset (the offset added once to the extreme
// stored value), and the forms that read bin by bin; values that are not numbers, infinities,
// signed zeros and levels beyond either search's starting value; ranges of every length up to
// two groups of eight and more, at every start within a group, cut at the last bin, empty,
// reversed, one bin and the "previous bin" form.
TEST(SpectralPeakHoldReadings, ARangesExtremesForTheDrawingsAreTheBinByBinWalksBits) {
    const float nan = std::nanf(""), inf = INFINITY;
    const std::vector<float> specials{nan, -inf, inf, -0.0f, 0.0f, -2e6f, -1e30f, 3.5f, -999999.0f, 2e14f};
    // The minimum's level alone against the walk that also finds where it lies.
    auto expectMinimumBits = [](const TSpectralData& s, int a, int b) {
        if (a < 0) return;
        float frequency = 0.0f, walked = 0.0f, alone = 0.0f;
        s.FindMinimum(unsigned(a), unsigned(b), &frequency, &walked);
        s.FindMinimum(unsigned(a), unsigned(b), nullptr, &alone);
        EXPECT_EQ(std::bit_cast<uint32_t>(alone), std::bit_cast<uint32_t>(walked));
    };
    struct Form {
        const char* name;
        bool calibrated, psd, coherence;
    };
    const Form forms[] = {{"stored dB", false, false, false},
                          {"calibrated dB", true, false, false},
                          {"dB from the powers", false, true, false},
                          {"coherence", false, false, true}};
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        TSpectralData s(Blocks(1, 1024), MakeScaling(1), 0, false);
        CalibrationSettings cal = MakeCalibration(8, 1.0f);
        if (form.calibrated) s.SetCalibration(&cal);
        s.m_bPsd = form.psd;
        s.m_bCoherenceResult = form.coherence;
        std::mt19937 random(5);
        std::uniform_real_distribution<float> level(-150.0f, 10.0f);
        for (unsigned k = 0; k < s.m_NumBins; ++k) {
            s.m_pAvgDb[k] = random() % 5 == 0 ? specials[random() % specials.size()] : level(random);
            s.m_pAvgPower[k] = std::pow(10.0f, s.m_pAvgDb[k] / 10.0f);
        }
        const int n = int(s.m_NumBins);
        std::vector<std::pair<int, int>> ranges{{-1, 0},    {-1, 5},          {5, 6},         {9, 9},    {9, 3},
                                                {0, n - 1}, {n - 20, n + 40}, {n - 1, n + 5}, {n, n + 9}};
        for (int a = 0; a < 9; ++a)
            for (int length = 0; length <= 27; ++length) ranges.emplace_back(a + 40, a + 40 + length);
        // Runs of every special value alone among the lowest or the highest level, so that
        // each decides a maximum and a minimum.
        for (std::size_t run = 0; run < 2 * specials.size(); ++run) {
            const std::size_t v = run % specials.size();
            const float others = run < specials.size() ? -inf : inf;
            for (int k = 100; k < 124; ++k) s.m_pAvgDb[k] = k == 100 + int(v) ? specials[v] : others;
            for (int k = 124; k < 140; ++k) s.m_pAvgDb[k] = nan;
            const RangeMaxima maxima(s);
            for (const auto& r : std::vector<std::pair<int, int>>{{100, 123}, {99, 131}, {101, 139}, {124, 139}}) {
                SCOPED_TRACE(std::to_string(v) + ": " + std::to_string(r.first) + "…" + std::to_string(r.second));
                EXPECT_EQ(std::bit_cast<uint32_t>(maxima(r.first, r.second)),
                          std::bit_cast<uint32_t>(s.GetMaxValue(r.first, r.second)));
                expectMinimumBits(s, r.first, r.second);
            }
        }
        const RangeMaxima maxima(s);
        for (const auto& [a, b] : ranges) {
            SCOPED_TRACE(std::to_string(a) + "…" + std::to_string(b));
            EXPECT_EQ(std::bit_cast<uint32_t>(maxima(a, b)), std::bit_cast<uint32_t>(s.GetMaxValue(a, b)));
            expectMinimumBits(s, a, b);
        }
    }
}

TEST(SpectralPeakHoldReadings, HeldTotalPowerWithTheTotalsOwnOrAnotherWeighting) {
    TSpectralData s(Blocks(1), MakeScaling(1), 0, false);
    const float correction = 10 * std::log10(s.GetWindowPowerCorrection());
    s.m_pPeakHold[171].Value = -6.0f;  // 1002 Hz
    EXPECT_NEAR(s.GetPeakHoldTotalPower(0, 4095, 0), -6.0f + correction, 1e-3f);
    EXPECT_NEAR(s.GetPeakHoldTotalPower(0, 4095, 1), -6.0f + correction, 0.02f);  // A is 0 dB here
    s.m_pPeakHold[171].Value = -999.0f;
    s.m_pPeakHold[17].Value = -6.0f;  // 99.6 Hz
    EXPECT_NEAR(s.GetPeakHoldTotalPower(0, 4095, 1), -6.0f + correction - 19.1f, 0.1f);
}

TEST(SpectralPeakHoldReadings, HeldTotalOfACalibratedChannelIsInItsOwnUnit) {
    // A tone held at its display level in dB SPL: the held total reads that level, as the
    // running total does, without the unit offset a second time.
    TSpectralData s(Blocks(1), MakeScaling(1), 0, false);
    CalibrationSettings cal = MakeCalibration(8, 1.0f);
    s.SetCalibration(&cal);
    s.SetPeakHoldMode(4);
    Measure(s, {{171, 0.5}});
    s.UpdatePeakHold();
    EXPECT_NEAR(s.GetPeakHoldTotalPower(0, 4095, 0), s.m_TotalPower, 0.01f);
    EXPECT_NEAR(s.m_HeldTotalPower, s.m_TotalPower, 0.01f);
    EXPECT_NEAR(s.m_TotalPower, 20 * std::log10(0.5 / 20e-6), 0.05f);  // 0.5 Pa peak
}

// --- Half-power bandwidth ----------------------------------------------------------------------------

TEST(SpectralBandwidth, HalfPowerWidthOfAResonance) {
    // One bin per hertz; a resonance at 1000 Hz whose power halves 20 Hz either side.
    TSpectralData s(MakeFft(65536, 65536), MakeScaling(1), 0, false);
    for (unsigned k = 0; k < s.m_NumBins; ++k) {
        const double x = (double(k) - 1000.0) / 20.0;
        s.m_pAvgPower[k] = float(1.0 / (1.0 + x * x));
    }
    EXPECT_NEAR(s.GetHalfPowerBandwidth(900.0f, 1100.0f, false), 40.0f, 0.25f);
    // An edge that lies outside the range gives no value, not a width from 0 Hz.
    EXPECT_EQ(s.GetHalfPowerBandwidth(990.0f, 1100.0f, false), -999.0f);
    EXPECT_EQ(s.GetHalfPowerBandwidth(900.0f, 1010.0f, false), -999.0f);
}

}  // namespace

namespace {

TEST(SpectralPeaks, GaussianWindowInterpolatesThePeakBetweenBins) {
    for (double bin : {100.0, 100.3, 100.5, 99.8}) {
        TSpectralData s(MakeFft(48000, 8192, 9), MakeScaling(1), 0, false);
        Measure(s, {{bin, 0.5}});
        EXPECT_NEAR(s.GetPeakFrequency() / s.m_BinWidth, bin, 0.02) << bin;
        float freq = 0;
        s.FindNthPeakBin(0, 4095, &freq, nullptr, 0);
        EXPECT_NEAR(freq / s.m_BinWidth, bin, 0.02) << bin;
    }
}

}  // namespace
