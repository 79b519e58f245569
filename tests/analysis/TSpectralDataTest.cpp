/*
 * Tests TSpectralData for a single channel, from its set-up to its transforms. The first groups
 * check what the constructor derives from rate, size and correction: bin width, frequency limits,
 * octave bands and the factor per bin, together with settings it refuses and allocations that
 * fail. The transform tests then follow the working order: fill m_pWork, apply a TSmoothing window
 * to it, and call ComputeSpectrum, which replaces the samples by the scaled spectrum in the same
 * array. Averaging and the inverse transform build on that result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <vector>

#include "SpectrumTestSupport.h"
#include "analysis/TSmoothing.h"
#include "platform/core/ZeroedMemory.h"
#include "support/ScriptedMessageBoxPresenter.h"

using namespace spectrum_test;

namespace {

TEST(SpectralDataLimits, BinWidthAndLimitsFollowRateSizeAndDecimation) {
    struct Case {
        unsigned rate;
        int size;
        unsigned short decimation;
        float correction;
        unsigned bins;
        float binWidth, low, high;
    };
    // The bin width is rate · correction ÷ (size · decimation), so 48000 ÷ 8192 = 5.859375. The
    // low limit is two bins and the high limit 0.495 of the corrected, decimated rate: 23760, or
    // 5940 at a ratio of 4.
    const Case cases[] = {
        {48000, 8192, 1, 1.0f, 4096, 5.859375f, 11.71875f, 23760.0f},
        {48000, 8192, 4, 1.0f, 4096, 5.859375f / 4, 11.71875f / 4, 5940.0f},
        {48000, 4, 1, 1.0f, 2, 12000.0f, 24000.0f, 23760.0f},  // two bins: the low limit is Nyquist
        {48000, 8192, 1, 1.001f, 4096, 5.865234375f, 11.73046875f, 23783.76f},
    };
    for (const Case& c : cases) {
        FftSettings fft = MakeFft(c.rate, c.size);
        fft.DecimationRatio = c.decimation;
        fft.SamplingRateCorrectionFactor = c.correction;
        TSpectralData s(fft, MakeScaling(1), 0, false);
        ASSERT_FALSE(s.m_bError);
        EXPECT_EQ(s.m_NumBins, c.bins) << c.size;
        EXPECT_FLOAT_EQ(s.m_BinWidth, c.binWidth) << c.size << " " << c.decimation;
        EXPECT_FLOAT_EQ(s.m_LowLimit, c.low) << c.size << " " << c.decimation;
        EXPECT_FLOAT_EQ(s.m_HighLimit, c.high) << c.size << " " << c.decimation;
    }
}

TEST(SpectralDataLimits, FrequencyToNarrowbandBinRoundsAndClamps) {
    TSpectralData s(MakeFft(48000, 8192), MakeScaling(1), 0, false);
    // Rounds to the nearest bin: 2.9 Hz is 0.495 bins and goes to 0, 2.93 Hz is just over 0.5 and
    // goes to 1, and 1000 Hz at 170.67 goes to 171. Negative frequencies end at bin 0, and those
    // at or above half the rate at the last bin.
    const std::pair<float, unsigned> cases[] = {{-1.0f, 0},       {0.0f, 0},        {2.9f, 0},
                                                {2.93f, 1},       {5.859375f, 1},   {1000.0f, 171},
                                                {23999.0f, 4095}, {24000.0f, 4095}, {30000.0f, 4095}};
    for (auto [f, bin] : cases) EXPECT_EQ(s.FrequencyToNarrowbandBin(f), bin) << f;
    EXPECT_FLOAT_EQ(s.BinToFrequency(171), 171 * 5.859375f);
    // The way back is not clamped: index 4096, one past the last bin, still gives half the rate.
    EXPECT_FLOAT_EQ(s.BinToFrequency(4096), 24000.0f);
    // In narrowband mode the first and last bins are the limits turned into bins: 11.71875 Hz is
    // bin 2, and 23760 Hz is 4055.04 bins, rounded to 4055.
    EXPECT_EQ(s.GetFirstBin(), 2u);
    EXPECT_EQ(s.GetLastBin(), 4055u);  // 23760 Hz
}

TEST(SpectralDataLimits, SizesTheTransformCannotTakeAreRefused) {
    // Zero, a negative size, one that is not a power of two, and 2^22, which is a power of two but
    // too large.
    for (int size : {0, -8, 1000, 4194304}) {
        TSpectralData s(MakeFft(48000, size), MakeScaling(1), 0, false);
        EXPECT_TRUE(s.m_bError) << size;
        EXPECT_EQ(s.m_pWork, nullptr);
        // A refused object must still be harmless to use: its working array is null, and these
        // calls have to notice that before touching it.
        s.ComputeSpectrum();  // does nothing, and does not crash
        EXPECT_EQ(s.GetValue(0, false), 0.0f);
    }
}

TEST(SpectralDataLimits, RateCorrectionsWithoutAFrequencyAxisAreRefused) {
    // The correction multiplies the rate, so zero or a negative value leaves no rising axis. NaN
    // needs care in the check, since every ordered comparison with it is false and a test for "≤
    // 0" lets it through.
    for (float correction : {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
        FftSettings fft = MakeFft(48000, 8192);
        fft.SamplingRateCorrectionFactor = correction;
        // Octave scaling is chosen because the bands are laid out along the frequency axis; they
        // must not be built from an unusable bin width.
        TSpectralData s(fft, MakeScaling(1, 2, 3), 0, false);
        EXPECT_TRUE(s.m_bError) << correction;
        EXPECT_EQ(s.m_pBands, nullptr);
    }
}

TEST(SpectralDataLimits, FailedAllocationIsReportedAndSetsTheErrorFlag) {
    testing_support::ScriptedMessageBoxPresenter boxes;
    // Lets two allocations of the constructor succeed and fails the third, so the error path runs
    // with part of the memory already obtained.
    platform::FailAllocationAfter(3);
    TSpectralData s(MakeFft(48000, 8192), MakeScaling(1), 0, false);
    platform::FailAllocationAfter(0);
    EXPECT_TRUE(s.m_bError);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "SpectralData - Insufficient memory available for working memory");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Quorvia-KV Tesmara");
}

TEST(SpectralDataLimits, LinearRingFailureNamesTheExponentialAlternative) {
    // The ring's first allocations are its running sums and then its slots.
    for (int failing : {1, 2}) {
        // A new presenter for each pass, so the texts of the first failure are not counted in the
        // second.
        testing_support::ScriptedMessageBoxPresenter boxes;
        FftSettings fft = MakeFft(48000, 8192);
        fft.AverageType = 1;
        fft.AverageBlocks = 10;
        platform::FailAllocationAfter(failing);
        TSpectralData s(fft, MakeScaling(1), 0, false);
        platform::FailAllocationAfter(0);
        EXPECT_TRUE(s.m_bError) << failing;
        // At least one box, not exactly one: the message about averaging has to come first,
        // whatever else is reported after it.
        ASSERT_GE(boxes.Count(), 1u) << failing;
        EXPECT_EQ(boxes.Texts()[0], "Insufficient memory for linear averaging - try using exponential average")
            << failing;
    }
}

// --- Octave bands ---------------------------------------------------------------------------

TEST(OctaveBands, ThirdOctaveAt48kHz) {
    TSpectralData s(MakeFft(48000, 8192), MakeScaling(1, 2, 3), 0, false);
    ASSERT_FALSE(s.m_bError);
    // Centres are 10^(k/10) for thirds: index 30 is 1000 Hz and index 43 is 19952.6 Hz. Index 44
    // would be 25119 Hz, above half the rate, so there are 44 bands.
    ASSERT_EQ(s.m_NumBands, 44u);
    EXPECT_FLOAT_EQ(s.m_pBands[30].ExactCentre, 1000.0f);
    EXPECT_FLOAT_EQ(s.m_pBands[30].NominalCentre, 1000.0f);
    EXPECT_NEAR(s.m_pBands[13].ExactCentre, 19.95f, 0.01f);
    EXPECT_FLOAT_EQ(s.m_pBands[13].NominalCentre, 20.0f);
    EXPECT_NEAR(s.m_pBands[43].ExactCentre, 19952.6f, 0.1f);
    // With octave scaling the index is a band, not a narrowband bin, and the result is the band's
    // centre; one past the last band gives 0.
    EXPECT_FLOAT_EQ(s.BinToFrequency(30), 1000.0f);
    EXPECT_FLOAT_EQ(s.BinToFrequency(44), 0.0f);
    EXPECT_EQ(s.GetLastBand(), 43u);
    EXPECT_FLOAT_EQ(s.GetUpperFrequencyLimit(), s.m_pBands[43].UpperEdge);
}

TEST(OctaveBands, ThirdOctaveNominalCentresAreTheStandardSeries) {
    // The nominal mid-band frequencies of the one-third-octave filter standard, 1 Hz to 20 kHz.
    const float nominal[] = {1,     1.25f, 1.6f, 2,    2.5f,  3.15f, 4,    5,     6.3f,  8,     10,
                             12.5f, 16,    20,   25,   31.5f, 40,    50,   63,    80,    100,   125,
                             160,   200,   250,  315,  400,   500,   630,  800,   1000,  1250,  1600,
                             2000,  2500,  3150, 4000, 5000,  6300,  8000, 10000, 12500, 16000, 20000};
    TSpectralData s(MakeFft(48000, 8192), MakeScaling(1, 2, 3), 0, false);
    // Has to stop the test on failure, because the loop runs to the band count and would read past
    // the end of the list.
    ASSERT_EQ(s.m_NumBands, std::size(nominal));
    for (unsigned k = 0; k < s.m_NumBands; ++k) EXPECT_FLOAT_EQ(s.m_pBands[k].NominalCentre, nominal[k]) << k;
}

TEST(OctaveBands, OctaveNominalCentresAreTheStandardSeries) {
    const float nominal[] = {1, 2, 4, 8, 16, 31.5f, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
    TSpectralData s(MakeFft(48000, 8192), MakeScaling(1, 2, 1), 0, false);
    // Octave centres are 10^(3k/10). Index 5 is 31.62 Hz, named 31.5, and index 14 is 15849 Hz,
    // named 16000; the next, 31623 Hz, is above half the rate.
    ASSERT_EQ(s.m_NumBands, std::size(nominal));
    for (unsigned k = 0; k < s.m_NumBands; ++k) EXPECT_FLOAT_EQ(s.m_pBands[k].NominalCentre, nominal[k]) << k;
}

TEST(OctaveBands, CentresAreBaseTenForEveryFractionAndEdgesTouch) {
    for (int n : {1, 3, 6, 9, 12, 24, 48, 96}) {
        TSpectralData s(MakeFft(48000, 8192), MakeScaling(1, 2, n), 0, false);
        ASSERT_FALSE(s.m_bError) << n;
        // Guarantees that index 10n, the 1000 Hz band read below, exists.
        ASSERT_GT(s.m_NumBands, unsigned(10 * n)) << n;
        // The count: the first centre at or above Nyquist is not a band.
        EXPECT_LT(std::pow(10.0, 3.0 * (s.m_NumBands - 1) / (10.0 * n)), 24000.0) << n;
        EXPECT_GE(std::pow(10.0, 3.0 * s.m_NumBands / (10.0 * n)), 24000.0) << n;
        EXPECT_FLOAT_EQ(s.m_pBands[0].ExactCentre, 1.0f);
        EXPECT_FLOAT_EQ(s.m_pBands[10 * n].ExactCentre, 1000.0f) << n;
        // The edges use powers of two although the centres use powers of ten: the lowest octave
        // band starts at 2^−0.5 ≈ 0.707 Hz.
        EXPECT_FLOAT_EQ(s.m_pBands[0].LowerEdge, float(std::pow(2.0, -0.5 / n))) << n;
        for (unsigned k = 0; k < s.m_NumBands; ++k) {
            const TOctaveBand& band = s.m_pBands[k];
            const double exact = std::pow(10.0, 3.0 * k / (10.0 * n));
            EXPECT_NEAR(band.ExactCentre, exact, exact * 1e-6) << n << " " << k;
            EXPECT_NEAR(band.UpperEdge, exact * std::pow(2.0, 0.5 / n), exact * 1e-6) << n << " " << k;
            if (k > 0) {
                // Exact, because the lower edge is the upper edge of the band before. Working it
                // out from the band's own centre would not meet: for octaves, 1.99526 · 0.70711 ≈
                // 1.4109 against an upper edge of 1.4142.
                EXPECT_EQ(band.LowerEdge, s.m_pBands[k - 1].UpperEdge) << n << " " << k;
            }
            EXPECT_EQ(band.Spare[0], 0.0f);
            EXPECT_EQ(band.Spare[1], 0.0f);
        }
    }
}

TEST(OctaveBands, FineFractionsTruncateToFourDigits) {
    TSpectralData s48(MakeFft(48000, 8192), MakeScaling(1, 2, 48), 0, false);
    // Band 481 lies at 10^(3 · 481/480) ≈ 1014.49 Hz; four digits leave 1014.
    EXPECT_NEAR(s48.m_pBands[481].ExactCentre, 1014.49f, 0.01f);
    EXPECT_FLOAT_EQ(s48.m_pBands[481].NominalCentre, 1014.0f);
    for (unsigned k = 1; k < s48.m_NumBands; ++k) {
        const float exact = s48.m_pBands[k].ExactCentre, nominal = s48.m_pBands[k].NominalCentre;
        EXPECT_LE(nominal, exact * (1 + 1e-6f)) << k;  // truncated, never rounded up
        // Cutting after the fourth digit loses less than one unit there, at worst one part in a
        // thousand when the number starts with 1.000. The bound above allows a millionth for float
        // rounding.
        EXPECT_GT(nominal, exact * (1 - 1e-3f)) << k;  // to four significant digits
    }
    TSpectralData s96(MakeFft(48000, 8192), MakeScaling(1, 2, 96), 0, false);
    EXPECT_FLOAT_EQ(s96.m_pBands[960].NominalCentre, 1000.0f);
    EXPECT_FLOAT_EQ(s96.m_pBands[1].NominalCentre, 1.007f);  // 10^(1/320) = 1.00722
}

TEST(OctaveBands, EdgeBinWeightsCoverExactlyTheBandWidth) {
    TSpectralData s(MakeFft(48000, 8192), MakeScaling(1, 2, 3), 0, false);
    const float df = s.m_BinWidth;
    for (unsigned k = 0; k < s.m_NumBands; ++k) {
        const TBandBins& bins = s.m_pBandBins[k];
        const TOctaveBand& band = s.m_pBands[k];
        EXPECT_EQ(bins.FirstBin, s.FrequencyToNarrowbandBin(band.LowerEdge));
        EXPECT_EQ(bins.LastBin, s.FrequencyToNarrowbandBin(band.UpperEdge));
        // Whole bins strictly between the two edge bins, plus the part of each edge bin inside the
        // band. The 1000 Hz band covers 152.17 to 191.57 in bins: 39 whole ones between 152 and
        // 192, plus weights of about 0.40, make 39.40. If both edges fall in one bin the count is
        // −1, and the weights have to make up for it.
        const double covered = double(bins.LastBin) - bins.FirstBin - 1 + bins.FirstWeight + bins.LastWeight;
        EXPECT_NEAR(covered, (band.UpperEdge - band.LowerEdge) / df, 1e-3) << k;
    }
    // Bands narrower than two bins come first and are skipped by the queries.
    const unsigned first = s.GetFirstValidBand();
    EXPECT_GE(s.m_pBandBins[first].LastBin, s.m_pBandBins[first].FirstBin + 2);
    // The band just below is still too narrow, so the search returned the first wide one and not
    // merely some wide one.
    EXPECT_LT(s.m_pBandBins[first - 1].LastBin, s.m_pBandBins[first - 1].FirstBin + 2);
    // With octave scaling GetFirstBin returns a band index, the same one the search gives.
    EXPECT_EQ(s.GetFirstBin(), first);
    EXPECT_FLOAT_EQ(s.GetLowerFrequencyLimit(), s.m_pBands[first].LowerEdge);
}

TEST(OctaveBands, FrequencyToBandFindsTheBandHoldingTheFrequency) {
    TSpectralData s(MakeFft(48000, 8192), MakeScaling(1, 2, 3), 0, false);
    // A band includes its lower edge but not its upper one, so the upper edge of band 30 belongs
    // to band 31. Frequencies below the first band or above the last one go to the nearest end.
    const std::pair<float, unsigned> cases[] = {{0.5f, 0},
                                                {1.0f, 0},
                                                {1000.0f, 30},
                                                {s.m_pBands[30].UpperEdge, 31},
                                                {s.m_pBands[31].LowerEdge - 0.01f, 30},
                                                {23999.0f, 43},
                                                {1e6f, 43}};
    for (auto [f, band] : cases) {
        EXPECT_EQ(s.FrequencyToBand(f), band) << f;
        EXPECT_EQ(s.FrequencyToBin(f), band) << f;
    }
}

// --- Calibration ----------------------------------------------------------------------------

TEST(SpectralCalibration, UnitFactorsOfAccelerationConversions) {
    struct Case {
        int refUnits, conversion;
        float calRatio;
        double factor;
    };
    // The expected factor is the calibration ratio times the unit conversion: 10 · 386.088 =
    // 3860.88 for g to in/s, and 386.088 · 25.4 = 9806.6352 for g to mm. Conversion codes 0 and 11
    // leave just the ratio.
    const Case cases[] = {
        {3, 2, 10.0f, 3860.88},                                            // g to in/s
        {3, 1, 1.0f, 32.174},                                              // g to ft/s
        {3, 6, 1.0f, 9806.6352},                                           // g to mm
        {3, 9, 1.0f, 386088000.0},                                         // g to micro-inches/s
        {18, 3, 1.0f, 1000.0},                                             // m/s² to mm/s
        {18, 6, 2.0f, 2000.0},                                             // m/s² to mm
        {18, 2, 1.0f, 39.37},                                              // m/s² to in/s: 1 / 0.0254
        {18, 4, 1.0f, 3.2808},                                             // m/s² to ft: 1 / 0.3048
        {18, 0, 5.0f, 5.0},        {3, 11, 5.0f, 5.0}, {0, 2, 5.0f, 5.0},  // volts take no conversion
    };
    for (const Case& c : cases) {
        TSpectralData s(MakeFft(48000, 8192), MakeScaling(1), 0, false);
        CalibrationSettings cal = MakeCalibration(c.refUnits, c.calRatio, c.conversion);
        s.SetCalibration(&cal);
        EXPECT_NEAR(s.m_CalFactor, c.factor, c.factor * 1e-4) << c.refUnits << " " << c.conversion;
    }
}

TEST(SpectralCalibration, AGravityReadsTheSameVelocityInGAndInMetresPerSecondSquared) {
    for (int conversion = 1; conversion <= 10; ++conversion) {
        TSpectralData inG(MakeFft(48000, 8192), MakeScaling(1), 0, false);
        TSpectralData inMs2(MakeFft(48000, 8192), MakeScaling(1), 0, false);
        CalibrationSettings g = MakeCalibration(3, 1.0f, conversion);
        CalibrationSettings ms2 = MakeCalibration(18, 9.80665f, conversion);
        inG.SetCalibration(&g);
        inMs2.SetCalibration(&ms2);
        // In metres, 386.088 in/s² is 9.8066352 m/s², about 1.5 millionths less than 9.80665. That
        // difference lies in the constants themselves, so the bound cannot be drawn much tighter
        // than 2e-6.
        EXPECT_NEAR(inMs2.m_CalFactor / inG.m_CalFactor, 1.0, 2e-6) << conversion;
    }
}

TEST(SpectralCalibration, DisabledRecordRestoresPercentOfFullScale) {
    TSpectralData s(MakeFft(48000, 8192), MakeScaling(1), 0, false);
    CalibrationSettings cal = MakeCalibration(8, 20.0f);
    s.SetCalibration(&cal);
    EXPECT_STREQ(s.m_Cal.LabelLinear, "Units");
    // A record that is passed but not enabled must not leave the labels or the factor of the
    // previous calibration behind.
    cal.IsEnabled = 0;
    s.SetCalibration(&cal);
    EXPECT_STREQ(s.m_Cal.LabelLinear, "Percent Full Scale");
    EXPECT_STREQ(s.m_Cal.LabelLog, "Relative Amplitude (dBFS)");
    EXPECT_EQ(s.m_Cal.RefUnits, 4);
    EXPECT_EQ(s.m_Cal.IsEnabled, 0);
    EXPECT_FLOAT_EQ(s.m_CalFactor, 1.0f);
    s.SetCalibration(&cal);
    // A null record leads to the same default state as a disabled one.
    s.SetCalibration(nullptr);
    EXPECT_STREQ(s.m_Cal.LabelLinear, "Percent Full Scale");
}

TEST(SpectralCalibration, BinFactorsFoldScalingLabelTypeAndIntegration) {
    TSpectralData s(MakeFft(48000, 8192), MakeScaling(1), 0, false);
    // The transform's size and the 16-bit full scale are divided out here, so a sine at full scale
    // reads 1.
    const float base = 1.0f / (8192.0f * 32767.0f);
    EXPECT_FLOAT_EQ(s.m_pBinFactor[0], base);
    EXPECT_FLOAT_EQ(s.m_pBinFactor[100], base);

    CalibrationSettings cal = MakeCalibration(0, 2.0f);
    cal.LabelType = 1;
    s.SetCalibration(&cal);
    // Label type 1 multiplies by 1/√2, which turns the peak of a sine into its RMS value. Type 2
    // below doubles it instead: 2.0 from the ratio times 2 gives 4.
    EXPECT_FLOAT_EQ(s.m_pBinFactor[100], 2.0f * base * 0.70710678f);
    cal.LabelType = 2;
    s.SetCalibration(&cal);
    EXPECT_FLOAT_EQ(s.m_pBinFactor[100], 4.0f * base);

    cal = MakeCalibration(3, 1.0f, 2, 1);  // g to in/s: one integration
    s.SetCalibration(&cal);
    const double f = 100 * 5.859375;
    // Each integration divides by 2πf. Bin 100 is 585.9375 Hz, so the divisor is about 3681.5, and
    // two integrations divide by its square.
    EXPECT_FLOAT_EQ(s.m_pBinFactor[100], float(386.088 * base / (2 * M_PI * f)));
    // At 0 Hz the divisor would be zero, so this bin keeps the plain factor.
    EXPECT_FLOAT_EQ(s.m_pBinFactor[0], float(386.088 * base));  // DC is not integrated
    cal = MakeCalibration(3, 1.0f, 5, 2);                       // g to in: two integrations
    s.SetCalibration(&cal);
    EXPECT_FLOAT_EQ(s.m_pBinFactor[100], float(386.088 * base / std::pow(2 * M_PI * f, 2)));
}

TEST(SpectralData, NameAndLabels) {
    TSpectralData s(MakeFft(48000, 8192), MakeScaling(1), 0, false);
    EXPECT_STREQ(s.m_Name, "Spectrum");
    s.SetName("Transfer Function");
    EXPECT_STREQ(s.m_Name, "Transfer Function");
    s.SetName("");
    // An empty name brings back the default name instead of being stored.
    EXPECT_STREQ(s.m_Name, "Spectrum");
    s.SetName(std::string(200, 'x').c_str());
    // Longer names are cut to 79 characters, and labels further down to 59, with the terminator
    // still in place for strlen to find.
    EXPECT_EQ(std::strlen(s.m_Name), 79u);
    // A null label means "keep the current one", so either label can be set without the other.
    s.SetUnitLabels("Ratio", nullptr);
    EXPECT_STREQ(s.m_Cal.LabelLinear, "Ratio");
    EXPECT_STREQ(s.m_Cal.LabelLog, "Relative Amplitude (dBFS)");
    s.SetUnitLabels(nullptr, std::string(100, 'd').c_str());
    EXPECT_EQ(std::strlen(s.m_Cal.LabelLog), 59u);
}

// --- Transforms -----------------------------------------------------------------------------

TEST(SpectralTransform, FullScaleSineReadsOneAtItsBinWithAmplitudeNormalisation) {
    const unsigned n = 8192;
    // Type 10, the Exponential window, is missing because its amplitude factor is 1 and its table
    // does not average 1, so a sine would not read its own amplitude.
    for (unsigned short type : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11}) {
        TSpectralData s(MakeFft(48000, n, type), MakeScaling(1), 0, false);
        TSmoothing window(n, type, 2);
        FillSine(s.m_pWork, n, 100.0, 32767.0);
        window.Apply(s.m_pWork);
        s.ComputeSpectrum();
        // Bin 100 occupies entries 200 and 201 of the packed spectrum, real part first.
        const float magnitude = std::hypot(s.m_pWork[200], s.m_pWork[201]);
        EXPECT_NEAR(magnitude, 1.0f, 3e-3f) << "window " << type;
    }
}

// The windowed block without its component at bin B−1, which the averages do not carry.
std::vector<double> WithoutTopBin(const std::vector<float>& x) {
    const size_t n = x.size();
    const size_t top = n / 2 - 1;
    std::complex<double> X = 0;
    // One DFT coefficient, summed directly. Reducing top · j modulo n keeps the angle within one
    // turn, where the sine and cosine lose no accuracy to large arguments.
    for (size_t j = 0; j < n; ++j) X += double(x[j]) * std::polar(1.0, -2 * M_PI * double(top * j % n) / n);
    std::vector<double> out(n);
    for (size_t j = 0; j < n; ++j)
        out[j] = x[j] - 2.0 / n * (X * std::polar(1.0, 2 * M_PI * double(top * j % n) / n)).real();
    return out;
}

TEST(SpectralTransform, InverseFftRebuildsTheWindowedBlock) {
    const unsigned n = 1024;
    struct Case {
        const char* what;
        unsigned short weighting;
        int integration;
    };
    // Equal factors, and factors that differ from bin to bin (weighting, integration).
    const Case cases[] = {{"flat", 0, 0}, {"A-weighted", 1, 0}, {"integrated", 0, 1}};
    for (const Case& c : cases) {
        ScalingSettings scaling = MakeScaling(1);
        scaling.StandardWeighting = c.weighting;
        TSpectralData s(MakeFft(48000, n), scaling, 0, false);
        if (c.integration) {
            // One integration from g to in/s makes the bin factors fall with frequency, so an
            // inverse that undid them with a single common factor would be wrong in most bins.
            CalibrationSettings cal = MakeCalibration(3, 1.0f, 2, c.integration);
            s.SetCalibration(&cal);
        }
        std::mt19937 random(7);
        std::uniform_real_distribution<float> sample(-20000.0f, 20000.0f);
        std::vector<float> block(n);
        for (float& v : block) v = sample(random);
        TSmoothing window(n, 4, 2);
        window.Apply(block.data());
        // Works on a copy: the transform overwrites m_pWork, while the windowed samples are needed
        // afterwards for the comparison.
        std::copy(block.begin(), block.end(), s.m_pWork);
        s.ComputeSpectrum();
        // The inverse works from the averaged spectrum, so one block has to be averaged first;
        // that is also why the top bin is absent from the expected signal.
        s.Average(false);
        s.InverseFft();
        ASSERT_NE(s.m_pTimeSignal, nullptr);
        const std::vector<double> expected = WithoutTopBin(block);
        double worst = 0;
        for (unsigned j = 0; j < n; ++j) worst = std::max(worst, std::fabs(s.m_pTimeSignal[j] - expected[j]));
        EXPECT_LT(worst, 0.05) << c.what;  // of samples up to 40000
        s.ComputeSpectrum();
        EXPECT_EQ(s.m_pTimeSignal, nullptr) << "the next forward transform frees the time signal";
    }
}

// --- Total power of white noise ---------------------------------------------------------------

TEST(SpectralTransform, WhiteNoiseSumsToItsVarianceWithTheWindowPowerCorrection) {
    const unsigned n = 4096;
    const double sigma = 0.1;  // of full scale
    for (unsigned short type : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11}) {
        for (int labelType : {0, 1}) {
            FftSettings fft = MakeFft(48000, n, type);
            // With a full scale of 1.0 the noise needs no factor of 32767, and sigma is directly a
            // fraction of full scale.
            fft.Format.Set(48000, 1, 4, true);  // float samples: full scale is 1.0
            TSpectralData s(fft, MakeScaling(1), 0, false);
            CalibrationSettings cal = MakeCalibration(0, 1.0f);
            cal.LabelType = labelType;
            s.SetCalibration(&cal);
            TSmoothing window(n, type, 2);
            // Seeded anew for each combination, so the windows and label types are compared on
            // identical noise.
            std::mt19937 random(11);
            std::normal_distribution<double> noise(0.0, sigma);
            double total = 0;
            // The power in a single bin scatters by as much as its own mean. Adding 2047 bins over
            // 48 blocks brings the scatter of the total well below the 3 percent allowed.
            const int blocks = 48;
            for (int b = 0; b < blocks; ++b) {
                for (unsigned j = 0; j < n; ++j) s.m_pWork[j] = float(noise(random));
                window.Apply(s.m_pWork);
                s.ComputeSpectrum();
                // Starts at 1 because pair 0 packs DC and half rate together and is not the
                // complex value of one bin.
                for (unsigned k = 1; k < s.m_NumBins; ++k)
                    total += double(s.m_pWork[2 * k]) * s.m_pWork[2 * k] +
                             double(s.m_pWork[2 * k + 1]) * s.m_pWork[2 * k + 1];
            }
            // Amplitude normalisation raises the noise power by the window's noise bandwidth, and
            // the correction takes that out again: for Hanning a factor of about 0.668 against 1.5
            // bins.
            total = total / blocks * s.GetWindowPowerCorrection();
            // Peak values squared are twice the mean square, so label type 0 sums to 0.02 and the
            // RMS label to the variance of 0.01.
            const double expected = (labelType == 0 ? 2.0 : 1.0) * sigma * sigma;
            EXPECT_NEAR(total / expected, 1.0, 0.03) << "window " << type << " label " << labelType;
        }
    }
}

TEST(SpectralTransform, PowerCorrectionIsOneWithSpectralDensity) {
    ScalingSettings scaling = MakeScaling(1);
    scaling.SpectralDensityFlag = 1;
    TSpectralData s(MakeFft(48000, 8192, 4), scaling, 0, false);
    EXPECT_FLOAT_EQ(s.GetWindowPowerCorrection(), 1.0f);
    // Amplitudes are divided by the square root of the bin width, about 2.42 here, so that powers
    // come out divided by the width itself, per hertz.
    EXPECT_FLOAT_EQ(s.m_PsdFactor, std::sqrt(5.859375f));
    EXPECT_FLOAT_EQ(s.m_pBinFactor[1], 1.0f / (8192.0f * 32767.0f) / std::sqrt(5.859375f));
    TSpectralData plain(MakeFft(48000, 8192, 4), MakeScaling(1), 0, false);
    EXPECT_FLOAT_EQ(plain.GetWindowPowerCorrection(), float(std::pow(10.0, -0.1755)));
}

TEST(SpectralTransform, FixedWindowPowerCorrections) {
    // 10^x by window type; the Uniform, Exponential and unknown types take none.
    const std::pair<unsigned short, double> cases[] = {{0, -0.125},  {7, -0.125},  {1, -0.23804}, {2, -0.534},
                                                       {3, -0.1335}, {4, -0.1755}, {9, -0.45},    {8, 0.0},
                                                       {10, 0.0},    {12, 0.0}};
    // The correction is one over the noise bandwidth in bins: 10^−0.125 ≈ 0.75 belongs to the 1.33
    // bins of Bartlett, and 10^−0.534 ≈ 0.29 to the 3.43 of the flattop. Code 12 is past the last
    // window type and gets 1.
    for (auto [type, exponent] : cases) {
        TSpectralData s(MakeFft(48000, 1024, type), MakeScaling(1), 0, false);
        EXPECT_FLOAT_EQ(s.GetWindowPowerCorrection(), float(std::pow(10.0, exponent))) << "window " << type;
    }
}

TEST(SpectralTransform, RightChannelTakesItsOwnWindow) {
    // The two channels get different windows, so a right channel that took the left one's setting
    // would be noticed; the third constructor argument selects the channel.
    FftSettings fft = MakeFft(48000, 8192, 4);
    fft.SmoothingWindowR = 9;
    TSpectralData left(fft, MakeScaling(1), 0, false);
    TSpectralData right(fft, MakeScaling(1), 1, false);
    EXPECT_EQ(left.m_WindowType, 4);
    EXPECT_EQ(right.m_WindowType, 9);
    EXPECT_EQ(left.m_pInterpFreq, nullptr);
    EXPECT_NE(right.m_pInterpFreq, nullptr);  // the Gaussian window interpolates peaks
}

}  // namespace
