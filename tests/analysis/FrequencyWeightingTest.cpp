/*
 * Checks the per-bin weighting factors of a spectrum against the analytic A and C curves, rounded
 * published values and the points of the B curve. The factors are linear amplitudes, so the tests
 * turn them into dB with 20 log10 first. To read a chosen frequency, a test either shifts the bin
 * grid through the sampling-rate correction or uses a transform with one bin per hertz. The last
 * tests switch the weighting on a live spectrum and look up the point tables directly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "SpectrumTestSupport.h"
#include "analysis/FrequencyWeighting.h"

using namespace spectrum_test;

namespace {

// The weighting curves as the sound-level-meter standard defines them analytically, with the
// pole frequencies 20.6, 107.7, 737.9 and 12194 Hz and the 1 kHz normalisations.
double StandardA(double f) {
    const double f2 = f * f;
    const double r =
        12194.0 * 12194.0 * f2 * f2 /
        ((f2 + 20.6 * 20.6) * std::sqrt((f2 + 107.7 * 107.7) * (f2 + 737.9 * 737.9)) * (f2 + 12194.0 * 12194.0));
    // At 1 kHz r is about 0.794, or -2.00 dB, so the added 2.00 puts the curve at 0 dB there.
    return 20 * std::log10(r) + 2.00;
}

// The A formula without its poles at 107.7 and 737.9 Hz, which leaves C nearly flat through the
// middle range.
double StandardC(double f) {
    const double f2 = f * f;
    const double r = 12194.0 * 12194.0 * f2 / ((f2 + 20.6 * 20.6) * (f2 + 12194.0 * 12194.0));
    return 20 * std::log10(r) + 0.06;
}

// The weighting in dB at frequency f, read from a spectrum whose bin `bin` the sampling-rate
// correction puts exactly on f.
double WeightingAt(int code, double f) {
    FftSettings fft = MakeFft(48000, 8192);
    const double binWidth = 48000.0 / 8192;
    const double bin = 64;  // well inside the table's interpolated part for every f
    // For f = 1000 Hz: bin 64 nominally lies at 64 x 5.859375 = 375 Hz, so a factor of 2.6667
    // moves it to 1000 Hz.
    fft.SamplingRateCorrectionFactor = float(f / (bin * binWidth));
    ScalingSettings scaling = MakeScaling(1);
    scaling.StandardWeighting = code;
    TSpectralData s(fft, scaling, 0, false);
    // If the correction did not reach the bin width, the factor read below would belong to another
    // frequency.
    EXPECT_NEAR(bin * s.m_BinWidth, f, f * 1e-6);
    return 20 * std::log10(s.m_pStdWeighting[unsigned(bin)]);
}

TEST(FrequencyWeighting, AAndCFollowTheStandardAtItsBaseTenFrequencies) {
    for (int x = -20; x <= 13; ++x) {  // 10 Hz to 20 kHz nominal
        // Exact base-ten steps rather than nominal names: x = -5 gives 316.2 Hz, x = 13 gives
        // 19952.6 Hz.
        const double f = 1000.0 * std::pow(10.0, x / 10.0);
        EXPECT_NEAR(WeightingAt(kWeightingA, f), StandardA(f), 0.1) << "A at " << f << " Hz";
        EXPECT_NEAR(WeightingAt(kWeightingC, f), StandardC(f), 0.1) << "C at " << f << " Hz";
    }
}

TEST(FrequencyWeighting, PublishedTableValues) {
    struct Case {
        int code, x;
        double db;
    };
    const Case cases[] = {{kWeightingA, -10, -19.1}, {kWeightingA, 0, 0.0},   {kWeightingA, 10, -2.5},
                          {kWeightingA, -20, -70.4}, {kWeightingA, 13, -9.3}, {kWeightingC, -15, -3.0},
                          {kWeightingC, 9, -3.0},    {kWeightingC, 13, -11.2}};
    for (const Case& c : cases) {
        const double f = 1000.0 * std::pow(10.0, c.x / 10.0);
        // Tighter than the analytic comparison on purpose: StandardA gives about -19.14 dB at 100
        // Hz, too far from the published -19.1 to pass here. The table has to hold the rounded
        // values themselves.
        EXPECT_NEAR(WeightingAt(c.code, f), c.db, 0.02) << c.code << " at " << f << " Hz";
    }
}

TEST(FrequencyWeighting, ABetweenItsPointsStaysOnTheCurve) {
    ScalingSettings scaling = MakeScaling(1);
    scaling.StandardWeighting = kWeightingA;
    TSpectralData s(MakeFft(48000, 8192), scaling, 0, false);
    // Bins 5.86 Hz apart mostly fall between table points, so this exercises the interpolation,
    // with 0.2 dB allowed for its departure from the curve.
    for (unsigned k = s.FrequencyToNarrowbandBin(20.0f); k <= s.FrequencyToNarrowbandBin(20000.0f); ++k) {
        const double f = k * double(s.m_BinWidth);
        EXPECT_NEAR(20 * std::log10(s.m_pStdWeighting[k]), StandardA(f), 0.2) << f << " Hz";
    }
}

TEST(FrequencyWeighting, BAtItsPointsAndEndsHeld) {
    // 65536 points at 65536 Hz: one bin per hertz, so every point of the table is a bin.
    const std::pair<unsigned, float> points[] = {
        {10, -37.0f},  {20, -24.0f},  {30, -17.0f},   {40, -13.0f},   {50, -11.5f},  {60, -10.0f},  {70, -8.5f},
        {80, -7.2f},   {90, -6.3f},   {100, -5.4f},   {200, -2.0f},   {300, -0.8f},  {400, -0.5f},  {500, 0.0f},
        {700, 0.0f},   {1000, 0.0f},  {2000, 0.0f},   {3000, 0.0f},   {4000, -0.5f}, {5000, -0.8f}, {6000, -1.2f},
        {7000, -2.0f}, {8000, -3.0f}, {10000, -5.0f}, {20000, -10.0f}};
    ScalingSettings scaling = MakeScaling(1);
    scaling.StandardWeighting = kWeightingB;
    TSpectralData s(MakeFft(65536, 65536), scaling, 0, false);
    // The bin indexes below are used as frequencies in hertz, which holds only at this bin width.
    ASSERT_FLOAT_EQ(s.m_BinWidth, 1.0f);
    for (auto [f, db] : points) EXPECT_NEAR(20 * std::log10(s.m_pStdWeighting[f]), db, 1e-3) << f << " Hz";
    // Below the first point its value is held, down to and including bin 0.
    for (unsigned k : {0u, 3u, 9u}) EXPECT_NEAR(20 * std::log10(s.m_pStdWeighting[k]), -37.0, 1e-3);
    // Above 20000 Hz the last value is held up to bin 32767, just below half the sampling rate.
    for (unsigned k : {20001u, 32767u}) EXPECT_NEAR(20 * std::log10(s.m_pStdWeighting[k]), -10.0, 1e-3);
}

TEST(FrequencyWeighting, ABelowTenHertzTakesTheTenHertzValue) {
    ScalingSettings scaling = MakeScaling(1);
    scaling.StandardWeighting = kWeightingA;
    TSpectralData s(MakeFft(65536, 65536), scaling, 0, false);
    for (unsigned k = 0; k <= 10; ++k) EXPECT_NEAR(20 * std::log10(s.m_pStdWeighting[k]), -70.4, 1e-3) << k;
    // 1 kHz is the reference of the curve, so its factor is 1.
    EXPECT_FLOAT_EQ(s.m_pStdWeighting[1000], 1.0f);
    EXPECT_NEAR(20 * std::log10(s.m_pStdWeighting[32767]), -20.0, 1e-3);  // beyond the last point
}

TEST(FrequencyWeighting, WeightingEntersTheBinFactorsAndFlatHasNoTable) {
    ScalingSettings scaling = MakeScaling(1);
    TSpectralData s(MakeFft(48000, 8192), scaling, 0, false);
    EXPECT_EQ(s.m_pStdWeighting, nullptr);
    // Kept before any weighting is applied, as the reference for both switches below.
    const float plain = s.m_pBinFactor[17];
    scaling.StandardWeighting = kWeightingA;
    s.ApplyScaling(scaling, false);
    ASSERT_NE(s.m_pStdWeighting, nullptr);
    // The weighting multiplies the factor the bin had without it.
    EXPECT_FLOAT_EQ(s.m_pBinFactor[17], plain * s.m_pStdWeighting[17]);
    // Bin 17 lies at 17 x 5.859375 = 99.6 Hz; -19 dB is a factor of about 0.11.
    EXPECT_LT(s.m_pStdWeighting[17], 0.2f);  // about 100 Hz: −19 dB
    scaling.StandardWeighting = kWeightingFlat;
    s.ApplyScaling(scaling, false);
    EXPECT_EQ(s.m_pStdWeighting, nullptr);
    // Going back to flat must restore the unweighted factor as well as drop the table.
    EXPECT_FLOAT_EQ(s.m_pBinFactor[17], plain);
}

TEST(FrequencyWeighting, UnknownCodesHaveNoTable) {
    // Starts nonzero so that the 0 expected below proves the call wrote the count.
    unsigned count = 99;
    EXPECT_EQ(GetWeightingPoints(0, &count), nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(GetWeightingPoints(4, &count), nullptr);
    ASSERT_NE(GetWeightingPoints(kWeightingB, &count), nullptr);
    // The same 25 points that the B test above lists.
    EXPECT_EQ(count, 25u);
}

}  // namespace
